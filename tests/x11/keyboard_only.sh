#!/usr/bin/env bash
# The whole typical request with the keyboard alone: the title, the message, Critical by Tab and
# Down, a tip by Space, Yes No by Enter, the statement selected in the code box, Copia by Enter,
# and the clipboard read back. No pointer at all. Run under xvfb-run; the argument is the program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_program "$1"

keys() { xdotool key --delay 30 "$@"; }
times() { local n=$1 key=$2 list=(); for _ in $(seq "$n"); do list+=("$key"); done; echo "${list[@]}"; }

# The focus starts in the title box.
xdotool type --delay 20 Demo
keys $(times 3 shift+Tab) # CHIUDI, Pulisci Testi, the message box
xdotool type --delay 20 Hello
keys $(times 3 Tab) Tab Down # back to the title, No Icon, then Critical
keys Tab space               # the caption beside No Icon shows its tip

tip=$(wait_for_box "Tarnwell ${version//./\\.}")
[ "$(frame_functions "$tip")" = close ] || fail "a tip box offers '$(frame_functions "$tip")', not a close box alone"
keys Escape # OK alone: Escape closes it
wait_gone "Tarnwell ${version//./\\.}"

# Tab stops once at the chosen option and then at each caption and button: four captions, then
# Ok, Ok Cancel, Abort Retry Ignore, Yes No Cancel, Yes No.
keys $(times 9 Tab) Return
preview=$(wait_for_box Demo)
[ -z "$(frame_functions "$preview")" ] || fail "Yes No offers '$(frame_functions "$preview")'; it has no escape"
keys Return # Yes, the default
wait_gone Demo

# Retry Cancel, Copia, Reset, three captions, the link, then (over Option3) the code box.
keys $(times 8 Tab) ctrl+a
# Back over Option3 to the link, three captions, Reset, Copia.
keys $(times 6 shift+Tab) Return
clipboard_becomes 'Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo"'
echo "1 passed, 0 failed"
