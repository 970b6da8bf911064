# The start every command-line test shares, sourced as `. lib.sh PROGRAM`: the counts and how a
# case fails or passes, a folder of its own that goes away with it, and the fixtures copied there.
# PROGRAM is a command (the Windows tests hand over one that runs the exe under Wine).
set -uo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
passed=0 failed=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 # the system's own words for errors, in English
unset DISPLAY WAYLAND_DISPLAY

# The fixtures copied out of this repository and made the current folder: a fixture outside any
# repository is a project of its own, as a user's folder is, not a part of Tarnwell's.
fixtures() {
    cp -r "$here/../fixtures" "$work/fixtures" && cd "$work/fixtures"
}

# The closing line that CTest's log and a person read; the status says whether all passed.
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
