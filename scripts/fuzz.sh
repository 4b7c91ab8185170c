#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, writes the seed corpus and fuzzes each target
# for a bounded time. Any crash, sanitizer report or broken invariant fails.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

seconds=${1:-60}
ensure_packages clang libclang-rt-14-dev cmake ninja-build

configure build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORTLAN_BUILD_FUZZ=ON \
  -DORTLAN_BUILD_GUI=OFF -DORTLAN_BUILD_TESTS=OFF -DORTLAN_BUILD_BENCH=OFF
build build-fuzz

work="$ORTLAN_ROOT/build-fuzz/run"
mkdir -p "$work/seeds" "$work/artifacts"
"$ORTLAN_ROOT/build-fuzz/fuzz/ortlan_fuzz_seeds" "$work/seeds"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "$ORTLAN_ROOT"/build-fuzz/fuzz/ortlan_fuzz_*; do
  name=$(basename "$target")
  [ "$name" = ortlan_fuzz_seeds ] && continue
  mkdir -p "$work/corpus-$name"
  say "Fuzzing $name for $seconds s (corpus $work/corpus-$name)"
  "$target" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/$name-" "$work/corpus-$name" "$work/seeds/$name" 2>&1 \
    | grep -E '^(#[0-9]+ +(INITED|DONE)|Done|stat::|==|SUMMARY|fuzz invariant|.*ERROR)' || true
  if ls "$work/artifacts/$name-"* >/dev/null 2>&1; then
    echo "Fuzzing $name found a problem; reproduce with: $target $work/artifacts/$name-*" >&2
    exit 1
  fi
done
say "Fuzzing found nothing"
