# What both install checks ask of the programs they installed: each answers
# --version with the project's version, and each runs its example from the
# installed examples/ with exit status 0 and a known line in what it writes.
# Sourced by install_test.sh and package_test.sh, which define fail().

# check_versions BIN_DIR VERSION PROGRAM...
check_versions() {
  local bin=$1 version=$2 program got
  shift 2
  for program in "$@"; do
    got=$("$bin/$program" --version) || fail "$program --version failed"
    [ "$got" = "$program (predsel) $version" ] || fail "$program --version: '$got'"
  done
  echo "$* answer --version with $version"
}

# One example per program, run in a scratch copy of its folder with the
# installed programs first on the PATH:
#   folder below examples | command | file it writes | a line that file holds
example_runs() {
  cat <<'RUNS'
.        | hitrankr < IRISVV.ANS  | HITRANKR.LIS | "       48   49     97  1  3  4"
lambdsel | lambdsel < IRISSEL.ANS | IRISSEL.RPT  | "WILKS' LAMBDA =  .03688"
.        | allusets < IRIS.ANS    | IRIS.RPT     | "       .0368841   2 3"
data     | predsel allsubsets iris.csv --group species -o report.txt | report.txt | "     1  0.036884110985632  sepal_width (2), petal_length (3)"
RUNS
}

# run_examples BIN_DIR EXAMPLES_DIR SCRATCH_DIR
run_examples() {
  local bin=$1 examples=$2 scratch=$3 folder command file line work
  while IFS='|' read -r folder command file line; do
    folder=$(echo $folder) command=$(echo "$command" | sed 's/^ *//; s/ *$//') file=$(echo $file)
    line=$(echo "$line" | sed 's/^ *"//; s/" *$//')
    work="$scratch/run-${command%% *}"
    mkdir "$work"
    find "$examples/$folder" -maxdepth 1 -type f -exec cp {} "$work" \;
    (cd "$work" && PATH="$bin:$PATH" sh -c "$command" >console.txt 2>&1) ||
      { cat "$work/console.txt" >&2; fail "'$command' failed"; }
    tr -d '\r' < "$work/$file" | grep -qxF -- "$line" || fail "'$command': $file holds no line '$line'"
    echo "$command: exit status 0, $file holds '$line'"
  done < <(example_runs)
}
