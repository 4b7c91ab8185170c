#!/usr/bin/env bash
# Installs what is missing, builds Ortlan and runs every test: the whole suite
# in a release build, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a bounded fuzzing run, then the Debian
# package, installed on this machine, checked and removed again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$ORTLAN_ROOT/scripts/lib/package.sh"

# xmllint checks the JUnit files against their structure; Chromium opens the
# HTML report headless; the packaging tests validate the manual pages, the
# metadata and the completion with the tools that read them.
ensure_packages "${ORTLAN_BUILD_PACKAGES[@]}" xvfb xauth valgrind util-linux locales libxml2-utils chromium \
  "${ORTLAN_PACKAGE_TOOLS[@]}" "${ORTLAN_PACKAGE_CHECK_TOOLS[@]}"
# One locale with a decimal comma, so that the report's number formatting is
# tested against it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  say "Generating the de_DE.UTF-8 locale for the tests"
  as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

configure build "${ORTLAN_MAIN_OPTIONS[@]}"
build build
say "Running the tests (release build)"
ctest --test-dir "$ORTLAN_ROOT/build" --output-on-failure --parallel "$(nproc)"

# A sanitizer report aborts the test that made it, so any finding fails the run.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DORTLAN_SANITIZE=ON -DORTLAN_BUILD_GUI=ON \
  -DORTLAN_BUILD_TESTS=ON -DORTLAN_BUILD_BENCH=OFF
build build-asan
say "Running the tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir "$ORTLAN_ROOT/build-asan" --output-on-failure --parallel "$(nproc)"

# The fuzz targets, about a minute each.
"$ORTLAN_ROOT/scripts/fuzz.sh" 60

# The package of the release build, as a user installs it.
make_package build
check_screenshot build
check_package "$(package_path build)"

say "All tests passed"
