#!/usr/bin/env bash
# Builds the programs and runs them on a copy of the example model in
# out/example: vexlorn AM, vexlorn MD, pivane, pelimard, quadrix quadrix.ctl.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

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
