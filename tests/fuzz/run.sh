#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60),
# at most JOBS (default 4) at a time, from a seed corpus made of the example
# model's files and the test files.
#
#   tests/fuzz/run.sh [SECONDS] [TARGET...]
#
# Environment: FUZZ_BUILD (build directory, absolute or relative to the
# clone's top directory; default build-fuzz), JOBS,
# TT_WERROR (ON: compiler warnings are errors; default OFF).
# The corpus each target grows is kept in $FUZZ_BUILD/fuzz/corpus/<target>;
# inputs that crash land in $FUZZ_BUILD/fuzz/artifacts/<target>/ and make the
# script fail.  Logs: $FUZZ_BUILD/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
seconds=${1:-60}
shift || true
build=${FUZZ_BUILD:-build-fuzz}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
jobs=${JOBS:-4}

source scripts/deps.sh
# clang, libFuzzer and the sanitizer runtimes come from Debian's packages.
if ! command -v clang++ >/dev/null 2>&1 || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  apt_install clang libclang-rt-dev
fi

cmake -S . -B "$build" -DTT_FUZZ=ON -DTT_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTT_WERROR="${TT_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz

all=(template_fuzz group_fuzz list_fuzz skim_fuzz dbf_fuzz pivane_legs_fuzz quadrix_scan_fuzz vexlorn_lines_fuzz)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "${all[@]}"; do [ -x "$build/bin/$t" ] && targets+=("$t"); done
fi

work="$build/fuzz"
mkdir -p "$work/logs"

# ---- seeds -------------------------------------------------------------------
ex=examples/model
# The inputs of the record-layer cases ("< " lines, with <LF>, <CR>, <TAB>,
# <SUB> and <xHH> for their bytes), one seed each.
case_inputs() {  # case-file dest
  perl -ne '
    BEGIN { ($dir) = @ARGV[1]; pop @ARGV; }
    if (s/^< //) {
      chomp;
      s/<LF>/\n/g; s/<CR>/\r/g; s/<TAB>/\t/g; s/<SUB>/\x1a/g;
      s/<x([0-9A-Fa-f]{2})>/chr(hex($1))/ge;
      open(my $f, ">", sprintf("%s/case-%03d", $dir, ++$n)) or die;
      binmode $f; print $f $_; close $f;
    }' "$1" "$2"
}
seeds_for() {  # target: prints the seed files
  case "$1" in
    template_fuzz) ls $ex/*.dat $ex/TRANSIT.MAS $ex/*.prn $ex/*.leg tests/pivane/data/run/* ;;
    group_fuzz) ls $ex/quadrix.ctl $ex/transit.lin tests/fuzz/seeds/group/* ;;
    list_fuzz) ls $ex/TRANSIT.MAS tests/fuzz/seeds/list/* ;;
    skim_fuzz) ls $ex/*.bin ;;
    dbf_fuzz) ls $ex/*.dbf tests/pelimard/data/*.dbf ;;
    pivane_legs_fuzz) ls $ex/*.leg tests/pivane/data/run/*.leg ;;
    quadrix_scan_fuzz) ls $ex/*.prn ;;
    vexlorn_lines_fuzz) ls $ex/transit.lin ;;
  esac
}
for t in "${targets[@]}"; do
  seed="$work/seeds/$t"
  rm -rf "$seed"
  mkdir -p "$seed" "$work/corpus/$t" "$work/artifacts/$t"
  for f in $(seeds_for "$t"); do cp "$f" "$seed/"; done
  case "$t" in
    template_fuzz) case_inputs tests/probe/cases/template_read.cases "$seed" ;;
    group_fuzz|list_fuzz) case_inputs tests/probe/cases/group.cases "$seed" ;;
    skim_fuzz) case_inputs tests/probe/cases/binary.cases "$seed" ;;
  esac
done

# ---- runs --------------------------------------------------------------------
# Each target works in a directory of its own below $work/tmp (its TMPDIR),
# emptied before the run and removed after it: nothing is left outside the
# build directory.
run_one() {
  local t=$1 status=0
  rm -rf "$work/tmp/$t"
  mkdir -p "$work/tmp/$t"
  # -close_fd_mask=3: the programs' own output is thrown away; libFuzzer and
  # the sanitizers still report.
  TMPDIR="$work/tmp/$t" "$build/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$t/" \
    "$work/corpus/$t" "$work/seeds/$t" >"$work/logs/$t.log" 2>&1 || status=$?
  rm -rf "$work/tmp/$t"
  return $status
}
pids=()
names=()
failed=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done
for i in "${!pids[@]}"; do
  t=${names[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed+=("$t"); fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/logs/$t.log" | grep -o '[0-9]*$' || echo ?)
  echo "$t: $status, $runs executions ($work/logs/$t.log)"
done
echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  for t in "${failed[@]}"; do
    echo "== $t =="
    grep -A30 -m1 -E '^==[0-9]+==ERROR|runtime error|deadly signal|Timeout|out-of-memory' "$work/logs/$t.log" || tail -30 "$work/logs/$t.log"
    ls "$work/artifacts/$t/"
  done
  exit 1
fi
