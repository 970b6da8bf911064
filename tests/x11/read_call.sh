#!/usr/bin/env bash
# Reading a call from the clipboard in the real program: a call is copied with xclip, Ctrl+Shift+V
# pressed; one with kept and dropped parts first shows Tarnwell's box that lists them, then the
# preview, whose default (with the focus) is the call's: Enter there answers No;
# the message and title boxes and the written statement are read back through the clipboard. A
# clipboard with no call shows one box and changes nothing. Run under xvfb-run; the argument is
# the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
others=()
click() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; }
put() {
    printf '%s' "$1" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    others+=($!)
    clipboard_becomes "$1"
}
# box_text X Y: what the text box there holds, through the clipboard.
box_text() {
    put '<nothing copied>'
    click "$1" "$2"
    xdotool key ctrl+a ctrl+c
    local copied
    for _ in $(seq 50); do
        copied=$(timeout 2 xclip -o -selection clipboard 2>/dev/null || true)
        [ "$copied" != '<nothing copied>' ] && break
        sleep 0.1
    done
    printf '%s' "$copied"
}
start_program "$program"
trap 'kill $pid "${others[@]}" 2>/dev/null || true' EXIT

put 'If MsgBox("Save <b>changes</b>?", vbQuestion + vbYesNo + vbDefaultButton2, App.Title) = vbYes Then'
click 340 225 # the title box holds something of the user's: the unknown title empties it, as the
xdotool type --delay 20 Mine # statement writes it, and the preview's title bar is blank
xdotool key ctrl+shift+v
answer_box "Tarnwell $version" Return
answer_box ' ' Return
message=$(box_text 340 265)
[ "$message" = 'Save <b>changes</b>?' ] || fail "the message box holds '$message'"
# Copy as If … Then, from the code box's menu, tests the answer the preview gave.
click 260 305 3
menu_up
xdotool key Down Down Return
clipboard_becomes 'If Msgbox("Save <b>changes</b>?",vbQuestion + vbYesNo + vbDefaultButton2,"") = vbNo Then'$'\r\n\r\n''End If'
click 260 305 # TxtCodice
xdotool key ctrl+a
click 464 52 # CmdCopia
clipboard_becomes 'Msgbox "Save <b>changes</b>?",vbQuestion + vbYesNo + vbDefaultButton2,""'

# No call: one box, and the window as it was.
put 'Debug.Print "hello"'
xdotool key ctrl+shift+v
answer_box "Tarnwell $version" Return
message=$(box_text 340 265)
[ "$message" = 'Save <b>changes</b>?' ] || fail "a clipboard with no call changed the message box: '$message'"

# A plain call: straight to the preview.
put 'MsgBox "Done" & vbCrLf & "3 files", vbInformation + vbOKCancel, "Copy"'
xdotool key ctrl+shift+v
answer_box Copy Return
click 260 305
xdotool key ctrl+a
click 464 52
clipboard_becomes 'Msgbox "Done" & vbCrLf & "3 files",vbInformation + vbOKCancel + vbDefaultButton1,"Copy"'
echo "1 passed, 0 failed"
