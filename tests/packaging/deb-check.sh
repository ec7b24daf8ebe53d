#!/usr/bin/env bash
# Builds the Debian packages of a finished build, unpacks them into a scratch
# root with dpkg -x and checks which package holds which file, the libraries'
# SONAMEs, stripped binaries without a run path, the control fields and
# files (Depends between the packages, shlibs, the ldconfig trigger and no
# maintainer script), copyright and changelog, that the unpacked initdat, man
# page and pkg-config file work, and lintian's verdict when it is installed.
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
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
libdir=usr/lib/$arch
# "libprjservices1", or "libprjservices-qt6-1": a dash where the name ends in
# a digit.
sep=""
[[ $suffix =~ [0-9]$ ]] && sep="-"
pkg_prjservices=libprjservices$suffix${sep}1
pkg_initdatblk=libinitdatblk$suffix${sep}1
pkg_dev=libinitdat$suffix-dev
pkg_tool=$package
all_packages=("$pkg_prjservices" "$pkg_initdatblk" "$pkg_dev" "$pkg_tool")
if [ -n "$suffix" ]; then twin_tool=initdat twin_dev=libinitdat-dev; else twin_tool=initdat-qt6 twin_dev=libinitdat-qt6-dev; fi

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
declare -A deb
for p in "${all_packages[@]}"; do
  files=("$work/out/${p}_"*.deb)
  [ -e "${files[0]}" ] || { fail "no package $p among: $(ls "$work/out")"; continue; }
  deb[$p]=${files[0]}
done
count=$(find "$work/out" -maxdepth 1 -name '*.deb' | wc -l)
[ "$count" -eq 4 ] || fail "expected 4 packages, got $count: $(ls "$work/out")"
((failures == 0)) || exit 1
root=$work/root
for p in "${all_packages[@]}"; do
  dpkg-deb -x "${deb[$p]}" "$root"
done

