#!/usr/bin/env bash
# Installs what is missing, builds Ortlan and makes its Debian package,
# build/ortlan_<version>_amd64.deb, to install with
#   sudo apt-get install ./build/ortlan_<version>_amd64.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$ORTLAN_ROOT/scripts/lib/package.sh"

ensure_packages "${ORTLAN_BUILD_PACKAGES[@]}" "${ORTLAN_PACKAGE_TOOLS[@]}"
configure build "${ORTLAN_MAIN_OPTIONS[@]}"
make_package build
say "Made $(package_path build)"
echo "Install it with: sudo apt-get install $(package_path build)"
