#!/usr/bin/env bash
# Import and export of a project with many symbols against a decompile.
#
#   bench/exchange.sh BUILD_DIR [RUNS [SYMBOLS [PAGES]]]
#
# Builds a project of PAGES data pages (default 100; the pages of the
# benchmark project generator in bench/support, written out the same way)
# with the symbols those pages use and SYMBOLS more (default 30,000) through
# the command-line host (`new`, `symbol import`, `page add`), compiles it to
# a block and exports it. One symbol's comment is
# then changed in a copy of the export, so that an import into a copy of the
# project rewrites the symbol table as an import of a changed export does.
#
# Then RUNS (default 9) interleaved whole-process runs of
#   decompile      `initdat decompile` of the block into a copy of the project
#   import-new     `initdat import` into a project that does not exist yet
#   import-exist   `initdat import` into a copy of the project
#   export         `initdat export` into a directory that does not exist yet
#   floor-import   `initdat_symbol_floor import` of the changed symbols.csv
#                  into a new store file
#   floor-export   `initdat_symbol_floor export` of the project's symbols
# give the median wall time and CPU time (user + system of the child) of each
# and their ratio to the decompile; then the imports and the export once more
# as a ratio to their symbol floor (bench/floor/symbolfloor.cpp: the symbols
# file read, parsed and inserted in one transaction with one sync, or the
# rows read and written as CSV with one sync, and nothing else). Before the
# timing every import must give a project whose export equals the changed
# export byte for byte, the export must equal the first one, and the floor
# must read and write the same symbols.csv bytes. When strace is there, one
# more traced run of each counts its system calls of the fsync kind (fsync,
# fdatasync, sync_file_range, sync, syncfs).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [RUNS [SYMBOLS [PAGES]]]" >&2
  exit 2
fi
build_dir=$1
runs=${2:-9}
symbols=${3:-30000}
pages=${4:-100}
cli="$build_dir/bin/initdat"
floor="$build_dir/bin/initdat_symbol_floor"
if [ ! -x "$cli" ]; then
  echo "$0: no initdat in $build_dir/bin; build the target initdat first" >&2
  exit 1
fi
if [ ! -x "$floor" ]; then
  echo "$0: no initdat_symbol_floor in $build_dir/bin; configure with" \
    "-DINITDAT_BUILD_BENCH=ON and build the target initdat_symbol_floor" >&2
  exit 1
fi

# EXCHANGE_KEEP=DIR (a new directory) keeps the projects and exports there,
# for a profiler.
if [ -n "${EXCHANGE_KEEP:-}" ]; then
  out=$EXCHANGE_KEEP
  if [ -e "$out" ]; then
    echo "$0: $out exists; EXCHANGE_KEEP names a directory to create" >&2
    exit 1
  fi
  mkdir -p "$out"
else
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi

python3 - "$cli" "$floor" "$out" "$runs" "$symbols" "$pages" <<'EOF'
import filecmp, os, resource, shutil, statistics, subprocess, sys, time

cli, floor, out = sys.argv[1], sys.argv[2], sys.argv[3]
runs, symbol_count, page_count = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
bytes_per_page = 65536 // 128


def run(*argv):
    done = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(argv)} failed: {done.stderr.strip()}")


def symbol(i):
    """Name, text and comment of symbol i: addresses, numbers, texts, and
    comments that need quotes (commas, quotes) or none at all."""
    name = f"Sym{i:05d}"
    kind = i % 4
    if kind == 0:
        text = f"VW{(i * 2) % 65000}"
    elif kind == 1:
        text = f"16#{i & 0xFFFF:04X}"
    elif kind == 2:
        text = f"{i % 30000}"
    else:
        text = "'AB'"
    if i % 5 == 0:
        comment = ""
    elif i % 5 == 1:
        comment = f"Set point {i}, station {i % 97}, see \"limits\" in the handbook"
    else:
        comment = f"Value {i} of recipe slot {i % 31} loaded at power-up"
    return name, text, comment


def field(value):
    if any(c in value for c in ',"\n\r') or value != value.strip():
        return '"' + value.replace('"', '""') + '"'
    return value


