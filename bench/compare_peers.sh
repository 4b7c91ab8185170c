#!/usr/bin/env bash
# Times ortlan-compare as a whole process against the floor of reading both
# files once (`cat FIRST SECOND > /dev/null`) and against the tools a user
# would pick instead, on the same BMP pairs: ImageMagick's `compare -metric AE`
# and odiff (count only, `-t 0`, no diff image). Also times each method, the
# map and masked pictures written as well, and the neighbourhood method on two
# unrelated pictures (the first image against a copy with every byte's top bit
# flipped, made here, so that every pixel differs at its own place). Every run
# is a fresh process with the files in the page cache. The commands run in
# paired rounds (bench/paired_runs.py: each command once a round, the order
# rotating), and every ratio is the median of the ratios within the rounds,
# so that the commands compared share the machine's moods: the machines are
# shared and noisy, so compare ratios rather than absolute times. Also measures ortlan-compare's peak memory, with and without the
# pictures and with the analysis.
#
# The analysis (--json: regions, the tolerance curve and the rest) is timed
# against the plain count on the pair, and on two more twins of the first
# image made here: one where every other pixel of every row differs, the rows
# offset (a checkerboard: one region with a run for every differing pixel),
# and one where every other pixel of every other row differs (a quarter of
# the pixels, each a region of its own: millions of tiny regions).
#
# usage: bench/compare_peers.sh [options] PAIR_FOLDER
#   PAIR_FOLDER         holds WxH_A.bmp and WxH_B.bmp pairs
#   --ortlan PATH       the ortlan-compare to time (default: the first of
#                       build/, build-cli/ under the repository that has one)
#   --generate GEN.py   first write the pairs into PAIR_FOLDER with this
#                       generator (gen_bmp_pairs.py), for the sizes of --sizes
#   --sizes "WxH ..."   the pairs to time (default: every pair in the folder;
#                       with --generate: 1000x1000 4000x4000 8000x8000)
#   --runs N            timed rounds (default 5, after 1 warm-up round)
#   --no-imagemagick    leave ImageMagick out (about 10 s a run at 64 MP)
#   --cache DIR         where odiff and ImageMagick's policy go
#                       (default ~/.cache/ortlan-peers)
#
# Installs what is missing: odiff-bin 4.5.0 with npm into the cache folder,
# and the Debian packages imagemagick and time with apt-get.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ODIFF_VERSION=4.5.0

ortlan=""
generator=""
sizes=""
runs=5
imagemagick=1
cache="${HOME}/.cache/ortlan-peers"
pairs=""

die() { echo "compare_peers.sh: $*" >&2; exit 2; }
say() { printf '\n==> %s\n' "$*"; }

while [ $# -gt 0 ]; do
  case "$1" in
    --ortlan) ortlan=${2:?--ortlan needs a path}; shift 2 ;;
    --generate) generator=${2:?--generate needs the generator script}; shift 2 ;;
    --sizes) sizes=${2:?--sizes needs a list}; shift 2 ;;
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --no-imagemagick) imagemagick=0; shift ;;
    --cache) cache=${2:?--cache needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) die "unknown option $1" ;;
    *) [ -z "$pairs" ] || die "one pair folder only"; pairs=$1; shift ;;
  esac
done
[ -n "$pairs" ] || die "missing the pair folder (try --help)"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs needs a positive whole number"

. "$REPO/bench/peer_tools.sh"

# --- the tools ---

if [ -z "$ortlan" ]; then
  for dir in build build-cli; do
    if [ -x "$REPO/$dir/src/cli/ortlan-compare" ]; then ortlan="$REPO/$dir/src/cli/ortlan-compare"; break; fi
  done
fi
[ -n "$ortlan" ] && [ -x "$ortlan" ] || die "no ortlan-compare found; build it or pass --ortlan PATH"

need_packages /usr/bin/time:time python3:python3
[ "$imagemagick" -eq 0 ] || need_packages compare:imagemagick

need_odiff "$cache" "$ODIFF_VERSION"

# ImageMagick's stock limits refuse 64 MP images; its configure path takes a
# policy.xml that raises them.
mkdir -p "$cache/imagemagick"
cat > "$cache/imagemagick/policy.xml" <<'POLICY'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE policymap [
<!ELEMENT policymap (policy)*>
<!ATTLIST policymap xmlns CDATA #FIXED ''>
<!ELEMENT policy EMPTY>
<!ATTLIST policy xmlns CDATA #FIXED '' domain NMTOKEN #REQUIRED
  name NMTOKEN #IMPLIED pattern CDATA #IMPLIED rights NMTOKEN #IMPLIED
  stealth NMTOKEN #IMPLIED value CDATA #IMPLIED>
]>
<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
POLICY
export MAGICK_CONFIGURE_PATH="$cache/imagemagick"

# --- the pairs ---

if [ -n "$generator" ]; then
  sizes=${sizes:-"1000x1000 4000x4000 8000x8000"}
  mkdir -p "$pairs"
  say "Generating $sizes into $pairs"
  # shellcheck disable=SC2086
  python3 "$generator" "$pairs" $sizes
