#!/usr/bin/env bash
# Bash completion of initdat: sources completion/initdat, sets COMP_WORDS and
# COMP_CWORD as bash does on Tab, calls the completion function and compares
# COMPREPLY with what must be offered.
#   completion-check.sh SOURCE_DIR INITDAT
set -euo pipefail
source_dir=$1 cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/project"
cd "$work/project"

# The completion runs "initdat" from PATH, as it would in a shell.
mkdir "$work/bin"
ln -s "$cli" "$work/bin/initdat"
PATH="$work/bin:$PATH"

initdat new p.idp --plc BASIC
printf 'VB0 1\n' | initdat page add p.idp DATA1
printf 'VB2 1\n' | initdat page add p.idp DATA2
printf 'VB4 1\n' | initdat page add p.idp 'My page'
initdat symbol set p.idp Speed VW10
initdat symbol set p.idp Limit 100
touch block.blk notes.txt
mkdir exports

failures=0
# complete EXPECTED WORD... : the last WORD is the one being completed.
# EXPECTED is the sorted replies joined by "|".
complete_line() {
    local expected=$1
    shift
    local got
    got=$(bash -c '
        source "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        _initdat
        printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd "|" -
    ' check "$source_dir/completion/initdat" "$@")
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$*' completes to '$got', expected '$expected'"
        failures=$((failures + 1))
    fi
}

# Commands and their words.
complete_line "--help|--version|-h|-v|check|compile|decompile|diff|dump|export|fmt|import|info|lsp|map|new|page|size|symbol" initdat ""
complete_line "page" initdat pa
complete_line "decompile|diff|dump" initdat d
complete_line "add|get|list|password|rm|set" initdat page ""
complete_line "import|list|rm|set" initdat symbol ""
complete_line "rm" initdat symbol r
# Options of a command, and a file after an option that takes a value.
complete_line "--format|--help|--output|-h|-o" initdat compile p.idp -
complete_line "--help|--plc|--plc-version" initdat new x.idp --
complete_line "block.blk|exports|notes.txt|p.idp" initdat compile p.idp -o ""
# PLC types after --plc, report forms after --format, nothing for a version.
complete_line "BASIC" initdat new x.idp --plc B
# What is typed is plain text, not a pattern.
complete_line "" initdat check --plc "[EG]"
complete_line "" initdat page get p.idp "*"
complete_line "BASIC|EXTENDED|GENERIC|LARGE|STANDARD" initdat check --plc ""
complete_line "gcc|gitlab|json|list|sarif" initdat compile p.idp --format ""
complete_line "gcc|gitlab|json|sarif" initdat check --format ""
complete_line "" initdat new x.idp --plc-version ""
# Directories only where a directory is wanted.
complete_line "exports" initdat import ""
complete_line "exports" initdat export p.idp ""
# Page names of the project on the line, quoted when they hold blanks.
complete_line "DATA1|DATA2|My\\ page" initdat page get p.idp ""
complete_line "DATA1|DATA2" initdat page rm p.idp DA
complete_line "DATA1|DATA2" initdat page rm "'p.idp'" DA
complete_line "DATA1|DATA2|My\\ page" initdat page password p.idp --off ""
complete_line "DATA1|DATA2|My\\ page" initdat page set p.idp ""
# A new page's name is not one of the existing ones.
complete_line "" initdat page add p.idp ""
# Symbol names, files, and nothing past the last argument.
complete_line "Limit|Speed" initdat symbol rm p.idp ""
complete_line "block.blk|exports|notes.txt|p.idp" initdat dump ""
complete_line "block.blk|exports|notes.txt|p.idp" initdat diff p.idp ""
complete_line "p.idp" initdat page list p
complete_line "" initdat page get p.idp DATA1 ""
# No project file yet: no page names, and no error.
complete_line "" initdat page get missing.idp ""

# Commands come from the help of the initdat being completed: one that a
# newer initdat lists completes without a change to the script.
mkdir "$work/newer"
cat >"$work/newer/initdat" <<EOF
#!/bin/sh
if [ "\$1" = --help ]; then
    "$cli" --help | sed 's/^Commands:\$/Commands:\n  export PROJECT PAGE FILE        Write a page to a file./'
    exit 0
fi
if [ "\$1" = export ] && [ "\$2" = --help ]; then
    printf 'Usage: initdat export [options] PROJECT PAGE FILE\n\nOptions:\n  -h, --help  Show this help and exit.\n  --force     Overwrite FILE.\n'
    exit 0
fi
exec "$cli" "\$@"
EOF
chmod +x "$work/newer/initdat"
PATH="$work/newer:$PATH"
complete_line "export" initdat ex
complete_line "--force|--help|-h" initdat export -
complete_line "DATA1|DATA2|My\\ page" initdat export p.idp ""
complete_line "block.blk|exports|notes.txt|p.idp" initdat export p.idp DATA1 ""

if ((failures)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "bash completion offers what it should"