def group_lines(page, group, base, seed):
    """Lines that assign bytes base .. base + 63 with every width and literal
    form, as the benchmark project generator (bench/support) writes them."""
    s = seed * 2654435761 % (1 << 32)
    tail = f"Page{page}Tail" if group == bytes_per_page // 64 - 1 else f"VD{base + 56}"
    return [
        f"// Group {group} of page {page}: start values for station {s % 97}, axis {s % 7}, "
        f"recipe slot {s % 31} and the operator panel defaults",
        "// The values below are loaded once at power-up; change them here and not in the "
        "program, and keep the layout: status bytes first, then limits, scales and texts.",
        f"//   revision {s % 1000}, checked by the commissioning team, see the plant handbook "
        f"chapter {s % 40} for the meaning of every field of this group",
        f"VB{base} 16#{s & 0xFF:02X}, 2#{(s >> 8) & 0xFF:08b}, {(s >> 16) & 0xFF}, "
        f"-{(s >> 24) & 0x7F} // status bits, mode, counter preset",
        f"VW{base + 4} 16#{s & 0xFFFF:04X}, {(s >> 3) & 0xFFFF}, -{(s >> 5) & 0x7FFF}, "
        f"2#{(s >> 7) & 0xFFFF:016b} // limits: high, low, offset, enable mask",
        f"VD{base + 12} {s % 1000}.25, -1.5e{s % 9}, 16#{s:08X}, {s >> 1} "
        f"// scale, bias, signature, serial",
        f"VD{base + 28} -{s >> 2}, 2#{s ^ 0xA5A5A5A5:032b}, INF, -INF // trim, flags, "
        f"unbounded range",
        f'VB{base + 44} "Ab$N$41", \'xy\', Level // label, code, fill level',
        f"VW{base + 52} 'AB', {s % 60000} // unit text and decimals",
        f"{tail} 'ABCD', +{s >> 3} // tag text and checksum",
        "",
    ]


def page_text(index):
    lines = [f"// Initial values, page {index} of the benchmark project", ""]
    groups = bytes_per_page // 64
    for group in range(groups):
        lines += group_lines(index, group, index * bytes_per_page + group * 64,
                             index * groups + group + 1)
    return "\n".join(lines) + "\n"


project = f"{out}/project.idp"
run(cli, "new", project, "--plc", "GENERIC", "--plc-version", "65536")
with open(f"{out}/symbols.csv", "w", encoding="utf-8") as f:
    f.write("name,text,comment\nLevel,16#7F,\n")
    for page in range(page_count):
        f.write(f"Page{page}Tail,VD{page * bytes_per_page + 7 * 64 + 56},\n")
    for i in range(symbol_count):
        f.write(",".join(field(v) for v in symbol(i)) + "\n")
run(cli, "symbol", "import", project, f"{out}/symbols.csv")
for index in range(page_count):
    page = f"{out}/page.txt"
    with open(page, "w", encoding="utf-8") as f:
        f.write(page_text(index))
    run(cli, "page", "add", project, f"DATA{index + 1}", page)
run(cli, "compile", project, "-o", f"{out}/project.blk")
run(cli, "export", project, f"{out}/export")

# The changed export: one comment differs, so every import writes the table.
shutil.copytree(f"{out}/export", f"{out}/changed")
csv = f"{out}/changed/symbols.csv"
with open(csv, "rb") as f:
    data = f.read()
first = data.index(b"\n") + 1
second = data.index(b"\n", first)
with open(csv, "wb") as f:
    f.write(data[:second] + b"changed" + data[second:])

size = os.path.getsize(f"{out}/export/symbols.csv")
print(f"project: {page_count} pages, {symbol_count} symbols, symbols.csv {size} bytes, "
      f"block {os.path.getsize(out + '/project.blk')} bytes")


def same_tree(a, b):
    cmp = filecmp.dircmp(a, b)
    if cmp.left_only or cmp.right_only or cmp.funny_files:
        return False
    _, mismatch, errors = filecmp.cmpfiles(a, b, cmp.common_files, shallow=False)
    if mismatch or errors:
        return False
    return all(same_tree(f"{a}/{d}", f"{b}/{d}") for d in cmp.common_dirs)


