#!/usr/bin/env bash
# Paths and texts are data, never a format: file names holding %1, + ; = # & ', blanks, tabs and
# letters outside ASCII come out as given in the text lines (a control character, a tab among them,
# quoted as git quotes a name), and JSON Lines and SARIF stay valid
# JSON that gives the same path back; a prompt holding %1 %2 likewise. Needs no display.
. "$(dirname "$0")/lib.sh" "$(realpath "$1")"
cd "$work" || exit 1

# One call with a finding in each; one folder's name holds a substitution mark too.
names=('a%1b%2.bas' "plus + semi ; eq = hash # amp & quote '.bas" $'tab\there %3.bas' 'données é ß 日本.bas'
    'dir %1 %2/in %3.bas')
mkdir -p 'dir %1 %2'
for name in "${names[@]}"; do printf 'MsgBox "100%%1 %%2", 36\r\n' >"$name"; done

run() { "$program" "$@" >"$work/out" 2>"$work/err"; }

# The text lines: each path as given, then the place and the finding.
run --check "${names[@]}"; status=$?
# A name with a tab, a control character, is quoted as git quotes it.
shown() { if [[ $1 == *$'\t'* ]]; then printf '"%s"' "${1//$'\t'/\\t}"; else printf '%s' "$1"; fi; }
expected=$(for name in "${names[@]}"; do
    printf '%s:1:1: warning: Buttons is written as 36: vbQuestion + vbYesNo says what the box shows [magic-number]\n' "$(shown "$name")"
done | sort)
if [ "$status" -ne 1 ] || [ "$(sort "$work/out")" != "$expected" ]; then
    fail "text: status $status, printed"$'\n'"$(cat "$work/out")"$'\n'"    not"$'\n'"$expected"
else pass; fi

# The machine formats, given the files and given their folder: read back by Python's json module.
for given in files folder; do
    if [ $given = files ]; then args=("${names[@]}"); else args=(.); fi
    run --check --format jsonl "${args[@]}" || [ $? -eq 1 ] || fail "jsonl of the $given: $(cat "$work/err")"
    /usr/bin/python3 - "$work/out" "$given" "${names[@]}" <<'PY' || fail "jsonl of the $given"
import json, os, sys
out, given, names = sys.argv[1], sys.argv[2], sys.argv[3:]
records = [json.loads(line) for line in open(out, encoding="utf-8")]
want = names if given == "files" else ["./" + n for n in names]
files = [r["file"] for r in records if "encoding" in r]
calls = [r for r in records if "line" in r]
assert sorted(files) == sorted(want), (files, want)
assert sorted(c["file"] for c in calls) == sorted(want), calls
assert all(c["prompt"] == "100%1 %2" for c in calls), calls
assert all(os.path.isfile(f) for f in files), files
PY
    run --check --format sarif "${args[@]}" || [ $? -eq 1 ] || fail "sarif of the $given: $(cat "$work/err")"
    /usr/bin/python3 - "$work/out" "$given" "${names[@]}" <<'PY' || fail "sarif of the $given"
import json, sys, urllib.parse
out, given, names = sys.argv[1], sys.argv[2], sys.argv[3:]
(run,) = json.load(open(out, encoding="utf-8"))["runs"]
want = names
artifacts = [r["locations"][0]["physicalLocation"]["artifactLocation"] for r in run["results"]]
# Relative to the folder the check ran in, %SRCROOT%: every character a URI reserves is escaped, so
# that it reads back as the path.
assert all(a["uriBaseId"] == "%SRCROOT%" for a in artifacts), artifacts
uris = [a["uri"] for a in artifacts]
assert all(not any(c in u for c in " \t#;&+=?'") for u in uris), uris
assert sorted(urllib.parse.unquote(u) for u in uris) == sorted(want), uris
PY
    pass
