#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times one key lookup with the accessor against grep -F of the key's section line, on the
# same generated 20 MB hive, in one hyperfine run. Usage: registry_compare.sh <bench_registry>
set -euo pipefail
tool=${1:?path to bench_registry}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$tool" --generate "$dir"
ls -l "$dir/user.reg"
hyperfine -N --warmup 5 --runs 40 \
  "$tool --once $dir" \
  "grep -F [Software\\\\\\\\vinta\\\\\\\\Plansmith\\\\\\\\1.0\\\\\\\\FurnitureK2] $dir/user.reg"
