#!/usr/bin/env bash
# Keeps the hand-written manual page and bash completion of ortlan-compare
# honest against the program itself:
#   check_help_coverage.sh ORTLAN_COMPARE MANUAL_PAGE COMPLETION
# Every option that `--help` or the usage message names is described in the
# manual page and offered by the completion, and every value that they list
# as `--option a|b|c` is in both; every long option the manual page or the
# completion names is one the program lists.
set -euo pipefail

program=$1
manual=$2
completion=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The usage message goes to standard error, with exit status 2.
program_text=$("$program" --help; "$program" 2>&1 || true)

# Option names standing on their own (not the "-left" of "top-left").
options_in() {
  grep -oE '(^|[^[:alnum:]-])--?[a-zA-Z][a-zA-Z0-9-]*' | sed -E 's/^[^-]*//' | sort -u
}
# The manual page's source with groff's escaped hyphens as plain ones.
manual_text=$(sed -e 's/\\-/-/g' "$manual")
# The completion without its comments, and the word list it offers where an
# option is expected (the `compgen -W '...'` list that holds --help).
completion_text=$(sed -e 's/^[[:space:]]*#.*//' "$completion")
completion_options=$(tr '\n' ' ' <<<"$completion_text" | grep -oE "compgen -W '[^']*'" | grep -- '--help' || true)

has_word() { # TEXT WORD
  grep -qE -- "(^|[^[:alnum:]-])$2([^[:alnum:]-]|\$)" <<<"$1"
}

program_options=$(options_in <<<"$program_text")
if ! grep -qx -- '--help' <<<"$program_options"; then
  fail "found no options in the output of $program --help"
fi
for option in $program_options; do
  has_word "$manual_text" "$option" || fail "$option is not described in $manual"
  has_word "$completion_options" "$option" || fail "$option is not offered by $completion"
done

# The other way round, for long options: nothing the program does not know.
for option in $(options_in <<<"$manual_text" | grep -- '^--' || true); do
  grep -qx -- "$option" <<<"$program_options" || fail "$manual describes $option, which $program does not list"
done
for option in $(options_in <<<"$completion_text" | grep -- '^--' || true); do
  grep -qx -- "$option" <<<"$program_options" || fail "$completion offers $option, which $program does not list"
done

# Values listed as `--option a|b|c`.
value_lists=$(grep -oE -- '--[a-z][a-z0-9-]*[ =][a-z0-9][a-z0-9-]*(\|[a-z0-9][a-z0-9-]*)+' <<<"$program_text" |
  sort -u || true)
if ! grep -q -- '^--method ' <<<"$value_lists"; then
  fail "found no list of methods (--method a|b|...) in the help or the usage message"
fi
# The lines of the completion's case branch for OPTION, up to its `;;`.
completion_branch() {
  awk -v option="$1" '
    !inside && /^[[:space:]]*[^()#;]+\)[[:space:]]*$/ {
      label = $0
      gsub(/[[:space:])]/, "", label)
      count = split(label, alternatives, "|")
      for (i = 1; i <= count; i++)
        if (alternatives[i] == option) inside = 1
      next
    }
    inside { print; if (/;;/) exit }' <<<"$completion_text"
}
while read -r option values; do
  [ -n "$option" ] || continue
  branch=$(completion_branch "$option")
  for value in ${values//|/ }; do
    has_word "$branch" "$value" || fail "$completion does not offer $value after $option"
    has_word "$manual_text" "$value" || fail "$manual does not describe $value for $option"
  done
done <<<"$value_lists"

if [ "$failures" -gt 0 ]; then
  echo "$failures problems: update the manual page and the completion with the program" >&2
  exit 1
fi
echo "The manual page and the completion cover $(wc -w <<<"$program_options") options and their values"
