#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times whole-process readings of the planner's furniture key against grep -F of the key's
# section line, on the same generated 20 MiB hives, in one hyperfine run: the key with
# 5,000 values (every name and text read) and with 300 values (one value read), in both
# shapes of bench/registry_hive.h (many keys; fewer, larger ones, the key at 98 %).
# COLD=1 drops the hives' pages from the page cache before every run of every program
# (posix_fadvise on those files alone: bench_dropcache beside the program), cat of the
# hive joining the programs compared.
# Usage: registry_compare.sh <bench_registry_read> [<another bench_registry_read>]
# A second program (an older build, say) is timed in the same run.
# On a shared machine the figures swing with the neighbours' load for seconds at a time:
# short runs (RUNS, default 15) are made ROUNDS times (default 20), so that a slow spell
# falls on the programs of a run alike, and each program's ratio to grep (its median over
# grep's in the same run) is given per run and as the median over the runs.
set -euo pipefail
source "$(dirname "$0")/rounds.sh"
compare_setup bench_registry_read 20 15 "$@"
"$tool" --generate "$dir/many-k5000" 5000
"$tool" --generate "$dir/many-k300" 300
"$tool" --generate "$dir/larger-k5000" 5000 larger
"$tool" --generate "$dir/larger-k300" 300 larger
ls -l "$dir"/*/user.reg
# Written back before the runs: writeback of the fresh files would fall into them.
sync
cold=${COLD:-0}
prepare=()
[ "$cold" = 1 ] && prepare=(--prepare "$(dirname "$tool")/bench_dropcache $(echo "$dir"/*/user.reg)")
# hyperfine -N splits the command as a shell would: four backslashes give grep two, as the
# hive holds them.
line='[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2]'
commands=()
for shape in many larger; do
  commands+=("grep -F $line $dir/$shape-k5000/user.reg")
  [ "$cold" = 1 ] && commands+=("cat $dir/$shape-k5000/user.reg")
  commands+=("$tool $dir/$shape-k5000 5000")
  [ -n "$other" ] && commands+=("$other $dir/$shape-k5000 5000")
  commands+=("grep -F $line $dir/$shape-k300/user.reg")
  [ "$cold" = 1 ] && commands+=("cat $dir/$shape-k300/user.reg")
  commands+=("$tool --one $dir/$shape-k300")
  [ -n "$other" ] && commands+=("$other --one $dir/$shape-k300")
done
hyperfine_rounds "$dir" "$rounds" -N --warmup 2 --runs "$runs" "${prepare[@]}" "${commands[@]}"
# Each program against the grep run before it, by the runs' medians (CSV column 4).
ratio_medians "$dir" "$rounds" '^grep ' '
      what = ($1 ~ /k5000/) ? "5,000 values" : "300 values, one read"
      what = (($1 ~ /larger-/) ? "fewer, larger keys" : "many keys") ", " what (cold ? ", cold" : "")' \
  'grep -F' -v cold="$cold"
