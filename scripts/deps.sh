# Installs, from Debian's packages, what the build needs and this machine lacks.
# Sourced; tests/fuzz/run.sh installs its own needs with apt_install too.
# TT_DEPS=programs: only what the four programs need (CMake, g++, make), not
# GoogleTest and Google Benchmark.

# apt-get ARG..., through sudo for a user who is not root (where sudo exists).
apt_get() {
  if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then
    sudo DEBIAN_FRONTEND=noninteractive apt-get "$@"
  else
    DEBIAN_FRONTEND=noninteractive apt-get "$@"
  fi
}

# apt_install PACKAGE...
apt_install() {
  echo "installing: $*"
  apt_get update -qq && apt_get install -y -qq "$@"
}

need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
if [ "${TT_DEPS:-all}" != programs ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  apt_install "${need[@]}"
fi
