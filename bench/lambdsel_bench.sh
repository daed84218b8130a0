#!/usr/bin/env bash
# lambdsel: n = 10 and 20 variables, 4 groups of 100 (error df 396,
# hypothesis df 3), every size from 1 to n - 1.  For each case: the median
# wall time of seven whole runs (console redirected), the peak resident
# memory and the time per reported size.  Expects BIN (bench/run exports it).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

printf '%-9s %-16s %12s %12s %16s\n' program case "median ms" "peak RSS KB" "us per size"
for n in 10 20; do
  "$BIN/gen_lambdsel" "$n" 4 100 "$work"
  measure "$work" "$runs" "rm -f LAMB$n.RPT" "'$BIN/lambdsel' <LAMB$n.ANS"
  sizes=$(grep -c 'SUBSET OF SIZE' "$work/LAMB$n.RPT")
  awk -v n="$n" -v us="$MEDIAN_US" -v kb="$PEAK_KB" -v s="$sizes" \
    'BEGIN { printf "%-9s %-16s %12.2f %12d %16.1f\n", "lambdsel", "n=" n " sizes=" s, us / 1000, kb, us / s }'
done
