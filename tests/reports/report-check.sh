#!/usr/bin/env bash
# Every SARIF log that check and compile write, for clean, faulty and failed
# runs, validates against the SARIF 2.1.0 schema that the SARIF multitool
# ships, and the multitool's own GitHub and SARIF rules find nothing in it;
# every GitLab report has the keys GitLab reads.
#   report-check.sh INITDAT NODE_DIR
# NODE_DIR gets the npm packages of package-lock.json (npm ci). Exit 77 when
# node/npm or python3's jsonschema is missing.
set -euo pipefail
cli=$(realpath "$1") nodeDir=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C.UTF-8

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "SKIP: node and npm are needed (Debian: nodejs npm)"
  exit 77
fi
if ! python3 -c 'import jsonschema' 2>/dev/null; then
  echo "SKIP: python3's jsonschema is needed (Debian: python3-jsonschema)"
  exit 77
fi

mkdir -p "$nodeDir"
cp "$here/package.json" "$here/package-lock.json" "$nodeDir/"
(cd "$nodeDir" && npm ci --no-audit --no-fund --loglevel=error >npm.log 2>&1) || {
  echo "FAIL: npm ci in $nodeDir:"
  cat "$nodeDir/npm.log"
  exit 1
}
package=$nodeDir/node_modules/@microsoft/sarif-multitool-linux
schema=$package/sarif-2.1.0.json
multitool=$package/Sarif.Multitool
[ -f "$schema" ] || { echo "FAIL: $schema is missing"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Fixtures: faulty and clean page files (a non-ASCII character before a
# fault), a file that is not UTF-8, a project and its export.
printf 'VB0 1, 2 // fine\nVB3 1.5.2\n// \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\nVW10 70000 // \xc3\xa9\nfoo 1\n' >faulty.txt
printf 'VB0 1\n' >clean.txt
printf 'VB0 1 // \xff\n' >latin1.txt
"$cli" new p.idp --plc GENERIC --plc-version 100 >/dev/null
"$cli" page add p.idp DATA1 faulty.txt >/dev/null
"$cli" new ok.idp --plc GENERIC --plc-version 100 >/dev/null
"$cli" page add ok.idp DATA1 clean.txt >/dev/null
"$cli" export p.idp plant >/dev/null

failures=0
declare -a logs=() reports=()
# run NAME EXPECTED_EXIT COMMAND...: keeps standard output as NAME.
run() {
  local name=$1 expected=$2 code=0
  shift 2
  "$cli" "$@" >"$name" 2>"$name.err" || code=$?
  if [ "$code" != "$expected" ]; then
    echo "FAIL: initdat $* exited $code, not $expected"
    cat "$name.err"
    failures=$((failures + 1))
  fi
  if [ ! -s "$name" ]; then
    echo "FAIL: initdat $* wrote no document"
    failures=$((failures + 1))
  fi
}
for format in sarif gitlab; do
  run "check-faulty.$format" 1 check --format "$format" --plc GENERIC:100 faulty.txt
  run "check-clean.$format" 0 check --format "$format" clean.txt
  run "check-missing.$format" 1 check --format "$format" missing.txt
  run "check-latin1.$format" 1 check --format "$format" latin1.txt
  run "check-export.$format" 1 check --format "$format" plant
  run "check-abs.$format" 1 check --format "$format" --plc GENERIC:100 "$work/faulty.txt"
  run "compile-faulty.$format" 1 compile p.idp --format "$format"
  run "compile-clean.$format" 0 compile ok.idp --format "$format"
  run "compile-missing.$format" 1 compile missing.idp --format "$format"
  run "compile-nodir.$format" 1 compile ok.idp -o nodir/ok.blk --format "$format"
done
for f in *.sarif; do logs+=("$f"); done
for f in *.gitlab; do reports+=("$f"); done

if ! python3 "$here/validate.py" sarif "$schema" "${logs[@]}"; then
  failures=$((failures + 1))
fi
if ! python3 "$here/validate.py" gitlab "${reports[@]}"; then
  failures=$((failures + 1))
fi

# The multitool exits 0 even when its rules find something: its findings
# are the results of the log it writes.
if "$multitool" --version >/dev/null 2>&1; then
  for log in "${logs[@]}"; do
    rm -f "$log.validation"
    "$multitool" validate --rule-kind "Gh;Sarif" -o "$log.validation" "$log" \
      >"$log.validation.out" 2>&1 || true
    if [ ! -s "$log.validation" ]; then
      echo "FAIL: the multitool wrote no result for $log:"
      cat "$log.validation.out"
      failures=$((failures + 1))
      continue
    fi
    findings=$(python3 -c 'import json, sys
runs = json.load(open(sys.argv[1], encoding="utf-8"))["runs"]
for run in runs:
    for r in run.get("results", []):
        print(r.get("ruleId"), r.get("level", "warning"), r["message"].get("arguments"))' \
      "$log.validation")
    if [ -n "$findings" ]; then
      echo "FAIL: the multitool finds in $log:"
      echo "$findings"
      failures=$((failures + 1))
    fi
  done
else
  echo "note: the SARIF multitool does not run here; schema validation only"
fi

echo "${#logs[@]} SARIF logs, ${#reports[@]} GitLab reports checked"
if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "all reports valid"
