#!/usr/bin/env bash
# Builds and checks the editor extension in editors/vscode: installs its npm
# packages exactly as locked, runs its tests (the settings and manifest tests
# and the grammar tests on the annotated samples), packages it, and checks
# that the package holds what the extension runs and nothing else: no tests,
# no lock file, no package that only the build or the tests use. Prints the
# path of the .vsix on standard output (the rest goes to standard error).
# With INITDAT naming an initdat program, the tests also start its language
# server the way the extension does; without it those tests are skipped.
#   [INITDAT=PROGRAM] scripts/vscode-check.sh [OUT_DIR]     (default: build/vscode)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${INITDAT:-}" ]; then
  case $INITDAT in
  */*) INITDAT=$(cd "$(dirname "$INITDAT")" 2>/dev/null && pwd)/$(basename "$INITDAT") || true ;;
  *) INITDAT=$(command -v "$INITDAT") || true ;;
  esac
  if [ ! -x "$INITDAT" ]; then
    echo "vscode-check.sh: INITDAT names no program that can be run" >&2
    exit 1
  fi
  export INITDAT
fi
out_dir=${1:-$repo/build/vscode}
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
ext=$repo/editors/vscode

for tool in node npm python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "vscode-check.sh: $tool is not installed" >&2
    exit 1
  fi
done
# The packaging tool needs Node.js 20; Debian 12's own nodejs is 18.
if [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "vscode-check.sh: Node.js 20 or later is needed, found $(node --version)" >&2
  exit 1
fi

cd "$ext"
npm ci --no-audit --no-fund --loglevel=error >&2
npm test >&2

version=$(node -p 'require("./package.json").version')
vsix=$out_dir/initdat-pages-$version.vsix
rm -f "$vsix"
# The extension has no public repository; without the flag vsce asks.
npx --no-install vsce package --allow-missing-repository --out "$vsix" >&2

# The runtime packages as npm resolves them, relative to the extension.
runtime=$(npm ls --omit=dev --all --parseable | sed -n "s|^$ext/||p" | grep '^node_modules/' || true)
python3 - "$vsix" "$runtime" <<'PY'
import sys
import zipfile

vsix, runtime = sys.argv[1], set(filter(None, sys.argv[2].split("\n")))
names = zipfile.ZipFile(vsix).namelist()
files = [n[len("extension/"):] for n in names if n.startswith("extension/")]
problems = []
required = ["package.json", "readme.md", "LICENSE.txt", "language-configuration.json",
            "src/extension.js", "src/settings.js", "syntaxes/initdat-page.tmLanguage.json",
            "node_modules/vscode-languageclient/package.json"]
problems += ["missing: " + f for f in required if f not in files]
for f in files:
    if f.startswith("test/") or f in ("package-lock.json", ".vscodeignore", ".gitignore"):
        problems.append("not part of the extension: " + f)
    elif f.startswith("node_modules/"):
        # The package directory a file lies in: the longest node_modules/NAME
        # (or node_modules/@SCOPE/NAME) prefix of its path.
        parts, package = f.split("/"), None
        for i, part in enumerate(parts[:-1]):
            if part == "node_modules" and i + 1 < len(parts) - 1:
                end = i + 3 if parts[i + 1].startswith("@") else i + 2
                package = "/".join(parts[:end])
        if package not in runtime:
            problems.append("not a runtime package: " + f)
    elif not (f in required or f.startswith(("src/", "syntaxes/"))):
        problems.append("unexpected: " + f)
if problems:
    print("vscode-check.sh: " + vsix + ":", *problems, sep="\n  ", file=sys.stderr)
    sys.exit(1)
print("vscode-check.sh: %d files in %s, %d runtime packages" % (len(files), vsix, len(runtime)),
      file=sys.stderr)
PY
echo "$vsix"
