#!/usr/bin/env bash
# The generated initdat(1) page: it renders without warnings (groff, and
# mandoc's lint when mandoc is installed), has a date, has a synopsis line for
# every command that "initdat --help" lists, a section for every command with
# every option and argument of that command's help, and the sections on page
# syntax, exit status and files.
#   manpage-check.sh INITDAT MAN_PAGE
set -euo pipefail
cli=$1 page=$2
export LC_ALL=C.UTF-8 MANWIDTH=200

warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: groff warns about $page:"
  echo "$warnings"
  exit 1
fi
if command -v mandoc >/dev/null; then
  if ! lint=$(mandoc -T lint -W warning "$page" 2>&1) || [ -n "$lint" ]; then
    echo "FAIL: mandoc warns about $page:"
    echo "$lint"
    exit 1
  fi
else
  echo "note: mandoc is not installed (Debian package mandoc); its lint is skipped"
fi
if ! grep -Eq '^\.TH INITDAT 1 [0-9]{4}-[0-9]{2}-[0-9]{2} ' "$page"; then
  echo "FAIL: the .TH line of $page has no date: $(grep '^\.TH' "$page")"
  exit 1
fi
text=$(man -l "$page" 2>/dev/null | col -b)
# The rendered SYNOPSIS section, one line per command.
synopsis=$(awk '/^SYNOPSIS$/ { on = 1; next } on && /^[A-Z]/ { exit } on { sub(/^ +/, ""); print }' <<<"$text")

failures=0
need() {
  if ! grep -qF -- "$1" <<<"$text"; then
    echo "FAIL: the man page lacks '$1'${2:+ ($2)}"
    failures=$((failures + 1))
  fi
}

entries=$("$cli" --help | awk '/^Commands:$/ { on = 1; next } on && /^$/ { exit }
  on && /^  [a-z]/ { sub(/^  /, ""); split($0, p, /  +/); print p[1] }')
commands=$(awk '{ w = ""; for (i = 1; i <= NF && $i ~ /^[a-z][a-z0-9-]*$/; i++) w = w (w == "" ? "" : " ") $i; print w }' \
  <<<"$entries")
[ "$(wc -l <<<"$commands")" -ge 10 ] || { echo "FAIL: too few commands in the main help"; exit 1; }
# The synopsis holds each entry of the main help's command list as a line
# of its own, and nothing else.
while IFS= read -r entry; do
  grep -qxF -- "initdat $entry" <<<"$synopsis" || {
    echo "FAIL: the SYNOPSIS lacks the line 'initdat $entry'"
    failures=$((failures + 1))
  }
done <<<"$entries"
[ "$(grep -c . <<<"$synopsis")" -eq "$(wc -l <<<"$entries")" ] || {
  echo "FAIL: the SYNOPSIS has other lines than the command list:"
  echo "$synopsis"
  failures=$((failures + 1))
}
while IFS= read -r command; do
  # shellcheck disable=SC2086
  help=$("$cli" $command --help)
  need "initdat $command" "section of the command"
  usage=$(head -n1 <<<"$help")
  need "${usage#Usage: }" "usage of '$command'"
  # Every option and argument entry of the command's help.
  while IFS= read -r term; do
    need "$term" "entry of '$command --help'"
  done < <(awk '/^(Options|Arguments):$/ { on = 1; next } /^$/ { on = 0 }
                on && /^  [^ ]/ { sub(/^  /, ""); split($0, p, /  +/); print p[1] }' <<<"$help")
done <<<"$commands"

for heading in "PAGE SYNTAX" "EXIT STATUS" "FILES" "usevinidb.dat" "VB" "16#"; do
  need "$heading"
done

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "man page covers $(wc -l <<<"$commands") commands"
