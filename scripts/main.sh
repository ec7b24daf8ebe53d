#!/usr/bin/env bash
# The main job: install what is missing, build the libraries, the command-line
# host and its man page into build/ (no tests: scripts/test.sh builds and runs
# those), create the example project from examples/ and compile it.
# JOBS sets the build's parallel jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINITDAT_BUILD_TESTS=OFF
cmake --build build -j "${JOBS:-2}"
rm -rf build/example
mkdir -p build/example
examples/build-example.sh build build/example
