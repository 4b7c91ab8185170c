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
