#!/usr/bin/env bash
# `cpack -G DEB` builds the package predsel from the build tree, with its
# shared-library dependencies declared; unpacked into a scratch root, every
# program answers --version and runs its example from the installed data.
#   package_test.sh BUILD_DIR VERSION PROGRAM...
set -euo pipefail
build=$1 version=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "$*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
package=$(ls "$scratch"/package/predsel_"$version"_*.deb) || fail "no package predsel_${version}_*.deb"

[ "$(dpkg-deb -f "$package" Package)" = predsel ] || fail "wrong package name"
[ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "wrong version"
depends=$(dpkg-deb -f "$package" Depends)
case $depends in *libc6*) ;; *) fail "Depends does not name libc6: '$depends'" ;; esac

root="$scratch/root"
dpkg -x "$package" "$root"
bin="$root/usr/bin"
examples="$root/usr/share/doc/predsel/examples"

for program in "$@"; do
  got=$("$bin/$program" --version) || fail "$program --version failed"
  [ "$got" = "$program (predsel) $version" ] || fail "$program --version: '$got'"
done

# One example per program, run in a scratch copy of its folder with the
# installed programs first on the PATH:
#   folder below examples | command | file it writes | a line that file holds
runs() {
  cat <<'RUNS'
.        | hitrankr < IRISVV.ANS  | HITRANKR.LIS | "       48   49     97  1  3  4"
lambdsel | lambdsel < IRISSEL.ANS | IRISSEL.RPT  | "WILKS' LAMBDA =  .03688"
.        | allusets < IRIS.ANS    | IRIS.RPT     | "       .0368841   2 3"
RUNS
}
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
done < <(runs)
