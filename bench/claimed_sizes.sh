#!/usr/bin/env bash
# What files of a few bytes that claim huge pictures cost ortlan-compare: wall
# time and peak memory (median of the runs) for pairs of files that hold
# their headers and little else, at the largest sizes the readers accept —
# BMP up to 715827882 x 2147483647 (a row of 3 * width bytes and the row
# count each fit 32 bits), PNG up to 536870911 x 2147483647 (a row of 4 bytes
# a pixel fits 32 bits), with no image data or with the two bytes that start
# a zlib stream — and for a pair like
# the public BMP suite's b/reallybig.bmp (3000000 x 2000000 claimed, 24 KB
# held). Each pair runs as a plain count and with --json; the goal is under a
# second each and memory within the streaming budget (32 MiB). The PNG
# files, which hold no image data, are refused (exit 2): they are timed all
# the same. Never run by the tests.
#
# usage: bench/claimed_sizes.sh [--ortlan PATH] [--runs N]
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ortlan="$REPO/build/src/cli/ortlan-compare"
runs=3

die() { echo "claimed_sizes.sh: $*" >&2; exit 2; }
say() { printf '\n==> %s\n' "$*"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --ortlan) ortlan=${2:?--ortlan needs a path}; shift 2 ;;
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument $1" ;;
  esac
done
[ -x "$ortlan" ] || die "no ortlan-compare at $ortlan (build it, or pass --ortlan)"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs needs a positive whole number"

. "$REPO/bench/peer_tools.sh"
need_packages /usr/bin/time:time python3:python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files: BMP headers with a given width and height field (negative:
# top-down) followed by N bytes of pixels; PNG signature, header, image data
# (none, or the start of a zlib stream) and end.
python3 - "$work" <<'FILES'
import struct, sys, zlib
out = sys.argv[1]

def bmp(name, width, height, held=0):
    header = b"BM" + struct.pack("<IHHI", 0, 0, 0, 54)
    header += struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 2835, 2835, 0, 0)
    open(f"{out}/{name}", "wb").write(header + bytes((i * 7 + 1) % 256 for i in range(held)))

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

def png(name, width, height, colour_type=2, data=None):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    idat = b"" if data is None else chunk(b"IDAT", data)
    open(f"{out}/{name}", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + idat + chunk(b"IEND", b""))

bmp("bmp-largest-a.bmp", 715827882, 2147483647)
bmp("bmp-largest-b.bmp", 715827882, -2147483647)
bmp("bmp-widest-a.bmp", 715827882, 1)
bmp("bmp-widest-b.bmp", 715827882, -1)
bmp("bmp-tallest-a.bmp", 1, 2147483647)
bmp("bmp-tallest-b.bmp", 1, -2147483647)
bmp("reallybig-a.bmp", 3000000, 2000000, 24576)
bmp("reallybig-b.bmp", 3000000, -2000000, 24576)
png("png-largest-a.png", 536870911, 2147483647)
png("png-largest-b.png", 536870911, 2147483647, 6)
png("png-widest-a.png", 536870911, 1)
png("png-widest-b.png", 536870911, 1, 6)
png("png-widest-data-a.png", 536870911, 1, 2, b"\x78\x01")
png("png-widest-data-b.png", 536870911, 1, 6, b"\x78\x01")
png("png-tallest-data-a.png", 1, 2147483647, 2, b"\x78\x01")
png("png-tallest-data-b.png", 1, 2147483647, 6, b"\x78\x01")
FILES

say "ortlan-compare: $ortlan"
echo "Machine: $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-18s %-7s %6s %10s %12s\n' pair output exit 'median s' 'peak MiB'
worst_time=0
worst_memory=0
for pair in bmp-largest bmp-widest bmp-tallest reallybig png-largest png-widest png-widest-data png-tallest-data; do
  a=$(ls "$work/$pair-a".*); b=$(ls "$work/$pair-b".*)
  for output in count json; do
    args=(-s); [ "$output" = json ] && args=(--json)
    times=(); memory=0; status=0
    for _ in $(seq "$runs"); do
      status=0
      /usr/bin/time -f '%e %M' -o "$work/time" "$ortlan" "${args[@]}" "$a" "$b" > /dev/null 2> /dev/null || status=$?
      read -r seconds kib < <(tail -n 1 "$work/time") # after a line on a non-zero exit
      times+=("$seconds")
      [ "$kib" -gt "$memory" ] && memory=$kib
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    printf '%-18s %-7s %6s %10s %12s\n' "$pair" "$output" "$status" "$median" "$(awk "BEGIN { printf \"%.1f\", $memory / 1024 }")"
    worst_time=$(awk "BEGIN { print ($median > $worst_time) ? $median : $worst_time }")
    [ "$memory" -gt "$worst_memory" ] && worst_memory=$memory
  done
done
echo
echo "Slowest: $worst_time s (goal: under 1 s); most memory: $(awk "BEGIN { printf \"%.1f\", $worst_memory / 1024 }") MiB (goal: 32 MiB at most)"
