#!/usr/bin/env bash
# What the Windows program is, read off the file: one GUI-subsystem exe for x86-64 that loads only
# the system's own DLLs (no MinGW runtime, no Qt DLL beside it), with the program's icon and its
# version; and what the zip beside it holds. Arguments: tarnwell.exe and the zip.
set -euo pipefail
source "$(dirname "$0")/../x11/lib.sh"
exe=$1 zip=$2
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q '^Magic.*20b' <<<"$headers" || fail "not a 64-bit PE file"
grep -qE '^Subsystem\s+00000002' <<<"$headers" || fail "not a GUI-subsystem program"
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]')
[ -n "$dlls" ] || fail "imports no DLL at all?"
while read -r dll; do
    case "$dll" in
    lib*.dll | qt6*.dll | *mingw* | *gcc* | *stdc++* | *pthread*) fail "needs $dll, which Windows does not have" ;;
    esac
done <<<"$dlls"
resources=$(x86_64-w64-mingw32-windres -i "$exe" -O rc 2>/dev/null)
grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "the program carries no icon"
grep -qF "VALUE \"ProductVersion\", \"$version\"" <<<"$resources" || fail "the version resource does not say $version"
grep -qF 'VALUE "ProductName", "Tarnwell"' <<<"$resources" || fail "the version resource does not name Tarnwell"

listing=$(cmake -E tar tf "$zip")
for f in tarnwell.exe LICENSE.txt Qt-LGPL-3.0.txt Qt-GPL-3.0.txt Qt-NOTICE.txt LiberationSans-LICENSE.txt; do
    grep -qx "tarnwell-$version/$f" <<<"$listing" || fail "the zip lacks tarnwell-$version/$f"
done
echo "1 passed, 0 failed"
