#!/usr/bin/env bash
# tarnwell.exe --check under Wine reads the fixtures of tests/cli/check.sh and writes the same
# findings, line for line, with CR LF line ends. Files that are not Unicode are read in the system's
# code page there (Windows-1252 under Wine's default locale), so the Shift-JIS script is read with
# --codepage 932, as a user of another system would.
set -uo pipefail
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
failed=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Copied out of this repository, so that each fixture is a project of its own, as a user's is.
cp -r "$here/../fixtures" "$work/fixtures" && cd "$work/fixtures"

# runs ARGS...: the exe's output, its line ends checked and taken off, in $work/out and $work/err.
runs() {
    wine "$exe" "$@" >"$work/out.crlf" 2>"$work/err.crlf" </dev/null
    status=$?
    for f in out err; do
        if [ -s "$work/$f.crlf" ] && [ "$(tr -cd '\n' <"$work/$f.crlf" | wc -c)" != "$(grep -c $'\r$' "$work/$f.crlf")" ]; then
            fail "a line end of standard $f is not CR LF"
        fi
        tr -d '\r' <"$work/$f.crlf" >"$work/$f"
    done
}

runs --check check/project check/shadow check/private
[ "$status" -eq 1 ] || fail "exit status $status: $(cat "$work/err")"
grep -v japanese.vbs "$here/../cli/check.expected" | sort >"$work/expected"
sort "$work/out" | cmp -s - "$work/expected" || fail "the findings: $(diff "$work/out" "$work/expected")"
grep -qx "21 calls in 8 files, 12 findings: magic-number 5, answer-never-returned 2, answer-as-style 1, unknown-constant 1, no-such-icon 1, default-beyond-buttons 1, file-encoding 1; 2 calls go to the program's own MsgBox; 1 file read as Windows-1252 (system)" \
    "$work/err" || fail "the summary: $(cat "$work/err")"

runs --check --codepage 932 check/japanese/japanese.vbs
[ "$status" -eq 1 ] || fail "--codepage 932: exit status $status"
grep japanese.vbs "$here/../cli/check.expected" | cmp -s - "$work/out" || fail "--codepage 932: $(cat "$work/out")"
grep -qx "2 calls in 1 file, 1 finding: answer-as-style 1; 1 file read as Shift_JIS (932) (given)" "$work/err" ||
    fail "--codepage 932: $(cat "$work/err")"

# The machine format reads back; standard input through a pipe.
runs --check --format sarif check/private
python3 -c 'import json, sys; log = json.load(open(sys.argv[1])); assert log["version"] == "2.1.0"
assert [r["ruleId"] for r in log["runs"][0]["results"]] == ["magic-number"]' "$work/out" || fail "sarif: $(cat "$work/out")"
printf 'MsgBox "x", 36\r\n' | wine "$exe" --check - | tr -d '\r' >"$work/out"
grep -qx -- '-:1:1: warning: Buttons is written as 36: vbQuestion + vbYesNo says what the box shows \[magic-number\]' \
    "$work/out" || fail "standard input: $(cat "$work/out")"

# Office documents: the same modules, lines and findings as on Linux, the zip read by the
# program's own minizip and the compound file by its own reader.
runs --check documents/book.xlsm documents/book.xls
[ "$status" -eq 1 ] || fail "documents: exit status $status: $(cat "$work/err")"
expected='documents/book.xlsm!Module1:6:5: warning: Buttons is written as 64: vbInformation says what the box shows [magic-number]
documents/book.xlsm!Class1:7:36: warning: the box shows only OK, so MsgBox never returns vbYes [answer-never-returned]
documents/book.xls!Module1:6:5: warning: Buttons is written as 64: vbInformation says what the box shows [magic-number]
documents/book.xls!Class1:7:36: warning: the box shows only OK, so MsgBox never returns vbYes [answer-never-returned]'
[ "$(cat "$work/out")" = "$expected" ] || fail "documents: $(cat "$work/out")"

timeout 60 wineserver --wait || fail "Wine's processes did not end"
[ "$failed" -eq 0 ] && echo "passed"
[ "$failed" -eq 0 ]
