#!/usr/bin/env bash
# initdat lsp through real clients: a scripted session, the parity check
# against initdat check and the robustness probes, all driven by the
# protocol client library of tests/lsp/client (npm, at the versions of its
# package-lock.json), then headless Neovim when nvim is installed.
#   tests/lsp/run-clients.sh INITDAT [WORK_DIR]
# The npm packages and all fixtures go to WORK_DIR (default: a temporary
# directory, removed at the end), never into the source tree. Exits 1 when
# any client fails, 2 on a usage error.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 INITDAT [WORK_DIR]" >&2
  exit 2
fi
initdat=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$initdat" ]; then
  echo "run-clients.sh: $1 is not an executable" >&2
  exit 2
fi
if [ $# -eq 2 ]; then
  work=$(realpath -m "$2")
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
export LC_ALL=C.UTF-8

for tool in node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "run-clients.sh: $tool is not installed (Debian: nodejs npm)" >&2
    exit 1
  fi
done

# npm ci installs the client library into WORK_DIR/client, again only when
# the lock file changed; the scripts find it through NODE_PATH.
client=$work/client
mkdir -p "$client"
if ! cmp -s "$here/client/package-lock.json" "$client/package-lock.json" ||
  [ ! -d "$client/node_modules" ]; then
  cp "$here/client/package.json" "$here/client/package-lock.json" "$client/"
  (cd "$client" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
export NODE_PATH=$client/node_modules

failed=()
step() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then
    echo "-- $name: passed"
  else
    echo "-- $name: FAILED"
    failed+=("$name")
  fi
}

step session node "$here/client/session.js" "$initdat" "$work/fixtures"
step parity node "$here/client/parity.js" "$initdat" "$work/fixtures"
step robust node "$here/client/robust.js" "$initdat"

run_nvim() {
  local result=$work/nvim-result.txt
  rm -f "$result"
  local status=0
  INITDAT=$initdat WORKDIR=$work/fixtures RESULT=$result \
    timeout 120 nvim --headless -u NONE -i NONE -n -c "luafile $here/nvim/check.lua" </dev/null || status=$?
  if [ ! -f "$result" ]; then
    echo "neovim: no result (exit $status)"
    return 1
  fi
  cat "$result"
  [ "$status" -eq 0 ] && [ "$(head -n 1 "$result")" = PASS ]
}
if command -v nvim >/dev/null 2>&1; then
  step neovim run_nvim
else
  echo "== neovim: skipped: no nvim"
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "run-clients.sh: failed: ${failed[*]}"
  exit 1
fi
echo "run-clients.sh: all clients passed"
