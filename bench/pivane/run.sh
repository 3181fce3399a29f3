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
source "$root/bench/lib.sh"
c=$(best cat "${inputs[@]}")
p=$(best "$build/bin/pivane")
report pivane "$p" "$c" "${inputs[@]}"
