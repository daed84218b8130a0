#!/usr/bin/env bash
# predsel: the hit rate of every subset at p = 14 and 20 predictors, N = 1000
# subjects (two groups), p = 24 and N = 10 000 (two groups), the wine data
# (three groups, 13 predictors), a stand-in for the digits (ten groups,
# 20 predictors, N = 1797, generated) and, where python3-sklearn's copy of
# them is installed, the digits' own 20 pixels of largest variance; and
# all subsets at P = 20 and 26 variables, N = 1000 (four groups; the exhaustive visit, which --method
# auto would leave for the branch and bound at P = 26, and the bound beside
# it), each on one thread and on every core.  For each case: the median
# wall time of the runs (five for the long hit rates, seven otherwise; one
# for p = 24 on one thread, which takes minutes), the peak resident memory,
# and the time per subset.  With OLD set to the bin folder of another build,
# its predsel runs the two-group hit rates too, the two programs' runs
# taking turns.  Expects BIN (bench/run exports it).
set -euo pipefail
. "$(dirname "$0")/lib.sh"

all=$(nproc)
printf '%-9s %-36s %12s %12s %16s\n' program case "median ms" "peak RSS KB" "ns per subset"
row() {  # program case subsets
  awk -v p="$1" -v c="$2" -v us="$MEDIAN_US" -v kb="$PEAK_KB" -v n="$3" \
    'BEGIN { printf "%-9s %-36s %12.2f %12d %16.1f\n", p, c, us / 1000, kb, us * 1000 / n }'
}
hitRate() {  # label file subsets runs threads [old]
  local label=$1 file=$2 subsets=$3 n=$4 threads=$5 old=${6:-}
  local command="'$BIN/predsel' hitrate $file --group group --threads $threads --quiet"
  if [ -n "$old" ] && [ -n "${OLD:-}" ]; then
    measureTurns "$n" "$command" "'$OLD/predsel' hitrate $file --group group --threads $threads --quiet"
    row predsel "$label t=$threads" "$subsets"
    MEDIAN_US=$OTHER_MEDIAN_US PEAK_KB=$OTHER_PEAK_KB row old "$label t=$threads" "$subsets"
  else
    measure "$work" "$n" true "$command"
    row predsel "$label t=$threads" "$subsets"
  fi
}
"$BIN/gen_predsel" 14 2 1000 "$work/hit14.csv"
"$BIN/gen_predsel" 20 2 1000 "$work/hit20.csv"
"$BIN/gen_predsel" 24 2 10000 "$work/hit24.csv"
"$BIN/gen_predsel" 20 10 1797 "$work/digits20.csv"
sed '1s/,cultivar$/,group/' "$(dirname "$0")/../examples/data/wine.csv" > "$work/wine.csv"
for threads in 1 "$all"; do
  hitRate "hitrate p=14 N=1000 G=2" hit14.csv $(((1 << 14) - 1)) "$runs" "$threads" old
  hitRate "hitrate p=20 N=1000 G=2" hit20.csv $(((1 << 20) - 1)) 5 "$threads" old
done
hitRate "hitrate p=24 N=10000 G=2" hit24.csv $(((1 << 24) - 1)) 1 1
hitRate "hitrate p=24 N=10000 G=2" hit24.csv $(((1 << 24) - 1)) 5 "$all"
for threads in 1 "$all"; do
  hitRate "hitrate wine p=13 N=178 G=3" wine.csv $(((1 << 13) - 1)) "$runs" "$threads"
  hitRate "hitrate digits-like p=20 N=1797 G=10" digits20.csv $(((1 << 20) - 1)) 5 "$threads"
done
# The digits themselves, their 20 pixels of largest variance, where
# python3-sklearn's copy of them is installed.
if python3 "$(dirname "$0")/digits_pixels.py" "$work/digits.csv"; then
  for threads in 1 "$all"; do
    hitRate "hitrate digits p=20 N=1797 G=10" digits.csv $(((1 << 20) - 1)) 5 "$threads"
  done
fi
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
