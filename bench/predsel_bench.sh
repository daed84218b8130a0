#!/usr/bin/env bash
# predsel: the hit rate at p = 14 and 20 predictors, N = 1000 subjects (two
# groups), and all subsets at P = 20 and 26 variables, N = 1000 (four
# groups; the exhaustive visit, which --method auto would leave for the
# branch and bound at P = 26, and the bound beside it), each on one thread
# and on every core.  For each case: the median
# wall time of the runs (five for the long single-thread hit rate, seven
# otherwise), the peak resident memory, and the time per subset.  Expects
# BIN (bench/run exports it).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

all=$(nproc)
printf '%-9s %-30s %12s %12s %16s\n' program case "median ms" "peak RSS KB" "ns per subset"
row() {  # program case subsets
  awk -v c="$2" -v us="$MEDIAN_US" -v kb="$PEAK_KB" -v n="$3" \
    'BEGIN { printf "%-9s %-30s %12.2f %12d %16.1f\n", "predsel", c, us / 1000, kb, us * 1000 / n }'
}
for p in 14 20; do
  "$BIN/gen_predsel" "$p" 2 1000 "$work/hit$p.csv"
  for threads in 1 "$all"; do
    n=$runs
    [ "$p" -ge 20 ] && [ "$threads" -eq 1 ] && n=5
    measure "$work" "$n" true "'$BIN/predsel' hitrate hit$p.csv --group group --threads $threads --quiet"
    row predsel "hitrate p=$p N=1000 t=$threads" $(((1 << p) - 1))
  done
done
for p in 20 26; do
  "$BIN/gen_predsel" "$p" 4 1000 "$work/all$p.csv"
  for threads in 1 "$all"; do
    measure "$work" "$runs" true "'$BIN/predsel' allsubsets all$p.csv --group group --method exhaustive --threads $threads --quiet"
    row predsel "allsubsets P=$p N=1000 t=$threads" $(((1 << p) - 1))
  done
done
for threads in 1 "$all"; do
  measure "$work" "$runs" true "'$BIN/predsel' allsubsets all26.csv --group group --method bound --threads $threads --quiet"
  row predsel "allsubsets P=26 bound t=$threads" $(((1 << 26) - 1))
done
