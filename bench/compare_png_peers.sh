#!/usr/bin/env bash
# Times ortlan-compare on PNG pairs as a whole process against odiff (count
# only, `-t 0`, no diff image) and against the floor of PNG decoding
# (build/bench/ortlan_png_floor: both files' image data inflated whole and
# unfiltered on two threads, nothing else), on the same files, in paired
# rounds (bench/paired_runs.py; every ratio the median of the ratios within
# the rounds, since the machines are shared and noisy). Also measures
# ortlan-compare's peak memory on each pair, and the time and peak memory of
# header-only PNGs that claim rows of 50 and 100 million pixels.
#
# The pairs, written into PAIR_FOLDER when missing:
#   photo-8000x8000_{A,B}.png  a photo-like 64-megapixel pair: the BMP pair of
#                       --generate (gen_bmp_pairs.py) or --bmp-pair, written
#                       as PNG by ImageMagick's convert
#   tall-1920x12000_{A,B}.png  a browser screenshot of a long generated page,
#                       by Debian's headless Chromium, before and after a
#                       one-word change
#   screen-1280x800_{A,B}.png  the same page's top as a one-megapixel
#                       screenshot, before and after a one-word change
#
# usage: bench/compare_png_peers.sh [options] PAIR_FOLDER
#   --ortlan PATH       the ortlan-compare to time (default: build/'s)
#   --floor PATH        the floor program (default: build/'s ortlan_png_floor)
#   --generate GEN.py   write the photo-like BMP pair with this generator
#   --bmp-pair A B      or convert these two BMP files
#   --runs N            timed rounds (default 5, after 1 warm-up round)
#   --cache DIR         where odiff and ImageMagick's policy go
#                       (default ~/.cache/ortlan-peers)
#
# Installs what is missing: odiff-bin 4.5.0 with npm into the cache folder,
# and the Debian packages chromium, imagemagick and time with apt-get.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ODIFF_VERSION=4.5.0

ortlan="$REPO/build/src/cli/ortlan-compare"
floor="$REPO/build/bench/ortlan_png_floor"
generator=""
bmp_a=""
bmp_b=""
runs=5
cache="${HOME}/.cache/ortlan-peers"
pairs=""

die() { echo "compare_png_peers.sh: $*" >&2; exit 2; }
say() { printf '\n==> %s\n' "$*"; }

while [ $# -gt 0 ]; do
  case "$1" in
    --ortlan) ortlan=${2:?--ortlan needs a path}; shift 2 ;;
    --floor) floor=${2:?--floor needs a path}; shift 2 ;;
    --generate) generator=${2:?--generate needs the generator script}; shift 2 ;;
    --bmp-pair) bmp_a=${2:?--bmp-pair needs two files}; bmp_b=${3:?--bmp-pair needs two files}; shift 3 ;;
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --cache) cache=${2:?--cache needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) die "unknown option $1" ;;
    *) [ -z "$pairs" ] || die "one pair folder only"; pairs=$1; shift ;;
  esac
done
[ -n "$pairs" ] || die "missing the pair folder (try --help)"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs needs a positive whole number"
[ -x "$ortlan" ] || die "no ortlan-compare at $ortlan; build it or pass --ortlan PATH"
[ -x "$floor" ] || die "no floor program at $floor; build the target ortlan_png_floor or pass --floor PATH"

. "$REPO/bench/peer_tools.sh"
need_packages /usr/bin/time:time python3:python3 chromium:chromium compare:imagemagick

mkdir -p "$pairs"
need_odiff "$cache" "$ODIFF_VERSION"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# --- the pairs ---

