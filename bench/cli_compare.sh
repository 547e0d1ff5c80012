#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# zorvik-cli's show and plan against the programs that read the same bytes, in one
# hyperfine run each, and their peak memory:
#   show of an item that has no block, against cat of the script files, on an
#     installation of 25,000 script files (zorvik-samplehost --scale 500000 0 10 1);
#   plan of one item among 500,000 values of the furniture key, against grep -F of the
#     key's section line, on the sample installation with that key grown.
# Usage: cli_compare.sh <zorvik-cli> <zorvik-samplehost> [<another zorvik-cli>]
# A second program (an older build, say) is timed in the same runs.
set -euo pipefail
cli=${1:?path to zorvik-cli}
samplehost=${2:?path to zorvik-samplehost}
other=${3:-}
runs=${RUNS:-10}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_DATA_HOME="$dir/data"

# Many script files; an item whose value has no block in any of them.
"$samplehost" "$dir/scripts" --scale 500000 0 10 1 >/dev/null
sed -i '0,/^\[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2\]/{/FurnitureK2\]/{n;a "Absent01"="Kein Block"
}}' "$dir/scripts/user.reg"
# The sample installation with 500,000 more values in the furniture key.
"$samplehost" "$dir/values" >/dev/null
awk '
  { print }
  /^\[Software\\\\vinta\\\\Plansmith\\\\1.0\\\\FurnitureK2\]/ { inKey = 1; next }
  inKey && /^#time=/ {
    for (n = 0; n < 500000; ++n) printf "\"Item%06d\"=\"M\\x00f6bel %06d\"\n", n, n
    inKey = 0
  }' "$dir/values/user.reg" >"$dir/user.reg" && mv "$dir/user.reg" "$dir/values/user.reg"
import="$dir/scripts/drive_c/Programme/Plansmith/Import"
ls "$import" | wc -l | sed 's/$/ script files/'
du -sh "$import" | sed 's/\t.*/ of script files/'
ls -l "$dir/values/user.reg" | awk '{ print $5 " bytes of user.reg with 500,000 values" }'
sync

line='[Software\\vinta\\Plansmith\\1.0\\FurnitureK2]'
# Relative names: the 25,000 full paths would pass the argument limit.
show=("cd $import && cat -- *.uni" "$cli --prefix $dir/scripts show Absent01")
plan=("grep -F '$line' $dir/values/user.reg" "$cli --prefix $dir/values plan Tisch01:2")
if [ -n "$other" ]; then
  show+=("$other --prefix $dir/scripts show Absent01")
  plan+=("$other --prefix $dir/values plan Tisch01:2")
fi
hyperfine --warmup 2 --runs "$runs" --output=null "${show[@]}"
# Into a pipe: with its output on /dev/null, GNU grep stops at the first match and reads
# 96 KiB of the 16.5 MB; plan, and grep into a pipe, read all of it.
hyperfine --warmup 2 --runs "$runs" --output=null "${plan[@]}"
hyperfine --warmup 2 --runs "$runs" --output=pipe "${plan[@]}"

# Peak memory (maximum resident set size).
for command in "${show[@]:1}" "${plan[@]}"; do
  /usr/bin/time -f "%M KiB  $command" sh -c "$command >/dev/null 2>&1"
done 2>&1 | sed "s|$dir/||g"
