#!/usr/bin/env bash
# Compile and decompile against the floor (the work they cannot avoid).
#
#   bench/ratios.sh [BUILD_DIR [ROUNDS [MIN_TIME [RUNS]]]]
#
# Whole processes first: `initdat compile` and `initdat decompile` of the
# largest generated project and of its first eighth against `initdat_floor`,
# a program that links only Qt Core, SQLite and zlib and does only the
# unavoidable work. Before any timing the floor must write the same block as
# `initdat compile` (every byte but the time stamp) and the same used-address
# file, and the pages its decompile leaves must compile to that block again;
# otherwise the script stops. Then RUNS (default 21) interleaved runs of each
# job give medians of wall time, CPU time (user + system) and peak resident
# memory from the kernel's accounting of each child (through bench_spawn),
# their ratios, and the straight line through the eighth and the whole: fixed
# cost (intercept) and cost per page (slope).
#
# Then the in-process benchmarks (Google Benchmark, no start-up) from one
# eighth to the whole, ROUNDS times (default 3; 0 skips them), interleaved so
# that load on a shared machine falls on all of them alike; each figure is
# the fastest round.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-bench}
rounds=${2:-3}
min_time=${3:-1.0}
runs=${4:-21}

if [ ! -f "$build_dir/CMakeCache.txt" ] || ! grep -q 'INITDAT_BUILD_BENCH:BOOL=ON' "$build_dir/CMakeCache.txt"; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINITDAT_BUILD_BENCH=ON >/dev/null
fi
targets=(floor_bench initdat initdat_floor bench_spawn)
if [ "$rounds" -gt 0 ]; then
  targets+=(compile_bench decompile_bench)
fi
cmake --build "$build_dir" -j2 --target "${targets[@]}" >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bin="$build_dir/bin"
full_pages=128
eighth_pages=$((full_pages / 8))

# One folder per size: the used-address file lands beside the project.
for pages in "$eighth_pages" "$full_pages"; do
  mkdir -p "$out/p$pages"
  "$bin/floor_bench" --write-project "$out/p$pages/project.idp" "$pages"
done

# Same work, or no timing: blocks equal but for the time stamp (offsets 12 to
# 27), used-address files equal, and the floor's decompile round-trips.
python3 - "$bin" "$out" "$eighth_pages" "$full_pages" <<'EOF'
import shutil, subprocess, sys
bin_dir, out, sizes = sys.argv[1], sys.argv[2], sys.argv[3:]

def run(*argv):
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed: {done.stderr.strip()}")

def read(path):
    with open(path, "rb") as f:
        return f.read()

def same_block(a, b):
    return len(a) == len(b) and a[:12] == b[:12] and a[28:] == b[28:]

for pages in sizes:
    d = f"{out}/p{pages}"
    project = f"{d}/project.idp"
    run(f"{bin_dir}/initdat", "compile", project, "-o", f"{d}/tool.blk")
    tool_block, tool_used = read(f"{d}/tool.blk"), read(f"{d}/usevinidb.dat")
    run(f"{bin_dir}/initdat_floor", "compile", project, f"{d}/floor.blk")
    floor_block, floor_used = read(f"{d}/floor.blk"), read(f"{d}/usevinidb.dat")
    if not same_block(tool_block, floor_block):
        sys.exit(f"{pages} pages: the floor's block ({len(floor_block)} bytes) differs from "
                 f"initdat's ({len(tool_block)} bytes) beyond the time stamp")
    if tool_used != floor_used:
        sys.exit(f"{pages} pages: the floor's used-address file differs from initdat's")
    shutil.copy(project, f"{d}/roundtrip.idp")
    run(f"{bin_dir}/initdat_floor", "decompile", f"{d}/roundtrip.idp", f"{d}/tool.blk")
    run(f"{bin_dir}/initdat", "compile", f"{d}/roundtrip.idp", "-o", f"{d}/roundtrip.blk")
    if not same_block(tool_block, read(f"{d}/roundtrip.blk")):
        sys.exit(f"{pages} pages: the pages the floor's decompile wrote compile to another block")
    print(f"{pages} pages: floor block = initdat block ({len(tool_block)} bytes, stamp aside); "
          f"floor decompile round-trips")
EOF

