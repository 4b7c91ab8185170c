#!/usr/bin/env bash
# Times ortlan-compare --method perceptual as a whole process against odiff
# with anti-aliasing detection (`--antialiasing -t 0.1`, count only, no diff
# image) and against ortlan-compare's exact method, on the same files, in
# paired rounds (bench/paired_runs.py; every ratio the median of the ratios
# within the rounds, since the machines are shared and noisy). Also measures
# the perceptual method's peak memory on each pair.
#
# The pairs are those of bench/compare_png_peers.sh, which writes them into
# PAIR_FOLDER when missing (run it once first):
#   tall-1920x12000_{A,B}.png  a browser screenshot of a long page, before and
#                       after a one-word change
#   photo-8000x8000_{A,B}.png  a photo-like 64-megapixel pair
#
# usage: bench/compare_perceptual_speed.sh [options] PAIR_FOLDER
#   --ortlan PATH       the ortlan-compare to time (default: build/'s)
#   --runs N            timed rounds (default 5, after 1 warm-up round)
#   --cache DIR         where odiff is installed (default ~/.cache/ortlan-peers)
#
# Installs what is missing: odiff-bin 4.5.0 with npm into the cache folder,
# and the Debian package time with apt-get.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ODIFF_VERSION=4.5.0

ortlan="$REPO/build/src/cli/ortlan-compare"
runs=5
cache="${HOME}/.cache/ortlan-peers"
pairs=""

die() { echo "compare_perceptual_speed.sh: $*" >&2; exit 2; }
say() { printf '\n==> %s\n' "$*"; }

while [ $# -gt 0 ]; do
  case "$1" in
    --ortlan) ortlan=${2:?--ortlan needs a path}; shift 2 ;;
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

. "$REPO/bench/peer_tools.sh"
need_packages /usr/bin/time:time python3:python3

kinds="tall-1920x12000 photo-8000x8000"
for kind in $kinds; do
  [ -f "$pairs/${kind}_A.png" ] && [ -f "$pairs/${kind}_B.png" ] ||
    die "no $kind pair in $pairs: run bench/compare_png_peers.sh on it first"
done

need_odiff "$cache" "$ODIFF_VERSION"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

say "ortlan-compare: $ortlan"
echo "odiff: $odiff ($("$odiff" --version 2>&1 | head -1))"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load $(cut -d' ' -f1-3 /proc/loadavg)"

for kind in $kinds; do
  a="$pairs/${kind}_A.png"; b="$pairs/${kind}_B.png"
  cat "$a" "$b" > /dev/null # into the page cache
  say "$kind: $runs paired rounds after a warm-up round"
  qo=$(printf '%q' "$ortlan"); qa=$(printf '%q' "$a"); qb=$(printf '%q' "$b")
  {
    printf '%s\t%s\n' exact "$qo -s $qa $qb"
    printf '%s\t%s\n' oklab "$qo -s --method perceptual $qa $qb"
    printf '%s\t%s\n' yiq "$qo -s --method perceptual --metric yiq $qa $qb"
    printf '%s\t%s\n' odiff "$(printf '%q' "$odiff") --antialiasing -t 0.1 $qa $qb"
  } > "$results/$kind.commands"
  python3 "$REPO/bench/paired_runs.py" "$results/$kind.commands" "$runs" "$results/$kind.json"
  /usr/bin/time -v "$ortlan" -s --method perceptual "$a" "$b" 2> "$results/$kind.time" || true
  grep 'Maximum resident set size' "$results/$kind.time" | awk '{print $NF}' > "$results/$kind.rss"
done
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"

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
    for metric in ("oklab", "yiq"):
        print(f"{kind:>16} {metric}: odiff / perceptual = {paired('odiff', metric):.2f}, "
              f"perceptual / exact = {paired(metric, 'exact'):.2f}")
        targets.append((f"{kind} odiff --antialiasing -t 0.1 / {metric}", paired("odiff", metric), 2.0, ">="))
        targets.append((f"{kind} {metric} / exact", paired(metric, "exact"), 2.0, "<="))
    print(f"{kind:>16} the perceptual method's peak memory {rss:.1f} MiB")
    targets.append((f"{kind} perceptual peak memory, MiB", rss, 32.0, "<="))
print("\nTargets:")
for name, value, goal, sense in targets:
    met = value >= goal if sense == ">=" else value <= goal
    print(f"  {'met   ' if met else 'MISSED'} {name}: {value:.2f} (goal {sense} {goal})")
REPORT
