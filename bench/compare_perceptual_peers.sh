#!/usr/bin/env bash
# Holds the perceptual method's counts against the peers it must agree with:
# pixelmatch 8.0.0 for --metric oklab and 7.2.0 for --metric yiq, each with
# {threshold: T, includeAA: false} and {threshold: T, includeAA: true}. For
# every pair, ortlan_perceptual_counts prints Ortlan's counts at all 1001
# threshold steps for both metrics and both settings, and
# bench/perceptual_peers.mjs runs both peers at the steps chosen and compares.
#
# The pairs:
# - random pairs made by perceptual_peers.mjs for each seed: noise with small
#   and large changes, shapes with anti-aliased edges moved by a fraction of a
#   pixel, each opaque (RGB files) and with alpha (RGBA files);
# - browser screenshots: Debian's headless Chromium renders pages written here
#   before and after a small change (a border radius 0.4 px larger, text moved
#   by 0.3 px, a colour one level off, shadows 2 px wider and circles 0.4 px
#   larger down a tall page, text moved by 0.5 px on a transparent page).
#
# usage: bench/compare_perceptual_peers.sh [options]
#   --counts PATH     the ortlan_perceptual_counts to use (default: the first of
#                     build/, build-cli/ under the repository that has one)
#   --seeds "S ..."   seeds of the random pairs (default "1 2 3 4")
#   --steps all|curve thresholds checked: all 1001 steps, or every hundredth
#                     and 30 more (default: all for random pairs, curve for
#                     screenshots)
#   --no-screenshots  random pairs only
#   --work DIR        where the pairs go (default: a new temporary folder,
#                     removed at the end)
#   --cache DIR       where pixelmatch goes (default ~/.cache/ortlan-peers)
#
# Installs what is missing: pixelmatch 7.2.0 and 8.0.0 (as pixelmatch7 and
# pixelmatch8) with npm into the cache folder, and the Debian packages
# nodejs, npm and chromium. Exit status 0 when every count agrees, 1 when
# any does not, 2 on trouble.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

counts=""
seeds="1 2 3 4"
steps=""
screenshots=1
work=""
cache="${HOME}/.cache/ortlan-peers"

die() { echo "compare_perceptual_peers.sh: $*" >&2; exit 2; }
say() { printf '\n==> %s\n' "$*"; }

while [ $# -gt 0 ]; do
  case "$1" in
    --counts) counts=${2:?--counts needs a path}; shift 2 ;;
    --seeds) seeds=${2:?--seeds needs a list}; shift 2 ;;
    --steps) steps=${2:?--steps needs all or curve}; shift 2 ;;
    --no-screenshots) screenshots=0; shift ;;
    --work) work=${2:?--work needs a folder}; shift 2 ;;
    --cache) cache=${2:?--cache needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument $1 (try --help)" ;;
  esac
done
case "$steps" in ""|all|curve) ;; *) die "--steps takes all or curve" ;; esac

. "$REPO/bench/peer_tools.sh"

if [ -z "$counts" ]; then
  for dir in build build-cli; do
    if [ -x "$REPO/$dir/bench/ortlan_perceptual_counts" ]; then counts="$REPO/$dir/bench/ortlan_perceptual_counts"; break; fi
  done
fi
[ -n "$counts" ] && [ -x "$counts" ] || die "no ortlan_perceptual_counts found; build it or pass --counts PATH"

need_packages node:nodejs npm:npm
[ "$screenshots" -eq 0 ] || need_packages chromium:chromium

peers="$cache/pixelmatch"
if [ ! -d "$peers/node_modules/pixelmatch7" ] || [ ! -d "$peers/node_modules/pixelmatch8" ]; then
  say "Installing pixelmatch 7.2.0 and 8.0.0 into $peers"
  mkdir -p "$peers"
  [ -f "$peers/package.json" ] || echo '{"private": true}' > "$peers/package.json"
  npm install --prefix "$peers" --no-audit --no-fund --silent \
    pixelmatch7@npm:pixelmatch@7.2.0 pixelmatch8@npm:pixelmatch@8.0.0
fi
# Node finds a module's imports from the module's own folder.
cp "$REPO/bench/perceptual_peers.mjs" "$peers/perceptual_peers.mjs"

if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/pairs"

say "Random pairs, seeds $seeds"
for seed in $seeds; do node "$peers/perceptual_peers.mjs" generate "$work/pairs" "$seed"; done

# --- screenshots ---

# page NAME: the page's HTML on standard output, with the change when
# AFTER=1. Each is a plain page of the kind a screenshot suite holds.
page() {
  local after=${AFTER:-0}
  case "$1" in
    radius) local r=6; [ "$after" = 1 ] && r=6.4
      cat <<HTML
<!doctype html><html><body style="margin:0;font:15px sans-serif;background:#f4f5f7;color:#1d2330">
<div style="margin:24px;padding:20px;background:#fff;border:1px solid #d5d9e0;border-radius:${r}px">
<h2 style="margin-top:0">Order summary</h2><p>Three items, delivered on Thursday.</p>
<button style="border-radius:${r}px;border:1px solid #244;padding:9px 18px;background:#2a6df4;color:#fff;font-size:15px">Pay now</button>
<button style="border-radius:${r}px;border:1px solid #aab;padding:9px 18px;background:#fff">Cancel</button>
<div style="margin-top:18px;width:46px;height:46px;border-radius:50%;background:#e8a33d"></div></div></body></html>
HTML
      ;;
    text) local pad=20; [ "$after" = 1 ] && pad=20.3
      cat <<HTML
