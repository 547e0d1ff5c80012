#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zorvik-cli's show, plan and delete of an item whose one block holds 5.5 million surface
# references (100,000 distinct names, a tenth of them with a file in Srf\), against cat of
# the script and one walk of the Agency trees with find, in one hyperfine run, and the
# peak memory of each command against the script's size.
# Usage: hugeblock_compare.sh <zorvik-cli> <zorvik-samplehost> [<another zorvik-cli>]
set -euo pipefail
cli=${1:?path to zorvik-cli}
samplehost=${2:?path to zorvik-samplehost}
other=${3:-}
runs=${RUNS:-10}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_DATA_HOME="$dir/data"

"$samplehost" "$dir/template" >/dev/null
import="$dir/template/drive_c/Programme/Plansmith/Import"
agency="$dir/template/drive_c/Programme/Plansmith/Agency"
script="$import/Ostrel{Riesig}.uni"
awk 'BEGIN {
  printf "function furnKlein(px)\r\n{\r\n\tfurnsetmat(__furntex(\"klein.jpg\"),\"klein\",0,0);\r\nfurnend();\r\n\r\n"
  printf "function furnRiesig (px, py, pz, rot)\r\n{\r\n"
  for (i = 0; i < 5500000; ++i) printf "__furntex(\"\"),\"s%d\",0);\r\n", i % 100000
  printf "furnend();\r\n"
}' >"$script"
mkdir -p "$agency/Srf"
for ((i = 0; i < 100000; i += 10)); do printf x >"$agency/Srf/s$i.srf"; done
sed -i '0,/^\[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2\]/{/FurnitureK2\]/{n;a "Riesig"="Riesig"
}}' "$dir/template/user.reg"
ls -l "$script" | awk '{ printf "%.1f MiB of script\n", $5 / 1048576 }'
sync

prefix="$dir/prefix"
fresh="rm -rf $prefix $dir/data && cp -a $dir/template $prefix"
eval "$fresh"
commands=("cat -- '$script'" "find $agency" "$cli --prefix $prefix show Riesig"
  "$cli --prefix $prefix plan Riesig")
if [ -n "$other" ]; then
  commands+=("$other --prefix $prefix show Riesig" "$other --prefix $prefix plan Riesig")
fi
hyperfine --warmup 1 --runs "$runs" --output=null "${commands[@]}"
deletes=("$cli --prefix $prefix delete Riesig --yes")
[ -n "$other" ] && deletes+=("$other --prefix $prefix delete Riesig --yes")
hyperfine --runs "$runs" --prepare "$fresh" --output=null "${deletes[@]}"

# Peak memory (maximum resident set size) against the script's size.
size=$(stat -c %s "$script")
for command in "${commands[@]:2}" "${deletes[@]}"; do
  eval "$fresh"
  /usr/bin/time -f "%M" sh -c "$command >/dev/null 2>&1" 2>"$dir/rss"
  awk -v kb="$(tail -1 "$dir/rss")" -v size="$size" -v c="$command" \
    'BEGIN { printf "%7.1f MiB  %.2fx script  %s\n", kb / 1024, kb * 1024 / size, c }' | sed "s|$dir/||g"
done
