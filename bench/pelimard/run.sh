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
now() { date +%s.%N; }
best() {  # the shortest of three runs of a command
  local b="" t0 t1 d
  for _ in 1 2 3; do
    t0=$(now); "$@" >/dev/null; t1=$(now)
    d=$(echo "$t1 - $t0" | bc)
    if [ -z "$b" ] || [ "$(echo "$d < $b" | bc)" = 1 ]; then b=$d; fi
  done
  echo "$b"
}
c=$(best cat PEAK.DBF OFFPEAK.DBF)
p=$(best "$build/bin/pelimard")
# The run must have read every route of both files.
grep -q '500 unique routes after  2 of  2 files' PELIMARD.out || { echo "unexpected run log" >&2; exit 1; }
awk -v s="$(du -cb PEAK.DBF OFFPEAK.DBF | tail -1 | cut -f1)" -v c="$c" -v p="$p" 'BEGIN {
  printf "link files:        %.0f MB\ncat of the inputs: %.4f s\npelimard:          %.4f s\nratio:             %.1f\n",
    s / 1e6, c, p, p / c }'
