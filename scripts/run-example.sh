#!/usr/bin/env bash
# Builds the programs and runs them on a copy of the example model in
# out/example: vexlorn AM, vexlorn MD, pivane, pelimard, quadrix quadrix.ctl.
# Only the four programs are built: no tests, no benchmarks, so neither
# GoogleTest nor Google Benchmark is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
TT_DEPS=programs
source scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DTT_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target vexlorn pivane pelimard quadrix

rm -rf out/example
mkdir -p out
cp -r examples/model out/example
cd out/example
bin=../../build/bin
run() {
  echo
  echo "== $* =="
  set +e
  "$bin/$@"
  local status=$?
  set -e
  echo
  echo "== $1 ended with exit status $status =="
}
run vexlorn AM
run vexlorn MD
run pivane
run pelimard
run quadrix quadrix.ctl
echo
echo "Outputs are in out/example:"
ls -l
