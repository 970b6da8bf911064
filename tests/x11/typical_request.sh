#!/usr/bin/env bash
# Drives the real tarnwell on an X server as a user would: pointer and keys through xdotool,
# the clipboard read back through xclip. Run under xvfb-run; the argument is the program.
set -euo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tarnwell v\.1\.3$' | head -1) || fail "no window titled 'Tarnwell v.1.3'"
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')
[ "$geometry" = 528x358 ] || fail "window is $geometry, not 528x358"
xdotool windowfocus --sync "$window"

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# Centres of the controls, in pixels from the window's top-left corner.
click 62 110 # OptCritc
click 340 225 # Text3
xdotool type --delay 20 Demo
click 340 265 # Text1
xdotool type --delay 20 Hello
click 352 84 # CmdYesNo

preview=$(timeout 20 xdotool search --sync --onlyvisible --name '^Demo$' | head -1) || fail "no preview titled Demo"
centre() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo $((X + WIDTH / 2)) $((Y + HEIGHT / 2)); }
read -r wx wy < <(centre "$window")
read -r px py < <(centre "$preview")
[ $(( (wx - px) * (wx - px) + (wy - py) * (wy - py) )) -le 8 ] || fail "preview centred at $px,$py, the window at $wx,$wy"
xdotool windowfocus --sync "$preview"
xdotool key Return # the first button, Yes, is the default
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Demo$' >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Demo$' >/dev/null && fail "the preview did not close"

xdotool windowfocus --sync "$window"
click 260 305 # TxtCodice
xdotool key ctrl+a
click 464 52 # CmdCopia

expected='Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo"'
copied=""
for _ in $(seq 50); do
    copied=$(xclip -o -selection clipboard 2>/dev/null || true)
    [ "$copied" = "$expected" ] && break
    sleep 0.1
done
[ "$copied" = "$expected" ] || fail "clipboard holds '$copied', not '$expected'"

click 456 196 # Command1, CHIUDI
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "CHIUDI did not end the program"
wait $pid || fail "the program exited with status $?"
trap - EXIT
echo "1 passed, 0 failed"