fi
if [ -z "$sizes" ]; then
  sizes=$(cd "$pairs" && ls -- *_A.bmp 2>/dev/null | sed -n 's/^\([0-9]*x[0-9]*\)_A\.bmp$/\1/p' | sort -t x -n -k1,1 | tr '\n' ' ')
fi
[ -n "${sizes// /}" ] || die "no WxH_A.bmp / WxH_B.bmp pairs in $pairs"

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

say "ortlan-compare: $ortlan"
echo "odiff: $odiff ($("$odiff" --version 2>&1 | head -1))"
[ "$imagemagick" -eq 0 ] || echo "ImageMagick: $(compare -version | head -1)"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load $(cut -d' ' -f1-3 /proc/loadavg)"

for size in $sizes; do
  a="$pairs/${size}_A.bmp"
  b="$pairs/${size}_B.bmp"
  [ -f "$a" ] && [ -f "$b" ] || die "missing $a or $b"
  cat "$a" "$b" > /dev/null # into the page cache

  say "$size: $runs paired rounds after a warm-up round"
  # The commands are split as a shell would split them: quote the paths.
  qo=$(printf '%q' "$ortlan"); qa=$(printf '%q' "$a"); qb=$(printf '%q' "$b")
  # The unrelated twin of the first image, in the results folder.
  x="$results/${size}_X.bmp"
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); o = int.from_bytes(d[10:14], "little")
open(sys.argv[2], "wb").write(d[:o] + d[o:].translate(bytes(i ^ 0x80 for i in range(256))))' "$a" "$x"
  qx=$(printf '%q' "$x")
  # The checkerboard and dotted twins: every other pixel flipped, in every row
  # (offset by a pixel from row to row) or in every other row.
  c="$results/${size}_C.bmp"; d="$results/${size}_D.bmp"
  python3 - "$a" "$c" "$d" <<'TWINS'
import sys
data = open(sys.argv[1], "rb").read()
offset = int.from_bytes(data[10:14], "little")
width = int.from_bytes(data[18:22], "little", signed=True)
height = abs(int.from_bytes(data[22:26], "little", signed=True))
line = (3 * width + 3) // 4 * 4
flip = bytes(i ^ 0x80 for i in range(256))
for path, every_row in ((sys.argv[2], True), (sys.argv[3], False)):
    out = bytearray(data)
    for y in range(height):
        if not every_row and y % 2:
            continue
        start = offset + y * line
        row = out[start:start + 3 * width]
        flipped = row.translate(flip)
        first = 3 * (y % 2) if every_row else 0
        for k in range(3):
            row[first + k::6] = flipped[first + k::6]
        out[start:start + 3 * width] = row
    open(path, "wb").write(out)
TWINS
  qc=$(printf '%q' "$c"); qd=$(printf '%q' "$d")
  qm=$(printf '%q' "$results/map.bmp"); qk=$(printf '%q' "$results/masked.bmp")
  {
    printf '%s\t%s\n' cat "cat $qa $qb"
    printf '%s\t%s\n' exact "$qo -s --method exact $qa $qb"
    printf '%s\t%s\n' tolerant "$qo -s --method tolerant $qa $qb"
    printf '%s\t%s\n' neighbourhood "$qo -s --method neighbourhood $qa $qb"
    printf '%s\t%s\n' pictures "$qo -s --method exact --map $qm --masked $qk $qa $qb"
    printf '%s\t%s\n' exact-unrelated "$qo -s --method exact $qa $qx"
    printf '%s\t%s\n' neighbourhood-unrelated "$qo -s --method neighbourhood $qa $qx"
    printf '%s\t%s\n' analysis "$qo --json $qa $qb"
    printf '%s\t%s\n' analysis-neighbourhood "$qo --json --method neighbourhood $qa $qb"
    printf '%s\t%s\n' checkerboard "$qo -s $qa $qc"
    printf '%s\t%s\n' analysis-checkerboard "$qo --json $qa $qc"
    printf '%s\t%s\n' dots "$qo -s $qa $qd"
    printf '%s\t%s\n' analysis-dots "$qo --json $qa $qd"
    printf '%s\t%s\n' odiff "$(printf '%q' "$odiff") $qa $qb -t 0"
    [ "$imagemagick" -eq 0 ] || printf '%s\t%s\n' imagemagick "compare -metric AE $qa $qb null:"
  } > "$results/$size.commands"
  # Paired rounds: each command once a round, so ratios are taken round by round.
  python3 "$REPO/bench/paired_runs.py" "$results/$size.commands" "$runs" "$results/$size.json"

  # Peak memory of a plain comparison, and with both pictures written.
  /usr/bin/time -v "$ortlan" -s --method exact "$a" "$b" 2> "$results/$size.time" || true
  grep 'Maximum resident set size' "$results/$size.time" | awk '{print $NF}' > "$results/$size.rss"
  /usr/bin/time -v "$ortlan" -s --method neighbourhood --map "$results/map.bmp" --masked "$results/masked.bmp" \
    "$a" "$b" 2> "$results/$size.time" || true
  grep 'Maximum resident set size' "$results/$size.time" | awk '{print $NF}' > "$results/$size.rss-pictures"
  /usr/bin/time -v "$ortlan" --json --method neighbourhood --map "$results/map.bmp" --map-style three-state \
    "$a" "$d" > /dev/null 2> "$results/$size.time" || true
  grep 'Maximum resident set size' "$results/$size.time" | awk '{print $NF}' > "$results/$size.rss-analysis"
  rm -f "$x" "$c" "$d" "$results/map.bmp" "$results/masked.bmp"
