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

median() { printf '%s\n' "$@" | sort -n | sed -n "$(($# / 2 + 1))p"; }
elapsed() {  # command: microseconds, and the peak RSS into .rss
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/.rss" bash -c "$1" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

printf '%-10s %-32s %14s %14s %12s %8s\n' validation case "single ms" "10 folds ms" "peak RSS KB" ratio
"$BIN/gen_predsel" 14 2 1000 "$work/two14.csv"
while read -r file group size name; do
  for criterion in hitrate lambda; do
    for threads in 1 "$all"; do
      single=() folded=()
      for ((r = 0; r < runs; r++)); do
        single+=($(elapsed "'$driver' '$file' $group $criterion $threads $size 0"))
        folded+=($(elapsed "'$driver' '$file' $group $criterion $threads $size 10"))
      done
      s=$(median "${single[@]}") f=$(median "${folded[@]}")
      awk -v c="$criterion" -v n="$name t=$threads" -v s="$s" -v f="$f" -v kb="$(tail -n 1 "$work/.rss")" \
        'BEGIN { printf "%-10s %-32s %14.1f %14.1f %12d %8.2f\n", c, n, s / 1000, f / 1000, kb, f / s }'
    done
  done
done <<LIST
$examples/wdbc.csv diagnosis 5 wdbc p=30 N=569 sizes<=5
$work/two14.csv group 0 p=14 N=1000 G=2
LIST
