#!/usr/bin/env bash
# Times PELIMARD on two link files at the table limits (500 routes of 500
# links each, peak and off-peak), against reading both files once with cat.
#   bench/pelimard/run.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target pelimard pelimard_region -j4 >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bin/pelimard_region" "$dir"
cd "$dir"
source "$root/bench/lib.sh"
c=$(best cat PEAK.DBF OFFPEAK.DBF)
p=$(best "$build/bin/pelimard")
# The run must have read every route of both files.
grep -q '500 unique routes after  2 of  2 files' PELIMARD.out || { echo "unexpected run log" >&2; exit 1; }
report pelimard "$p" "$c" PEAK.DBF OFFPEAK.DBF
