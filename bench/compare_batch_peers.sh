#!/usr/bin/env bash
# Times ortlan-compare's folder comparison against the tools a user would
# pick instead, on suites of one-megapixel PNG screenshots written by
# bench/gen_png_suite.py (half the pairs differ, as a suite after a change):
#   - count only: `ortlan-compare --batch -j JOBS -s` against a shell loop of
#     `odiff A B -t 0` over the same pairs (goal: at least 4x faster on the
#     1,000-pair suite);
#   - with a report: `ortlan-compare --batch -j JOBS --report --junit` against
#     reg-cli writing its HTML report (goal: at least 10x faster on both
#     suites).
# Every run is a fresh process with the files in the page cache and no report
# of an earlier run to replace; the figures
# are medians of hyperfine runs and the ratios are taken within one run of
# this script (the machines are shared and noisy: compare ratios, not times).
# Also measures ortlan-compare's peak memory with the report, against JOBS
# times the 32 MiB streaming budget of one comparison (and shows one pair's).
#
# usage: bench/compare_batch_peers.sh [options] WORK_FOLDER
#   WORK_FOLDER       where the suites are written (kept for the next run)
#   --ortlan PATH     the ortlan-compare to time (default: build/ under the repository)
#   --pairs "N ..."   the suites' sizes (default "40 1000")
#   --jobs N          ortlan-compare's -j (default 2)
#   --runs N          timed runs per command (default 3, after 1 warm-up)
#   --cache DIR       where odiff and reg-cli go (default ~/.cache/ortlan-peers)
#
# Installs what is missing: odiff-bin 4.5.0 and reg-cli 0.18.16 with npm into
# the cache folder, and the Debian packages hyperfine, time and python3.
set -euo pipefail

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ODIFF_VERSION=4.5.0
REG_CLI_VERSION=0.18.16

ortlan=""
pair_counts="40 1000"
jobs=2
runs=3
cache="${HOME}/.cache/ortlan-peers"
work=""

die() { echo "compare_batch_peers.sh: $*" >&2; exit 2; }
say() { printf '\n==> %s\n' "$*"; }

while [ $# -gt 0 ]; do
  case "$1" in
    --ortlan) ortlan=${2:?--ortlan needs a path}; shift 2 ;;
    --pairs) pair_counts=${2:?--pairs needs a list}; shift 2 ;;
    --jobs) jobs=${2:?--jobs needs a number}; shift 2 ;;
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    --cache) cache=${2:?--cache needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) die "unknown option $1" ;;
    *) [ -z "$work" ] || die "one work folder only"; work=$1; shift ;;
  esac
done
[ -n "$work" ] || die "missing the work folder (try --help)"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs needs a positive whole number"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "--jobs needs a positive whole number"

. "$REPO/bench/peer_tools.sh"

# --- the tools ---

if [ -z "$ortlan" ] && [ -x "$REPO/build/src/cli/ortlan-compare" ]; then
  ortlan="$REPO/build/src/cli/ortlan-compare"
fi
[ -n "$ortlan" ] && [ -x "$ortlan" ] || die "no ortlan-compare found; build it or pass --ortlan PATH"

need_packages hyperfine:hyperfine /usr/bin/time:time python3:python3
mkdir -p "$cache"
odiff="$cache/node_modules/@odiff/linux-x64/odiff"
reg_cli="$cache/node_modules/.bin/reg-cli"
if [ ! -x "$odiff" ] || [ ! -x "$reg_cli" ]; then
  command -v npm > /dev/null || need_packages npm:npm
  say "Installing odiff-bin $ODIFF_VERSION and reg-cli $REG_CLI_VERSION into $cache"
  npm install --prefix "$cache" --no-audit --no-fund --silent "odiff-bin@$ODIFF_VERSION" "reg-cli@$REG_CLI_VERSION"
fi
[ -x "$odiff" ] || die "odiff's native binary is not at $odiff"
[ -x "$reg_cli" ] || die "reg-cli is not at $reg_cli"

# --- the suites ---

mkdir -p "$work"
for n in $pair_counts; do
  suite="$work/suite-$n"
  if [ ! -f "$suite/truth.json" ]; then
    say "Generating $n pairs into $suite"
    rm -rf "$suite"
    python3 "$REPO/bench/gen_png_suite.py" --pairs "$n" "$suite"
  fi
done

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

say "ortlan-compare: $ortlan (-j $jobs)"
echo "odiff: $("$odiff" --version 2>&1 | head -1); reg-cli $("$reg_cli" --version 2>&1 | tail -1)"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load $(cut -d' ' -f1-3 /proc/loadavg)"

