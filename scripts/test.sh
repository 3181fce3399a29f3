#!/usr/bin/env bash
# Builds everything and runs every test; runs each fuzz target for a few
# seconds, so that they keep building and starting; then builds and runs the
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The fuzz targets need clang and libFuzzer, from Debian's packages.
FUZZ_BUILD=build-fuzz JOBS="$jobs" bash tests/fuzz/run.sh 3

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTT_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
