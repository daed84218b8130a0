#!/usr/bin/env bash
# The hit-rate engine for any number of groups (hitrate_groups_driver
# tree), whole-process timings on one thread and on every core: p = 14 and
# 20 predictors with N = 1000 subjects in two groups, each beside the
# search that inverts each subset's covariance (`inverse`, runs taken in
# turn with the new engine's); p = 24 with N = 10 000 in two groups; the
# wine data (three cultivars, 13 variables, all subsets); and a stand-in
# for the handwritten digits (ten groups of about 180, 20 correlated
# variables; the digits themselves are not in the tree).  For each: the
# median wall time of the runs (RUNS, default 5), the peak resident memory
# and the time per subset and per subset and subject.  Expects BIN
# (bench/run exports it).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
runs=${RUNS:-5}
all=$(nproc)
examples="$(cd "$(dirname "$0")/.." && pwd)/examples/data"
driver="$BIN/hitrate_groups_driver"

printf '%-9s %-34s %12s %12s %14s %16s\n' engine case "median ms" "peak RSS KB" "ns per subset" "ns per subject" 
row() {  # engine case microseconds kilobytes subsets subjects
  awk -v e="$1" -v c="$2" -v us="$3" -v kb="$4" -v n="$5" -v s="$6" \
    'BEGIN { printf "%-9s %-34s %12.2f %12d %14.1f %16.3f\n", e, c, us / 1000, kb, us * 1000 / n, us * 1000 / n / s }'
}

for p in 14 20; do
  "$BIN/gen_predsel" "$p" 2 1000 "$work/two$p.csv"
  for threads in 1 "$all"; do
    measureTurns "$runs" "'$driver' '$work/two$p.csv' group tree $threads" "'$driver' '$work/two$p.csv' group inverse $threads"
    row tree "p=$p N=1000 G=2 t=$threads" "$MEDIAN_US" "$PEAK_KB" $(((1 << p) - 1)) 1000
    row inverse "p=$p N=1000 G=2 t=$threads" "$OTHER_MEDIAN_US" "$OTHER_PEAK_KB" $(((1 << p) - 1)) 1000
  done
done
"$BIN/gen_predsel" 24 2 10000 "$work/two24.csv"
for threads in "$all" 1; do
  measure "$work" "$runs" true "'$driver' '$work/two24.csv' group tree $threads"
  row tree "p=24 N=10000 G=2 t=$threads" "$MEDIAN_US" "$PEAK_KB" $(((1 << 24) - 1)) 10000
done
for threads in 1 "$all"; do
  measure "$work" "$runs" true "'$driver' '$examples/wine.csv' cultivar tree $threads"
  row tree "wine p=13 N=178 G=3 t=$threads" "$MEDIAN_US" "$PEAK_KB" $(((1 << 13) - 1)) 178
done
"$BIN/gen_predsel" 20 10 1797 "$work/ten20.csv"
for threads in 1 "$all"; do
  measure "$work" "$runs" true "'$driver' '$work/ten20.csv' group tree $threads"
  row tree "digits-like p=20 N=1797 G=10 t=$threads" "$MEDIAN_US" "$PEAK_KB" $(((1 << 20) - 1)) 1797
done
