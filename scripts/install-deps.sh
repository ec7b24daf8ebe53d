#!/usr/bin/env bash
# Installs the Debian packages that building and testing initdat need, and
# only those that are missing.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qtbase5-dev libsqlite3-dev sqlite3 zlib1g-dev git
          libgtest-dev libgmock-dev libbenchmark-dev clang-tidy clang-format
          dpkg-dev man-db groff-base bash bash-completion shellcheck yamllint lintian mandoc
          python3-jsonschema)
# The report schema and web checks run npm packages; a Node.js that is
# already installed (with its own npm) is kept.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
if [ "${INITDAT_WITH_QT6:-0}" = 1 ]; then
  packages+=(qt6-base-dev qt6-5compat-dev)
fi
if [ "${INITDAT_WITH_FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-dev)
fi
# Headless Chromium renders the HTML memory map in its tests; the web checks
# also need Java for the Nu HTML checker.
if [ "${INITDAT_WITH_BROWSER:-0}" = 1 ]; then
  packages+=(chromium default-jre-headless)
fi
# Headless Neovim is one of the real clients the language server is tested
# with (tests/lsp/run-clients.sh).
if [ "${INITDAT_WITH_EDITORS:-0}" = 1 ]; then
  packages+=(neovim)
fi
if [ "${INITDAT_WITH_COVERAGE:-0}" = 1 ]; then
  packages+=(clang libclang-rt-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
