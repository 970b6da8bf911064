#!/usr/bin/env bash
# A read from the clipboard does not undo itself, under a window manager that gives the focus
# back when a box closes: with Information chosen and the focus on each kind of control in turn,
# Ctrl+Shift+V reads a call of Yes No with no icon; after its preview has closed the focus is on
# Yes No, as a click there leaves it (Enter previews the same box again), No Icon stays chosen and
# the statement stays in the code box. Run under xvfb-run; the argument is the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
others=()
start_window_manager
start_program "$program"
trap 'kill $pid $wm_pid "${others[@]}" 2>/dev/null || true' EXIT
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
put() {
    printf '%s' "$1" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    others+=($!)
    clipboard_becomes "$1"
}
call="10 MsgBox \"Label\" & vbTab & \"tab\", vbYesNo, \"Num\" ' asks first"
statement=$'Msgbox "Label\ttab",vbYesNo + vbDefaultButton1,"Num"'

# Each way the focus is put somewhere before the read, Information chosen first.
focus_on() {
    case $1 in
    option) ;;                                      # OptInfo itself
    text-box) click 340 225 ;;                      # Text3
    code-box) click 260 305 ;;                      # TxtCodice
    picture-button) click 340 225; xdotool key ctrl+a; xdotool type --delay 20 Old; click 256 84 # Ok Cancel
        answer_box_given_focus Old Return ;;
    picture-box) click 32 64 ;;                     # Picture1
    caption) xdotool key Tab ;;                     # from OptInfo to the caption No Icon
    esac
}

passed=0
for kind in option text-box code-box picture-button picture-box caption; do
    click 464 84 # Reset
    click 62 230 # OptInfo
    echo "== focus on the $kind" >&2
    focus_on "$kind"
    put "$call"
    xdotool key ctrl+shift+v
    answer_box_given_focus Num Return
    # The focus is on Yes No: Enter there previews the same box once more.
    xdotool key Return
    answer_box_given_focus Num Return
    click 260 305 # TxtCodice
    xdotool key ctrl+a
    click 464 52 # CmdCopia
    clipboard_becomes "$statement"
    passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