<!doctype html><html><body style="margin:0;font:14px serif;color:#222;background:#fff">
<div style="padding:16px ${pad}px;max-width:560px"><h1>On comparing pictures</h1>
<p>Screenshot suites fail mostly on pixels no person would call a change: the edges of letters move by a fraction of a pixel between two runs.</p>
<p style="font:italic 13px sans-serif">Small print, thin strokes and 1px rules show it best.</p><hr>
<ul><li>First point</li><li>Second point, a little longer than the first</li></ul></div></body></html>
HTML
      ;;
    colour) local bg="#2a6df4"; [ "$after" = 1 ] && bg="#2b6df4"
      cat <<HTML
<!doctype html><html><body style="margin:0;font:15px sans-serif;background:#fff">
<nav style="background:${bg};color:#fff;padding:14px 20px">Dashboard</nav>
<div style="display:flex;gap:12px;padding:20px"><div style="flex:1;height:90px;background:linear-gradient(90deg,#fde,#def)"></div>
<div style="flex:1;height:90px;background:${bg};opacity:.85"></div></div>
<table style="margin:0 20px;border-collapse:collapse"><tr><td style="border:1px solid #ccd;padding:6px">Visits</td><td style="border:1px solid #ccd;padding:6px">1,204</td></tr></table></body></html>
HTML
      ;;
    tall) local blur=8 tenths=.0; [ "$after" = 1 ] && blur=10 tenths=.4
      echo '<!doctype html><html><body style="margin:0;font:15px sans-serif;background:#fafafa">'
      for n in $(seq 1 40); do
        echo "<div style=\"margin:20px;padding:16px;background:#fff;border-radius:8px;box-shadow:0 2px ${blur}px rgba(0,0,0,.25)\"><b>Card $n</b><p>Body text of card $n, with a link <a href=\"#\">here</a>.</p><svg width=\"60\" height=\"30\"><circle cx=\"15\" cy=\"15\" r=\"$((5 + n % 9))$tenths\" fill=\"#c33\"/><path d=\"M30 25 L58 5\" stroke=\"#335\" stroke-width=\"1.5\"/></svg></div>"
      done
      echo '</body></html>'
      ;;
    transparent) local left=10; [ "$after" = 1 ] && left=10.5
      cat <<HTML
<!doctype html><html><body style="margin:0;background:transparent;font:bold 22px sans-serif">
<div style="position:absolute;left:${left}px;top:10px;color:rgba(20,90,200,.8)">Label over nothing</div>
<div style="position:absolute;left:20px;top:60px;width:120px;height:40px;border-radius:12px;background:rgba(230,60,30,.5)"></div></body></html>
HTML
      ;;
  esac
}

shoot() { # NAME SIZE EXTRA-FLAGS...
  local name=$1 size=$2; shift 2
  local side
  for side in a b; do
    local profile; profile=$(mktemp -d)
    AFTER=$([ "$side" = b ] && echo 1 || echo 0) page "$name" > "$work/$name.html"
    chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
      --disable-component-update --disable-sync --user-data-dir="$profile" --hide-scrollbars \
      --window-size="$size" "$@" --screenshot="$work/pairs/shot-${name}_$side.png" "file://$work/$name.html" \
      > /dev/null 2>&1 || die "chromium could not take the screenshot of $name"
    rm -rf "$profile"
  done
}

if [ "$screenshots" -eq 1 ]; then
  say "Browser screenshots"
  shoot radius 800,600
  shoot text 900,700
  shoot colour 1024,768
  shoot tall 1280,4000
  shoot transparent 400,200 --default-background-color=00000000
fi

# --- the comparison ---

say "Comparing counts"
results="$work/results.jsonl"
: > "$results"
for first in "$work"/pairs/*_a.png; do
  second=${first%_a.png}_b.png
  name=$(basename "${first%_a.png}")
  pair_steps=$steps
  [ -n "$pair_steps" ] || case "$name" in shot-*) pair_steps=curve ;; *) pair_steps=all ;; esac
  "$counts" "$first" "$second" > "$work/ours.jsonl" || die "ortlan_perceptual_counts failed on $name"
  node "$peers/perceptual_peers.mjs" check "$work/ours.jsonl" "$first" "$second" "$pair_steps" | tee -a "$results" |
    python3 -c 'import json, sys; r = json.load(sys.stdin); print("%-40s %5dx%-5d %6d checks  %d mismatches" % (r["pair"], r["width"], r["height"], r["checks"], len(r["mismatches"])))'
done

python3 - "$results" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
checks = sum(r["checks"] for r in rows)
bad = [m | {"pair": r["pair"]} for r in rows for m in r["mismatches"]]
print(f"\n{len(rows)} pairs, {checks} counts compared (2 metrics x 2 anti-aliasing settings x the thresholds), {len(bad)} mismatches")
for m in bad[:20]:
    print("  ", json.dumps(m))
sys.exit(1 if bad else 0)
PY
