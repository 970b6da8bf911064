#!/usr/bin/env bash
# Reading a call from the clipboard in the Windows program under Wine: xclip puts the call on the
# X clipboard (Wine hands it to Windows), Ctrl+Shift+V; Tarnwell's own box lists what its statement
# keeps beyond the recipes, then Win32's preview, which gets the whole value: Enter there presses
# its default, the second button, Cancel. The If form and the statement are copied back out through
# xclip. Needs an X server and the build's Wine prefix; the argument is tarnwell.exe.
set -euo pipefail
source "$(dirname "$0")/../x11/lib.sh"
others=()
printf '%s' 'r = MsgBox("Go on?", vbExclamation + vbRetryCancel + vbDefaultButton2, "Job")' |
    xclip -quiet -selection clipboard >/dev/null 2>&1 &
others+=($!)
start_program wine "$1"
trap 'kill $pid "${others[@]}" 2>/dev/null || true' EXIT
click() { xdotool mousemove --sync --window "$window" "$1" "$2"; sleep 0.1; xdotool click "${3:-1}"; }
click 340 265 # Text1, so that the keys go to the window
xdotool key ctrl+shift+v
answer_box "Tarnwell $version" Return
answer_box Job Return
# Copy as If … Then, the second item of the code box's menu (a second title-less window once up).
before=$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)
click 260 305 3
for _ in $(seq 100); do
    [ "$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)" -gt "$before" ] && break
    sleep 0.05
done
sleep 0.2 # Wine maps the menu before it takes the keyboard
xdotool key Down Down Return
statement='Msgbox "Go on?",vbExclamation + vbRetryCancel + vbDefaultButton2,"Job"'
clipboard_becomes "If Msgbox(${statement#Msgbox }) = vbCancel Then"$'\n\n'"End If"
click 260 305 # TxtCodice
xdotool key ctrl+a
click 464 52 # CmdCopia
clipboard_becomes "$statement"
click 456 196 # CHIUDI
program_ends CHIUDI
echo "1 passed, 0 failed"
