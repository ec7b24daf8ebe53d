#!/usr/bin/env bash
# Installs the build into a temporary prefix, builds the host program of this
# folder against it twice, once through the CMake package and once through
# the pkg-config file with a plain compiler call, and compiles a project with
# each.
#   install-check.sh BUILD_DIR SOURCE_DIR CLI EXTRA_CXX_FLAGS PACKAGE QT_MAJOR
# PACKAGE is "initdat" or "initdat-qt6"; QT_MAJOR the Qt the build used.
set -euo pipefail
# No "grep -q" behind a pipe: it may stop reading early, and the writer's
# SIGPIPE would fail the pipeline.
trap 'echo "install-check: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
build=$1 source=$2 cli=$3 flags=${4:-} package=${5:-initdat} qt_major=${6:-5}
suffix=${package#initdat}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
prefix=$work/prefix
libdir=""
for d in lib lib64 "$prefix"/lib/*-linux-gnu; do
  d=${d#"$prefix/"}
  if [ -z "$libdir" ] && [ -e "$prefix/$d/libinitdatblk$suffix.so.1" ]; then libdir=$d; fi
done
test -n "$libdir"
test -e "$prefix/$libdir/libinitdatblk$suffix.so.1"
test -e "$prefix/$libdir/libprjservices$suffix.so.1"
test -x "$prefix/bin/initdat"

"$cli" new "$work/p.idp" --plc GENERIC --plc-version 100
printf 'VB0 1, 2\n' | "$cli" page add "$work/p.idp" DATA1

# Host 1: CMake package.
cmake -S "$source/tests/host" -B "$work/host" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DINITDAT_PACKAGE="$package" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/host" >/dev/null
out=$("$work/host/host" "$work/p.idp")
test "$out" = "Block Size = 2 (bytes), 0 errors."
# The workflows through the library: the memory map of the project (its V
# memory) and of its block (the block's image), and an export that equals
# the command line's export.
"$cli" compile "$work/p.idp" -o "$work/p.blk" >/dev/null
test "$("$work/host/host" map "$work/p.idp")" = "2 of 100 bytes used (2.00%), 2 values, 1 used ranges"
test "$("$work/host/host" map "$work/p.blk")" = "2 of 2 bytes used (100.00%), 2 values, 1 used ranges"
"$work/host/host" export "$work/p.idp" "$work/host-export"
"$cli" export "$work/p.idp" "$work/cli-export"
diff -r "$work/host-export" "$work/cli-export"
if "$work/host/host" map "$work/missing.blk" 2>"$work/err"; then exit 1; fi
grep "^host: .*missing.blk" "$work/err" >/dev/null

# Host 2: no CMake, only pkg-config and the compiler.
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
test "$(pkg-config --variable=qt_version_major "$package")" = "$qt_major"
pkg-config --print-requires "$package" | grep "^Qt${qt_major}Core" >/dev/null
# shellcheck disable=SC2046,SC2086 # flag lists are split on purpose
c++ -std=c++17 $flags "$source/tests/host/main.cpp" -o "$work/host-pc" \
  $(pkg-config --cflags --libs "$package") -Wl,-rpath,"$prefix/$libdir"
out=$("$work/host-pc" "$work/p.idp")
test "$out" = "Block Size = 2 (bytes), 0 errors."
# The pkg-config host runs with the installed libraries, not the build's.
ldd "$work/host-pc" | grep "libinitdatblk$suffix.so.1 => $prefix/$libdir/" >/dev/null

# The installed host runs with the installed libraries.
"$prefix/bin/initdat" info "$work/p.idp" | grep "Pages: 1" >/dev/null
echo "installed package builds and runs a host (compile, map, export) through CMake and through pkg-config"
