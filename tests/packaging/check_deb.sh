#!/usr/bin/env bash
# Builds the .deb from this build tree and checks what it holds and what it declares.
#   check_deb.sh BUILD_DIR
set -euo pipefail
build=$1
version=${TARNWELL_VERSION:?the tests take the version from CTest}
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -G DEB -B "$out" >/dev/null) || fail "cpack did not build the package"
deb=$(ls "$out"/tarnwell_"$version"_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no tarnwell_${version}_*.deb in $(ls "$out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarnwell ] || fail "package is named $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version is $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture is $(field Architecture)"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins fonts-liberation; do
    grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done

[ "$(field Recommends)" = 'qt6-wayland, wl-clipboard, xdg-utils' ] || fail "Recommends is '$(field Recommends)'"

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/tarnwell \
    ./usr/lib/tarnwell/tarnwell-window.so \
    ./usr/share/applications/org.tarnwell.Tarnwell.desktop \
    ./usr/share/metainfo/org.tarnwell.Tarnwell.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.tarnwell.Tarnwell.svg \
    ./usr/share/icons/hicolor/48x48/apps/org.tarnwell.Tarnwell.png \
    ./usr/share/icons/hicolor/256x256/apps/org.tarnwell.Tarnwell.png \
    ./usr/share/doc/tarnwell/copyright; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

dpkg-deb -x "$deb" "$out/root"
file "$out/root/usr/bin/tarnwell" | grep -q ELF || fail "usr/bin/tarnwell is not a program"
grep -q '^License: Expat' "$out/root/usr/share/doc/tarnwell/copyright" || fail "the copyright file names no MIT (Expat) licence"
# Unpacked where it would be installed, the program finds its window module: the command line
# answers, and the window comes up (it is still running when stopped) instead of failing to load.
[ "$("$out/root/usr/bin/tarnwell" --version)" = "tarnwell $version" ] || fail "the unpacked tarnwell --version"
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$out/root/usr/bin/tarnwell" 2>"$out/window.err" || status=$?
[ "$status" -eq 124 ] || fail "the unpacked program did not open its window (status $status): $(cat "$out/window.err")"
grep -qx 'Exec=tarnwell' "$out/root/usr/share/applications/org.tarnwell.Tarnwell.desktop" || fail "desktop entry does not start tarnwell"
echo "1 passed, 0 failed"
