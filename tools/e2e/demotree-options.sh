#!/usr/bin/env bash
# The demo-tree tool's command line: --help answers with its usage, an unknown
# option is refused and leaves no folder behind, and a folder given after "--"
# (even one named like an option) gets a demo tree.
# Usage: demotree-options.sh PATH-TO-sx41demotree
set -uo pipefail
tool=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/shelvix-demotree-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export SHELVIX_DRIVE_C="$work/C"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect CODE STREAM PATTERN -- ARGS...: exit code CODE and PATTERN in STREAM (out or err).
expect() {
    local code=$1 stream=$2 pattern=$3
    shift 4
    local rc=0
    "$tool" "$@" >"$work/out" 2>"$work/err" || rc=$?
    [[ $rc -eq $code ]] || fail "$* exited $rc, not $code"
    grep -q -- "$pattern" "$work/$stream" || fail "$* did not print \"$pattern\" on std$stream"
}

expect 0 out '^usage: sx41demotree' -- --help
expect 0 out '^usage: sx41demotree' -- -h
[[ -s $work/err ]] && fail "-h wrote to stderr"
expect 2 err 'unknown option --hepl' -- --hepl
expect 2 err 'unknown option -x' -- -x some-folder
expect 2 err 'unknown option -' -- -
expect 2 err '^usage: sx41demotree' --
expect 2 err '\-\-today takes a date' -- --today 2026-12-16 some-folder
expect 2 err '\-\-today takes a date' -- --today 20260231 some-folder
expect 2 err '\-\-today takes a date' -- some-folder --today
expect 2 err '^usage: sx41demotree' -- one two
for name in --help -h --hepl -x - some-folder one two C; do
    [[ -e $work/$name ]] && fail "a refused command line left \"$name\" behind"
done

expect 0 out 'demo tree ready' -- -- --data
[[ -f $work/--data/SHELVXGYO/SXI/wsysenv41.txt ]] || fail "no system settings in the tree given after --"

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
