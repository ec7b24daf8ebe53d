#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the sources of the
# library and the command-line host, two files at a time, and fails when it
# reports anything.
#   scripts/tidy.sh [BUILD_DIR [FILE...]]
# BUILD_DIR (default build-tidy) is configured when it has no
# compile_commands.json; without FILEs every tracked .cpp of services/,
# syntax/, codegen/, compiler/, decompile/, block/, workflows/, lsp/ and cli/ is checked (not
# their tests/ folders).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-tidy}
shift || true
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)

if [ ! -f "$build_dir/compile_commands.json" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINITDAT_BUILD_TESTS=OFF >/dev/null
fi
# The moc output that the sources include must exist.
cmake --build "$build_dir" -j2 --target prjservices_autogen initdatblk_autogen initdatlsp_autogen initdatprinter_autogen \
  initdat_autogen >/dev/null

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- 'services/*.cpp' 'syntax/*.cpp' 'codegen/*.cpp' \
    'compiler/*.cpp' 'decompile/*.cpp' 'block/*.cpp' 'workflows/*.cpp' 'lsp/*.cpp' 'cli/*.cpp' |
    grep -v '/tests/')
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" |
  xargs -P2 -n1 "$tidy" -p "$build_dir" --quiet --warnings-as-errors='*' >"$log" 2>&1 || status=$?
# clang-tidy prints a count of suppressed warnings on stderr; keep the findings.
findings=$(grep -E ': (warning|error): ' "$log" | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "clang-tidy: $(echo "$findings" | wc -l) finding(s) in ${#files[@]} file(s)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} file(s) clean"
