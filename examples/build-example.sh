#!/bin/sh
# Builds the example project from the plain files beside this script and
# compiles it with the command-line host.
#
#   examples/build-example.sh BUILD_DIR OUT_DIR
#
# Creates OUT_DIR/example.idp (replacing an earlier one), imports the global
# symbols of symbols.csv, adds the pages listed in pages.txt in that order
# (each page is named after its file, without ".txt"), and compiles the
# project into OUT_DIR/example.blk, which also writes OUT_DIR/usevinidb.dat.
# Exits non-zero when any step fails.
set -eu

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_DIR OUT_DIR" >&2
    exit 2
fi

cli="$1/bin/initdat"
out="$2"
here=$(cd "$(dirname "$0")" && pwd)
project="$out/example.idp"

if [ ! -x "$cli" ]; then
    echo "$0: no initdat in $1/bin; build first" >&2
    exit 1
fi

mkdir -p "$out"
rm -f "$project" "$out/example.blk"

"$cli" new "$project" --plc GENERIC --plc-version 65536
"$cli" symbol import "$project" "$here/symbols.csv"
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    "$cli" page add "$project" "${file%.txt}" "$here/pages/$file"
done < "$here/pages.txt"
"$cli" compile "$project" -o "$out/example.blk"