# Which package holds which file.
holds() { # PACKAGE PATH...
  local p=$1 path
  shift
  local listing
  listing=$(dpkg-deb -c "${deb[$p]}" | awk '{ print $6 }' | sed 's|^\./||')
  for path in "$@"; do
    grep -qxF "$path" <<<"$listing" || fail "$p lacks /$path"
  done
}
for lib in prjservices initdatblk; do
  name=lib$lib$suffix.so
  var=pkg_$lib
  holds "${!var}" "$libdir/$name.1" "$libdir/$name.1.0.0"
  holds "$pkg_dev" "$libdir/$name"
  soname=$(readelf -d "$root/$libdir/$name.1" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
  [ "$soname" = "$name.1" ] || fail "$name.1 has SONAME '$soname'"
done
holds "$pkg_dev" usr/include/initdat/compiler/initdatblkcompiler.h usr/include/initdat/errorshowlistwidget.h \
  "$libdir/cmake/$package/${package}Config.cmake" "$libdir/cmake/$package/${package}ConfigVersion.cmake" \
  "$libdir/cmake/$package/initdatTargets.cmake" "$libdir/pkgconfig/$package.pc" \
  "usr/share/lintian/overrides/$pkg_dev"
holds "$pkg_tool" usr/bin/initdat usr/share/man/man1/initdat.1.gz usr/share/bash-completion/completions/initdat
for p in "${all_packages[@]}"; do
  holds "$p" "usr/share/doc/$p/copyright" "usr/share/doc/$p/changelog.Debian.gz"
done
[ -x "$root/usr/bin/initdat" ] || fail "/usr/bin/initdat is not executable"

# Stripped, and no run path: the libraries are in the loader's directory.
for elf in "$root/usr/bin/initdat" "$root/$libdir"/lib*.so.1.0.0; do
  if readelf -S "$elf" | grep -E '\.(debug_info|symtab)\b' >/dev/null; then fail "${elf#"$root"} is not stripped"; fi
  if readelf -d "$elf" | grep -E '\((RPATH|RUNPATH)\)' >/dev/null; then fail "${elf#"$root"} has a run path"; fi
done

# Copyright (machine-readable, Apache-2.0) and changelog of the version.
copyright=$root/usr/share/doc/$pkg_tool/copyright
grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright" ||
  fail "copyright is not in the machine-readable format"
grep -qx "License: Apache-2.0" "$copyright" || fail "copyright names no Apache-2.0 licence"
version=$(dpkg-deb -f "${deb[$pkg_tool]}" Version)
zcat "$root/usr/share/doc/$pkg_tool/changelog.Debian.gz" | head -n1 | grep -F "initdat ($version) " >/dev/null ||
  fail "changelog does not start with version $version"

# Control fields and files.
field() { dpkg-deb -f "${deb[$1]}" "$2"; }
dep_names() { sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$(field "$1" Depends)"; }
depends_on() { # PACKAGE DEPENDENCY...
  local p=$1 names dep
  shift
  names=$(dep_names "$p")
  for dep in "$@"; do
    grep -qxF "$dep" <<<"$names" || fail "Depends of $p lacks $dep: $(field "$p" Depends)"
  done
}
qt_package=libqt5core5a qt_dev=qtbase5-dev
[ "$qt_major" = 6 ] && qt_package=libqt6core6 qt_dev=qt6-base-dev
depends_on "$pkg_prjservices" "$qt_package" libsqlite3-0 libc6 libstdc++6
depends_on "$pkg_initdatblk" "$pkg_prjservices" "$qt_package" zlib1g libc6 libstdc++6
depends_on "$pkg_dev" "$pkg_prjservices" "$pkg_initdatblk" "$qt_dev"
depends_on "$pkg_tool" "$pkg_prjservices" "$pkg_initdatblk" "$qt_package" libc6 libstdc++6
field "$pkg_dev" Depends | grep -F "$pkg_initdatblk (= $version)" >/dev/null ||
  fail "$pkg_dev does not depend on exactly $pkg_initdatblk $version"
[ "$(field "$pkg_tool" Conflicts)" = "$twin_tool" ] || fail "$pkg_tool conflicts with '$(field "$pkg_tool" Conflicts)'"
[ "$(field "$pkg_dev" Conflicts)" = "$twin_dev" ] || fail "$pkg_dev conflicts with '$(field "$pkg_dev" Conflicts)'"
for p in "${all_packages[@]}"; do
  [[ $(field "$p" Maintainer) == *"<initdat-devel@lists.initdat.org>" ]] || fail "$p Maintainer: $(field "$p" Maintainer)"
  for script in preinst postinst prerm postrm; do
    if dpkg-deb -I "${deb[$p]}" "$script" >/dev/null 2>&1; then fail "$p has a $script"; fi
  done
done
for lib in prjservices initdatblk; do
  var=pkg_$lib
  p=${!var}
  dpkg-deb -I "${deb[$p]}" triggers | grep -x "activate-noawait ldconfig" >/dev/null ||
    fail "$p lacks the ldconfig trigger"
  dpkg-deb -I "${deb[$p]}" shlibs | grep -x "lib$lib$suffix 1 $p (>= $version)" >/dev/null ||
    fail "no shlibs entry for lib$lib$suffix in $p"
done

# The unpacked host runs with the unpacked libraries.
export LD_LIBRARY_PATH=$root/$libdir
out=$("$root/usr/bin/initdat" --version)
[[ $out == "initdat "* ]] || fail "initdat --version says '$out'"
ldd "$root/usr/bin/initdat" | grep "libinitdatblk$suffix.so.1 => $root/$libdir/" >/dev/null ||
  fail "unpacked initdat does not load the unpacked library"
man -l "$root/usr/share/man/man1/initdat.1.gz" 2>/dev/null | grep "usevinidb.dat" >/dev/null ||
  fail "man -l cannot show the unpacked page"
pc_libs=$(PKG_CONFIG_PATH="$root/$libdir/pkgconfig" pkg-config --libs "$package")
[[ $pc_libs == *"-L$root/$libdir"* || $pc_libs == *"-L$root/$libdir/../../../$libdir"* ]] ||
  fail "pkg-config file does not point into its own tree: $pc_libs"

# Lintian: no error and no warning (overrides, each with its reason, ship in
# the packages).
if command -v lintian >/dev/null; then
  if ! lintian --allow-root --fail-on error,warning "${deb[@]}" >"$work/lintian.log" 2>&1; then
    fail "lintian reports errors or warnings, or could not run:"
    cat "$work/lintian.log"
  fi
else
  echo "note: lintian is not installed; its check is skipped"
fi

if ((failures)); then
  echo "$failures check(s) failed; package contents:"
  for p in "${all_packages[@]}"; do dpkg-deb -c "${deb[$p]}"; done
  exit 1
fi
for p in "${all_packages[@]}"; do
  echo "$(basename "${deb[$p]}"): Depends: $(field "$p" Depends)"
done
