#!/usr/bin/env bash
# The code box's menu in the real program: a statement written from pasted text, then each item
# chosen from the menu (opened with the right button, the Menu key and Shift+F10) and the
# clipboard read back with xclip; the ChrW choice outlives the program. The items are reached by
# the keyboard in the order they are listed: Copy statement, Copy as If … Then, Copy as Select
# Case, Write non-ASCII as ChrW, Default button, System modal, Select All. Run under xvfb-run; the argument is the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
program=$1
export XDG_CONFIG_HOME=$(mktemp -d)
others=()
cleanup() { kill ${pid:-} "${others[@]}" 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"; }
click() { xdotool mousemove --window "$window" "$1" "$2" click "${3:-1}"; }

# choose OPEN N: opens the menu (right | menu | shift+F10) and takes its N-th item.
choose() {
    case $1 in
    right) click 260 305 3 ;;
    menu) click 260 305; xdotool key Menu ;;
    shift+F10) click 260 305; xdotool key shift+F10 ;;
    esac
    menu_up
    for _ in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
}

# start_and_write: puts the message on the clipboard, starts the program and writes the statement.
start_and_write() {
    printf 'Perch\xc3\xa9 "s\xc3\xac"\nok' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    others+=($!)
    clipboard_becomes $'Perch\u00e9 "s\u00ec"\nok'
    start_program "$program"
    trap cleanup EXIT # in place of start_program's own
    write_statement
}
write_statement() { # a Yes No Cancel preview of the pasted message, answered No
    click 62 110 # OptCritc
    click 340 265 # Text1
    xdotool key ctrl+a ctrl+v
    click 340 225 # Text3
    xdotool key ctrl+a
    xdotool type --delay 20 Demo
    click 256 116 # CmdYesNoCanc
    answer_box Demo alt+n
}

start_and_write
statement='Msgbox "Perché ""sì""" & vbLf & "ok", vbCritical + vbYesNoCancel + vbDefaultButton1,"Demo"'
call=${statement#Msgbox }
choose right 1
clipboard_becomes "$statement"
choose menu 2
clipboard_becomes "If Msgbox($call) = vbNo Then"$'\r\n\r\n'"End If"
choose shift+F10 3
clipboard_becomes "Select Case Msgbox($call)"$'\r\n'"    Case vbYes"$'\r\n\r\n'"    Case vbNo"$'\r\n\r\n'"    Case vbCancel"$'\r\n\r\n'"End Select"
choose right 4 # Write non-ASCII as ChrW
choose right 1
ascii='Msgbox "Perch" & ChrW(233) & " ""s" & ChrW(236) & """" & vbLf & "ok", vbCritical + vbYesNoCancel + vbDefaultButton1,"Demo"'
clipboard_becomes "$ascii"
# Select All, then Copia: the statement in the box is still the one typed, and Copia copies it.
choose right 7
click 464 52 # CmdCopia
clipboard_becomes "$statement"
click 456 196 # CHIUDI
program_ends CHIUDI

# The next run remembers ChrW.
start_and_write
choose right 1
clipboard_becomes "$ascii"
echo "1 passed, 0 failed"