# Whole processes, start-up included, interleaved, each started by the small
# bench_spawn so that the peak memory is the job's own and not the high-water
# mark it would inherit from this Python interpreter. The decompiles write
# into copies, so every compile reads the generated pages.
python3 - "$bin" "$out" "$runs" "$eighth_pages" "$full_pages" <<'EOF'
import shutil, statistics, subprocess, sys
bin_dir, out, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
sizes = [int(p) for p in sys.argv[4:]]
jobs = {}
for pages in sizes:
    d = f"{out}/p{pages}"
    shutil.copy(f"{d}/project.idp", f"{d}/decompile.idp")
    shutil.copy(f"{d}/project.idp", f"{d}/decompile-floor.idp")
    jobs[("compile", "initdat", pages)] = [f"{bin_dir}/initdat", "compile", f"{d}/project.idp",
                                           "-o", f"{d}/tool.blk"]
    jobs[("compile", "floor", pages)] = [f"{bin_dir}/initdat_floor", "compile",
                                         f"{d}/project.idp", f"{d}/floor.blk"]
    jobs[("decompile", "initdat", pages)] = [f"{bin_dir}/initdat", "decompile",
                                             f"{d}/decompile.idp", f"{d}/tool.blk"]
    jobs[("decompile", "floor", pages)] = [f"{bin_dir}/initdat_floor", "decompile",
                                           f"{d}/decompile-floor.idp", f"{d}/tool.blk"]
samples = {key: ([], [], []) for key in jobs}
for run in range(runs):
    for key, argv in jobs.items():
        done = subprocess.run([f"{bin_dir}/bench_spawn"] + argv, stdout=subprocess.PIPE, text=True)
        wall, cpu, peak, status = done.stdout.split()
        if done.returncode != 0 or status != "0":
            sys.exit(f"failed: {' '.join(argv)}")
        s = samples[key]
        s[0].append(float(wall))
        s[1].append(float(cpu))
        s[2].append(int(peak))
median = {key: [statistics.median(v) for v in s] for key, s in samples.items()}
metrics = (("wall ms", 0, "{:.1f}"), ("cpu ms", 1, "{:.1f}"), ("peak KB", 2, "{:.0f}"))
print(f"whole process, median of {runs} interleaved runs")
print(f"{'job':<10} {'pages':>5}" + "".join(f" {m:>9} {'floor':>8} {'ratio':>6}" for m, _, _ in metrics))
for job in ("compile", "decompile"):
    for pages in sizes:
        t, f = median[(job, "initdat", pages)], median[(job, "floor", pages)]
        row = f"{job:<10} {pages:>5}"
        for _, i, fmt in metrics:
            row += f" {fmt.format(t[i]):>9} {fmt.format(f[i]):>8} {t[i] / f[i]:>6.2f}"
        print(row)
lo, hi = sizes[0], sizes[-1]
print(f"\nline through {lo} and {hi} pages: fixed cost (intercept) and cost per page (slope)")
print(f"{'job':<10} {'metric':<8} {'fixed':>9} {'floor':>8} {'ratio':>6} {'per page':>9} {'floor':>8} {'ratio':>6}")
for job in ("compile", "decompile"):
    for name, i, _ in metrics:
        fit = {}
        for who in ("initdat", "floor"):
            a, b = median[(job, who, lo)][i], median[(job, who, hi)][i]
            slope = (b - a) / (hi - lo)
            fit[who] = (a - slope * lo, slope)
        t, f = fit["initdat"], fit["floor"]
        ratio = lambda x, y: f"{x / y:>6.2f}" if y > 0 else f"{'-':>6}"
        print(f"{job:<10} {name:<8} {t[0]:>9.2f} {f[0]:>8.2f} {ratio(t[0], f[0])}"
              f" {t[1]:>9.3f} {f[1]:>8.3f} {ratio(t[1], f[1])}")
EOF
echo

if [ "$rounds" -gt 0 ]; then
  for round in $(seq 1 "$rounds"); do
    "$bin/compile_bench" --benchmark_min_time="$min_time" --benchmark_format=json >"$out/compile.$round.json"
    "$bin/floor_bench" --benchmark_min_time="$min_time" --benchmark_format=json >"$out/floor.$round.json"
    "$bin/decompile_bench" --benchmark_filter=BM_DecompileProject --benchmark_min_time="$min_time" \
      --benchmark_format=json >"$out/decompile.$round.json"
  done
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
fi
echo "load: $(uptime)"
