#!/usr/bin/env bash
# Started with no display, or a display that is not there, tarnwell says in one line what failed
# and with which display, and exits 1: never the toolkit's plugin list or its advice to reinstall,
# never an abort. The Wayland cases hold with the toolkit's Wayland plugin (qt6-wayland, which the
# test command installs) and without it (a copy of the program whose qt.conf names a plugin folder
# with the X plugin alone).
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/runtime" "$scratch/xonly/platforms" "$scratch/copy"
chmod 700 "$scratch/runtime"
plugins=$(dirname "$(find /usr/lib -path '*qt6/plugins/platforms/libqxcb.so' | head -1)")
cp "$plugins/libqxcb.so" "$scratch/xonly/platforms/"
cp "$program" "$(dirname "$program")"/tarnwell-window.so "$scratch/copy/"
printf '[Paths]\nPlugins = %s\n' "$scratch/xonly" >"$scratch/copy/qt.conf"
passed=0

# says WHAT EXPECTED [ENV...] [-- PROGRAM ARGS...]: exit 1, one line on stderr that is exactly
# "tarnwell: cannot open its window: EXPECTED", nothing on stdout.
says() {
    local what=$1 expected=$2; shift 2
    local envs=() run=("$program")
    while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
    [ "${1:-}" = -- ] && { shift; run=("$@"); }
    ulimit -c 0
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DISPLAY XDG_RUNTIME_DIR="$scratch/runtime" "${envs[@]}" \
        "${run[@]}" </dev/null >"$scratch/out" 2>"$scratch/err"
    local status=$?
    [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1: $(cat "$scratch/err")"
    [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "$what: stderr is not one line: $(cat "$scratch/err")"
    [ "$(cat "$scratch/err")" = "tarnwell: cannot open its window: $expected" ] ||
        fail "$what: said '$(cat "$scratch/err")'"$'\n'"    not 'tarnwell: cannot open its window: $expected'"
    [ ! -s "$scratch/out" ] || fail "$what: wrote to stdout"
    echo "$what: $(cat "$scratch/err")"
    passed=$((passed + 1))
}

says "no display" "no display (DISPLAY and WAYLAND_DISPLAY are not set)"
says "a dead X display" "the X display :4711 does not answer" DISPLAY=:4711
if [ -e "$plugins/libqwayland-generic.so" ]; then
    says "a dead Wayland display, with the Wayland plugin" \
        "the Wayland display wayland-tarnwell-test does not answer, and no X display is set" \
        WAYLAND_DISPLAY=wayland-tarnwell-test
    says "dead Wayland and X displays" "the Wayland display wayland-tarnwell-test does not answer, nor does the X display :4711" \
        WAYLAND_DISPLAY=wayland-tarnwell-test DISPLAY=:4711
fi
says "a Wayland display, without the Wayland plugin" \
    "the Wayland display wayland-tarnwell-test needs the toolkit's Wayland plugin, which is not installed (install qt6-wayland), and no X display is set" \
    WAYLAND_DISPLAY=wayland-tarnwell-test -- "$scratch/copy/tarnwell"
says "a platform that is not installed" "QT_QPA_PLATFORM asks for 'bogus', which is not installed (installed: xcb)" \
    QT_QPA_PLATFORM=bogus DISPLAY=:4711 -- "$scratch/copy/tarnwell"
says "the clipboard keeper with no display" "no display (DISPLAY and WAYLAND_DISPLAY are not set)" \
    -- "$program" --keep-clipboard
# The toolkit's own options go to the window, ours among them that the toolkit has too.
for toolkit in "-style fusion" "-title T" "-reverse" "-platform xcb"; do
    # shellcheck disable=SC2086 # the option and its value, two words
    says "the toolkit's $toolkit" "no display (DISPLAY and WAYLAND_DISPLAY are not set)" -- "$program" $toolkit
done
echo "$passed passed, 0 failed"
