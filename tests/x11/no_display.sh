#!/usr/bin/env bash
# Started with no display, or a display that is not there, tarnwell says so in one line and exits 1:
# its own words where nothing is set, the toolkit's own reason where something is.
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
check() {
    local what=$1; shift
    local err; err=$(mktemp)
    ulimit -c 0
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "$@" "$program" >"$err.out" 2>"$err"
    local status=$?
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
    [ "$(wc -l <"$err")" -eq 1 ] || fail "$what: stderr is not one line: $(cat "$err")"
    grep -q '^tarnwell: cannot open its window: ' "$err" || fail "$what: unclear message: $(cat "$err")"
    [ ! -s "$err.out" ] || fail "$what: wrote to stdout"
    said=$(cat "$err")
    echo "$what: $said"
    rm -f "$err" "$err.out"
}
says() { grep -qF -- "$1" <<<"$said" || fail "the message lacks '$1'"; }
says_not() { ! grep -qF -- "$1" <<<"$said" || fail "the message says '$1'"; }

check "no DISPLAY" -u DISPLAY
says "no display (DISPLAY and WAYLAND_DISPLAY are not set)"
check "dead DISPLAY" DISPLAY=:4711
says "could not connect to display :4711"
# Without Debian's qt6-wayland the display is there but the toolkit cannot speak to it.
check "Wayland without its plugin" -u DISPLAY WAYLAND_DISPLAY=wayland-tarnwell-test
says 'Could not find the Qt platform plugin "wayland"'
says "install qt6-wayland"
says_not "does not answer"
echo "3 passed, 0 failed"
