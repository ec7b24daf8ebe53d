#!/usr/bin/env bash
# The bash completion in a real interactive bash on a terminal (a pty that
# "script" provides): keys are typed, Tab completes, then Ctrl-A puts
# 'printf "<%s>\n" ' in front of the completed line and Enter runs it, so that
# every word shows as the shell reads it back. Page and file names holding
# command substitutions, backticks, quotes, blanks, a newline or non-ASCII
# letters must complete to themselves exactly, and nothing in them may run.
# Done once in a bare bash and once with the bash-completion package loaded
# when it is installed.
#   completion-interactive.sh SOURCE_DIR INITDAT
set -euo pipefail
source_dir=$1 cli=$2
if ! command -v script >/dev/null 2>&1; then
  echo "script (util-linux) is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/project" "$work/bin"
ln -s "$cli" "$work/bin/initdat"
PATH="$work/bin:$PATH"
cd "$work/project"

# Each name would run "touch PWNED" if the completion expanded it.
initdat new p.idp --plc BASIC
address=0
for name in '$(touch PWNED)' 'a`touch PWNED`b' 'say "hi"' "it's" 'My page' \
  'Kühler Öl' 'bang!x' 'c$(touch PWNED)"d'; do
  printf 'VB%d 1\n' "$address" | initdat page add p.idp "$name"
  address=$((address + 1))
done
mkdir 'my dir' 'my dir/sub dir'
touch 'my dir/blk 1.blk' 'f$(touch PWNED).blk' $'nl\nfile.txt' "q'uote.csv"

keys=$work/keys
: >"$keys"
cases=()
# case TYPED WORD... : TYPED is typed, then Tab; WORD... are the words the
# shell must read from the completed line.
case_() {
  printf '%s\t\001printf "<%%s>\\n" \n' "$1" >>"$keys"
  shift
  cases+=("$(printf '<%s>\n' "$@")")
}
# Page names: unquoted, after an opening single or double quote, and after a
# backslash.
case_ 'initdat page get p.idp \$' initdat page get p.idp '$(touch PWNED)'
case_ 'initdat page get p.idp a' initdat page get p.idp 'a`touch PWNED`b'
case_ 'initdat page get p.idp s' initdat page get p.idp 'say "hi"'
case_ "initdat page get p.idp 'it" initdat page get p.idp "it's"
case_ 'initdat page get p.idp "My' initdat page get p.idp 'My page'
case_ 'initdat page rm p.idp My\ ' initdat page rm p.idp 'My page'
case_ 'initdat page get p.idp K' initdat page get p.idp 'Kühler Öl'
case_ 'initdat page get p.idp "ba' initdat page get p.idp 'bang!x'
case_ 'initdat page set p.idp "c' initdat page set p.idp 'c$(touch PWNED)"d'
case_ "initdat page password p.idp --off 'c" initdat page password p.idp --off 'c$(touch PWNED)"d'
# Files and directories for the arguments and options that take one.
case_ 'initdat dump f' initdat dump 'f$(touch PWNED).blk'
case_ 'initdat dump n' initdat dump $'nl\nfile.txt'
case_ 'initdat map my\ dir/b' initdat map 'my dir/blk 1.blk'
case_ 'initdat diff p.idp "my dir/b' initdat diff p.idp 'my dir/blk 1.blk'
case_ 'initdat import my\ dir/s' initdat import 'my dir/sub dir/'
case_ 'initdat export p.idp my\ dir/s' initdat export p.idp 'my dir/sub dir/'
case_ 'initdat symbol import p.idp q' initdat symbol import p.idp "q'uote.csv"
case_ 'initdat check --symbols q' initdat check --symbols "q'uote.csv"
case_ 'initdat compile p.idp -o f' initdat compile p.idp -o 'f$(touch PWNED).blk'
# PLC types and report forms.
case_ 'initdat new x.idp --plc EX' initdat new x.idp --plc EXTENDED
case_ 'initdat check --plc G' initdat check --plc GENERIC
case_ 'initdat compile p.idp --format j' initdat compile p.idp --format json
# A line left inside an open quote would take "exit" as text: Ctrl-D ends
# that line, and the second "exit" ends the shell.
printf 'exit\n\004exit\n' >>"$keys"

failures=0
run_session() {
  local label=$1 rc=$work/rc out
  {
    printf 'PS1="$ "\nunset HISTFILE\nbind "set enable-bracketed-paste off" 2>/dev/null\n'
    [[ $label == bare ]] || printf 'source %q\n' "$2"
    printf 'source %q\n' "$source_dir/completion/initdat"
  } >"$rc"
  out=$(HOME=$work INPUTRC=/dev/null TERM=dumb timeout 60 \
    script -qec "bash --noprofile --rcfile '$rc' -i" /dev/null <"$keys" | tr -d '\r') || {
    echo "FAIL ($label): the interactive shell did not end (status $?)"
    failures=$((failures + 1))
  }
  local expected
  for expected in "${cases[@]}"; do
    if [[ $out != *"$expected"* ]]; then
      printf 'FAIL (%s): the shell did not read\n%s\n' "$label" "$expected"
      failures=$((failures + 1))
    fi
  done
  if [[ -e PWNED ]]; then
    echo "FAIL ($label): a name was run as a command (PWNED exists)"
    failures=$((failures + 1))
    rm -f PWNED
  fi
  ((failures == 0)) || printf '%s session:\n%s\n' "$label" "$out"
}

run_session bare
bash_completion=/usr/share/bash-completion/bash_completion
[[ -r $bash_completion ]] && run_session bash-completion "$bash_completion"

if ((failures)); then
  echo "$failures interactive completion check(s) failed"
  exit 1
fi
echo "interactive bash completes hostile names exactly and runs none of them"
