#!/usr/bin/env bash
# Times `vexlorn AM` on a region of 9001 zones and 1000 stations in 300 sets
# (a skim file with tables 1 to 4 for every zone), against reading its inputs
# once with cat.  Two regions: station ranges of 10 to 40 miles (most trips
# lie beyond a range and each such trip writes its line to the run report),
# and ranges that cover the region (no such lines).
#   bench/vexlorn/run.sh [BUILD_DIR]      (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target vexlorn vexlorn_region -j4 >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
source "$root/bench/lib.sh"
inputs=(TRANSIT.MAS skims.bin nodes.dat stations.dat lines.lin xtraam.dat delam.dat)
for variant in ranges wide; do
  rm -f ./*
  "$build/bin/vexlorn_region" bench "$dir" $([ "$variant" = wide ] && echo wide)
  c=$(best cat "${inputs[@]}")
  p=$(best "$build/bin/vexlorn" AM)
  echo "== $variant: $(wc -l < autoam.con) connectors, run report $(du -m vexlorn.rpt | cut -f1) MB"
  report "vexlorn AM" "$p" "$c" "${inputs[@]}"
done
