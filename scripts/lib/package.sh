# Making the Debian package and checking it on this machine, for the package
# and test scripts. Sourced after common.sh, not run. To check a package
# alone:
#   bash -c 'source scripts/lib/common.sh; source scripts/lib/package.sh; check_package build/ortlan_1.0_amd64.deb'

# CPack's DEB generator needs dpkg-shlibdeps (dpkg-dev) and file.
ORTLAN_PACKAGE_TOOLS=(dpkg-dev file)
# The tools the check runs.
ORTLAN_PACKAGE_CHECK_TOOLS=(lintian man-db desktop-file-utils appstream bash-completion)

# package_path BUILD_DIR: where CPack writes the package of that build.
package_path() {
  local dir=$ORTLAN_ROOT/$1
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$dir/CMakeCache.txt")
  echo "$dir/ortlan_${version}_$(dpkg --print-architecture).deb"
}

# make_package BUILD_DIR: builds what the install rules take and packages it.
make_package() {
  local dir=$ORTLAN_ROOT/$1
  build "$1" ortlan_install_files
  say "Making the Debian package"
  # An earlier version's package would make ortlan_*.deb ambiguous.
  rm -f "$dir"/ortlan_*.deb
  (cd "$dir" && cpack -G DEB)
  [ -f "$(package_path "$1")" ]
}

# check_package DEB: lints the package, installs it, checks what it installed
# and removes it again, leaving nothing of it behind. Refuses to run where
# ortlan is installed already, which it would replace and then remove.
check_package() (
  set -euo pipefail
  local deb
  deb=$(realpath "$1")
  ensure_packages "${ORTLAN_PACKAGE_CHECK_TOOLS[@]}"
  if package_installed; then
    echo "ortlan is installed on this machine; the package check installs and removes it: remove it first (apt-get purge ortlan)" >&2
    return 1
  fi

  say "lintian $(basename "$deb")"
  lintian --fail-on error --display-info "$deb"

  say "Installing $(basename "$deb")"
  trap 'remove_package >/dev/null 2>&1 || true' EXIT
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y "$deb"
  local files
  files=$(dpkg-query -L ortlan)
  check_installed "$(dpkg-deb -f "$deb" Version)" "$(grep '^/usr/share/metainfo/.' <<<"$files")"

  say "Removing the package"
  remove_package
  trap - EXIT
  check_nothing_left "$files"
  say "The package installs, works and leaves nothing behind"
)

package_installed() {
  dpkg-query -W -f='${Status}' ortlan 2>/dev/null | grep -q 'install ok installed'
}

remove_package() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y ortlan
}

# check_installed VERSION METAINFO: the installed programs, manual pages,
# metadata and completion, as a user meets them.
check_installed() {
  local version=$1 metainfo=$2
  local tests=$ORTLAN_ROOT/tests/packaging
  expect_output "ortlan-compare $version" /usr/bin/ortlan-compare --version
  expect_output "ortlan $version" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/ortlan --version

  # Two pictures the package brings along: the icon against itself, then
  # against its larger size, over the 16 x 16 pixels they share.
  local icons=/usr/share/icons/hicolor
  expect_output_containing '"total":256,"matched":256,"unmatched":0' \
    /usr/bin/ortlan-compare --json "$icons/16x16/apps/ortlan.png" "$icons/16x16/apps/ortlan.png"
  local status=0
  /usr/bin/ortlan-compare -s "$icons/16x16/apps/ortlan.png" "$icons/32x32/apps/ortlan.png" || status=$?
  if [ "$status" -ne 1 ]; then
    echo "the installed ortlan-compare found the icon's two sizes alike (exit status $status)" >&2
    return 1
  fi

  man -w ortlan-compare
  man -w ortlan
  bash "$tests/check_metadata.sh" "$version" "$metainfo" \
    /usr/share/applications/ortlan.desktop /usr/share/doc/ortlan/changelog.gz \
    /usr/share/man/man1/ortlan-compare.1.gz /usr/share/man/man1/ortlan.1.gz
  # The completion bash-completion finds for ortlan-compare by itself, with
  # the user's own folders and /usr/local out of the way.
  env -u BASH_COMPLETION_USER_DIR XDG_DATA_HOME=/nonexistent XDG_DATA_DIRS=/usr/share PATH=/usr/bin:/bin \
    bash "$tests/check_completion.sh" /usr/share/bash-completion/bash_completion
}

# expect_output TEXT COMMAND...: the command succeeds and prints TEXT.
expect_output() {
  local expected=$1
  shift
  local out
  out=$("$@")
  if [ "$out" != "$expected" ]; then
    echo "$* printed [$out], expected [$expected]" >&2
    return 1
  fi
  echo "$*: $out"
}

expect_output_containing() {
  local expected=$1
  shift
  local out
  out=$("$@")
  if [[ $out != *"$expected"* ]]; then
    echo "$* printed [$out], which lacks [$expected]" >&2
    return 1
  fi
  echo "$*: prints $expected"
}

# check_nothing_left FILES: the package is gone, and so is every file it had
# and every folder that only it used.
check_nothing_left() {
  local files=$1
  local path left=0
  if dpkg-query -W -f='${Status}' ortlan 2>/dev/null | grep -qv 'not-installed'; then
    echo "dpkg still knows ortlan: $(dpkg-query -W -f='${Status}' ortlan)" >&2
    left=1
  fi
  while IFS= read -r path; do
    [ -n "$path" ] && [ "$path" != /. ] || continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
      if [ -z "$(ls -A "$path")" ]; then
        echo "left behind: the empty folder $path" >&2
        left=1
      fi
    elif [ -e "$path" ] || [ -L "$path" ]; then
      echo "left behind: $path" >&2
      left=1
    fi
  done <<<"$files"
  return "$left"
}

# check_screenshot BUILD_DIR: the picture the AppStream metadata shows is one
# the window's tests made (to be published at the metadata's address).
check_screenshot() {
  local dir=$ORTLAN_ROOT/$1
  local image
  image=$(sed -n 's:.*<image>.*/\([^/<]*\)</image>.*:\1:p' "$dir"/packaging/*.metainfo.xml)
  if [ ! -s "$dir/tests/gui/$image" ]; then
    echo "the AppStream screenshot $image is not among the window tests' pictures in $dir/tests/gui" >&2
    return 1
  fi
  echo "The AppStream screenshot: $dir/tests/gui/$image"
}
