#!/usr/bin/env bash
# Builds the Debian packages of a finished build (the two runtime libraries,
# the -dev package and the initdat package), checks them with lintian (any
# error or warning fails), installs them on this machine for real, runs the
# installed initdat, shows its man page, asks pkg-config and CMake for the
# installed library, then removes the packages again. For CI machines: it
# changes the system's packages.
#   scripts/deb-install-check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 4 ] || { echo "expected 4 packages, got: ${debs[*]}" >&2; exit 1; }
packages=()
for deb in "${debs[@]}"; do
  packages+=("$(dpkg-deb -f "$deb" Package)")
done
echo "== lintian ${packages[*]}"
# Overrides, each with its reason, ship in the packages; what is left of
# errors and warnings fails the check.
if ! lintian --allow-root --fail-on error,warning "${debs[@]}"; then
  echo "lintian reports errors or warnings, or could not run" >&2
  exit 1
fi

echo "== installing $(cd "$out" && echo *.deb)"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${debs[@]}" >/dev/null
tool=$(dpkg-deb -f "$(ls "$out"/initdat*_*.deb)" Package)
status=0
page=$out/page
# Each step must hold; the first that does not fails the check.
{
  version=$(/usr/bin/initdat --version) &&
    echo "installed: $version" &&
    [[ $version == "initdat "* ]] &&
    MANWIDTH=80 man -l /usr/share/man/man1/initdat.1.gz >"$page" &&
    grep "usevinidb.dat" "$page" >/dev/null &&
    head -n 12 "$page" &&
    pkg-config --modversion "$tool" >/dev/null &&
    [ -f /usr/share/bash-completion/completions/initdat ] &&
    (cd "$out" && cmake --find-package -DNAME="$tool" -DCOMPILER_ID=GNU -DLANGUAGE=CXX -DMODE=EXIST >/dev/null) &&
    echo "pkg-config and CMake find $tool"
} || status=1
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq "${packages[@]}" >/dev/null
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep "install ok installed" >/dev/null; then
    echo "package $package is still installed" >&2
    status=1
  fi
done
[ ! -e /usr/bin/initdat ] || { echo "/usr/bin/initdat is left behind" >&2; status=1; }
exit $status
