#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a given time.
#   fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_DIR]
# Seeds come from the project's own cases: the example project's page lines,
# its page records and its compiled block. A crash, leak, hang (timeout) or
# sanitizer report makes the script fail; findings are kept in BUILD_DIR/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}

INITDAT_WITH_FUZZ=1 scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DINITDAT_BUILD_FUZZ=ON -DINITDAT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"

seeds="$build/seeds"
rm -rf "$seeds" "$build/example"
mkdir -p "$seeds/line" "$seeds/record" "$seeds/block" "$build/example" "$build/findings"

# Line seeds: every line of the example pages.
n=0
for page in examples/pages/*.txt; do
  while IFS= read -r line || [ -n "$line" ]; do
    n=$((n + 1))
    printf '%s' "$line" > "$seeds/line/$n"
  done < "$page"
done

# Record seeds: each example page as its stored record (00000001 00, length, text).
for page in examples/pages/*.txt; do
  size=$(stat -c %s "$page")
  { printf '\x00\x00\x00\x01\x00'
    printf "\\x$(printf %02x $(( (size >> 24) & 255 )))\\x$(printf %02x $(( (size >> 16) & 255 )))"
    printf "\\x$(printf %02x $(( (size >> 8) & 255 )))\\x$(printf %02x $(( size & 255 )))"
    cat "$page"; } > "$seeds/record/$(basename "$page")"
done

# Block seeds: the compiled example project.
ASAN_OPTIONS=detect_leaks=0 examples/build-example.sh "$build" "$build/example" >/dev/null
cp "$build"/example/*.blk "$seeds/block/"

status=0
for target in line record block; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== ${target}_fuzzer for ${seconds}s"
  if ! "$build/bin/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
       -artifact_prefix="$build/findings/${target}-" -print_final_stats=1 \
       "$corpus" "$seeds/$target" 2>"$build/${target}.log"; then
    status=1
    echo "FAILED: see $build/${target}.log and $build/findings/"
    tail -n 40 "$build/${target}.log"
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/${target}.log" || true
done
exit $status