def prepare(job):
    """Leaves the state a job starts from; returns its command line."""
    for path in (f"{out}/new.idp", f"{out}/again", f"{out}/floor.db", f"{out}/floor.csv"):
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
    if job == "decompile":
        shutil.copy(project, f"{out}/decompile.idp")
        return [cli, "decompile", f"{out}/decompile.idp", f"{out}/project.blk"]
    if job == "import-new":
        return [cli, "import", f"{out}/changed", f"{out}/new.idp"]
    if job == "import-exist":
        shutil.copy(project, f"{out}/exist.idp")
        return [cli, "import", f"{out}/changed", f"{out}/exist.idp"]
    if job == "floor-import":
        return [floor, "import", f"{out}/changed/symbols.csv", f"{out}/floor.db"]
    if job == "floor-export":
        return [floor, "export", project, f"{out}/floor.csv"]
    return [cli, "export", project, f"{out}/again"]


jobs = ("decompile", "import-new", "import-exist", "export", "floor-import", "floor-export")

# The same work, or no timing.
for job in jobs:
    run(*prepare(job))
    if job.startswith("import"):
        target = f"{out}/new.idp" if job == "import-new" else f"{out}/exist.idp"
        run(cli, "export", target, f"{out}/check")
        if not same_tree(f"{out}/check", f"{out}/changed"):
            sys.exit(f"{job}: the imported project does not export as the changed export")
        shutil.rmtree(f"{out}/check")
    elif job == "export" and not same_tree(f"{out}/again", f"{out}/export"):
        sys.exit("export: a second export differs from the first")
    elif job == "floor-import":
        run(floor, "export", f"{out}/floor.db", f"{out}/check.csv")
        if not filecmp.cmp(f"{out}/check.csv", f"{out}/changed/symbols.csv", shallow=False):
            sys.exit("floor-import: the floor's store does not give the changed symbols.csv")
        os.remove(f"{out}/check.csv")
    elif job == "floor-export" and not filecmp.cmp(f"{out}/floor.csv",
                                                   f"{out}/export/symbols.csv", shallow=False):
        sys.exit("floor-export: the floor's symbols.csv differs from the export's")

samples = {job: ([], []) for job in jobs}
for _ in range(runs):
    for job in jobs:
        argv = prepare(job)
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = (time.perf_counter() - start) * 1000
        if status != 0:
            sys.exit(f"failed: {' '.join(argv)}")
        samples[job][0].append(wall)
        samples[job][1].append((usage.ru_utime + usage.ru_stime) * 1000)

median = {job: [statistics.median(v) for v in s] for job, s in samples.items()}
base = median["decompile"]
print(f"whole process, median of {runs} interleaved runs; load {os.getloadavg()[0]:.2f}")
print(f"{'job':<13} {'wall ms':>9} {'ratio':>6} {'cpu ms':>9} {'ratio':>6}")
for job in jobs:
    wall, cpu = median[job]
    print(f"{job:<13} {wall:>9.1f} {wall / base[0]:>6.2f} {cpu:>9.1f} {cpu / base[1]:>6.2f}")

print("\nagainst the symbol floor (the same medians)")
print(f"{'job':<13} {'floor':<13} {'wall':>6} {'cpu':>6}")
for job, floor_job in (("import-new", "floor-import"), ("import-exist", "floor-import"),
                       ("export", "floor-export")):
    wall, cpu = median[job]
    floor_wall, floor_cpu = median[floor_job]
    print(f"{job:<13} {floor_job:<13} {wall / floor_wall:>6.2f} {cpu / floor_cpu:>6.2f}")

sync_calls = ("fsync", "fdatasync", "sync_file_range", "sync", "syncfs")
if shutil.which("strace"):
    print("\nfsync-kind system calls of one run (strace -c -f)")
    for job in jobs:
        argv = prepare(job)
        trace = f"{out}/strace.txt"
        run("strace", "-f", "-c", "-o", trace, "-e", f"trace={','.join(sync_calls)}", *argv)
        counts = {}
        with open(trace) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 5 and parts[-1] in sync_calls:
                    counts[parts[-1]] = int(parts[3])
        shown = ", ".join(f"{k} {v}" for k, v in sorted(counts.items())) or "none"
        print(f"{job:<13} {shown}")
EOF
