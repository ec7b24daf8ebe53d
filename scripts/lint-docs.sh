#!/usr/bin/env bash
# Checks the CI recipes in docs/ci: yamllint (docs/ci/.yamllint, warnings
# fail) on every YAML file, and, given a built initdat, that every option the
# recipes pass to an initdat command is one that the command's --help lists.
#   scripts/lint-docs.sh [INITDAT]
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v yamllint >/dev/null 2>&1; then
  echo "lint-docs.sh: yamllint is not installed (Debian package yamllint)" >&2
  exit 1
fi

mapfile -t files < <(find docs/ci -type f \( -name '*.yml' -o -name '*.yaml' \) | sort)
if [ ${#files[@]} -eq 0 ]; then
  echo "lint-docs.sh: no YAML files in docs/ci" >&2
  exit 1
fi
yamllint --strict -c docs/ci/.yamllint "${files[@]}"
echo "lint-docs.sh: yamllint passed on ${#files[@]} files"

[ $# -ge 1 ] || exit 0
cli=$1

# "FILE<tab>COMMAND<tab>--option" for every long option written after
# "initdat COMMAND" on one command line (backslash continuations joined,
# comments dropped).
options_used() {
  local f command rest word
  for f in "${files[@]}"; do
    sed -e ':a' -e '/\\$/N' -e 's/\\\n//' -e 'ta' "$f" | grep -oE 'initdat [a-z]+ [^#]*' |
      while read -r _ command rest; do
        for word in $rest; do
          case $word in
          --*) printf '%s\t%s\t%s\n' "$f" "$command" "${word%%=*}" ;;
          esac
        done
      done
  done | sort -u
}

mapfile -t used < <(options_used)
if [ ${#used[@]} -eq 0 ]; then
  echo "lint-docs.sh: no initdat options found in the recipes" >&2
  exit 1
fi
failures=0
for entry in "${used[@]}"; do
  IFS=$'\t' read -r file command option <<<"$entry"
  if ! "$cli" "$command" --help | grep -qE -- "(^|[ ,])$option([ =,]|$)"; then
    echo "$file: 'initdat $command' has no option $option" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "lint-docs.sh: the ${#used[@]} initdat options of the recipes exist"
