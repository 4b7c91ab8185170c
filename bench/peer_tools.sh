# Shared by the peer comparison scripts (sourced, never run): installing the
# Debian packages whose commands are missing.

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# need_packages COMMAND:PACKAGE ...: installs each PACKAGE whose COMMAND is
# neither an executable path nor on PATH.
need_packages() {
  local missing=() pair
  for pair in "$@"; do
    [ -x "${pair%%:*}" ] || command -v "${pair%%:*}" > /dev/null || missing+=("${pair#*:}")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# need_odiff CACHE VERSION: installs odiff-bin VERSION with npm into CACHE
# unless its native binary is there, and sets `odiff` to that binary's path.
need_odiff() {
  mkdir -p "$1"
  odiff="$1/node_modules/@odiff/linux-x64/odiff"
  if [ ! -x "$odiff" ]; then
    command -v npm > /dev/null || need_packages npm:npm
    say "Installing odiff-bin $2 into $1"
    npm install --prefix "$1" --no-audit --no-fund --silent "odiff-bin@$2"
  fi
  [ -x "$odiff" ] || die "odiff's native binary is not at $odiff"
}
