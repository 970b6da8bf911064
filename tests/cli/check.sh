#!/usr/bin/env bash
# tarnwell --check over small projects of our own (tests/fixtures/check: a module of every call
# form in CR LF, a form with its designer block in Windows-1252, scripts in LF, UTF-8 and Shift-JIS,
# a .wsf, a project with its own MsgBox and a module with a Private one): the findings exactly, as
# compilers write them; JSON Lines and SARIF read back by Python's json module for what their readers
# use; paths that cannot be read; the refusals. Needs no display.
. "$(dirname "$0")/lib.sh" "$(realpath "$1")"
fixtures
run() { "$program" "$@" >"$work/out" 2>"$work/err"; }

# checks WHAT STATUS OUT ERR ARGS...: exactly OUT on standard output, ERR on standard error.
checks() {
    local what=$1 status=$2 out=$3 err=$4 got
    shift 4
    run "$@"; got=$?
    if [ "$got" -ne "$status" ]; then fail "$what: exit status $got, not $status ($(cat "$work/err"))"
    elif [ "$(cat "$work/out")" != "$out" ]; then fail "$what: printed"$'\n'"$(cat "$work/out")"$'\n'"    not"$'\n'"$out"
    elif [ "$(cat "$work/err")" != "$err" ]; then fail "$what: said $(cat "$work/err"), not $err"
    else pass; fi
}

