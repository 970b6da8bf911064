#!/usr/bin/env bash
# Started with no display, or a display that is not there, tarnwell says so in one line and exits 1.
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
    echo "$what: $(cat "$err")"
    rm -f "$err" "$err.out"
}
check "no DISPLAY" -u DISPLAY
check "dead DISPLAY" DISPLAY=:4711
echo "2 passed, 0 failed"
