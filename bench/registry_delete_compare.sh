#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the registry step of a deletion (bench_registry_delete: the value's lines kept for
# the restore bundle, then the value deleted and the hive written back) against a plain
# write and fsync of a file of the hive's size (dd conv=fsync), in one hyperfine run on the
# same generated 20 MiB hive. Before each run the hive is copied back as generated and
# flushed (sync of that file alone), so neither program meets the other's writeback.
# Usage: registry_delete_compare.sh <bench_registry_delete> [<another one>]
# Short runs (RUNS, default 10) are made ROUNDS times (default 15); each program's ratio
# to dd (medians of the same run) is given per run and as the median over the runs.
set -euo pipefail
source "$(dirname "$0")/rounds.sh"
compare_setup bench_registry_delete 15 10 "$@"
"$tool" --generate "$dir/base"
mkdir -p "$dir/run" "$dir/dd"
ls -l "$dir/base/user.reg"
prepare="cp $dir/base/user.reg $dir/run/user.reg && sync $dir/run/user.reg"
commands=("dd if=$dir/base/user.reg of=$dir/dd/out bs=1M conv=fsync status=none" "$tool $dir/run 150")
[ -n "$other" ] && commands+=("$other $dir/run 150")
hyperfine_rounds "$dir" "$rounds" --warmup 1 --runs "$runs" --prepare "$prepare" "${commands[@]}"
ratio_medians "$dir" "$rounds" '^dd ' 'what = "registry step of a deletion"' 'dd conv=fsync'
