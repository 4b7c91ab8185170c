#!/usr/bin/env bash
# Completes ortlan-compare command lines as bash would after a Tab and checks
# what is offered:
#   check_completion.sh BASH_COMPLETION [COMPLETION]
# BASH_COMPLETION is bash-completion's main script; COMPLETION the script to
# test, or, when left out, the one bash-completion finds for ortlan-compare
# by itself (the installed one).
set -uo pipefail

main_script=$1
completion=${2:-}

# shellcheck source=/dev/null
source "$main_script" || exit 1
if [ -n "$completion" ]; then
  # shellcheck source=/dev/null
  source "$completion" || exit 1
else
  __load_completion ortlan-compare || {
    echo "FAIL: bash-completion finds no completion for ortlan-compare" >&2
    exit 1
  }
fi
function=$(complete -p ortlan-compare 2>/dev/null | sed -nE 's/.*-F ([^ ]+) .*/\1/p')
if [ -z "$function" ]; then
  echo "FAIL: no completion function is registered for ortlan-compare" >&2
  exit 1
fi

# A folder with images, other files and a subfolder to complete names in.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub
touch first.bmp second.PNG notes.txt junit.xml shard-1.jsonl

# Offers LINE: what the completion offers at the end of LINE, sorted, one a
# line. The line is split into words as readline splits it ('=' and ':' are
# words of their own).
offers() {
  local line=$1
  local -a words=()
  local word
  read -ra words <<<"${line//=/ = }"
  [[ $line == *' ' ]] && words+=('')
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  "$function" ortlan-compare "${words[-1]}" "${words[-2]:-}" 2>/dev/null
  for word in "${COMPREPLY[@]}"; do printf '%s\n' "$word"; done | sort
}

failures=0
check() { # LINE EXPECTED...
  local line=$1
  shift
  local expected got
  expected=$(for word in "$@"; do printf '%s\n' "$word"; done | sort)
  got=$(offers "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: after '$line' the completion offers [${got//$'\n'/ }], expected [$*]" >&2
    failures=$((failures + 1))
  fi
}

check 'ortlan-compare --meth' --method
check 'ortlan-compare --map' --map --map-style
check 'ortlan-compare first.bmp --j' --json --json-schema --jobs --junit
check 'ortlan-compare --method ' exact neighbourhood perceptual tolerant
check 'ortlan-compare --method=t' tolerant
check 'ortlan-compare --metric ' oklab yiq
check 'ortlan-compare --method perceptual --c' --count-antialiased
check 'ortlan-compare --threshold ' # a number: nothing offered
check 'ortlan-compare --map-style ' plain three-state
check 'ortlan-compare --json-schema ' 1 2
check 'ortlan-compare --luminance ' # a number: nothing offered
check 'ortlan-compare ' first.bmp second.PNG sub
check 'ortlan-compare first.bmp s' second.PNG sub
check 'ortlan-compare --map ' first.bmp second.PNG sub
check 'ortlan-compare --ignore ' first.bmp sub
check 'ortlan-compare --batch ' sub
check 'ortlan-compare --batch --report ' sub
check 'ortlan-compare --batch --junit ' junit.xml sub
check 'ortlan-compare --merge ' shard-1.jsonl sub
check 'ortlan-compare --approve ' shard-1.jsonl sub
check 'ortlan-compare --approve sub sub ' shard-1.jsonl sub
check 'ortlan-compare --approve --only ' # a pattern: nothing offered
check 'ortlan-compare --appr' --approve --approve-missing
check 'ortlan-compare -- --m' # after --, names only

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "The completion offers what it should in every case"