# The shell loop a user would write around odiff.
cat > "$results/odiff-loop.sh" <<'LOOP'
#!/usr/bin/env bash
odiff=$1 expected=$2 actual=$3
for file in "$expected"/*.png; do
  "$odiff" "$file" "$actual/${file#"$expected"/}" -t 0 > /dev/null 2>&1
done
exit 0
LOOP
chmod +x "$results/odiff-loop.sh"

for n in $pair_counts; do
  suite="$work/suite-$n"
  cat "$suite"/expected/*.png "$suite"/actual/*.png > /dev/null # into the page cache
  q() { printf '%q' "$1"; }
  qo=$(q "$ortlan"); qe=$(q "$suite/expected"); qa=$(q "$suite/actual"); qr=$(q "$results/report-$n")
  qreg=$(q "$results/reg-$n")
  say "$n pairs: hyperfine --warmup 1 --runs $runs"
  hyperfine --ignore-failure --warmup 1 --runs "$runs" --style basic --export-json "$results/$n.json" \
    -n "ortlan-count" "$qo --batch -j $jobs -s $qe $qa" \
    -n "odiff-loop" "$(q "$results/odiff-loop.sh") $(q "$odiff") $qe $qa" \
    -n "ortlan-report" "$qo --batch -j $jobs -s --report $qr --junit $qr.xml $qe $qa" \
    --prepare "rm -rf $qr $qreg" \
    -n "reg-cli" "$(q "$reg_cli") $qa $qe $qreg/diff -R $qreg/index.html -J $qreg/reg.json -M 0" \
    > "$results/$n.log" 2>&1 || { cat "$results/$n.log"; die "hyperfine failed"; }

  # Peak memory with the report, against one pair's times the jobs.
  /usr/bin/time -v "$ortlan" --batch -j "$jobs" -s --report "$results/report-$n" "$suite/expected" "$suite/actual" \
    2> "$results/$n.time" || true
  grep 'Maximum resident set size' "$results/$n.time" | awk '{print $NF}' > "$results/$n.rss"
  first=$(ls "$suite/expected" | sed -n 2p)
  /usr/bin/time -v "$ortlan" -s --map "$results/one-map.png" --masked "$results/one-masked.png" \
    "$suite/expected/$first" "$suite/actual/$first" 2> "$results/$n.one" || true
  grep 'Maximum resident set size' "$results/$n.one" | awk '{print $NF}' > "$results/$n.rss-one"
done

python3 - "$results" "$jobs" $pair_counts <<'REPORT'
import json, sys

folder, jobs, counts = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
targets = []
print()
print(f"{'pairs':>6} {'command':>14} {'median s':>9} {'min s':>7} {'max s':>7}   per pair")
for n in counts:
    runs = json.load(open(f"{folder}/{n}.json"))["results"]
    median = {r["command"]: r["median"] for r in runs}
    for r in runs:
        name = r["command"]
        print(f"{n:>6} {name:>14} {median[name]:9.3f} {r['min']:7.3f} {r['max']:7.3f}   {median[name] / int(n) * 1000:7.2f} ms")
    count_ratio = median["odiff-loop"] / median["ortlan-count"]
    report_ratio = median["reg-cli"] / median["ortlan-report"]
    print(f"{n:>6} {'':>14} odiff loop / ortlan count = {count_ratio:.1f}; reg-cli / ortlan report = {report_ratio:.1f}")
    rss = int(open(f"{folder}/{n}.rss").read().strip() or 0) / 1024
    one = int(open(f"{folder}/{n}.rss-one").read().strip() or 0) / 1024
    print(f"{n:>6} {'peak memory':>14} {rss:9.1f} MiB with the report at -j {jobs}; one pair with both pictures {one:.1f} MiB")
    if int(n) >= 1000:
        targets.append((f"{n} pairs: odiff loop / ortlan-compare count only", count_ratio, 4.0, ">="))
    targets.append((f"{n} pairs: reg-cli / ortlan-compare --report --junit", report_ratio, 10.0, ">="))
    # The streaming budget is 32 MiB a comparison; -j N may hold N of them.
    targets.append((f"{n} pairs: peak memory / (jobs x 32 MiB)", rss / (jobs * 32), 1.0, "<="))
print("\nTargets:")
for name, value, goal, sense in targets:
    met = value >= goal if sense == ">=" else value <= goal
    print(f"  {'met   ' if met else 'MISSED'} {name}: {value:.2f} (goal {sense} {goal})")
REPORT
