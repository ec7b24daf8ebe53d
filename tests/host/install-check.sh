#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds the host program of this
# folder against it with find_package, and compiles a project with it.
#   install-check.sh BUILD_DIR SOURCE_DIR CLI EXTRA_CXX_FLAGS
set -euo pipefail
build=$1 source=$2 cli=$3 flags=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
test -e "$work/prefix/lib/libinitdatblk.so.1"
test -e "$work/prefix/lib/libprjservices.so.1"
test -x "$work/prefix/bin/initdat"
cmake -S "$source/tests/host" -B "$work/host" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/host" >/dev/null

"$cli" new "$work/p.idp" --plc GENERIC --plc-version 100
printf 'VB0 1, 2\n' | "$cli" page add "$work/p.idp" DATA1
out=$("$work/host/host" "$work/p.idp")
test "$out" = "Block Size = 2 (bytes), 0 errors."
# The installed host runs with the installed libraries.
"$work/prefix/bin/initdat" info "$work/p.idp" | grep -q "Pages: 1"
echo "installed package builds and runs a host"
