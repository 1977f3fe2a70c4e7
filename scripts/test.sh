#!/usr/bin/env bash
# Builds everything and runs the tests; then builds the simulated GPU platform under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs its tests there too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest -j "$jobs" --output-on-failure --timeout 900)

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$jobs" --target platform_tests
./build-sanitize/tests/platform_tests --gtest_brief=1
