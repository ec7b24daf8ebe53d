#!/usr/bin/env bash
# Fails when clang-format (the repository's .clang-format, clang-format 14)
# would change a tracked .cpp or .h file, and names those files.
#   scripts/format-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
changed=()
for f in "${files[@]}"; do
  if ! "$format" --style=file "$f" | cmp -s - "$f"; then
    changed+=("$f")
  fi
done
if [ ${#changed[@]} -gt 0 ]; then
  printf '%s\n' "${changed[@]}"
  echo "clang-format would change ${#changed[@]} file(s); run: $format -i FILE..." >&2
  exit 1
fi
echo "clang-format: ${#files[@]} file(s) formatted"
