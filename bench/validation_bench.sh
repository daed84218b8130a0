#!/usr/bin/env bash
# The validation of a selection (validation_driver), whole-process
# timings of 10 folds beside the single search on all the records, run in
# turn: the breast cancer data (30 variables, two groups, 569 records,
# sizes up to 5) by leave-one-out hits and by Wilks' lambda, and p = 14,
# N = 1000 in two groups (bench/gen_predsel) by both, every size.  For
# each: the median wall time of the runs (RUNS, default 5) of each, the
# peak resident memory, and the ratio of the two.  Expects BIN (bench/run
# exports it).
set -euo pipefail
. "$(dirname "$0")/lib.sh"
runs=${RUNS:-5}
all=$(nproc)
examples="$(cd "$(dirname "$0")/.." && pwd)/examples/data"
driver="$BIN/validation_driver"

printf '%-10s %-32s %14s %14s %12s %8s\n' validation case "single ms" "10 folds ms" "peak RSS KB" ratio
"$BIN/gen_predsel" 14 2 1000 "$work/two14.csv"
while read -r file group size name; do
  for criterion in hitrate lambda; do
    for threads in 1 "$all"; do
      measureTurns "$runs" "'$driver' '$file' $group $criterion $threads $size 0" \
        "'$driver' '$file' $group $criterion $threads $size 10"
      awk -v c="$criterion" -v n="$name t=$threads" -v s="$MEDIAN_US" -v f="$OTHER_MEDIAN_US" -v kb="$OTHER_PEAK_KB" \
        'BEGIN { printf "%-10s %-32s %14.1f %14.1f %12d %8.2f\n", c, n, s / 1000, f / 1000, kb, f / s }'
    done
  done
done <<LIST
$examples/wdbc.csv diagnosis 5 wdbc p=30 N=569 sizes<=5
$work/two14.csv group 0 p=14 N=1000 G=2
LIST