done

python3 - "$results" $sizes <<'REPORT'
import json, statistics, sys

folder, sizes = sys.argv[1], sys.argv[2:]
targets = []
notes = {
    "cat": "the floor: reading both files once",
    "exact": "reference",
    "tolerant": "x exact",
    "neighbourhood": "x exact",
    "pictures": "x exact (exact with --map and --masked)",
    "exact-unrelated": "x exact",
    "neighbourhood-unrelated": "x exact-unrelated",
    "analysis": "x exact (--json: regions, curve)",
    "analysis-neighbourhood": "x neighbourhood",
    "checkerboard": "x exact",
    "analysis-checkerboard": "x checkerboard",
    "dots": "x exact",
    "analysis-dots": "x dots",
}
# What each figure is a ratio to, when not to exact.
bases = {
    "neighbourhood-unrelated": "exact-unrelated",
    "analysis-neighbourhood": "neighbourhood",
    "analysis-checkerboard": "checkerboard",
    "analysis-dots": "dots",
}
print()
print("Ratios are medians of the ratios within each round.")
print(f"{'pair':>10} {'command':>24} {'median s':>9} {'min s':>7} {'max s':>7}   ratio")
for size in sizes:
    runs = json.load(open(f"{folder}/{size}.json"))["results"]
    median = {r["command"]: r["median"] for r in runs}
    times = {r["command"]: r["times"] for r in runs}

    def paired(a, b):
        """a / b, round by round, the median of the ratios."""
        return statistics.median(x / y for x, y in zip(times[a], times[b]))

    for r in runs:
        name = r["command"]
        ratio = paired(name, bases.get(name, "exact"))
        if name == "exact":
            note = "1.00 (reference)"
        elif name == "cat":
            note = f"exact / cat = {paired('exact', 'cat'):.2f}"
        elif name in notes:
            note = f"{ratio:5.2f} {notes[name]}"
        else:
            note = f"exact is {ratio:5.1f} x faster"
        print(f"{size:>10} {name:>24} {median[name]:9.3f} {r['min']:7.3f} {r['max']:7.3f}   {note}")
    w, h = (int(v) for v in size.split("x"))
    rss = {kind: int(open(f"{folder}/{size}.{kind}").read().strip() or 0) / 1024
           for kind in ("rss", "rss-pictures", "rss-analysis")}
    print(f"{size:>10} {'peak memory':>24} {rss['rss']:9.1f} MiB, {rss['rss-pictures']:.1f} MiB with both pictures, "
          f"{rss['rss-analysis']:.1f} MiB with the analysis and a three-state map of the dots")
    mpix = round(w * h / 1e6)
    if mpix == 64:
        targets.append((f"{size} exact / cat", paired("exact", "cat"), 1.0, "<="))
        if "odiff" in median:
            targets.append((f"{size} odiff -t 0 / exact", paired("odiff", "exact"), 10.0, ">="))
        if "imagemagick" in median:
            targets.append((f"{size} ImageMagick / exact", paired("imagemagick", "exact"), 20.0, ">="))
        targets.append((f"{size} tolerant / exact", paired("tolerant", "exact"), 1.1, "<="))
        targets.append((f"{size} neighbourhood / exact", paired("neighbourhood", "exact"), 1.3, "<="))
        targets.append((f"{size} unrelated: neighbourhood / exact", paired("neighbourhood-unrelated", "exact-unrelated"), 2.0, "<="))
        targets.append((f"{size} peak memory, MiB", rss["rss"], 32.0, "<="))
        targets.append((f"{size} peak memory with both pictures, MiB", rss["rss-pictures"], 32.0, "<="))
        targets.append((f"{size} analysis / exact", paired("analysis", "exact"), 1.3, "<="))
        targets.append((f"{size} checkerboard: analysis / plain", paired("analysis-checkerboard", "checkerboard"), 3.0, "<="))
        targets.append((f"{size} dots: analysis / plain", paired("analysis-dots", "dots"), 3.0, "<="))
        targets.append((f"{size} peak memory with the analysis, MiB", rss["rss-analysis"], 32.0, "<="))
if targets:
    print("\nTargets:")
    for name, value, goal, sense in targets:
        met = value >= goal if sense == ">=" else value <= goal
        print(f"  {'met   ' if met else 'MISSED'} {name}: {value:.2f} (goal {sense} {goal})")
REPORT