done
# An absolute path outside the folder the check runs in: a file: URI that gives the path back.
mkdir -p "$work/elsewhere" && (cd "$work/elsewhere" && "$program" --check --format sarif "$work/${names[0]}" >"$work/out" 2>"$work/err")
/usr/bin/python3 - "$work/out" "$work/${names[0]}" <<'PY' || fail "sarif of an absolute path"
import json, sys, urllib.parse
(run,) = json.load(open(sys.argv[1], encoding="utf-8"))["runs"]
uri = run["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]
assert uri.startswith("file:///") and urllib.parse.unquote(uri[len("file://"):]) == sys.argv[2], uri
PY
pass

# A path that cannot be read is said as given, in every mode's words.
missing=$'no %1 such + ; = # & \'\there é.bas'
run --check "$missing" "${names[0]}"
if [ "$(head -1 "$work/err")" != "tarnwell: $(shown "$missing"): no such file or folder" ]; then fail "--check, missing: $(cat "$work/err")"
else pass; fi
run --check --format jsonl "$missing"
/usr/bin/python3 -c 'import json, sys; (r,) = [json.loads(l) for l in open(sys.argv[1])]; assert r["file"] == sys.argv[2], r' \
    "$work/out" "$missing" || fail "jsonl, missing: $(cat "$work/out")"
pass
run --read "$missing"
if [ "$(cat "$work/err")" != "tarnwell: cannot read $missing: No such file or directory" ]; then fail "--read, missing: $(cat "$work/err")"
else pass; fi

# --read of such a file: its JSON parsed back, the prompt as written.
run --read "${names[1]}"
/usr/bin/python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); assert r["prompt"] == "100%1 %2" and r["buttons"] == 36, r' \
    "$work/out" || fail "--read: $(cat "$work/out")"
pass

# Control characters in a name are never printed raw: an escape a terminal would act on, a line
# end that would split the finding's line. The name is quoted as git quotes it.
mkdir -p "$work/controls" && cd "$work/controls"
printf 'MsgBox "x", 36\n' >"$(printf 'red\033[31m.bas')"
printf 'MsgBox "x", 36\n' >"$(printf 'two\nlines.bas')"
"$program" --check . >"$work/out" 2>"$work/err"
[ "$(cat "$work/out")" = '"./red\033[31m.bas":1:1: warning: Buttons is written as 36: vbQuestion + vbYesNo says what the box shows [magic-number]
"./two\nlines.bas":1:1: warning: Buttons is written as 36: vbQuestion + vbYesNo says what the box shows [magic-number]' ] ||
    fail "control characters in names: $(cat -v "$work/out")"
! grep -q $'\033' "$work/out" "$work/err" || fail "an escape printed raw"
pass
cd "$work"
# A name that is not UTF-8 (Latin-1's é, as an old archive unpacks it): read, said as git says it,
# in JSON as the lone surrogates Python's file names use, mended through git apply and in place.
mkdir -p "$work/latin1" && cd "$work/latin1"
name=$(printf 'caf\xe9.bas')
printf 'MsgBox "x", 36\n' >"$name"
"$program" --check . "$name" >"$work/out" 2>"$work/err"
[ "$(cat "$work/out")" = '"./caf\351.bas":1:1: warning: Buttons is written as 36: vbQuestion + vbYesNo says what the box shows [magic-number]' ] ||
    fail "a name that is not UTF-8: $(cat -v "$work/out" "$work/err")"
"$program" --check --format jsonl "$name" >"$work/out" 2>/dev/null
/usr/bin/python3 -c 'import json, os, sys
r = json.loads(open(sys.argv[1], encoding="utf-8").readline())
assert os.fsencode(r["file"]) == b"caf\xe9.bas" and os.path.isfile(r["file"]), r' "$work/out" || fail "jsonl of a name that is not UTF-8"
git init -q . && "$program" --check --fix "$name" >"$work/fix.diff" 2>/dev/null
head -1 "$work/fix.diff" | grep -qxF -- '--- "a/caf\351.bas"' && git apply "$work/fix.diff" && grep -q vbQuestion "$name" ||
    fail "git apply of a name that is not UTF-8: $(head -2 "$work/fix.diff")"
printf 'MsgBox "y", 48\n' >"$name"
"$program" --check --fix --in-place . >/dev/null 2>&1
grep -q vbExclamation "$name" || fail "--in-place, a name that is not UTF-8: $(cat "$name")"
pass
cd "$work"
finish
