#!/usr/bin/env bash
# Text pasted from elsewhere, copied as a statement, then the window closed: the message is pasted
# with a line break in it (xclip in, Ctrl+V), the statement that comes out stays on one line, and
# it is still on the clipboard after CHIUDI, with no clipboard manager running, until another
# program copies; then nothing of ours is left. Run under xvfb-run; the argument is the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$(realpath "$1")
start_program "$program"
others=()
trap 'kill $pid "${others[@]}" 2>/dev/null || true' EXIT
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

printf 'line1\nline2' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
others+=($!)
clipboard_becomes $'line1\nline2'
click 340 265 # Text1
xdotool key ctrl+v
click 340 225 # Text3
xdotool type --delay 20 Demo
click 62 110 # OptCritc
click 352 84 # CmdYesNo
wait_for_box Demo >/dev/null
xdotool key Return
wait_gone Demo
click 260 305 # TxtCodice
xdotool key ctrl+a
click 464 52 # CmdCopia
statement='Msgbox "line1" & vbLf & "line2",vbCritical + vbYesNo + vbDefaultButton1,"Demo"'
clipboard_becomes "$statement"

click 456 196 # CHIUDI
program_ends CHIUDI
keepers() { pgrep -f -x "$program --keep-clipboard" || true; }
[ -n "$(keepers)" ] || fail "nothing keeps the clipboard after the program ended"
clipboard_becomes "$statement"

printf 'newer' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
others+=($!)
clipboard_becomes newer
for _ in $(seq 50); do [ -z "$(keepers)" ] && break; sleep 0.1; done
[ -z "$(keepers)" ] || fail "the keeper $(keepers) outlived a newer copy"
echo "1 passed, 0 failed"
