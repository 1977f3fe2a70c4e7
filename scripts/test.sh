#!/usr/bin/env bash
# Builds everything and runs every test, then checks the library the way its users and its
# maintainers rely on, stage by stage, printing each stage's time:
#   1. release build, every test (one process per test case) under the simulated GPU's
#      concurrent executor, then the driver tests under its eager and deferred executors;
#   2. install, and a consumer program built against the installed package (CMake, pkg-config);
#   3. every test under AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. under ThreadSanitizer, the tests that start threads of their own and the hybrid
#      drivers' tests (the concurrent executor runs their device work on threads of its own).
# The sanitizer stages fail every VEXA_SWEEP_STRIDE-th call in the fault sweep rather than
# every call; the stride grows, and the sanitizers' test selection shrinks, on machines with
# fewer cores.
# VEXA_CI_STAGES (default "release docs install asan tsan") picks stages, e.g. for a quick run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
sanitizer_stride=$(( jobs >= 8 ? 6 : 20 ))
# Below 4 cores the sanitizer stages keep to the tests that start threads of their own and
# the drivers' tests (AddressSanitizer), and to the former (ThreadSanitizer).
if (( jobs >= 4 )); then
  asan_tests=()
  tsan_tests=(-L "threads|drivers")
else
  asan_tests=(-L "threads|drivers")
  tsan_tests=(-L threads)
fi
stages=${VEXA_CI_STAGES:-release docs install asan tsan}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

stage() {  # name, command...
  local name=$1 start=$SECONDS
  shift
  echo "=== stage $name"
  "$@"
  echo "=== stage $name: $((SECONDS - start)) s"
}

configure() {  # build dir, extra cmake arguments...
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
}

run_tests() {  # build dir, extra ctest arguments...
  local dir=$1
  shift
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 900 "$@")
}

release() {
  configure build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/build/prefix"
  cmake --build build -j "$jobs"
  run_tests build
  GPUSIM_EXECUTOR=eager run_tests build -L drivers
  GPUSIM_EXECUTOR=deferred run_tests build -L drivers
}

# The reference manual (HTML and man pages); any Doxygen warning, such as an undocumented
# function or argument, fails it. Runs before install, which then checks the man pages.
docs() {
  configure build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/build/prefix"
  cmake --build build --target docs
}

install_and_consume() {
  local prefix=$PWD/build/prefix
  rm -rf "$prefix" build/consumer
  cmake --install build >/dev/null
  # Once the manual is built (stage docs), every exported function has its man page.
  if [ -d build/docs/man/man3 ]; then
    local f
    for f in $(sed -n 's/^VEXA_API .*[ *]\(vexa[A-Za-z0-9]*\)(.*/\1/p' include/vexa.h) vexa_gesv; do
      [ -f "$prefix/share/man/man3/$f.3" ] || { echo "man page $f.3 not installed" >&2; exit 1; }
    done
    [ -f "$prefix/share/doc/vexa/html/index.html" ] || { echo "HTML manual not installed" >&2; exit 1; }
  fi
  cmake -S examples/consumer -B build/consumer -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build build/consumer
  ./build/consumer/solve_c
  ./build/consumer/solve_cpp
  PKG_CONFIG_PATH="$prefix/lib/pkgconfig" cc -std=c99 -Wall -Wextra -Werror examples/consumer/solve.c \
    $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs vexa gpusim) -lm \
    -Wl,-rpath,"$prefix/lib" -o build/consumer/solve_pkgconfig
  ./build/consumer/solve_pkgconfig
}

asan() {
  configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=address -DVEXA_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  VEXA_SWEEP_STRIDE=$sanitizer_stride ASAN_OPTIONS=detect_leaks=1 run_tests build-asan "${asan_tests[@]}"
}

tsan() {
  configure build-tsan -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=thread -DVEXA_BENCH=OFF
  cmake --build build-tsan -j "$jobs"
  # LevelOneMatchesHost is left out: its reference call to the host's complex dot with a
  # negative stride reads outside the test's own array (a fault of the host BLAS), which
  # the thread sanitizer's memory layout turns into a crash.
  VEXA_SWEEP_STRIDE=$sanitizer_stride TSAN_OPTIONS=halt_on_error=1 \
    run_tests build-tsan "${tsan_tests[@]}" -E LevelOneMatchesHost
}

for s in $stages; do
  case $s in
    release) stage release release ;;
    docs) stage docs docs ;;
    install) stage install install_and_consume ;;
    asan) stage asan asan ;;
    tsan) stage tsan tsan ;;
    *) echo "unknown stage $s" >&2; exit 2 ;;
  esac
done
