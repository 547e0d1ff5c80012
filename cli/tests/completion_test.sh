#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# completion_test.sh <zorvik-cli> <zorvik-samplehost> <bash completion file>
# The bash completion on a sample installation: commands, a command's options, and the
# ITEM names of the prefix given with --prefix.
set -euo pipefail
cli=$1 samplehost=$2 completion=$3
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
"$samplehost" "$temp/prefix" >/dev/null
mkdir "$temp/bin"
ln -s "$cli" "$temp/bin/zorvik-cli"
export PATH="$temp/bin:$PATH" XDG_DATA_HOME="$temp/data" LANG=C.UTF-8
unset WINEPREFIX LANGUAGE LC_ALL LC_MESSAGES
# shellcheck source=/dev/null
source "$completion"

complete_line() { # the words of a command line, the last one being completed
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _zorvik_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
expect() { # expect <what> <wanted line> <completion output>
  if ! grep -qxF -- "$2" <<<"$3"; then
    echo "completion_test: $1: \"$2\" missing in:" >&2
    printf '%s\n' "$3" >&2
    exit 1
  fi
}

expect command plan "$(complete_line zorvik-cli pl)"
expect "delete option" --yes "$(complete_line zorvik-cli delete --y)"
expect "list option" --gadgets "$(complete_line zorvik-cli list --g)"
expect "help topic" restore "$(complete_line zorvik-cli help re)"
expect item Sessel01 "$(complete_line zorvik-cli --prefix "$temp/prefix" show Sess)"
expect "item with a colon" Tisch01:2 "$(complete_line zorvik-cli --prefix "$temp/prefix" plan Tisch)"
