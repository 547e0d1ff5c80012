#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory (resident set, GNU time's %M) of zorvik-cli list, plan and audit on sample
# installations whose furniture key holds 5,000, 50,000 and 500,000 values, against the
# goal of 2.5 times the hive's size plus 20 MiB. Each figure is the median of RUNS runs
# (default 5). A second zorvik-cli (an older build, say) is measured on the same data.
# Usage: memory_compare.sh <release build folder> [<another zorvik-cli>]
set -euo pipefail
build=$(realpath "${1:-build/release}")
runs=${RUNS:-5}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cli="$build/cli/zorvik-cli"
other=${2:-}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-8s %-7s %10s %10s %10s %7s' values command "hive MiB" "peak MiB" "goal MiB" "x goal"
[ -n "$other" ] && printf ' %10s' "other MiB"
printf '\n'
peakOf() {
  for run in $(seq "$runs"); do
    /usr/bin/time -f %M -o "$dir/rss" "$@" >/dev/null 2>&1 || true
    # The figure is the last line: time puts a line about a failing status before it.
    tail -n 1 "$dir/rss"
  done | median
}
for values in 5000 50000 500000; do
  prefix="$dir/p$values"
  "$build/samplehost/zorvik-samplehost" "$prefix" --scale 0 0 0 1 >/dev/null
  "$build/bench/bench_registry_read" --grow "$prefix" "$values"
  hive=$(stat -c %s "$prefix/user.reg")
  for command in list "plan Grown0000150:2" audit; do
    peak=$(peakOf "$cli" --prefix "$prefix" $command)
    otherPeak=0
    [ -n "$other" ] && otherPeak=$(peakOf "$other" --prefix "$prefix" $command)
    awk -v v="$values" -v c="${command%% *}" -v h="$hive" -v p="$peak" -v o="$otherPeak" 'BEGIN {
      hm = h / 1048576; pm = p / 1024; goal = 2.5 * hm + 20
      printf "%-8s %-7s %10.1f %10.1f %10.1f %7.2f", v, c, hm, pm, goal, pm / goal
      if (o > 0) printf " %10.1f", o / 1024
      printf "\n" }'
  done
done
