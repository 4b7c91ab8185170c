#!/usr/bin/env bash
# Installs what is missing, builds Ortlan and starts the desktop application.
# Arguments are handed to the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages "${ORTLAN_BUILD_PACKAGES[@]}"
configure build "${ORTLAN_MAIN_OPTIONS[@]}"
build build ortlan ortlan-compare ortlan_icons

app="$ORTLAN_ROOT/build/src/gui/ortlan"
cli="$ORTLAN_ROOT/build/src/cli/ortlan-compare"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  say "There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open."
  echo "Ortlan is built: run $app from a desktop session, or compare from the terminal:"
  echo "  $cli FIRST.bmp SECOND.bmp"
  exit 1
fi
say "Starting $app"
exec "$app" "$@"
