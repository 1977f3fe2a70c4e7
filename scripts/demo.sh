#!/usr/bin/env bash
# Builds the library and runs the demo: the public API's sections, then the section on
# the symmetric eigensolver, which the shared library does not export.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vexa_demo vexa_demo_internal
./build/examples/vexa_demo
echo
./build/examples/vexa_demo_internal
