#!/usr/bin/env bash
# Checks the package's metadata as the tools that read it do, and that the
# hand-written histories name the project's version:
#   check_metadata.sh VERSION METAINFO DESKTOP_ENTRY CHANGELOG MANUAL_PAGE...
# The changelog and the manual pages may be compressed, as installed.
set -uo pipefail

version=$1
metainfo=$2
desktop_entry=$3
changelog=$4
shift 4

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refuses $metainfo"
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate refuses $desktop_entry"

# The newest entries come first in both.
release=$(grep -oE '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the newest release in $metainfo is '$release', the project's version $version"
entry=$(zcat -f "$changelog" | sed -nE '1s/^ortlan \(([^)]*)\).*/\1/p')
[ "$entry" = "$version" ] || fail "the newest entry of $changelog is '$entry', the project's version $version"

# As lintian renders manual pages: any warning counts.
for manual in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $manual: $warnings"
  zcat -f "$manual" | grep -q "^\.TH .* \"Ortlan $version\"" || fail "$manual does not carry the version $version"
done

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "The metadata of Ortlan $version passes its validators"
