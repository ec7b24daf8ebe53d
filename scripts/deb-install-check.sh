#!/usr/bin/env bash
# Builds the Debian package of a finished build, installs it on this machine
# for real, runs the installed initdat and shows its man page, then removes
# the package again. For CI machines: it changes the system's packages.
#   scripts/deb-install-check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "$1" && pwd)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/*.deb)
deb=${debs[0]}
package=$(dpkg-deb -f "$deb" Package)
echo "== installing $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
status=0
page=$(mktemp)
trap 'rm -f "$page"' EXIT
# Each step must hold; the first that does not fails the check.
{
  version=$(/usr/bin/initdat --version) &&
    echo "installed: $version" &&
    [[ $version == "initdat "* ]] &&
    MANWIDTH=80 man -l /usr/share/man/man1/initdat.1.gz >"$page" &&
    grep "usevinidb.dat" "$page" >/dev/null &&
    head -n 12 "$page" &&
    pkg-config --modversion "$package" >/dev/null
} || status=1
DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq "$package" >/dev/null
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep "install ok installed" >/dev/null; then
  echo "package $package is still installed" >&2
  status=1
fi
[ ! -e /usr/bin/initdat ] || { echo "/usr/bin/initdat is left behind" >&2; status=1; }
exit $status
