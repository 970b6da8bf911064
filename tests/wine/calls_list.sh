#!/usr/bin/env bash
# The list of calls in the Windows program under Wine: a clipboard of three calls, Ctrl+Shift+V,
# and the list comes up; Enter on its second row previews that call in Win32's box, and the list
# stays for the next. Then Open VB code (Ctrl+O, in the list) in the system's file dialog opens a
# file of calls.
# Needs an X server and the build's Wine prefix; the argument is tarnwell.exe.
set -euo pipefail
source "$(dirname "$0")/../x11/lib.sh"
others=()
code=$(mktemp -d)
printf '%s' 'If MsgBox("Save?", vbQuestion + vbYesNo, "Doc") = vbYes Then'$'\r\n''    MsgBox "Saved", vbInformation, "Done"'$'\r\n''MsgBox "x", style' |
    xclip -quiet -selection clipboard >/dev/null 2>&1 &
others+=($!)
printf '%s\r\n' 'Sub Main()' '    MsgBox "From a file", vbExclamation, "File"' 'End Sub' >"$code/Module1.bas"
start_program wine "$1"
trap 'kill $pid "${others[@]}" 2>/dev/null || true; rm -rf "$code"' EXIT
click() { xdotool mousemove --sync --window "$window" "$1" "$2"; sleep 0.1; xdotool click "${3:-1}"; }
click 340 265 # Text1, so that the keys go to the window
xdotool key ctrl+shift+v
list=$(wait_for_box "Calls — clipboard")
xdotool windowfocus --sync "$list"
sleep 0.3
xdotool key Down Return
box=$(wait_for_box Done)
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Done$' >/dev/null || break; sleep 0.1; done
xdotool search --onlyvisible --name "^Calls — clipboard\$" >/dev/null || fail "the list closed after a read"
xdotool windowfocus --sync "$list"
sleep 0.3
xdotool key Up Return
box=$(wait_for_box Doc)
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Doc$' >/dev/null || break; sleep 0.1; done

# The system's file dialog, from the list as from the main window: the file's path typed into it,
# as Windows names it (Wine's Z: is /).
xdotool windowfocus --sync "$list"
sleep 0.3
xdotool key ctrl+o
dialog=$(wait_for_box "Open VB code")
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool type --delay 10 "Z:${code//\//\\}\\Module1.bas"
xdotool key Return
list=$(wait_for_box "Calls — Module1.bas")
xdotool windowfocus --sync "$list"
sleep 0.5
xdotool key Return
box=$(wait_for_box File)
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 100); do xdotool search --onlyvisible --name '^File$' >/dev/null || break; sleep 0.1; done
xdotool windowfocus --sync "$list"
xdotool key Escape # this list closes (the clipboard's stays); the main window is left
closed=
for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^Calls — Module1\.bas$' >/dev/null || { closed=1; break; }
    sleep 0.1
done
[ -n "$closed" ] || fail "Escape left the list open"
clipboard=$(wait_for_box "Calls — clipboard")
xdotool windowfocus --sync "$clipboard" key Escape
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Calls — clipboard$' >/dev/null || break; sleep 0.1; done
xdotool windowfocus --sync "$window"
click 456 196 # CHIUDI
program_ends CHIUDI
echo "1 passed, 0 failed"
