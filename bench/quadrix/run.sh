#!/usr/bin/env bash
# Times QUADRIX on a pair of print files with every section at its table
# limit inside some hundred megabytes of assignment-print clutter, against
# reading both files once with cat.
#   bench/quadrix/run.sh [BUILD_DIR] [MEGABYTES]   (default: build, 300)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
megabytes=${2:-300}
cmake --build "$build" --target quadrix quadrix_region -j4 >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bin/quadrix_region" "$dir" "$megabytes"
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
c=$(best cat pk.prn op.prn)
q=$(best "$build/bin/quadrix" quadrix.ctl)
# The run must have found every section at its limit.
rows=$(grep -c '^LINE-' linesum.rpt)
blocks=$(grep -c '^LINE-' nodevols.rpt)
[ "$rows" = 49 ] && [ "$blocks" = 50 ] || { echo "unexpected reports: $rows line rows, $blocks blocks" >&2; exit 1; }
awk -v s="$(du -cb pk.prn op.prn | tail -1 | cut -f1)" -v c="$c" -v q="$q" 'BEGIN {
  printf "print files:       %.0f MB\ncat of the inputs: %.4f s\nquadrix:           %.4f s\nratio:             %.1f\n",
         s / 1048576, c, q, q / c }'
