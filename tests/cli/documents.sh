#!/usr/bin/env bash
# tarnwell --check on Office documents (tests/fixtures/documents, made by LibreOffice): each
# module's calls at the lines the VBA editor numbers, named Book.xlsm!Module1 as Excel names a
# workbook's macros, in every format; what cannot be read (an Access database, zip bombs) said once
# each, the rest still checked; a document without VBA no error; --fix and --in-place never write a
# document and say so once. Needs no display.
. "$(dirname "$0")/lib.sh" "$(realpath "$1")"
fixtures
run() { "$program" "$@" >"$work/out" 2>"$work/err"; }
expected='documents/book.xls!Module1:6:5: warning: Buttons is written as 64: vbInformation says what the box shows [magic-number]
documents/book.xls!Class1:7:36: warning: the box shows only OK, so MsgBox never returns vbYes [answer-never-returned]
documents/book.xlsm!Module1:6:5: warning: Buttons is written as 64: vbInformation says what the box shows [magic-number]
documents/book.xlsm!Class1:7:36: warning: the box shows only OK, so MsgBox never returns vbYes [answer-never-returned]
documents/letter.docm!Module1:6:5: warning: Buttons is written as 64: vbInformation says what the box shows [magic-number]
documents/letter.docm!Class1:7:36: warning: the box shows only OK, so MsgBox never returns vbYes [answer-never-returned]'
run --check documents/book.xls documents/book.xlsm documents/letter.docm documents/plain.doc documents/plain.xlsx \
    documents/database.accdb documents/size-bomb.xlsm
status=$?
[ "$status" -eq 2 ] || fail "exit status $status"
[ "$(cat "$work/out")" = "$expected" ] || fail "the findings:"$'\n'"$(cat "$work/out")"
grep -qx "tarnwell: documents/database.accdb: Tarnwell does not read Access databases yet; exported modules (.bas, .cls) can be checked" "$work/err" ||
    fail "an Access database: $(cat "$work/err")"
grep -qx "tarnwell: documents/size-bomb.xlsm: .*zip bomb" "$work/err" || fail "a zip bomb: $(cat "$work/err")"
grep -qx "18 calls in 8 files, 6 findings: answer-never-returned 3, magic-number 3; 2 paths could not be read; 6 files read as Windows-1252 (document)" "$work/err" ||
    fail "the summary: $(tail -1 "$work/err")"
pass

run --check documents/plain.doc
[ $? -eq 0 ] && grep -qx "0 calls in 1 file, 0 findings" "$work/err" || fail "a document without VBA: $(cat "$work/err")"
pass
# Found in a folder, an application's database, or an old file that is no Office document, is its
# data: passed over, as the folder's check goes on.
mkdir -p app/Data
printf 'Sub A()\r\n    MsgBox "Saved", vbInformation\r\nEnd Sub\r\n' >app/M.bas
cp documents/database.accdb app/Data/app.mdb
printf '\x09\x00\x04\x00' >app/Data/old.xls
run --check app
[ $? -eq 0 ] && grep -qx "1 call in 1 file, 0 findings" "$work/err" || fail "a folder with data files: $(cat "$work/err")"
pass

run --check --format jsonl documents/book.xlsm
/usr/bin/python3 - "$work/out" <<'PY' || fail "jsonl"
import json, sys
records = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
files = [r for r in records if "calls" in r]
assert [(f["module"], f["encoding"], f["how"]) for f in files] == [("Module1", "windows-1252", "document"),
                                                                ("Class1", "windows-1252", "document")], files
calls = [r for r in records if "line" in r]
assert all(c["file"] == "documents/book.xlsm" and c["module"] in ("Module1", "Class1") for c in calls), calls
PY
pass
run --check --format sarif documents/book.xlsm
/usr/bin/python3 - "$work/out" <<'PY' || fail "sarif"
import json, sys
(run,) = json.load(open(sys.argv[1], encoding="utf-8"))["runs"]
for r in run["results"]:
    (loc,) = r["locations"]
    assert loc["physicalLocation"]["artifactLocation"]["uri"] == "documents/book.xlsm", loc
    assert loc["logicalLocations"][0]["kind"] == "module" and loc["logicalLocations"][0]["name"] in ("Module1", "Class1")
PY
pass

sum=$(sha256sum documents/book.xlsm)
run --check --fix --in-place documents/book.xlsm
[ $? -eq 1 ] || fail "--fix --in-place on a document: status"
[ "$(sha256sum documents/book.xlsm)" = "$sum" ] || fail "--in-place wrote a document"
grep -qx "tarnwell: documents/book.xlsm: not mended: its calls are inside an Office document; mend them in the VBA editor, or export the modules and check those" "$work/err" ||
    fail "the note: $(cat "$work/err")"
run --check --fix documents/book.xlsm
[ ! -s "$work/out" ] && [ "$(grep -c 'not mended: its calls are inside an Office document' "$work/err")" -eq 1 ] ||
    fail "--fix on a document: $(cat "$work/out" "$work/err")"
pass
# --read: the first call of the document's VBA project, at the editor's line.
"$program" --read documents/book.xlsm >"$work/out" 2>"$work/err"
[ $? -eq 0 ] && grep -q '^{"module":"Module1","prompt":"Hello",.*"line":4,"column":5}$' "$work/out" || fail "--read: $(cat "$work/out" "$work/err")"
"$program" --read documents/plain.doc >"$work/out" 2>"$work/err"
[ $? -eq 3 ] && grep -qx '{"error":"there is no MsgBox call in the document.s VBA project"}' "$work/out" || fail "--read, no VBA: $(cat "$work/out")"
pass
finish
