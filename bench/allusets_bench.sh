#!/usr/bin/env bash
# allusets: P = 12, 16, 20 variables, 4 groups, N = 1000 observations.  For
# each case: the median wall time of seven runs (console redirected), the
# peak resident memory, and the time per subset.  Expects BIN (bench/run
# exports it).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

printf '%-9s %-16s %12s %12s %16s\n' program case "median ms" "peak RSS KB" "ns per subset"
for p in 12 16 20; do
  "$BIN/gen_allusets" "$p" 4 1000 "$work"
  measure "$work" "$runs" "rm -f ALLU$p.RPT" "'$BIN/allusets' <ALLU$p.ANS"
  median=$MEDIAN_US peak=$PEAK_KB
  subsets=$(((1 << p) - 1))
  awk -v p="$p" -v us="$median" -v kb="$peak" -v n="$subsets" \
    'BEGIN { printf "%-9s %-16s %12.2f %12d %16.1f\n", "allusets", "P=" p " N=1000", us / 1000, kb, us * 1000 / n }'
done
