#!/usr/bin/env bash
# Compile and decompile as ratios to the floor (the work they cannot avoid),
# on the generated projects from one eighth to the whole of the largest, and
# the peak memory of `initdat compile` against the floor program's.
#
#   bench/ratios.sh [BUILD_DIR [ROUNDS [MIN_TIME]]]
#
# The benchmarks run ROUNDS times (default 3), interleaved, so that load on a
# shared machine falls on all of them alike; each figure is the fastest round.
# Times are wall-clock (the store's syncs to disk are part of the work); CPU
# times are printed beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-bench}
rounds=${2:-3}
min_time=${3:-1.0}

if [ ! -f "$build_dir/CMakeCache.txt" ] || ! grep -q 'INITDAT_BUILD_BENCH:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINITDAT_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build_dir" -j2 --target compile_bench decompile_bench floor_bench initdat >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bin="$build_dir/bin"
for round in $(seq 1 "$rounds"); do
  "$bin/compile_bench" --benchmark_min_time="$min_time" --benchmark_format=json >"$out/compile.$round.json"
  "$bin/floor_bench" --benchmark_min_time="$min_time" --benchmark_format=json >"$out/floor.$round.json"
  "$bin/decompile_bench" --benchmark_filter=BM_DecompileProject --benchmark_min_time="$min_time" \
    --benchmark_format=json >"$out/decompile.$round.json"
done

# Peak resident memory of one compile of the whole project, and of the floor
# program doing the compile floor of the same project.
project="$out/rss/project.idp"
mkdir -p "$out/rss"
"$bin/floor_bench" --write-project "$project"
peak_kb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'; }
compile_kb=$(peak_kb "$bin/initdat" compile "$project" -o "$out/rss/block.blk")
floor_kb=$(peak_kb "$bin/floor_bench" --compile-floor-once "$project" "$out/rss/block.blk")

# Whole processes, start-up included, interleaved: the fastest of 10 runs.
# The decompiles write into a copy, so every compile reads the generated pages.
cp "$project" "$out/rss/decompile.idp"
wall_ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1 || return 1; t1=$(date +%s%N); echo $(((t1 - t0) / 1000)); }
best_c=; best_cf=; best_d=; best_df=
for run in $(seq 1 10); do
  t=$(wall_ms "$bin/initdat" compile "$project" -o "$out/rss/block.blk"); [ -z "$best_c" ] || [ "$t" -lt "$best_c" ] && best_c=$t
  t=$(wall_ms "$bin/floor_bench" --compile-floor-once "$project" "$out/rss/block.blk"); [ -z "$best_cf" ] || [ "$t" -lt "$best_cf" ] && best_cf=$t
  t=$(wall_ms "$bin/initdat" decompile "$out/rss/decompile.idp" "$out/rss/block.blk"); [ -z "$best_d" ] || [ "$t" -lt "$best_d" ] && best_d=$t
  t=$(wall_ms "$bin/floor_bench" --decompile-floor-once "$out/rss/decompile.idp" "$out/rss/block.blk"); [ -z "$best_df" ] || [ "$t" -lt "$best_df" ] && best_df=$t
done
echo "whole process, fastest of 10, largest project (us): compile $best_c, floor $best_cf," \
  "ratio $(python3 -c "print(f'{$best_c / $best_cf:.2f}')");" \
  "decompile $best_d, floor $best_df, ratio $(python3 -c "print(f'{$best_d / $best_df:.2f}')")"

python3 - "$out" "$rounds" "$compile_kb" "$floor_kb" <<'EOF'
import json, sys
out, rounds, compile_kb, floor_kb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
best = {}  # (benchmark, pages) -> (real ms, cpu ms), fastest round
for kind in ("compile", "floor", "decompile"):
    for r in range(1, rounds + 1):
        with open(f"{out}/{kind}.{r}.json") as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration":
                continue  # complexity fits and other aggregates
            if b.get("error_occurred"):
                sys.exit(f"{b['name']}: {b.get('error_message')}")
            name, pages = b["name"].split("/")[:2]
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            value = (b["real_time"] * scale, b["cpu_time"] * scale)
            key = (name, int(pages))
            if key not in best or value[0] < best[key][0]:
                best[key] = value
pages = sorted({p for (_, p) in best})
rows = [("compile", "BM_CompileProject", "BM_CompileFloor"),
        ("decompile", "BM_DecompileProject", "BM_DecompileFloor")]
print(f"fastest of {rounds} rounds; ms wall (ms CPU)")
print(f"{'job':<10} {'pages':>5} {'job ms':>16} {'floor ms':>16} {'ratio':>6} {'cpu ratio':>9} {'growth':>6}")
for job, real, floor in rows:
    for p in pages:
        j, f = best[(real, p)], best[(floor, p)]
        growth = j[0] / best[(real, pages[0])][0]
        print(f"{job:<10} {p:>5} {j[0]:>8.2f} ({j[1]:>5.2f}) {f[0]:>8.2f} ({f[1]:>5.2f})"
              f" {j[0] / f[0]:>6.2f} {j[1] / f[1]:>9.2f} {growth:>6.2f}")
print(f"growth: time relative to {pages[0]} pages (linear: {pages[-1] // pages[0]} at {pages[-1]})")
print(f"peak RSS: initdat compile {compile_kb} KB, floor {floor_kb} KB, ratio {compile_kb / floor_kb:.2f}")
EOF
echo "load: $(uptime)"
