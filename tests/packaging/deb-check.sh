#!/usr/bin/env bash
# Builds the Debian package of a finished build, unpacks it into a scratch
# root with dpkg -x and checks its files, the libraries' SONAMEs, its control
# fields, and that the unpacked initdat, man page and pkg-config file work.
#   deb-check.sh BUILD_DIR PACKAGE QT_MAJOR
# PACKAGE is "initdat" or "initdat-qt6". Exits 77 (skipped) when cpack or
# dpkg-deb is missing.
set -euo pipefail
build=$1 package=$2 qt_major=$3
suffix=${package#initdat}
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (Debian packages dpkg-dev, cmake, binutils)"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one .deb, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
has() { [ -e "$root/$1" ] || [ -L "$root/$1" ] || fail "package lacks /$1"; }

for lib in initdatblk prjservices; do
  name=lib$lib$suffix.so
  has "usr/lib/$name"
  has "usr/lib/$name.1"
  soname=$(readelf -d "$root/usr/lib/$name.1" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  [ "$soname" = "$name.1" ] || fail "$name.1 has SONAME '$soname'"
done
for file in usr/bin/initdat \
  usr/include/initdat/compiler/initdatblkcompiler.h usr/include/initdat/errorshowlistwidget.h \
  "usr/lib/cmake/$package/${package}Config.cmake" "usr/lib/cmake/$package/${package}ConfigVersion.cmake" \
  "usr/lib/cmake/$package/initdatTargets.cmake" "usr/lib/pkgconfig/$package.pc" \
  usr/share/man/man1/initdat.1.gz usr/share/bash-completion/completions/initdat; do
  has "$file"
done
[ -x "$root/usr/bin/initdat" ] || fail "/usr/bin/initdat is not executable"

# Control fields: name, the Qt the libraries need, the libraries they link,
# and nothing that asks for another package for our own libraries.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)'"
depends=$(field Depends)
qt_package=libqt5core5a
[ "$qt_major" = 6 ] && qt_package=libqt6core6
dep_names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for dep in "$qt_package" libsqlite3-0 zlib1g libc6 libstdc++6; do
  grep -qxF "$dep" <<<"$dep_names" || fail "Depends lacks $dep: $depends"
done
if grep -q initdat <<<"$depends"; then fail "Depends names the package's own libraries: $depends"; fi
dpkg-deb -I "$deb" shlibs | grep "^libinitdatblk$suffix 1 $package" >/dev/null ||
  fail "no shlibs entry for libinitdatblk$suffix"

# The unpacked host runs with the unpacked libraries.
version=$("$root/usr/bin/initdat" --version)
[[ $version == "initdat "* ]] || fail "initdat --version says '$version'"
ldd "$root/usr/bin/initdat" | grep "libinitdatblk$suffix.so.1 => $root/usr/" >/dev/null ||
  fail "unpacked initdat does not load the unpacked library"
man -l "$root/usr/share/man/man1/initdat.1.gz" 2>/dev/null | grep "usevinidb.dat" >/dev/null ||
  fail "man -l cannot show the unpacked page"
pc_libs=$(PKG_CONFIG_PATH="$root/usr/lib/pkgconfig" pkg-config --libs "$package")
[[ $pc_libs == *"-L$root/usr/lib/../../usr/lib"* || $pc_libs == *"-L$root/usr/lib"* ]] ||
  fail "pkg-config file does not point into its own tree: $pc_libs"

if ((failures)); then
  echo "$failures check(s) failed; package contents:"
  dpkg-deb -c "$deb"
  exit 1
fi
echo "$(basename "$deb"): $(dpkg-deb -c "$deb" | grep -vc '/$') files, Depends: $depends"
