#!/usr/bin/env bash
# Times PIVANE on a region of 5000 zones and 25000 connectors per period,
# against reading its inputs once with cat.
#   bench/pivane/run.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target pivane pivane_region -j4 >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bin/pivane_region" "$dir"
cd "$dir"
inputs=(Transit.Mas pcwalk.dat walkam.leg walkmd.leg)
now() { date +%s.%N; }
t0=$(now); cat "${inputs[@]}" >/dev/null; t1=$(now)
"$build/bin/pivane" >/dev/null; t2=$(now)
awk -v c="$(echo "$t1 - $t0" | bc)" -v p="$(echo "$t2 - $t1" | bc)" 'BEGIN {
  printf "cat of the inputs: %.4f s\npivane:            %.4f s\nratio:             %.0f\n", c, p, p / c }'
