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

# The largest project for the whole-process runs.
project="$out/rss/project.idp"
mkdir -p "$out/rss"
"$bin/floor_bench" --write-project "$project"
cp "$project" "$out/rss/decompile.idp"

# Whole processes, start-up included, interleaved, 10 runs of each: the
# fastest wall-clock and CPU (user + system) times and the peak resident
# memory, from the kernel's accounting of each child. The decompiles write
# into a copy, so every compile reads the generated pages.
python3 - "$bin" "$out/rss" <<'EOF'
import os, subprocess, sys, time
bin_dir, work = sys.argv[1], sys.argv[2]
project, copy, block = f"{work}/project.idp", f"{work}/decompile.idp", f"{work}/block.blk"
jobs = {
    "compile": [f"{bin_dir}/initdat", "compile", project, "-o", block],
    "compile floor": [f"{bin_dir}/floor_bench", "--compile-floor-once", project, block],
    "decompile": [f"{bin_dir}/initdat", "decompile", copy, block],
    "decompile floor": [f"{bin_dir}/floor_bench", "--decompile-floor-once", copy, block],
}
best = {name: [float("inf"), float("inf"), 0] for name in jobs}
for run in range(10):
    for name, argv in jobs.items():
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = (time.perf_counter() - start) * 1e3
        if status != 0:
            sys.exit(f"{name} failed: {' '.join(argv)}")
        b = best[name]
        b[0] = min(b[0], wall)
        b[1] = min(b[1], (usage.ru_utime + usage.ru_stime) * 1e3)
        b[2] = max(b[2], usage.ru_maxrss)
print("whole process, largest project, fastest of 10 runs:")
print(f"{'job':<10} {'wall ms':>8} {'floor':>8} {'ratio':>6} {'cpu ms':>8} {'floor':>8} {'ratio':>6}"
      f" {'peak KB':>8} {'floor':>8} {'ratio':>6}")
for job in ("compile", "decompile"):
    j, f = best[job], best[job + " floor"]
    print(f"{job:<10} {j[0]:>8.1f} {f[0]:>8.1f} {j[0] / f[0]:>6.2f} {j[1]:>8.1f} {f[1]:>8.1f}"
          f" {j[1] / f[1]:>6.2f} {j[2]:>8} {f[2]:>8} {j[2] / f[2]:>6.2f}")
EOF
echo

python3 - "$out" "$rounds" <<'EOF'
import json, sys
out, rounds = sys.argv[1], int(sys.argv[2])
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
print(f"{'job':<10} {'pages':>5} {'job ms':>16} {'floor ms':>16} {'ratio':>6} {'cpu ratio':>9} {'cpu growth':>10}")
for job, real, floor in rows:
    for p in pages:
        j, f = best[(real, p)], best[(floor, p)]
        growth = j[1] / best[(real, pages[0])][1]
        print(f"{job:<10} {p:>5} {j[0]:>8.2f} ({j[1]:>5.2f}) {f[0]:>8.2f} ({f[1]:>5.2f})"
              f" {j[0] / f[0]:>6.2f} {j[1] / f[1]:>9.2f} {growth:>10.2f}")
print(f"cpu growth: CPU time relative to {pages[0]} pages (linear: {pages[-1] // pages[0]} at {pages[-1]})")
EOF
echo "load: $(uptime)"
