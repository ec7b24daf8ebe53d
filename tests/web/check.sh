#!/usr/bin/env bash
# The HTML memory map checked with html-validate, the Nu HTML checker and
# axe-core in headless Chromium, plus its keyboard use (check-map.mjs). The
# checkers come from the npm registry at the versions of package-lock.json,
# installed with "npm ci" into WORK_DIR, outside the source tree.
#   tests/web/check.sh SOURCE_DIR INITDAT WORK_DIR
# Exit 77 (skipped) when node, npm, java or chromium is missing.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 SOURCE_DIR INITDAT WORK_DIR" >&2
  exit 2
fi
source_dir=$1
initdat=$2
work_dir=$3
here="$source_dir/tests/web"
chromium=${CHROMIUM:-/usr/bin/chromium}

for tool in node npm java; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check.sh: $tool is not installed; skipped" >&2
    exit 77
  fi
done
if [ ! -x "$chromium" ]; then
  echo "check.sh: $chromium is not installed; skipped" >&2
  exit 77
fi

# npm ci again only when the lock file changed since the last install.
mkdir -p "$work_dir"
if ! cmp -s "$here/package-lock.json" "$work_dir/package-lock.json" ||
  [ ! -d "$work_dir/node_modules" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$work_dir/"
  (cd "$work_dir" && npm ci --no-audit --no-fund --ignore-scripts)
fi

cd "$work_dir"
CHROMIUM=$chromium node "$here/check-map.mjs" "$initdat" "$source_dir" "$work_dir/maps"
