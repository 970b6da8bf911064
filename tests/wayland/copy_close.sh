#!/usr/bin/env bash
# Copy, close, paste on native Wayland with no clipboard manager: a headless sway (no XWayland),
# Tarnwell on the toolkit's Wayland plugin, driven with wtype alone, the If form copied from the
# code box's menu (Shift+F10 and the Menu key), the statement copied with Copia and the window closed (by the compositor's close, as the close box does); wl-paste then
# still reads the statement, served by wl-copy until another program copies. Without wl-copy, and
# closed with CHIUDI this time, the program says so in one line and nothing pastes. sway will not run as root, so this runs it as an unprivileged user
# it creates. Run as root; the argument is the program.
set -euo pipefail
program=$(realpath "$1")
fail() {
    echo "FAIL: $*" >&2
    [ -s "${runtime:-}/sway.log" ] && { echo "sway said:" >&2; tail -15 "$runtime/sway.log" >&2; }
    exit 1
}
[ "$(id -u)" -eq 0 ] || { echo "needs root to make its user; skipped"; exit 77; }
user=tarnwell-wayland
id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/sh "$user"
runtime=$(mktemp -d)
chown "$user" "$runtime"
chmod 700 "$runtime"
# The user may not reach the build tree (a clone under /root): the program and its window module
# go where it can.
cp "$program" "$(dirname "$program")/tarnwell-window.so" "$runtime/"
program=$runtime/tarnwell
chown "$user" "$program" "$runtime/tarnwell-window.so"
config=$runtime/sway.conf
printf 'xwayland disable\noutput HEADLESS-1 resolution 1024x768\n' >"$config"
chown "$user" "$config"
as_user() { (cd / && runuser -u "$user" -- /usr/bin/env -i HOME="/home/$user" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin "$@"); }
as_user WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$config" >"$runtime/sway.log" 2>&1 &
sway=$!
cleanup() {
    pkill -u "$user" -f "$program" 2>/dev/null || true
    pkill -u "$user" wl-copy 2>/dev/null || true
    pkill -u "$user" -x wtype 2>/dev/null || true
    pkill -u "$user" -x sway 2>/dev/null || true
    wait $sway 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
for _ in $(seq 100); do
    socket=$(cd "$runtime" && ls wayland-[0-9] 2>/dev/null | head -1) || true
    ipc=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1) || true
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    sleep 0.1
done
[ -n "$socket" ] || fail "sway did not start: $(tail -3 "$runtime/sway.log")"
on_wayland() { as_user WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc" "$@"; }
# The headless sway has no keyboard of its own: each wtype brings a virtual one, and when the
# last of them goes the seat has no keyboard, which takes the focus and closes any open menu.
# One wtype that presses nothing and waits keeps a keyboard there for the whole test.
(on_wayland wtype -k Shift_L -s 600000 >/dev/null 2>&1 &)
# Each wtype brings its own keymap, and the first key after a new keymap can be lost: a bare Shift
# goes first.
keys() { on_wayland wtype -d 30 -s 200 -k Shift_L -s 100 "$@"; }
windows() { on_wayland swaymsg -t get_tree | sed -n 's/^ *"name": "\(.*\)",$/\1/p'; }
# The title of the window that has the keyboard.
focused() {
    on_wayland swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(n):
    if n.get("focused"):
        print(n.get("name") or "")
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}
wait_window() { # TITLE: until that window is up and has the keyboard
    for _ in $(seq 100); do [ "$(focused)" = "$1" ] && return 0; sleep 0.1; done
    fail "no window titled '$1' has the keyboard (windows: $(windows | tr '\n' ' '))"
}
wait_no_window() {
    for _ in $(seq 100); do windows | grep -qxF "$1" || return 0; sleep 0.1; done
    fail "the window '$1' is still there"
}
pasted() { on_wayland wl-paste --no-newline 2>/dev/null || true; }
paste_becomes() {
    local got=""
    for _ in $(seq 50); do got=$(pasted); [ "$got" = "$1" ] && return 0; sleep 0.1; done
    fail "wl-paste reads '$got', not '$1'"
}
title="Tarnwell v.${TARNWELL_VERSION:?the tests take the version from CTest}"
statement='Msgbox "Hello", vbCritical + vbYesNoCancel + vbDefaultButton1,"Demo"'

# write_and_copy PATH HOW: starts the program with that PATH, writes the statement, copies it with
# Copia and ends the program: HOW is closebox (the compositor's close, as the close box does) or
# CHIUDI. Sets err to its standard error.
write_and_copy() {
    err=$runtime/tarnwell.err
    on_wayland QT_QPA_PLATFORM=wayland PATH="$1" "$program" 2>"$err" &
    local pid=$!
    wait_window "$title"
    # The title, the message (three back), Critical (Tab to No Icon, Down), then past the five
    # captions and four buttons to Yes No Cancel.
    keys Demo -M shift -k Tab -k Tab -k Tab -m shift Hello -k Tab -k Tab -k Tab -k Tab -k Down \
        -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -k Return
    wait_window Demo
    keys -k Return
    wait_no_window Demo
    wait_window "$title"
    # On past Yes No, Retry Cancel, Copia, Reset, three captions and the link (and Option3) to the
    # code box.
    keys -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab
    if [ "$2" = closebox ]; then
        # The code box's menu, from Shift+F10 and from the Menu key: its first two items, each
        # chosen once the menu is up, as a person would.
        keys -M shift -k F10 -m shift
        keys -k Down -k Down -k Return
        paste_becomes "If Msgbox(${statement#Msgbox }) = vbYes Then"$'\r\n\r\n'"End If"
        keys -k Menu
        keys -k Down -k Return
        paste_becomes "$statement"
        on_wayland wl-copy --clear
    fi
    # All of it selected, back to Copia.
    keys -M ctrl a -m ctrl -M shift -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -m shift -k Return
    paste_becomes "$statement"
    if [ "$2" = closebox ]; then
        on_wayland swaymsg "[title=\"^${title//./\\.}\$\"] kill" >/dev/null
    else
        # Copia, now disabled, hands the focus on to Reset; past the three captions, the link, the
        # code box and the message box to CHIUDI.
        keys -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -k Tab -k Return
    fi
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && fail "$2 did not end the program"
    wait $pid || fail "the program exited with status $?"
}

write_and_copy /usr/bin:/bin closebox
paste_becomes "$statement"
[ ! -s "$err" ] || fail "the program said: $(cat "$err")"
[ -n "$(pgrep -u "$user" -x wl-copy)" ] || fail "no wl-copy serves the statement"
# Another program copies: that is the clipboard now, and our wl-copy is gone.
echo newer | on_wayland wl-copy
paste_becomes newer
for _ in $(seq 50); do [ "$(pgrep -u "$user" -x wl-copy | wc -l)" -le 1 ] && break; sleep 0.1; done
[ "$(pgrep -u "$user" -x wl-copy | wc -l)" -le 1 ] || fail "the statement's wl-copy outlived a newer copy"
pkill -u "$user" -x wl-copy || true
on_wayland wl-copy --clear

# Without wl-copy: one line says the copy goes with the window, and nothing is left to paste.
mkdir -p "$runtime/bin"
write_and_copy "$runtime/bin" CHIUDI
[ "$(cat "$err")" = "tarnwell: the copied code goes with the window: wl-copy is not installed (package wl-clipboard)" ] ||
    fail "without wl-copy the program said: $(cat "$err")"
[ -z "$(pasted)" ] || fail "without wl-copy something still pastes: $(pasted)"
echo "1 passed, 0 failed"
