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
source "$root/bench/lib.sh"
c=$(best cat pk.prn op.prn)
q=$(best "$build/bin/quadrix" quadrix.ctl)
# The run must have found every section at its limit.
rows=$(grep -c '^LINE-' linesum.rpt)
blocks=$(grep -c '^LINE-' nodevols.rpt)
[ "$rows" = 49 ] && [ "$blocks" = 50 ] || { echo "unexpected reports: $rows line rows, $blocks blocks" >&2; exit 1; }
report quadrix "$q" "$c" pk.prn op.prn
