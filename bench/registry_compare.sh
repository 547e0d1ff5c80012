#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times whole-process readings of the planner's furniture key against grep -F of the key's
# section line, on the same generated 20 MiB hives, in one hyperfine run: the key with
# 5,000 values (every name and text read) and with 300 values (one value read).
# Usage: registry_compare.sh <bench_registry_read> [<another bench_registry_read>]
# A second program (an older build, say) is timed in the same run.
set -euo pipefail
tool=${1:?path to bench_registry_read}
other=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$tool" --generate "$dir/k5000" 5000
"$tool" --generate "$dir/k300" 300
ls -l "$dir/k5000/user.reg" "$dir/k300/user.reg"
# hyperfine -N splits the command as a shell would: four backslashes give grep two, as the
# hive holds them.
line='[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2]'
commands=(
  "grep -F $line $dir/k5000/user.reg"
  "$tool $dir/k5000 5000"
)
[ -n "$other" ] && commands+=("$other $dir/k5000 5000")
commands+=(
  "grep -F $line $dir/k300/user.reg"
  "$tool --one $dir/k300"
)
[ -n "$other" ] && commands+=("$other --one $dir/k300")
hyperfine -N --warmup 5 --runs "${RUNS:-40}" "${commands[@]}"
