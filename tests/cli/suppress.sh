#!/usr/bin/env bash
# Findings a team decides about: a call that cannot be read is a finding at its place, in every
# format; an ignore comment at the end of a line of a call, or alone on the line above it, silences
# its findings (every rule, or those named), which the summary counts and SARIF keeps as suppressed
# results; an ignore comment that silences nothing is a finding of its own; a baseline holds back
# the findings it has, after edits too, and new ones fail; --select and --ignore choose the rules.
# Needs no display.
. "$(dirname "$0")/lib.sh" "$(realpath "$1")"
cd "$work"
run() { "$program" "$@" >"$work/out" 2>"$work/err"; }
mkdir -p lesson
printf '%s\r\n' \
    "Sub Lesson()" \
    "    MsgBox \"Sixteen\", 16 ' tarnwell: ignore" \
    "    Rem Tarnwell: Ignore magic-number" \
    "    MsgBox \"Thirty-two\", 32" \
    "    x = MsgBox(\"Forty-eight\", _" \
    "        48) ' TARNWELL:ignore magic-number, non-ascii-text" \
    "    MsgBox \"Sixty-four\", 64 ' tarnwell: ignore non-ascii-text" \
    "    MsgBox \"' tarnwell: ignore\", 16" \
    "    y = 1 ' tarnwell: ignore" \
    "    MsgBox \"Done\", vbOK ' tarnwell: ignore magic-numbr" \
    "End Sub" >lesson/Lesson.bas
printf 'MsgBox \xe2\x80\x9cSaved\xe2\x80\x9d, vbInformation\n' >lesson/curly.vbs
run --check lesson
status=$?
expected='lesson/Lesson.bas:7:5: warning: Buttons is written as 64: vbInformation says what the box shows [magic-number]
lesson/Lesson.bas:7:29: warning: the ignore comment silences no finding here of non-ascii-text [unused-ignore]
lesson/Lesson.bas:8:5: warning: Buttons is written as 16: vbCritical says what the box shows [magic-number]
lesson/Lesson.bas:9:11: warning: the ignore comment silences no finding here [unused-ignore]
lesson/Lesson.bas:10:5: warning: vbOK is an answer, not a style: it counts as 1, the value of vbOKCancel, so the box shows OK and Cancel, a Cancel button the prompt may not mention [answer-as-style]
lesson/Lesson.bas:10:25: warning: the ignore comment silences no finding here: magic-numbr is no rule [unused-ignore]
lesson/curly.vbs:1:1: warning: the call cannot be read: the character “ at column 8 is not Visual Basic [unreadable-call]'
[ "$status" -eq 1 ] || fail "exit status $status"
[ "$(cat "$work/out")" = "$expected" ] || fail "the findings:"$'\n'"$(cat "$work/out")"$'\n'"    not"$'\n'"$expected"
grep -qx '7 calls in 2 files, 7 findings: unused-ignore 3, magic-number 2, unreadable-call 1, answer-as-style 1; 3 suppressed; 1 call could not be read' "$work/err" || fail "the summary: $(cat "$work/err")"
pass

run --check --format sarif lesson
/usr/bin/python3 - "$work/out" <<'PY' || fail "sarif"
import json, sys
(run,) = json.load(open(sys.argv[1], encoding="utf-8"))["runs"]
results = run["results"]
silenced = [r for r in results if r["suppressions"]]
assert len(silenced) == 3 and all(r["suppressions"] == [{"kind": "inSource"}] for r in silenced), silenced
assert len(results) == 10 and all(r["suppressions"] == [] for r in results if r not in silenced)
(curly,) = [r for r in results if r["ruleId"] == "unreadable-call"]
assert curly["locations"][0]["physicalLocation"]["region"] == {"startLine": 1, "startColumn": 1}, curly
PY
pass
run --check --format jsonl lesson
/usr/bin/python3 - "$work/out" <<'PY' || fail "jsonl"
import json, sys
records = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
calls = {(r["file"], r["line"]): r for r in records if "line" in r}
assert [f["rule"] for f in calls[("lesson/curly.vbs", 1)]["findings"]] == ["unreadable-call"]
assert [f["rule"] for f in calls[("lesson/Lesson.bas", 2)]["suppressed"]] == ["magic-number"]
assert "suppressed" not in calls[("lesson/Lesson.bas", 7)]
PY
pass
# A baseline: today's findings accepted, new ones still fail the check, wherever edits move the old.
mkdir legacy
printf 'Sub A()\r\n    MsgBox "a", 16\r\n    MsgBox "b", vbOK\r\nEnd Sub\r\n' >legacy/Old.bas
run --check --format jsonl legacy
cp "$work/out" "$work/baseline.jsonl"
{ printf "' Two lines above the old calls\r\n' move them down\r\n"; cat legacy/Old.bas; } >"$work/moved" && mv "$work/moved" legacy/Old.bas
run --check --baseline "$work/baseline.jsonl" legacy
status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/out" ] && grep -qx '2 calls in 1 file, 0 findings; 2 held back by the baseline' "$work/err" ||
    fail "the baseline after an edit above: $status $(cat "$work/out" "$work/err")"
printf 'Sub B()\r\n    MsgBox "a", 16\r\nEnd Sub\r\n' >>legacy/Old.bas
run --check --baseline "$work/baseline.jsonl" legacy
status=$?
[ "$status" -eq 1 ] && [ "$(cat "$work/out")" = "legacy/Old.bas:8:5: warning: Buttons is written as 16: vbCritical says what the box shows [magic-number]" ] ||
    fail "a second copy of an accepted call is new: $status $(cat "$work/out" "$work/err")"
pass
run --check --select answer-as-style legacy
[ "$(cut -d' ' -f3- "$work/out" | sort -u)" = "vbOK is an answer, not a style: it counts as 1, the value of vbOKCancel, so the box shows OK and Cancel, a Cancel button the prompt may not mention [answer-as-style]" ] ||
    fail "--select: $(cat "$work/out")"
run --check --ignore magic-number,answer-as-style legacy
[ $? -eq 0 ] && [ ! -s "$work/out" ] || fail "--ignore: $(cat "$work/out")"
run --check --ignore magic-numbr legacy
[ $? -eq 2 ] && [ "$(cat "$work/err")" = "tarnwell: --ignore: 'magic-numbr' is not a rule (see tarnwell --help)" ] ||
    fail "an unknown rule: $(cat "$work/err")"
printf 'not json\n' >"$work/bad.jsonl"
run --check --baseline "$work/bad.jsonl" legacy
[ $? -eq 2 ] && grep -q "is not JSON of tarnwell --check --format jsonl" "$work/err" || fail "a bad baseline: $(cat "$work/err")"
pass

finish
