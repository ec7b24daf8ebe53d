#!/usr/bin/env bash
# The main job: install what is missing, build everything into build/, create
# the example project from examples/ and compile it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
rm -rf build/example
mkdir -p build/example
examples/build-example.sh build build/example
