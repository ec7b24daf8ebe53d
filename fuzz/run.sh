#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer) and runs each, one after the other on one core,
# starting from its committed corpus fuzz/corpus/TARGET:
#   fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_DIR] [TARGET...]
#   FUZZ_RUNS=10000000 fuzz/run.sh 0 build-fuzz block_memory   # a campaign by executions
# Prints executions, time and executions per second per target. A crash,
# leak, hang (timeout) or sanitizer report fails the script; findings are
# kept in BUILD_DIR/findings (commit them to fuzz/crashes/TARGET with the
# fix). New inputs stay in BUILD_DIR/corpus; fuzz/seed.sh merges them into
# the committed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}
shift $(( $# < 2 ? $# : 2 ))
runs=${FUZZ_RUNS:--1}

INITDAT_WITH_FUZZ=1 scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DINITDAT_BUILD_FUZZ=ON -DINITDAT_BUILD_TESTS=OFF >/dev/null
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/*_fuzzer.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzzer}")
  done
fi
cmake --build "$build" -j2 --target "${targets[@]/%/_fuzzer}"
mkdir -p "$build/findings"

status=0
summary=""
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/${target}.log"
  limit=()
  [ "$seconds" -gt 0 ] && limit+=(-max_total_time="$seconds")
  echo "== ${target}_fuzzer (${seconds}s, runs ${runs})"
  start=$(date +%s.%N)
  if ! ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} "$build/bin/${target}_fuzzer" "${limit[@]}" \
       -runs="$runs" -timeout=10 -rss_limit_mb=4096 -jobs=1 -workers=1 \
       -artifact_prefix="$build/findings/${target}-" -print_final_stats=1 \
       "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    status=1
    echo "FAILED: see $log and $build/findings/"
    tail -n 40 "$log"
  fi
  # -jobs=1 runs the fuzzing in a child that logs to fuzz-0.log.
  [ -f fuzz-0.log ] && cat fuzz-0.log >>"$log" && rm -f fuzz-0.log
  end=$(date +%s.%N)
  execs=$(grep -E '^stat::number_of_executed_units' "$log" | tail -n 1 | awk '{print $2}')
  execs=${execs:-0}
  line=$(awk -v t="$target" -v e="$execs" -v s="$start" -v f="$end" \
    'BEGIN { d = f - s; printf "%-14s %12d executions %8.1f s %10.0f exec/s", t, e, d, (d > 0 ? e / d : 0) }')
  echo "$line"
  summary+="$line"$'\n'
done
echo "== executions per second per target"
printf '%s' "$summary"
exit $status
