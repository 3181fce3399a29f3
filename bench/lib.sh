# Timing helpers shared by the benchmark scripts (sourced).

# The time in nanoseconds.
now() { date +%s%N; }

# The shortest of three runs of a command, in seconds.
best() {
  local b="" t0 t1 d
  for _ in 1 2 3; do
    t0=$(now); "$@" >/dev/null; t1=$(now)
    d=$((t1 - t0))
    if [ -z "$b" ] || [ "$d" -lt "$b" ]; then b=$d; fi
  done
  printf '%d.%09d\n' $((b / 1000000000)) $((b % 1000000000))
}

# report NAME PROGRAM_SECONDS CAT_SECONDS FILE...: the inputs' size, both times and their ratio.
report() {
  local name=$1 p=$2 c=$3; shift 3
  awk -v n="$name" -v s="$(du -cb "$@" | tail -1 | cut -f1)" -v c="$c" -v p="$p" 'BEGIN {
    printf "inputs:            %.1f MB\ncat of the inputs: %.4f s\n%-18s %.4f s\nratio:             %.1f\n",
           s / 1e6, c, n ":", p, p / c }'
}
