#!/usr/bin/env bash
# The code box's menu in the Windows program under Wine: the statement written, then the If and
# Select Case forms and ChrW taken from the menu (right button and Shift+F10, items reached by the
# keyboard in their listed order) and read back through xclip. Needs an X server and the build's
# Wine prefix; the argument is tarnwell.exe.
set -euo pipefail
source "$(dirname "$0")/../x11/lib.sh"
start_program wine "$1"
click() { xdotool mousemove --sync --window "$window" "$1" "$2"; sleep 0.1; xdotool click "${3:-1}"; }
# The popup menu is a second visible window of the same title-less kind; wait for it to map.
menu_up() {
    local before=$1
    for _ in $(seq 100); do
        [ "$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)" -gt "$before" ] && return 0
        sleep 0.05
    done
    fail "no menu came up"
}
choose() { # OPEN N
    local before
    before=$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)
    if [ "$1" = right ]; then click 260 305 3; else click 260 305; xdotool key shift+F10; fi
    menu_up "$before"
    sleep 0.2 # Wine maps the menu before it takes the keyboard
    for _ in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
}

click 62 110 # OptCritc
click 340 225 # Text3
xdotool type --delay 30 Demo
click 340 265 # Text1
xdotool type --delay 30 Hello
click 352 84 # CmdYesNo
answer_box Demo Tab Return # No
call='Msgbox("Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo")'
# The Windows clipboard holds the CR LF line ends; Wine hands the text to X with LF alone.
choose right 2
clipboard_becomes "If $call = vbNo Then"$'\n\n'"End If"
choose shift+F10 3
clipboard_becomes "Select Case $call"$'\n'"    Case vbYes"$'\n\n'"    Case vbNo"$'\n\n'"End Select"
choose right 1
clipboard_becomes 'Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo"'
click 456 196 # CHIUDI
program_ends CHIUDI
echo "1 passed, 0 failed"
