#!/usr/bin/env bash
# Line and branch coverage, from clang's source-based coverage (llvm-cov):
#   scripts/coverage.sh [BUILD_DIR]
# Builds the library, the host, the tests and the fuzz corpus replays with
# coverage, then prints two tables:
#   1. the whole test suite (CTest), per folder of the library and the host;
#   2. the committed fuzz corpus alone (every target's replay over
#      fuzz/corpus), over the block reader, the value formatter, the page
#      record reader and the line checker.
# The merged profiles and the full per-file reports stay in BUILD_DIR/coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-coverage}
INITDAT_WITH_COVERAGE=1 scripts/install-deps.sh

flags="-fprofile-instr-generate -fcoverage-mapping"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  -DINITDAT_BUILD_TESTS=ON -DINITDAT_FAULT_INJECTION=ON >/dev/null
cmake --build "$build" -j2

out="$build/coverage"
rm -rf "$out"
mkdir -p "$out/tests" "$out/fuzz"

# %4m: one profile per binary in a pool of four files, merged as processes
# end, so that the thousands of host runs of the tests do not leave one file each.
LLVM_PROFILE_FILE="$PWD/$out/tests/%4m.profraw" ctest --test-dir "$build" -j2 --output-on-failure \
  >"$out/ctest.log" 2>&1 || { tail -n 40 "$out/ctest.log"; echo "the test suite failed"; exit 1; }
for replay in "$build"/bin/*_replay; do
  target=$(basename "$replay" _replay)
  LLVM_PROFILE_FILE="$PWD/$out/fuzz/%4m.profraw" "$replay" "fuzz/corpus/$target" "fuzz/crashes/$target" >/dev/null
done

objects=()
# The build tree has the installed layout: the libraries are in its library
# directory (lib/<multiarch tuple> on Debian).
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
for o in "$build/$libdir"/libinitdatblk.so "$build/$libdir"/libprjservices.so "$build"/bin/initdat; do
  objects+=(-object "$o")
done
for run in tests fuzz; do
  llvm-profdata merge -sparse "$out/$run"/*.profraw -o "$out/$run.profdata"
  llvm-cov export -summary-only -instr-profile "$out/$run.profdata" "${objects[@]}" >"$out/$run.json"
  llvm-cov report -instr-profile "$out/$run.profdata" "${objects[@]}" >"$out/$run-files.txt"
done

python3 - "$PWD" "$out" <<'PY'
# Run from the source root: folders are the top-level directories there.
import json, os, sys
root, out = sys.argv[1].rstrip('/') + '/', sys.argv[2]

def files(run):
    data = json.load(open(os.path.join(out, run + '.json')))
    for f in data['data'][0]['files']:
        name = f['filename']
        if name.startswith(root):
            yield name[len(root):], f['summary']

def row(label, items):
    lc = sum(s['lines']['covered'] for s in items); ln = sum(s['lines']['count'] for s in items)
    bc = sum(s['branches']['covered'] for s in items); bn = sum(s['branches']['count'] for s in items)
    pct = lambda c, n: '%6.1f%%' % (100.0 * c / n) if n else '     - '
    print('%-34s %7d %7d %s %7d %7d %s' % (label, lc, ln, pct(lc, ln), bc, bn, pct(bc, bn)))

header = '%-34s %7s %7s %7s %7s %7s %7s' % ('', 'lines', 'of', '', 'branches', 'of', '')
folders = {}
for name, summary in files('tests'):
    top = name.split('/')[0]
    if top in ('tests', 'fuzz', 'bench', 'examples') or '/' not in name or not os.path.isdir(top):
        continue
    if '/tests/' in name:
        continue  # a folder's own tests
    if os.path.exists(os.path.join(top, 'CMakeCache.txt')):
        continue  # generated sources in a build directory
    folders.setdefault(top, []).append(summary)
print('Test suite, per folder')
print(header)
for top in sorted(folders):
    row(top + '/', folders[top])
# The library itself; services/ stands in for the environment's libraries
# and cli/ is the host.
row('library (all but services, cli)',
    [s for t, v in folders.items() if t not in ('cli', 'services') for s in v])

parts = {
    'block reader': ('blockreader.cpp', 'bytecursor.cpp'),
    'value formatter': ('valueformatter.cpp', 'blockrender.cpp'),
    'record reader': ('datapagerecord.cpp',),
    'line checker': ('linechecker.cpp', 'parsedline.cpp', 'linetokenizer.cpp'),
}
print()
print('Fuzz corpus (replayed), per part')
print(header)
fuzz = list(files('fuzz'))
for label, names in parts.items():
    picked = [(n, s) for n, s in fuzz if os.path.basename(n) in names]
    row(label, [s for _, s in picked])
    for n, s in picked:
        row('  ' + n, [s])
PY
