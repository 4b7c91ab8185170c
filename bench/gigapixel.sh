#!/usr/bin/env bash
# ortlan-compare on a 1-gigapixel pair (32768 x 32768, about 3.2 GB a file):
# wall time and peak memory of each method, beside `cat FIRST SECOND` (the
# floor: reading both files once). Writes the pair with the benchmark
# generator, runs, and removes the pair again, also when interrupted. Needs
# about 6.5 GB of disk where it writes (default: a fresh folder under /tmp)
# and, for the generator, about 7 GB of memory. Never run by the tests.
#
# usage: bench/gigapixel.sh [--ortlan PATH] [--generator GEN.py] [--size WxH] [--dir FOLDER]
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ortlan="$REPO/build/src/cli/ortlan-compare"
generator="$REPO/../shared/bench/gen_bmp_pairs.py"
size=32768x32768
parent=${TMPDIR:-/tmp}

die() { echo "gigapixel.sh: $*" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --ortlan) ortlan=${2:?}; shift 2 ;;
    --generator) generator=${2:?}; shift 2 ;;
    --size) size=${2:?}; shift 2 ;;
    --dir) parent=${2:?}; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument $1" ;;
  esac
done
[ -x "$ortlan" ] || die "no ortlan-compare at $ortlan (build it, or pass --ortlan)"
[ -f "$generator" ] || die "no generator at $generator (pass --generator)"
[ -x /usr/bin/time ] || die "needs /usr/bin/time (Debian package time)"

work=$(mktemp -d "$parent/ortlan-gigapixel-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
echo "Writing the $size pair into $work"
/usr/bin/time -f "  generated in %e s" python3 "$generator" "$work" "$size"
a="$work/${size}_A.bmp"
b="$work/${size}_B.bmp"
ls -l "$a" "$b"

measure() { # label command...
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > /dev/null 2>&1 || true
  # time writes a line of its own first when the command exits non-zero.
  awk -v label="$label" '$1 ~ /^[0-9.]+$/ { printf "  %-28s %8.2f s  %8.1f MiB peak\n", label, $1, $2 / 1024 }' "$work/time"
}

echo "Runs (the first brings the files into the page cache as far as memory allows):"
measure "cat (warm-up)" cat "$a" "$b"
measure "cat" cat "$a" "$b"
for method in exact tolerant neighbourhood; do
  measure "ortlan-compare $method" "$ortlan" -s --method "$method" "$a" "$b"
done
"$ortlan" --json "$a" "$b" || true
