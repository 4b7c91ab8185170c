#!/usr/bin/env bash
# Installs what is missing, builds Ortlan and starts the desktop application.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages "${ORTLAN_BUILD_PACKAGES[@]}"
configure build "${ORTLAN_MAIN_OPTIONS[@]}"
build build ortlan-compare
if cmake --build "$ORTLAN_ROOT/build" --target help | grep -q '^ortlan:'; then
  build build ortlan
fi

app="$ORTLAN_ROOT/build/src/gui/ortlan"
cli="$ORTLAN_ROOT/build/src/cli/ortlan-compare"
if [ ! -x "$app" ]; then
  say "The desktop application is not there yet; the command-line comparer is: $cli"
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  say "There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open."
  echo "Run $app from a desktop session, or compare from the terminal:"
  echo "  $cli FIRST.bmp SECOND.bmp"
  exit 1
fi
say "Starting $app"
exec "$app" "$@"
