#!/usr/bin/env bash
# tarnwell.exe --write under Wine: the window program writes to a file or a pipe it is handed,
# with CR LF line ends (text mode), refuses as on Linux, and says so when it cannot write. The
# cases are the Linux ones (tests/cli/write.sh), run through a wrapper that checks the line ends
# and takes the CR off.
set -euo pipefail
exe=$1
here=$(dirname "$0")
wrapper=$(mktemp)
trap 'rm -f "$wrapper"' EXIT
cat >"$wrapper" <<WRAP
#!/usr/bin/env bash
out=\$(mktemp) err=\$(mktemp)
trap 'rm -f "\$out" "\$err"' EXIT
wine "$exe" "\$@" >"\$out" 2>"\$err"
status=\$?
# Every line end of both streams is CR LF.
for f in "\$out" "\$err"; do
    if [ -s "\$f" ] && [ "\$(tr -cd '\\n' <"\$f" | wc -c)" != "\$(grep -c \$'\\r\$' "\$f")" ]; then
        echo "a line end is not CR LF: \$(od -c "\$f" | head -5)" >&2
        exit 99
    fi
done
tr -d '\\r' <"\$out"
tr -d '\\r' <"\$err" >&2
exit \$status
WRAP
chmod +x "$wrapper"
TARNWELL_ARGS_ARE_UTF16=1 bash "$here/../cli/write.sh" "$wrapper"
# Into a pipe as well as a file.
wine "$exe" --write --style question --buttons yes-no --message x --form if |
    cmp - <(printf 'If Msgbox("x",vbQuestion + vbYesNo + vbDefaultButton1,"") = vbYes Then\r\n\r\nEnd If\r\n') ||
    { echo "FAIL: through a pipe" >&2; exit 1; }
# --read from a file and from a pipe, CR LF line ends and a continuation as Windows editors save them.
printf 'x = MsgBox("Done" & vbCrLf & _\r\n  "3 files", vbInformation Or vbOKOnly, App.Title)\r\n' >"$wrapper.vb"
expected='{"prompt":"Done\r\n3 files","buttons":64,"title":null,"parts":["vbInformation","vbOKOnly","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"Done\" & vbCrLf & \"3 files\",vbInformation + vbOKOnly + vbDefaultButton1,\"\"","dropped":["Title"],"error":"the title is App.Title, which is only known when the program runs","line":1,"column":5}'
status=0
got=$(wine "$exe" --read <"$wrapper.vb" | tr -d '\r') || status=$?
[ "$status" -eq 1 ] && [ "$got" = "$expected" ] || { echo "FAIL: --read from a file: $status $got" >&2; exit 1; }
got=$(cat "$wrapper.vb" | wine "$exe" --read | tr -d '\r') || true
[ "$got" = "$expected" ] || { echo "FAIL: --read from a pipe: $got" >&2; exit 1; }
status=0
got=$(wine "$exe" --read "$wrapper.vb" </dev/null | tr -d '\r') || status=$?
[ "$status" -eq 1 ] && [ "$got" = "$expected" ] || { echo "FAIL: --read FILE: $status $got" >&2; exit 1; }
status=0
got=$(wine "$exe" --read <<<'Debug.Print "MsgBox"' | tr -d '\r') || status=$?
[ "$status" -eq 3 ] && [ "$got" = '{"error":"there is no MsgBox call in the code"}' ] ||
    { echo "FAIL: --read of no call: $status $got" >&2; exit 1; }
rm -f "$wrapper.vb"
# An output that cannot be written is an error, as on Linux: a full disk, a closed stream.
status=0
err=$(wine "$exe" --read <<<'MsgBox "x"' 2>&1 >/dev/full | tr -d '\r') || status=$?
[ "$status" -eq 2 ] && [ "$err" = "tarnwell: cannot write to standard output: No space left on device" ] ||
    { echo "FAIL: --read into a full disk: $status $err" >&2; exit 1; }
status=0
err=$(wine "$exe" --write --style none --buttons yes-no 2>&1 >&- | tr -d '\r') || status=$?
[ "$status" -eq 2 ] && [ "$err" = "tarnwell: cannot write to standard output: Bad file descriptor" ] ||
    { echo "FAIL: --write to a closed standard output: $status $err" >&2; exit 1; }
# The cases run with no display, and when one of them began Wine's session, Wine's desktop has no
# display for as long as that session lasts: every window of a test after this one would fail to
# open. The session ends here, so the next test begins one of its own, with the display.
timeout 60 wineserver --wait || { echo "FAIL: Wine's processes did not end" >&2; exit 1; }
echo "1 passed, 0 failed"
