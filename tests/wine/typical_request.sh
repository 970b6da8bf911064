#!/usr/bin/env bash
# The Windows program under Wine, driven as the Linux one is: pointer and keys through xdotool, the
# clipboard read back through xclip (Wine shares the X clipboard). The preview is Win32's own box.
# Needs an X server (DISPLAY) and the Wine prefix of the build; the argument is tarnwell.exe.
set -euo pipefail
source "$(dirname "$0")/../x11/lib.sh"
start_program wine "$1"
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
[ "$geometry" = 528x358 ] || fail "window is $geometry, not 528x358"

# Wine takes a moment to see where the pointer went: a click sent with the move can be lost.
click() { xdotool mousemove --sync --window "$window" "$1" "$2"; sleep 0.1; xdotool click 1; }
click 62 110 # OptCritc
click 340 225 # Text3
xdotool type --delay 30 Demo
click 340 265 # Text1
xdotool type --delay 30 Hello
click 352 84 # CmdYesNo
answer_box Demo Return # Yes, Win32's default

click 260 305 # TxtCodice
xdotool key ctrl+a
click 464 52 # CmdCopia
statement='Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo"'
clipboard_becomes "$statement"

click 456 196 # CHIUDI
program_ends CHIUDI
# As on Windows, the clipboard keeps the statement after the program has ended.
clipboard_becomes "$statement"
echo "1 passed, 0 failed"
