#!/usr/bin/env bash
# The Windows installer under Wine: an older version installs, this one replaces it in place, the
# installed program starts from Program Files with a Start-menu shortcut and an entry under Apps
# that names the version and the contact, and it uninstalls without a trace.
# Needs an X server (DISPLAY) and the Wine prefix of the build; the argument is the .msi.
set -euo pipefail
source "$(dirname "$0")/../x11/lib.sh"
msi=$(realpath "$1")
wxs_dir=$(dirname "$msi")/packaging/windows/msi
drive=$(winepath -u 'C:\' 2>/dev/null)
program="${drive}Program Files/Tarnwell/tarnwell.exe"
# The all-users Start menu; Wine's installer puts a per-machine shortcut in the user's own.
shortcuts=("${drive}ProgramData/Microsoft/Windows/Start Menu/Programs/Tarnwell.lnk"
    "${drive}users/$(whoami)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tarnwell.lnk")
shortcut_there() { [ -f "${shortcuts[0]}" ] || [ -f "${shortcuts[1]}" ]; }
older=$(mktemp -d)
trap 'rm -rf "$older"' EXIT

entries() { # the Apps entries for Tarnwell, one line each: version and contact
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r' |
        awk '/^HKEY/ { key = $0; name = ""; version = ""; contact = "" }
             $1 == "DisplayName" { name = $3 } $1 == "DisplayVersion" { version = $3 } $1 == "Contact" { contact = $3 }
             name == "Tarnwell" && version != "" && contact != "" { print version, contact; name = "" }'
}
log=$older/msiexec.log
# msiexec ARGS...: runs the installer silently. Wine's installer has, once in many runs on a loaded
# machine, failed a step that passes again unchanged; so a failure is told in full (the status and
# the end of the installer's log) and tried once more after Wine's processes have settled. A second
# failure fails the test.
msiexec() {
    local try status
    for try in 1 2; do
        status=0
        wine msiexec "$@" /qn /l*v "$(winepath -w "$log")" >/dev/null 2>&1 || status=$?
        [ $status -eq 0 ] && return 0
        echo "msiexec $* ended with status $status (try $try); the end of its log:"
        tr -d '\r' <"$log" | tail -n 40
        timeout 60 wineserver --wait || true
    done
    return $status
}

# An earlier version first, from the same recipe.
(cd "$wxs_dir" && wixl -a x64 -D Version=1.2.0 -o "$older/tarnwell-1.2.msi" tarnwell.wxs 2>/dev/null)
msiexec /i "$older/tarnwell-1.2.msi" || fail "the older installer did not install"
[ "$(entries | awk '{ print $1 }')" = 1.2.0 ] || fail "after installing 1.2 the entries are: $(entries)"

msiexec /i "$msi" || fail "the installer did not install"
[ "$(entries | wc -l)" -eq 1 ] || fail "the upgrade left more than one entry: $(entries)"
read -r installed contact <<<"$(entries)"
[ "$installed" = "$version.0" ] || fail "the entry says version $installed"
[ "$contact" = "$(msiinfo export "$msi" Property | tr -d '\r' | awk '$1 == "ARPCONTACT" { print $2 }')" ] || fail "the entry's contact is $contact"
[ -f "$program" ] || fail "no $program"
shortcut_there || fail "no Start-menu shortcut at ${shortcuts[*]}"
cmp -s "$program" "$wxs_dir/tarnwell.exe" || fail "the installed program is not the one built"

# The installed program starts and ends as a user ends it, with CHIUDI.
start_program wine "$program"
trap 'kill $pid 2>/dev/null || true; rm -rf "$older"' EXIT
xdotool mousemove --sync --window "$window" 456 196 # CHIUDI
sleep 0.1
xdotool click 1
program_ends CHIUDI
trap 'rm -rf "$older"' EXIT

msiexec /x "$msi" || fail "the installer did not uninstall"
[ ! -e "$program" ] || fail "$program is still there"
! shortcut_there || fail "the shortcut is still there"
[ -z "$(entries)" ] || fail "the Apps entry is still there: $(entries)"
# The installer's service and Wine's desktop end here, not in the middle of the next test.
timeout 60 wineserver --wait || fail "Wine's processes did not end after the uninstall"
echo "1 passed, 0 failed"
