#!/usr/bin/env bash
# Longer campaigns of the crash and concurrency tests: kills of a running
# decompile and rounds of compile beside decompile, with larger counts than
# the normal suite runs.
#   scripts/soak.sh [BUILD_DIR]
# Counts (defaults in brackets):
#   INITDAT_CRASH_ROUNDS        kills of a decompile            [1000]
#   INITDAT_CONCURRENCY_ROUNDS  compile + decompile rounds      [500]
#   SOAK_DISABLED=1             also run the tests that are disabled because
#                               they show a known fault
# Extra CMake arguments go in CMAKE_ARGS, e.g. CMAKE_ARGS=-DINITDAT_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-soak}
export INITDAT_CRASH_ROUNDS=${INITDAT_CRASH_ROUNDS:-1000}
export INITDAT_CONCURRENCY_ROUNDS=${INITDAT_CONCURRENCY_ROUNDS:-500}

# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DINITDAT_BUILD_TESTS=ON -DINITDAT_FAULT_INJECTION=ON ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j2 --target initdat hardening_crash_test hardening_concurrency_test

extra=()
if [[ ${SOAK_DISABLED:-0} == 1 ]]; then
  extra+=(--gtest_also_run_disabled_tests)
fi

status=0
for test in hardening_crash_test hardening_concurrency_test; do
  echo "== $test (crash rounds $INITDAT_CRASH_ROUNDS, concurrency rounds $INITDAT_CONCURRENCY_ROUNDS)"
  start=$(date +%s)
  if ! "$build_dir/bin/$test" "${extra[@]}"; then
    status=1
  fi
  echo "== $test took $(( $(date +%s) - start )) s"
done
exit $status
