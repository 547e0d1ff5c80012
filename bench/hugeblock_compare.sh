#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zorvik-cli's show, plan, delete and restore of an item whose one block holds 5.5 million
# surface references (100,000 distinct names, a tenth of them with a file in Srf\), against
# cat of the script followed by one walk of the Agency trees with find (one command, the
# baseline), in one hyperfine run; then each command's peak memory against the script's
# size. Every run starts from a fresh copy of the installation, so delete finds the item;
# restore starts from a fresh copy of the installation and its bundles as one deletion
# (by the first program) left them, so every program restores the same bundle.
# Usage: hugeblock_compare.sh <zorvik-cli> <zorvik-samplehost> [<another zorvik-cli>]
# A second program (an older build, say) is timed in the same run. Short runs (RUNS,
# default 5) are made ROUNDS times (default 3); each command's ratio to the baseline of the
# same run is given per run and as the median over the runs.
set -euo pipefail
source "$(dirname "$0")/rounds.sh"
compare_setup zorvik-cli 3 5 "$@"
samplehost=$other
other=${3:-}
export XDG_DATA_HOME="$dir/data"

"$samplehost" "$dir/template" >/dev/null
import="$dir/template/drive_c/Programme/Plansmith/Import"
agency="$dir/template/drive_c/Programme/Plansmith/Agency"
awk 'BEGIN {
  printf "function furnKlein(px)\r\n{\r\n\tfurnsetmat(__furntex(\"klein.jpg\"),\"klein\",0,0);\r\nfurnend();\r\n\r\n"
  printf "function furnRiesig (px, py, pz, rot)\r\n{\r\n"
  for (i = 0; i < 5500000; ++i) printf "__furntex(\"\"),\"s%d\",0);\r\n", i % 100000
  printf "furnend();\r\n"
}' >"$import/Ostrel{Riesig}.uni"
mkdir -p "$agency/Srf"
for ((i = 0; i < 100000; i += 10)); do printf x >"$agency/Srf/s$i.srf"; done
sed -i '0,/^\[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2\]/{/FurnitureK2\]/{n;a "Riesig"="Riesig"
}}' "$dir/template/user.reg"
size=$(stat -c %s "$import/Ostrel{Riesig}.uni")
echo "$size bytes of script"
sync

prefix="$dir/prefix"
script="$prefix/drive_c/Programme/Plansmith/Import/Ostrel{Riesig}.uni"
fresh="rm -rf $prefix $dir/data && cp -a $dir/template $prefix"
eval "$fresh"
"$tool" --prefix "$prefix" delete Riesig --yes >/dev/null 2>&1
mv "$prefix" "$dir/deleted" && mv "$dir/data" "$dir/deleted-data"
deleted="rm -rf $prefix $dir/data && cp -a $dir/deleted $prefix && cp -a $dir/deleted-data $dir/data"
# The baseline as one command: the CSV rows then hold no quotes.
printf '%s\n' "cat '$script' >/dev/null" "find '$prefix/drive_c/Programme/Plansmith/Agency' >/dev/null" \
  >"$dir/cat-and-find"
commands=("sh $dir/cat-and-find")
prepares=(--prepare "$fresh")
for program in "$tool" ${other:+"$other"}; do
  for command in "show Riesig" "plan Riesig" "delete Riesig --yes" "restore"; do
    commands+=("$program --prefix $prefix $command")
    prepares+=(--prepare "$([ "$command" = restore ] && echo "$deleted" || echo "$fresh")")
  done
done
hyperfine_rounds "$dir" "$rounds" --warmup 1 --runs "$runs" --output=null "${prepares[@]}" "${commands[@]}"
ratio_medians "$dir" "$rounds" '^sh ' 'what = "5.5 million references"' 'cat + find'

# Peak memory (maximum resident set size) against the script's size.
for command in "${commands[@]:1}"; do
  case $command in *" restore") eval "$deleted" ;; *) eval "$fresh" ;; esac
  /usr/bin/time -f "%M" sh -c "$command >/dev/null 2>&1" 2>"$dir/rss"
  awk -v kb="$(tail -1 "$dir/rss")" -v size="$size" -v c="$command" \
    'BEGIN { printf "%7.1f MiB  %.2fx the script  %s\n", kb / 1024, kb * 1024 / size, c }' | sed "s|$dir/||g"
done
