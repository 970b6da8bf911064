# What the X tests share: starting the program, waiting for windows and the clipboard (never a
# fixed sleep where something can be waited for), and reading what the window manager is asked.
fail() { echo "FAIL: $*" >&2; exit 1; }
# The version, as CTest hands it over from the build; the window's title carries it.
version=${TARNWELL_VERSION:?the tests take the version from CTest}
title="Tarnwell v.$version"

# start_program COMMAND...: runs it in the background; sets pid and window (the main window's id).
start_program() {
    "$@" &
    pid=$!
    trap 'kill $pid 2>/dev/null || true' EXIT
    # Searched again while windows come and go: Wine makes and drops windows of its own as it
    # starts, and xdotool gives up on one that vanished under it (BadWindow).
    window=
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name "^${title//./\\.}\$" 2>/dev/null | head -1) || true
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || fail "no window titled '$title'"
    xdotool windowfocus --sync "$window"
}

# program_ends WHAT: the program started by start_program ends (within 10 s) with status 0.
program_ends() {
    for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && fail "$1 did not end the program"
    wait $pid || fail "the program exited with status $?"
}

# wait_for_box TITLE: the id of the visible window of that exact title, once it is up.
wait_for_box() {
    local box=
    for _ in $(seq 100); do
        box=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
        [ -n "$box" ] && { echo "$box"; return 0; }
        sleep 0.2
    done
    fail "no box titled '$1'"
}

# answer_box TITLE KEY...: once the box of that title is up, presses the keys in it and waits until
# it has closed.
answer_box() {
    local title=$1 box
    shift
    box=$(wait_for_box "$title") || exit 1
    xdotool windowfocus --sync "$box"
    xdotool key "$@"
    wait_gone "$title"
}

# wait_gone TITLE: once the box is closed, the main window has the keyboard again, as a window
# manager would give it back (a bare X server leaves the focus nowhere).
wait_gone() {
    for _ in $(seq 100); do
        if ! xdotool search --onlyvisible --name "^$1\$" >/dev/null; then
            xdotool windowfocus --sync "$window"
            return 0
        fi
        sleep 0.1
    done
    fail "the box '$1' did not close"
}

# menu_up: waits for a popup menu, the program's second visible window.
menu_up() {
    for _ in $(seq 100); do
        [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ] && return 0
        sleep 0.05
    done
    fail "no menu came up"
}

# clipboard_becomes TEXT: waits up to 5 s for the clipboard to hold exactly TEXT.
clipboard_becomes() {
    local copied=""
    for _ in $(seq 50); do
        copied=$(timeout 2 xclip -o -selection clipboard 2>/dev/null || true)
        [ "$copied" = "$1" ] && return 0
        sleep 0.1
    done
    fail "clipboard holds '$copied', not '$1'"
}

# frame_functions WINDOW: what _MOTIF_WM_HINTS lets the window manager offer, as words.
frame_functions() {
    local hints flags functions decorations words=()
    hints=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | tr -d ' ')
    [ -n "$hints" ] || fail "window $1 sets no _MOTIF_WM_HINTS"
    IFS=, read -r flags functions decorations _ <<<"$hints"
    if (( flags & 1 )); then
        (( functions & 1 )) && words+=(all-functions)
        (( functions & 8 )) && words+=(minimize)
        (( functions & 16 )) && words+=(maximize)
        (( functions & 32 )) && words+=(close)
    else
        words+=(all-functions)
    fi
    if (( flags & 2 )); then
        (( decorations & 1 )) && words+=(all-decorations)
        (( decorations & 32 )) && words+=(minimize-button)
        (( decorations & 64 )) && words+=(maximize-button)
    fi
    echo "${words[*]}"
}

# start_window_manager: openbox on this display, for the tests where the focus matters: it gives
# each new box the focus and hands it back to the window when the box closes, as a desktop does.
start_window_manager() {
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "openbox did not start"
}

# becomes_active WINDOW WHAT: waits until the window manager has made WINDOW the active one.
becomes_active() {
    for _ in $(seq 100); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "$2 did not become the active window"
}

# answer_box_given_focus TITLE KEY...: as answer_box, but the window manager moves the focus: the
# keys go to the box once it is active, and the main window is active again once it has closed.
answer_box_given_focus() {
    local title=$1 box
    shift
    box=$(wait_for_box "$title") || exit 1
    becomes_active "$box" "the box '$title'"
    xdotool key "$@"
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name "^$title\$" >/dev/null || break
        sleep 0.1
    done
    becomes_active "$window" "the main window, after the box '$title' closed,"
}
