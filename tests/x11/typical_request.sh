#!/usr/bin/env bash
# Drives the real tarnwell on an X server as a user would: pointer and keys through xdotool,
# the clipboard read back through xclip. Run under xvfb-run; the argument is the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_program "$1"
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
[ "$geometry" = 528x358 ] || fail "window is $geometry, not 528x358"

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# Centres of the controls, in pixels from the window's top-left corner.
click 62 110 # OptCritc
click 340 225 # Text3
xdotool type --delay 20 Demo
click 340 265 # Text1
xdotool type --delay 20 Hello
click 352 84 # CmdYesNo

preview=$(wait_for_box Demo)
centre() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo $((X + WIDTH / 2)) $((Y + HEIGHT / 2)); }
read -r wx wy < <(centre "$window")
read -r px py < <(centre "$preview")
[ $(( (wx - px) * (wx - px) + (wy - py) * (wy - py) )) -le 8 ] || fail "preview centred at $px,$py, the window at $wx,$wy"
xdotool windowfocus --sync "$preview"
xdotool key Return # the first button, Yes, is the default
wait_gone Demo
click 260 305 # TxtCodice
xdotool key ctrl+a
click 464 52 # CmdCopia

clipboard_becomes 'Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo"'

click 456 196 # Command1, CHIUDI
program_ends CHIUDI
echo "1 passed, 0 failed"