# The findings of every call of the fixtures, as the Windows program must write them too.
expected=$(cat "$here/check.expected")
checks "every call of the projects" 1 "$expected" \
    "23 calls in 9 files, 13 findings: magic-number 5, answer-never-returned 2, answer-as-style 2, unknown-constant 1, no-such-icon 1, default-beyond-buttons 1, file-encoding 1; 2 calls go to the program's own MsgBox; 1 file read as Shift_JIS (932) (project), 1 as Windows-1252 (project)" \
    --check check/*
checks "one file, whatever its name, and a code page given" 1 \
    "check/japanese/japanese.vbs:3:1: warning: vbOK is an answer, not a style: it counts as 1, the value of vbOKCancel, so the box shows OK and Cancel, a Cancel button the prompt may not mention [answer-as-style]" \
    "2 calls in 1 file, 1 finding: answer-as-style 1; 1 file read as Shift_JIS (932) (given)" \
    --check --codepage 932 check/japanese/japanese.vbs
# Alone, the script is no part of a project in another code page: its text is what it holds.
checks "a UTF-8 file for an editor that reads Windows-1252" 1 \
    "check/project/script.vbs:6:1: warning: the text \"Réussi\" holds é outside ASCII, which the VB editors and the script hosts, reading this UTF-8 file in the system's code page, turn into other characters [non-ascii-text]" \
    "2 calls in 1 file, 1 finding: non-ascii-text 1" --check --codepage 1252 check/project/script.vbs
# A .wsf that declares UTF-8 is read as UTF-8 by the script host: its text is kept.
printf '<?xml version="1.0" encoding="utf-8"?>\n<job><script language="VBScript">\nMsgBox "R\xc3\xa9ussi"\n</script></job>\n' >"$work/declared.wsf"
sed 1d "$work/declared.wsf" >"$work/undeclared.wsf"
checks "a script host's file declared UTF-8" 0 "" "1 call in 1 file, 0 findings" --check "$work/declared.wsf"
checks "a script host's file not declared UTF-8" 1 \
    "$work/undeclared.wsf:2:1: warning: the text \"Réussi\" holds é outside ASCII, which the VB editors and the script hosts, reading this UTF-8 file in the system's code page, turn into other characters [non-ascii-text]" \
    "1 call in 1 file, 1 finding: non-ascii-text 1" --check "$work/undeclared.wsf"
# A vb… name the program declares, in a module that calls no MsgBox, is the program's constant.
mkdir -p "$work/declares"
printf 'Attribute VB_Name = "Styles"\r\nPublic Const vbAlert As Long = 48\r\n' >"$work/declares/Styles.bas"
printf 'Sub A()\r\n    MsgBox "x", vbOKCancel + vbAlert\r\nEnd Sub\r\n' >"$work/declares/Ask.bas"
checks "a vb… name the program declares" 0 "" "1 call in 2 files, 0 findings" --check "$work/declares"
checks "the same name, its declaration not among the paths" 1 \
    "$work/declares/Ask.bas:2:5: warning: vbAlert is no VBA constant: with Option Explicit this does not compile, without it it is an empty variable, 0 [unknown-constant]" \
    "1 call in 1 file, 1 finding: unknown-constant 1" --check "$work/declares/Ask.bas"
checks "standard input" 1 \
    "-:2:3: warning: Buttons is written as 36: vbQuestion + vbYesNo says what the box shows [magic-number]" \
    "1 call in 1 file, 1 finding: magic-number 1" --check - < <(printf 'x = 1\r\n  MsgBox "x", 36\r\n')
checks "a clean file" 0 "" "1 call in 1 file, 0 findings" --check - <<<'MsgBox "Saved", vbInformation, "Orders"'

# Paths that cannot be read are said on standard error, the rest still checked, and the status is 2.
mkdir -p "$work/tree/loop"
ln -s .. "$work/tree/loop/up"
ln -s nowhere "$work/tree/dangling.bas"
printf 'MsgBox "x", 36\n' >"$work/tree/a.bas"
run --check "$work/tree" "$work/missing.bas"; status=$?
[ "$status" -eq 2 ] || fail "unreadable paths: exit status $status"
grep -q "^$work/tree/a.bas:1:1: warning: .*\[magic-number\]$" "$work/out" || fail "unreadable paths: $(cat "$work/out")"
for path in "$work/tree/dangling.bas" "$work/tree/loop/up" "$work/missing.bas"; do
    grep -q "^tarnwell: $path: ." "$work/err" || fail "unreadable paths: $path not said in $(cat "$work/err")"
done
grep -q "^1 call in 1 file, 1 finding: magic-number 1; 3 paths could not be read$" "$work/err" || fail "unreadable paths: $(tail -1 "$work/err")"
pass

# The machine formats: the same facts, read back as their readers read them.
run --check --format jsonl check/* "$work/missing.bas"; status=$?
[ "$status" -eq 2 ] || fail "jsonl: exit status $status"
/usr/bin/python3 - "$work/out" "$expected" <<'PY' || fail "jsonl"
import json, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
files = [r for r in records if "encoding" in r]
calls = [r for r in records if "line" in r]
errors = [r for r in records if set(r) == {"file", "error"}]
assert len(files) == 9 and sum(f["calls"] for f in files) == len(calls) == 23, (len(files), len(calls))
assert all(set(f) - {"findings"} == {"file", "encoding", "codepage", "how", "calls"} for f in files)
assert len(errors) == 1 and errors[0]["file"].endswith("missing.bas"), errors
# Each file's record comes before its calls.
seen = set()
for r in records:
    if "encoding" in r: seen.add(r["file"])
    elif "line" in r: assert r["file"] in seen, r
keys = {"file", "line", "column", "call", "prompt", "buttons", "title", "parts", "unknown", "findings", "shadowed"}
assert all(set(c) == keys for c in calls), [set(c) ^ keys for c in calls if set(c) != keys]
form = {f["file"]: f for f in files}["check/project/Form1.frm"]
assert (form["encoding"], form["codepage"], form["how"]) == ("windows-1252", 1252, "project"), form
by_place = {(c["file"], c["line"], c["column"]): c for c in calls}
c = by_place[("check/project/Form1.frm", 15, 5)]
assert (c["prompt"], c["buttons"], c["title"]) == ("Les données ont été enregistrées.", 64, "Fiche société"), c
assert c["parts"] == ["vbInformation", "vbOKOnly", "vbDefaultButton1", "vbApplicationModal"] and c["findings"] == []
c = by_place[("check/project/script.vbs", 3, 10)]
assert c["prompt"] == "Copy the files now?" and c["buttons"] == 36, c
c = by_place[("check/project/Module1.bas", 10, 23)]
assert (c["buttons"], c["title"], c["unknown"]) == (0, None, None), c
c = by_place[("check/shadow/Orders.bas", 3, 5)]
assert c["shadowed"] == "check/shadow/Dialogs.bas:2" and c["findings"] == [], c
assert by_place[("check/shadow/Dialogs.bas", 3, 18)]["shadowed"] is None  # VBA.MsgBox is VBA's own
assert by_place[("check/private/Own.bas", 6, 5)]["shadowed"] == "check/private/Own.bas:2"
assert by_place[("check/private/Other.bas", 3, 5)]["shadowed"] is None
# The findings are those of the text format, line for line.
text = [l for l in sys.argv[2].splitlines()]
# What is said of a file as a whole stands in its record, with its line and column.
# A finding about code outside its call (a compared answer) has its own line and column.
placed = [(c["file"], f.get("line", c["line"]), f.get("column", c["column"]), f) for c in calls for f in c["findings"]]
placed += [(r["file"], f["line"], f["column"], f) for r in files for f in r.get("findings", [])]
mine = ["%s:%d:%d: warning: %s [%s]" % (file, line, column, f["message"], f["rule"])
        for file, line, column, f in sorted(placed, key=lambda p: p[:3])]
assert mine == text, (mine, text)
PY
pass
printf 'MsgBox "a\xe2\x80\x8bb", vbOK, x\n' | run --check --format jsonl -
grep -qF '"prompt":"a\u200bb"' "$work/out" || fail "jsonl: the hidden character raw: $(cat "$work/out")"
grep -qF '"unknown":"the title is x, which is only known when the program runs"' "$work/out" ||
    fail "jsonl: unknown: $(cat "$work/out")"
pass

run --check --format sarif check/* "$work/missing.bas"; status=$?
[ "$status" -eq 2 ] || fail "sarif: exit status $status"
/usr/bin/python3 - "$work/out" "$expected" <<'PY' || fail "sarif"
import json, sys
log = json.load(open(sys.argv[1], encoding="utf-8"))
assert log["version"] == "2.1.0" and log["$schema"].endswith("sarif-schema-2.1.0.json"), log.get("version")
(run,) = log["runs"]
driver = run["tool"]["driver"]
assert driver["name"] == "tarnwell" and driver["version"]
rules = [r["id"] for r in driver["rules"]]
assert rules == ["unreadable-call", "answer-never-returned", "answer-as-style", "unknown-constant", "no-such-icon",
                 "default-beyond-buttons", "prompt-too-long", "hidden-character", "non-ascii-text", "magic-number",
                 "file-encoding", "unused-ignore"]
assert all(r["fullDescription"]["text"] and r["help"]["markdown"].startswith(r["shortDescription"]["text"])
           for r in driver["rules"])
assert all(r["shortDescription"]["text"] for r in driver["rules"])
mine = []
for r in run["results"]:
    assert r["level"] == "warning" and rules[r["ruleIndex"]] == r["ruleId"], r
    (loc,) = r["locations"]
    region = loc["physicalLocation"]["region"]
    uri = loc["physicalLocation"]["artifactLocation"]["uri"]
    mine.append("%s:%d:%d: warning: %s [%s]" % (uri, region["startLine"], region["startColumn"], r["message"]["text"],
                                                 r["ruleId"]))
assert mine == sys.argv[2].splitlines(), mine
(invocation,) = run["invocations"]
assert invocation["executionSuccessful"] is False
(note,) = invocation["toolExecutionNotifications"]
assert note["level"] == "error" and "missing.bas" in note["message"]["text"]
PY
pass

# Refusals: one line on standard error, nothing read.
checks "no paths" 2 "" "tarnwell: --check needs the files or folders to check (- for standard input)" --check
checks "a format" 2 "" "tarnwell: --format: 'xml' is not a format (text, jsonl, sarif)" --check --format xml check
checks "a code page" 2 "" \
    "tarnwell: --codepage: '1259' is not a code page of VB files (1250-1258, 874, 932, 936, 949, 950)" \
    --check --codepage 1259 check
checks "a code page that is no number" 2 "" \
    "tarnwell: --codepage: 'latin1' is not a code page of VB files (1250-1258, 874, 932, 936, 949, 950)" \
    --check --codepage latin1 check
checks "--ascii alone" 2 "" "tarnwell: --ascii goes with --fix" --check --ascii check
checks "--in-place alone" 2 "" "tarnwell: --in-place goes with --fix" --check --in-place check
checks "an option of --write" 2 "" "tarnwell: --style goes with --write, not --check" --check --style critical check
checks "--format without --check" 2 "" "tarnwell: --format goes with --check" --format jsonl
checks "standard input twice" 2 "" "tarnwell: - (standard input) is given more than once" --check - -
run --help
grep -q -- '--check \[--format FORMAT\] \[--codepage N\] \[--fix \[--ascii\] \[--in-place\]\]$' "$work/out" &&
    grep -q -- '\[--baseline FILE\] \[--select RULE,...\] \[--ignore RULE,...\]$' "$work/out" && grep -q -- '\[--max-size SIZE\] PATH\.\.\.$' "$work/out" &&
    grep -q 'magic-number' "$work/out" || fail "--help: $(cat "$work/out")"
pass

finish
