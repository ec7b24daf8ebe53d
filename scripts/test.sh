#!/usr/bin/env bash
# Runs the whole test suite: install what is missing, build with the tests
# (and the store's fault injection switch), run CTest.
#   scripts/test.sh [BUILD_DIR [extra CMake arguments...]]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-test}
shift || true
scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DINITDAT_BUILD_TESTS=ON -DINITDAT_FAULT_INJECTION=ON "$@"
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure -j2
