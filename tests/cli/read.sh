#!/usr/bin/env bash
# tarnwell --read as scripts call it: one JSON object on one line for a call on standard input or
# in a file, exit 0 when every part is known, 1 when a part is unknown, 3 when there is no call or
# code it cannot read; input that is not UTF-8 or holds NUL bytes gets a JSON error, never a crash.
# Needs no display.
. "$(dirname "$0")/lib.sh" "$1"

# reads WHAT STATUS JSON [FILE]: the input on stdin, or FILE, gives exactly JSON and the status.
reads() {
    local what=$1 status=$2 expected=$3 out got
    shift 3
    out=$("$program" --read "$@" 2>"$work/err"); got=$?
    if [ "$got" -ne "$status" ]; then fail "$what: exit status $got, not $status ($out)"
    elif [ "$out" != "$expected" ]; then fail "$what: printed $out"$'\n'"    not $expected"
    elif [ -s "$work/err" ]; then fail "$what: said $(cat "$work/err")"
    else pass; fi
}

reads "a numeric style and an unknown title" 1 \
    '{"prompt":"Save changes?","buttons":36,"title":null,"parts":["vbQuestion","vbYesNo","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"Save changes?\",vbQuestion + vbYesNo + vbDefaultButton1,\"\"","dropped":["Title"],"error":"the title is App.Title, which is only known when the program runs","line":1,"column":1}' \
    <<<'MsgBox "Save changes?", 36, App.Title'
reads "line breaks as characters, CR LF input, a continuation" 0 \
    '{"prompt":"Done\r\n3 files","buttons":64,"title":null,"parts":["vbInformation","vbOKOnly","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"Done\" & vbCrLf & \"3 files\",vbInformation + vbOKOnly + vbDefaultButton1,\"\"","line":1,"column":5}' \
    < <(printf 'x = MsgBox("Done" & vbCrLf & _\r\n  "3 files", vbInformation Or vbOKOnly)\r\n')
reads "default button and modality kept in the statement" 0 \
    '{"prompt":"Go?","buttons":4356,"title":"T","parts":["vbYesNo","vbDefaultButton2","vbSystemModal"],"statement":"Msgbox \"Go?\",vbYesNo + vbDefaultButton2 + vbSystemModal,\"T\"","line":1,"column":4}' \
    <<<'If MsgBox(Prompt:="Go?", Title:="T", Buttons:=vbYesNo + vbDefaultButton2 + vbSystemModal) = vbYes Then'
reads "an odd icon: no statement" 0 \
    '{"prompt":"x","buttons":80,"title":null,"parts":["vbOKOnly","vbDefaultButton1","vbApplicationModal"],"odd":["the icon value 80 is no icon"],"noStatement":"none of Tarnwell'"'"'s statements shows this box: the icon value 80 is no icon","line":1,"column":1}' \
    <<<'MsgBox "x", vbInformation + vbCritical'
reads "an unknown Buttons" 1 \
    '{"prompt":"x","buttons":null,"title":null,"noStatement":"the box is not known before the program runs","error":"Buttons is style, which is only known when the program runs","line":1,"column":1}' \
    <<<'MsgBox "x", style'
reads "control characters and a lone surrogate escaped" 0 \
    '{"prompt":"\t\u0001\ud800\"\\","buttons":0,"title":null,"parts":["vbOKOnly","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"\t\" & Chr(1) & \"\ud800\"\"\\\", vbOKOnly + vbDefaultButton1,\"\"","line":1,"column":1}' \
    <<<'MsgBox vbTab & Chr(1) & ChrW(&HD800) & """\"'
reads "a character that is not seen, escaped" 0 \
    '{"prompt":"a\u202eb","buttons":0,"title":null,"parts":["vbOKOnly","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"a\" & ChrW(8238) & \"b\", vbOKOnly + vbDefaultButton1,\"\"","line":1,"column":1}' \
    < <(printf 'MsgBox "a\xe2\x80\xaeb", vbOKOnly')
reads "one outside the quotes, named" 3 '{"error":"the character U+200B at column 12 is not Visual Basic","line":1,"column":12}' \
    < <(printf 'MsgBox "a" \xe2\x80\x8b')
reads "no call" 3 '{"error":"there is no MsgBox call in the code"}' <<<'Debug.Print "MsgBox"'
reads "unbalanced quotes" 3 '{"error":"the string that starts at column 8 has no closing quote","line":1,"column":8}' <<<'MsgBox "abc'
reads "nothing at all" 3 '{"error":"there is no MsgBox call in the code"}' </dev/null
reads "not UTF-8" 3 '{"error":"the input is not valid UTF-8"}' < <(printf 'MsgBox "caf\xe9"')
reads "a NUL byte outside the quotes" 3 '{"error":"the character \u0000 at column 12 is not Visual Basic","line":1,"column":12}' \
    < <(printf 'MsgBox "a" \0')
reads "100,000 characters" 0 "$(printf '{"prompt":"%s","buttons":0,"title":null,"parts":["vbOKOnly","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \\"%s\\", vbOKOnly + vbDefaultButton1,\\"\\"","line":1,"column":1}' "$(head -c 100000 /dev/zero | tr '\0' x)" "$(head -c 100000 /dev/zero | tr '\0' x)")" \
    < <(printf 'MsgBox "%s"' "$(head -c 100000 /dev/zero | tr '\0' x)")

# A file: its bytes as they are, CR LF line ends included. Standard input is not read then (it is
# the terminal's or the script's).
printf 'x = MsgBox("Done" & vbCrLf & _\r\n  "3 files", vbInformation Or vbOKOnly, App.Title)\r\n' >"$work/form1.frm"
reads "a file, CR LF and a continuation" 1 \
    '{"prompt":"Done\r\n3 files","buttons":64,"title":null,"parts":["vbInformation","vbOKOnly","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"Done\" & vbCrLf & \"3 files\",vbInformation + vbOKOnly + vbDefaultButton1,\"\"","dropped":["Title"],"error":"the title is App.Title, which is only known when the program runs","line":1,"column":5}' \
    "$work/form1.frm" <<<'MsgBox "not this one"'
# A file is read in its code page, as the VB editors wrote it; a broken one says why.
printf 'MsgBox "caf\xe9"' >"$work/latin1.bas"
reads "a file in Windows-1252" 0 \
    '{"prompt":"café","buttons":0,"title":null,"parts":["vbOKOnly","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"café\", vbOKOnly + vbDefaultButton1,\"\"","line":1,"column":1}' \
    "$work/latin1.bas"
printf '\xff\xfeM\0s\0g\0B\0o\0x\0 \0"\0\xe9\0"\0' >"$work/utf16.bas"
reads "a file in UTF-16 with its BOM" 0 \
    '{"prompt":"é","buttons":0,"title":null,"parts":["vbOKOnly","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"é\", vbOKOnly + vbDefaultButton1,\"\"","line":1,"column":1}' \
    "$work/utf16.bas"
printf '\xef\xbb\xbfMsgBox "caf\xe9"' >"$work/broken.bas"
reads "a file with a UTF-8 BOM, not UTF-8" 3 '{"error":"the file begins as UTF-8 but is not valid UTF-8"}' "$work/broken.bas"
: >"$work/empty.bas"
reads "an empty file" 3 '{"error":"there is no MsgBox call in the code"}' "$work/empty.bas"

# --read takes no options of --write's.
err=$("$program" --read --style none 2>&1 </dev/null); status=$?
if [ $status -ne 2 ] || [ "$err" != "tarnwell: --style goes with --write, not --read" ]; then fail "--read --style: $status $err"
else pass; fi
finish