photo="$pairs/photo-8000x8000"
if [ ! -f "${photo}_A.png" ] || [ ! -f "${photo}_B.png" ]; then
  if [ -z "$bmp_a" ]; then
    [ -n "$generator" ] || die "no photo-like pair in $pairs: pass --generate GEN.py or --bmp-pair A.bmp B.bmp"
    say "Generating the 8000x8000 BMP pair"
    python3 "$generator" "$results" 8000x8000
    bmp_a="$results/8000x8000_A.bmp"; bmp_b="$results/8000x8000_B.bmp"
  fi
  # ImageMagick's stock limits refuse 64 MP images; its configure path takes
  # a policy.xml that raises them.
  mkdir -p "$cache/imagemagick"
  printf '%s\n' '<policymap>' '  <policy domain="resource" name="memory" value="8GiB"/>' \
    '  <policy domain="resource" name="map" value="8GiB"/>' '  <policy domain="resource" name="area" value="1GP"/>' \
    '  <policy domain="resource" name="disk" value="16GiB"/>' '</policymap>' > "$cache/imagemagick/policy.xml"
  say "Writing the photo-like pair as PNG (ImageMagick)"
  for side in A B; do
    src=$bmp_a; [ "$side" = A ] || src=$bmp_b
    MAGICK_CONFIGURE_PATH="$cache/imagemagick" convert "$src" "png:${photo}_$side.png.part"
    mv "${photo}_$side.png.part" "${photo}_$side.png"
  done
  rm -f "$results"/8000x8000_*
fi

# A long generated page: cards of text and coloured tiles; the second
# version has one word changed.
page() {
  python3 - "$1" "$2" <<'PAGE'
import random, sys
random.seed(18)
words = "alpha beta gamma delta render pixel window compare report layout button table column figure margin".split()
def para(n):
    return " ".join(random.choice(words) for _ in range(n))
parts = ["<!doctype html><html><head><meta charset='utf-8'><style>"
         "body{margin:0;font:16px/1.5 sans-serif;background:#f4f5f7;color:#222}"
         "header{background:linear-gradient(90deg,#1d3557,#457b9d);color:#fff;padding:24px 48px;font-size:28px}"
         ".card{background:#fff;margin:24px 48px;padding:16px 24px;border:1px solid #d0d4da;border-radius:8px;"
         "box-shadow:0 2px 6px rgba(0,0,0,.12)}.grid{display:grid;grid-template-columns:repeat(4,1fr);gap:12px}"
         ".tile{height:90px;border-radius:6px}</style></head><body><header>Generated report page</header>"]
for i in range(120):
    parts.append(f"<div class='card'><h2>Section {i + 1}</h2><p>{para(60)}</p>")
    if i % 3 == 0:
        parts.append("<div class='grid'>" + "".join(
            f"<div class='tile' style='background:hsl({random.randrange(360)},60%,{random.randrange(40, 80)}%)'></div>"
            for _ in range(4)) + "</div>")
    parts.append("</div>")
parts.append("</body></html>")
html = "".join(parts)
if sys.argv[2] == "changed":
    # One word of the chosen section's first paragraph (section 2 is on the
    # first screen, section 40 far down the tall one).
    at = html.index("Section 2</h2><p>") + len("Section 2</h2><p>")
    html = html[:at] + "changed" + html[html.index(" ", at):]
    at = html.index("Section 40</h2><p>") + len("Section 40</h2><p>")
    html = html[:at] + "changed" + html[html.index(" ", at):]
open(sys.argv[1], "w", encoding="utf-8").write(html)
PAGE
}

# shot PAGE OUT WIDTH HEIGHT: a headless Chromium screenshot with a profile
# of its own.
shot() {
  local profile
  profile=$(mktemp -d)
  chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" --hide-scrollbars \
    --window-size="$3,$4" --screenshot="$2" "file://$1" > /dev/null 2>&1
  rm -rf "$profile"
  [ -f "$2" ] || die "Chromium wrote no screenshot $2"
}

for kind in tall-1920x12000 screen-1280x800; do
  if [ ! -f "$pairs/${kind}_A.png" ] || [ ! -f "$pairs/${kind}_B.png" ]; then
    say "Taking the $kind screenshots with headless Chromium"
    size=${kind#*-}
    page "$results/before.html" same
    page "$results/after.html" changed
    shot "$results/before.html" "$pairs/${kind}_A.png" "${size%x*}" "${size#*x}"
    shot "$results/after.html" "$pairs/${kind}_B.png" "${size%x*}" "${size#*x}"
  fi
done

# Header-only files: a signature, a header claiming one row of N pixels, an
# IDAT of 8 bytes and IEND (about 70 bytes).
for wide in 50000000 100000000; do
  python3 - "$results/claims-$wide.png" "$wide" <<'HOSTILE'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
ihdr = struct.pack(">IIBBBBB", int(sys.argv[2]), 1, 8, 2, 0, 0, 0)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\0" * 16)[:8])
                              + chunk(b"IEND", b""))
