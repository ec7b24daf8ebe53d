#!/usr/bin/env bash
# Runs shellcheck on every shell file of the repository: files named *.sh,
# files without that suffix whose first line names sh or bash (the git hook
# example, CI scripts), and the bash completion. Warnings and errors fail.
#   scripts/shellcheck.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

if ! command -v shellcheck >/dev/null 2>&1; then
  echo "shellcheck.sh: shellcheck is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# The completion is sourced, not run: it has no #! line; a directive in it
# names bash as its shell.
files=(completion/initdat)
while IFS= read -r -d '' file; do
  case $file in
  *.sh) files+=("$file") ;;
  *)
    first=$(head -n 1 -- "$file" 2>/dev/null | tr -d '\0') || first=""
    case $first in
    '#!'*/sh | '#!'*/sh\ * | '#!'*/bash | '#!'*/bash\ * | '#!'*env\ sh* | '#!'*env\ bash*)
      files+=("$file")
      ;;
    esac
    ;;
  esac
# npm's node_modules (editor extension, client tests) hold other people's
# scripts, installed, not ours.
done < <(find . -type d \( -name .git -o -name 'build*' -o -name node_modules -o -path ./fuzz/corpus \
  -o -path ./fuzz/corpus-run -o -path ./fuzz/crashes \) -prune -o -type f -print0 | sort -z)

echo "shellcheck.sh: checking ${#files[@]} files"
shellcheck -S warning -x "${files[@]}"
