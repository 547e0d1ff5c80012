# SPDX-License-Identifier: MIT
# Sourced by the comparison scripts: hyperfine in several short rounds, and each
# program's ratio to a baseline command of the same round.

# compare_setup PROGRAM ROUNDS RUNS "$@": the script's arguments, the program compared
# (named PROGRAM in the message when it is missing) and another one to time beside it,
# into tool and other; ROUNDS and RUNS from the environment, else the defaults given,
# into rounds and runs; dir, a scratch folder removed when the script ends.
compare_setup() {
  local program=$1 default_rounds=$2 default_runs=$3
  shift 3
  tool=${1:?path to $program}
  other=${2:-}
  rounds=${ROUNDS:-$default_rounds}
  runs=${RUNS:-$default_runs}
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
}

# hyperfine_rounds DIR ROUNDS HYPERFINE-ARGUMENTS...: ROUNDS runs of hyperfine, the first
# shown, each exported as DIR/<round>.csv.
hyperfine_rounds() {
  local dir=$1 rounds=$2 round
  shift 2
  for round in $(seq "$rounds"); do
    # The first round goes to the script's own output as it stands (appended to, never
    # reopened and truncated when that output is a file); the others are dropped.
    if [ "$round" = 1 ]; then
      hyperfine --export-csv "$dir/$round.csv" "$@"
    else
      hyperfine --export-csv "$dir/$round.csv" "$@" >/dev/null
    fi
  done
}

# ratio_medians DIR ROUNDS BASELINE LABEL AGAINST [AWK-OPTIONS...]: for each command of
# the rounds' CSV files, its median over that of the baseline row before it (a row whose
# command matches the awk pattern BASELINE), per round and as the median over the rounds.
# LABEL, awk statements run on each baseline row, sets the variable what that heads the
# commands after it; AGAINST names the baseline in the lines printed.
ratio_medians() {
  local dir=$1 rounds=$2 baseline=$3 label=$4 against=$5
  shift 5
  awk -F, -v dir="$dir/" -v against="$against" "$@" '
  FNR == 1 { next }
  {
    if ($1 ~ /'"$baseline"'/) {
      base = $4
      '"$label"'
      next
    }
    key = $1; gsub(dir, "", key); key = what " | " key
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    ratio[key, ++count[key]] = $4 / base
  }
  END {
    for (i = 1; i <= n; ++i) {
      key = order[i]; m = count[key]; line = ""
      for (r = 1; r <= m; ++r) { v[r] = ratio[key, r]; line = line sprintf(" %.2f", v[r]) }
      for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b) if (v[b] < v[a]) { t = v[a]; v[a] = v[b]; v[b] = t }
      median = (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2
      printf "%s: x %s per run%s, median %.2f\n", key, against, line, median
    }
  }' $(for round in $(seq "$rounds"); do echo "$dir/$round.csv"; done)
}