HOSTILE
done

say "ortlan-compare: $ortlan"
echo "floor: $floor"
echo "odiff: $odiff ($("$odiff" --version 2>&1 | head -1))"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load $(cut -d' ' -f1-3 /proc/loadavg)"

kinds="screen-1280x800 tall-1920x12000 photo-8000x8000"
for kind in $kinds; do
  a="$pairs/${kind}_A.png"; b="$pairs/${kind}_B.png"
  cat "$a" "$b" > /dev/null # into the page cache
  say "$kind ($(du -k "$a" | cut -f1) KiB a file): $runs paired rounds after a warm-up round"
  qo=$(printf '%q' "$ortlan"); qa=$(printf '%q' "$a"); qb=$(printf '%q' "$b")
  {
    printf '%s\t%s\n' ortlan "$qo -s $qa $qb"
    printf '%s\t%s\n' floor "$(printf '%q' "$floor") $qa $qb"
    printf '%s\t%s\n' odiff "$(printf '%q' "$odiff") $qa $qb -t 0"
  } > "$results/$kind.commands"
  python3 "$REPO/bench/paired_runs.py" "$results/$kind.commands" "$runs" "$results/$kind.json"
  /usr/bin/time -v "$ortlan" -s "$a" "$b" 2> "$results/$kind.time" || true
  grep 'Maximum resident set size' "$results/$kind.time" | awk '{print $NF}' > "$results/$kind.rss"
done
for wide in 50000000 100000000; do
  /usr/bin/time -f '%e %M' -o "$results/claims-$wide.time" "$ortlan" -s "$results/claims-$wide.png" \
    "$results/claims-$wide.png" 2> /dev/null || true
done

# shellcheck disable=SC2086 # the kinds are words
python3 - "$results" $kinds <<'REPORT'
import json, statistics, sys

folder, kinds = sys.argv[1], sys.argv[2:]
targets = []
print("\nRatios are medians of the ratios within each round.")
print(f"{'pair':>16} {'command':>8} {'median s':>9} {'min s':>7} {'max s':>7}")
for kind in kinds:
    runs = json.load(open(f"{folder}/{kind}.json"))["results"]
    times = {r["command"]: r["times"] for r in runs}
    for r in runs:
        print(f"{kind:>16} {r['command']:>8} {r['median']:9.3f} {r['min']:7.3f} {r['max']:7.3f}")

    def paired(a, b):
        return statistics.median(x / y for x, y in zip(times[a], times[b]))

    rss = int(open(f"{folder}/{kind}.rss").read().strip() or 0) / 1024
    print(f"{kind:>16} odiff / ortlan = {paired('odiff', 'ortlan'):.2f}, ortlan / floor = "
          f"{paired('ortlan', 'floor'):.2f}, ortlan's peak memory {rss:.1f} MiB")
    targets.append((f"{kind} odiff -t 0 / ortlan", paired("odiff", "ortlan"), 2.0, ">="))
    targets.append((f"{kind} ortlan / floor", paired("ortlan", "floor"), 1.5, "<="))
    targets.append((f"{kind} peak memory, MiB", rss, 32.0, "<="))
for wide in (50000000, 100000000):
    seconds, kib = open(f"{folder}/claims-{wide}.time").read().split()[-2:]
    print(f"a 70-byte PNG claiming {wide} x 1 pixels: {float(seconds):.3f} s, peak memory {int(kib) / 1024:.1f} MiB")
    targets.append((f"header-only PNG claiming {wide} x 1: peak memory, MiB", int(kib) / 1024, 32.0, "<="))
print("\nTargets:")
for name, value, goal, sense in targets:
    met = value >= goal if sense == ">=" else value <= goal
    print(f"  {'met   ' if met else 'MISSED'} {name}: {value:.2f} (goal {sense} {goal})")
REPORT
