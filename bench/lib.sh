# Shared by the benchmark scripts, which source it: the bin folder of the
# bench build (BIN, exported by bench/run), the number of runs per case, a
# scratch folder removed at exit, and the timing of one command line or of
# two in turn.
: "${BIN:?run through bench/run, or set BIN to the bin folder of the bench build}"
runs=7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

#
#   measure FOLDER RUNS PREPARE COMMAND
# runs PREPARE (e.g. removing the last report) and then COMMAND in FOLDER,
# RUNS times, with standard output thrown away; sets MEDIAN_US (median wall
# time in microseconds) and PEAK_KB (largest resident set of any run).
measure() {
  local folder=$1 runs=$2 prepare=$3 command=$4
  local times=() r start end rss
  PEAK_KB=0
  for ((r = 0; r < runs; r++)); do
    (cd "$folder" && eval "$prepare")
    start=$(date +%s%N)
    (cd "$folder" && /usr/bin/time -f %M -o "$folder/.rss" bash -c "$command" >/dev/null)
    end=$(date +%s%N)
    times+=($(((end - start) / 1000)))
    rss=$(tail -n 1 "$folder/.rss")
    ((rss > PEAK_KB)) && PEAK_KB=$rss
  done
  MEDIAN_US=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p")
}

#   measureTurns RUNS COMMAND OTHER
# runs COMMAND and OTHER in the scratch folder, one run of each in turn,
# RUNS times, so that a change of the machine's pace falls on both; sets
# MEDIAN_US and PEAK_KB for COMMAND, OTHER_MEDIAN_US and OTHER_PEAK_KB for
# OTHER.
measureTurns() {
  local n=$1 command=$2 other=$3 r
  local times=() otherTimes=() peak=0 otherPeak=0
  for ((r = 0; r < n; r++)); do
    measure "$work" 1 true "$command"
    times+=("$MEDIAN_US")
    ((PEAK_KB > peak)) && peak=$PEAK_KB
    measure "$work" 1 true "$other"
    otherTimes+=("$MEDIAN_US")
    ((PEAK_KB > otherPeak)) && otherPeak=$PEAK_KB
  done
  OTHER_MEDIAN_US=$(printf '%s\n' "${otherTimes[@]}" | sort -n | sed -n "$((n / 2 + 1))p")
  OTHER_PEAK_KB=$otherPeak
  MEDIAN_US=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((n / 2 + 1))p")
  PEAK_KB=$peak
}
