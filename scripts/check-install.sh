#!/usr/bin/env bash
# A packager's build: a fresh build directory configured in Release without
# the tests and benchmarks (so without GoogleTest and Google Benchmark), with
# compiler warnings as errors, built and installed into a scratch prefix.
# Passes when neither library was looked for, exactly the four programs are
# installed, in bin/, and each runs to its known status in an empty directory.
#
#   scripts/check-install.sh [BUILD_DIR]    (default build-install)
#
# Environment: JOBS (default 4).  The prefix is BUILD_DIR/prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-install}
jobs=${JOBS:-4}
fail() { echo "install check: $*" >&2; exit 1; }

rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTT_BENCH=OFF -DTT_WERROR=ON
cmake --build "$build" -j"$jobs"
prefix=$(cd "$build" && pwd)/prefix
cmake --install "$build" --prefix "$prefix"

if grep -Eq '^(GTest|benchmark)_DIR:' "$build/CMakeCache.txt"; then
  fail "GoogleTest or Google Benchmark was looked for"
fi
installed=$(cd "$prefix" && find . -mindepth 1 ! -type d | sort | tr '\n' ' ')
want="./bin/pelimard ./bin/pivane ./bin/quadrix ./bin/vexlorn "
[ "$installed" = "$want" ] || fail "installed: $installed; want: $want"

# Each program, without arguments or input, in an empty directory.
expect() {  # program status
  local dir="$build/run-$1" status=0
  mkdir "$dir"
  (cd "$dir" && "$prefix/bin/$1" </dev/null >out 2>err) || status=$?
  [ "$status" = "$2" ] || fail "$1 ended with status $status, not $2"
}
expect vexlorn 152   # asks for a file name and meets the end of input: failure 24
expect pivane 17     # no Transit.Mas
expect pelimard 17   # no PELIMARD.Ctl
expect quadrix 157   # a blank control-file name: failure 29
grep -q '^run-time failure 29: file not found' "$build/run-quadrix/err" || fail "quadrix: $(cat "$build/run-quadrix/err")"
echo "install check: vexlorn, pivane, pelimard and quadrix installed in $prefix/bin and run"
