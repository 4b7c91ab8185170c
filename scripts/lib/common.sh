# Shared by the start and test scripts: installing what is missing, building.
# Sourced, not run.

ORTLAN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

say() { printf '\n==> %s\n' "$*"; }

# Packages every build needs: compiler, CMake, Ninja, Qt 6 Widgets, the test
# and benchmark libraries, a Japanese font and Qt's own Japanese translation;
# Xlib's headers for the status bar's lock-key indicators; ISA-L for reading
# PNG files (inflate and checksums), libspng and libdeflate for writing them
# (libspng also the tests' reference decoder), zlib for the tests' PNG builder;
# nlohmann-json for reading the shards' JSON Lines (--merge).
ORTLAN_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n
                       libgtest-dev libbenchmark-dev fonts-vlgothic libx11-dev
                       libisal-dev libspng-dev libdeflate-dev zlib1g-dev nlohmann-json3-dev)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the named Debian packages that are not installed yet.
ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    say "All needed packages are installed"
    return 0
  fi
  say "Installing missing packages: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# The main build: everything, optimised. The start and test scripts share it.
ORTLAN_MAIN_OPTIONS=(-DCMAKE_BUILD_TYPE=Release -DORTLAN_BUILD_GUI=ON -DORTLAN_BUILD_TESTS=ON
                     -DORTLAN_BUILD_BENCH=ON -DORTLAN_SANITIZE=OFF)

configure() {
  local dir=$1
  shift
  say "Configuring $dir $*"
  cmake -S "$ORTLAN_ROOT" -B "$ORTLAN_ROOT/$dir" -G Ninja "$@"
}

# build BUILD_DIR [targets...]
build() {
  local dir=$1
  shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  say "Building $dir ${*:-(all)}"
  cmake --build "$ORTLAN_ROOT/$dir" --parallel "$(nproc)" "${targets[@]}"
}
