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
# the committed corpus. Each target's inputs are bounded (-max_len, below) by
# what its input stands for, so that time goes to inputs of a sensible size.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
build=${2:-build-fuzz}
case $build in
  /*) out=$build ;;
  *) out=$root/$build ;;
esac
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

# The largest input worth making, in bytes, per target:
# - a line: 1024 holds the longest value text of bounded length (a double-
#   quoted string of 255 bytes, each a three-character $hh escape: 767
#   characters) behind the longest address, and single-quoted byte strings
#   beyond 255 bytes, the one value whose length has no bound;
# - page text (a form feed starts the next page): 4 KiB, a hundred lines and
#   more; a page record holds it behind nine bytes of header array and length;
# - the round trip's generated project: ten input bytes and more make a line,
#   so 1024 bytes make a page of up to a hundred lines;
# - a language server session: 16 KiB, a few pages opened, edited and
#   asked about in framed JSON;
# - a block: the 36-byte header, the largest V image (65536 bytes), the
#   3-byte section prefix and as much again for the page section.
line_max=1024
page_max=4096
project_max=1024
block_max=$((36 + 65536 + 3 + 65536))
max_len_of() {
  case $1 in
    line) echo "$line_max" ;;
    record | record_memory) echo $((page_max + 9)) ;;
    compile_memory) echo "$page_max" ;;
    lsp) echo 16384 ;;
    roundtrip) echo "$project_max" ;;
    block | block_memory | block_struct) echo "$block_max" ;;
    *) echo 0 ;; # libFuzzer's own guess from the corpus
  esac
}

status=0
summary=""
for target in "${targets[@]}"; do
  corpus="$out/corpus/$target"
  findings="$out/findings"
  # -jobs=1 runs the fuzzing in a child that logs to fuzz-0.log in the
  # working directory: one directory per target keeps runs apart.
  work="$out/work/$target"
  mkdir -p "$corpus" "$work"
  rm -f "$work/fuzz-0.log"
  log="$out/${target}.log"
  limit=()
  [ "$seconds" -gt 0 ] && limit+=(-max_total_time="$seconds")
  max_len=$(max_len_of "$target")
  echo "== ${target}_fuzzer (${seconds}s, runs ${runs}, max_len ${max_len})"
  start=$(date +%s.%N)
  # The language server target leaks Qt 5's JSON parser's own blocks on
  # repeated keys. The slow unwinder would see through Qt (built without
  # frame pointers) to the function lsan-suppressions.txt names, but it makes
  # every allocation 15 to 20 times as slow; the fast unwinder with the
  # Qt Core suppression of lsan-suppressions-fast.txt keeps the rate.
  asan=${ASAN_OPTIONS:-detect_leaks=1}
  suppressions=$root/fuzz/lsan-suppressions.txt
  [ "$target" = lsp ] && suppressions=$root/fuzz/lsan-suppressions-fast.txt
  if ! (cd "$work" && ASAN_OPTIONS=$asan \
        LSAN_OPTIONS=suppressions=$suppressions \
        "$out/bin/${target}_fuzzer" "${limit[@]}" -max_len="$max_len" \
        -runs="$runs" -timeout=10 -rss_limit_mb=4096 -jobs=1 -workers=1 \
        -artifact_prefix="$findings/${target}-" -print_final_stats=1 \
        "$corpus" "$root/fuzz/corpus/$target") >"$log" 2>&1; then
    status=1
    echo "FAILED: see $log and $build/findings/"
    [ -f "$work/fuzz-0.log" ] && tail -n 40 "$work/fuzz-0.log"
    tail -n 40 "$log"
  fi
  if [ -f "$work/fuzz-0.log" ]; then
    cat "$work/fuzz-0.log" >>"$log"
    rm -f "$work/fuzz-0.log"
  fi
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
