#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory (resident set, GNU time's %M) of zorvik-cli list, plan and audit on sample
# installations whose furniture key holds 5,000, 50,000 and 500,000 values, against the
# goal of 2.5 times the hive's size plus 20 MiB. Each figure is the median of RUNS runs
# (default 5).
# Usage: memory_compare.sh <release build folder>
set -euo pipefail
build=$(realpath "${1:-build/release}")
runs=${RUNS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cli="$build/cli/zorvik-cli"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-8s %-7s %10s %10s %10s %7s\n' values command "hive MiB" "peak MiB" "goal MiB" "x goal"
for values in 5000 50000 500000; do
  prefix="$dir/p$values"
  "$build/samplehost/zorvik-samplehost" "$prefix" --scale 0 0 0 1 >/dev/null
  "$build/bench/bench_registry_read" --grow "$prefix" "$values"
  hive=$(stat -c %s "$prefix/user.reg")
  for command in list "plan Grown0000150:2" audit; do
    peak=$(for run in $(seq "$runs"); do
      /usr/bin/time -f %M -o "$dir/rss" "$cli" --prefix "$prefix" $command >/dev/null 2>&1 || true
      cat "$dir/rss"
    done | median)
    awk -v v="$values" -v c="${command%% *}" -v h="$hive" -v p="$peak" 'BEGIN {
      hm = h / 1048576; pm = p / 1024; goal = 2.5 * hm + 20
      printf "%-8s %-7s %10.1f %10.1f %10.1f %7.2f\n", v, c, hm, pm, goal, pm / goal }'
  done
done
