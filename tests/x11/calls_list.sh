#!/usr/bin/env bash
# The list of calls as a screen reader finds it: a clipboard of three calls, Ctrl+Shift+V, and over
# AT-SPI a table named Calls with its rows, its cells and its columns named by their headers; Enter
# on a row previews that call over the main window, and the list is still there for the next one.
# Under openbox, with a D-Bus session of its own for the accessibility bus. Run under xvfb-run; the
# argument is the program. Debian's python3-pyatspi is for its own Python, /usr/bin/python3.
set -euo pipefail
if [ -z "${TARNWELL_OWN_DBUS:-}" ]; then
    exec env TARNWELL_OWN_DBUS=1 dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
program=$1
others=()
put() {
    printf '%s' "$1" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    others+=($!)
    clipboard_becomes "$1"
}
start_window_manager
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_program "$program"
trap 'kill $pid "${others[@]}" $wm_pid 2>/dev/null || true' EXIT
becomes_active "$window" "the main window"

put 'If MsgBox("Save?", vbQuestion + vbYesNo, "Doc") = vbYes Then'$'\r\n''    MsgBox "Saved", vbInformation, "Done"'$'\r\n''Else: MsgBox "x", style'
xdotool key ctrl+shift+v
list=$(wait_for_box "Calls — clipboard")
becomes_active "$list" "the list of calls"

# at_spi CHECK: runs the Python CHECK with `app`, the program's accessible application.
at_spi() {
    timeout 60 /usr/bin/python3 - "$pid" "$1" <<'PY'
import sys, time
import pyatspi

pid, check = int(sys.argv[1]), sys.argv[2]
def named(app, role, name):
    return pyatspi.findDescendant(app, lambda a: a.getRole() == role and a.name == name)
app = None
for _ in range(100):
    app = next((a for a in pyatspi.Registry.getDesktop(0) if a is not None and a.get_process_id() == pid), None)
    if app is not None and named(app, pyatspi.ROLE_TABLE, "Calls") is not None:
        break
    time.sleep(0.2)
else:
    sys.exit("no table named Calls")
exec(check)
PY
}

# What AT-SPI exposes: the table, its size, its column names (no File column for the clipboard's
# calls) and the cells of each row.
at_spi '
t = named(app, pyatspi.ROLE_TABLE, "Calls").queryTable()
columns = [t.getColumnHeader(c).name for c in range(t.nColumns)]
assert t.nRows == 3, t.nRows
assert columns == ["Line", "Prompt", "Buttons", "Title", "Rule", "Findings"], columns
rows = [[t.getAccessibleAt(r, c).name for c in range(4)] for r in range(t.nRows)]
assert rows[0] == ["1", "Save?", "vbQuestion + vbYesNo", "Doc"], rows[0]
assert rows[1][:2] == ["2", "Saved"] and rows[1][3] == "Done", rows[1]
assert rows[2][2] == "Buttons is style, which is only known when the program runs", rows[2]
' || fail "the table is not exposed over AT-SPI as it should be"

# Enter on the second row previews its call; the list stays, active again for the next one.
xdotool key Down Return
box=$(wait_for_box Done)
becomes_active "$box" "the preview of the second call"
xdotool key Return
becomes_active "$list" "the list, after the read,"
xdotool key Up Return
box=$(wait_for_box Doc)
becomes_active "$box" "the preview of the first call"
xdotool key Return
becomes_active "$list" "the list, after the second read,"
# The main window holds what the first call reads to, as a screen reader finds it there.
at_spi '
def text_of(name):
    box = named(app, pyatspi.ROLE_TEXT, name)
    return box.queryText().getText(0, -1)
message, title = text_of("Inserire il testo da visualizzare nel messaggio."), text_of("TITLE :")
assert (message, title) == ("Save?", "Doc"), (message, title)
' || fail "the main window does not hold the call read"
echo "1 passed, 0 failed"
