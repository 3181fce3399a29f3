#!/usr/bin/env bash
# Builds everything and runs every test, with compiler warnings as errors;
# builds the whole tree again in Release and runs the tests there; checks a
# packager's build and install (scripts/check-install.sh); runs each fuzz
# target for a few seconds, so that they keep building and starting; then
# builds and runs the tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
jobs=$(nproc)

# The tests' temporary files and directories stay inside the clone, and go
# with the run, however a test ends.
export TMPDIR="$PWD/build-tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DTT_BENCH=ON -DTT_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# Release optimises harder, and the compiler warns of other things there.
cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTT_BENCH=ON -DTT_WERROR=ON
cmake --build build-rel -j"$jobs"
ctest --test-dir build-rel --output-on-failure -j"$jobs"

JOBS="$jobs" bash scripts/check-install.sh build-install

# The fuzz targets need clang and libFuzzer, from Debian's packages.
FUZZ_BUILD=build-fuzz JOBS="$jobs" TT_WERROR=ON bash tests/fuzz/run.sh 3

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON -DTT_SANITIZE=ON -DTT_WERROR=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
