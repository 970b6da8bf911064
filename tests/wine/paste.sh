#!/usr/bin/env bash
# Two lines pasted into the Windows program under Wine: xclip puts them on the X clipboard, Wine
# hands them to Windows with CR LF line ends, and the statement says vbCrLf, as it would on
# Windows after copying from Notepad. Needs an X server and the build's Wine prefix; the argument
# is tarnwell.exe.
set -euo pipefail
source "$(dirname "$0")/../x11/lib.sh"
others=()
printf 'line1\nline2' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
others+=($!)
start_program wine "$1"
trap 'kill $pid "${others[@]}" 2>/dev/null || true' EXIT
click() { xdotool mousemove --sync --window "$window" "$1" "$2"; sleep 0.1; xdotool click 1; }
click 62 110 # OptCritc
click 340 265 # Text1
xdotool key ctrl+v
click 340 225 # Text3
xdotool type --delay 30 Demo
click 352 84 # CmdYesNo
answer_box Demo Return
click 260 305 # TxtCodice
xdotool key ctrl+a
click 464 52 # CmdCopia
clipboard_becomes 'Msgbox "line1" & vbCrLf & "line2",vbCritical + vbYesNo + vbDefaultButton1,"Demo"'
click 456 196 # CHIUDI
program_ends CHIUDI
echo "1 passed, 0 failed"
