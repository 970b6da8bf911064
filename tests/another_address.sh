#!/usr/bin/env bash
# The contact address is set when configuring; any address configure accepts must pass the window's
# and the commands' tests. Builds those two tests with another address and runs them.
#   another_address.sh SOURCE_DIR BUILD_DIR ADDRESS
set -euo pipefail
source=$1 build=$2 address=$3
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    "-DTARNWELL_CONTACT_EMAIL=$address" >/dev/null
cmake --build "$build" --target tst_form1 tst_commands >/dev/null
grep -qF "\"$address\"" "$build/mainwindow/generated/mainwindow/contact.h" || { echo "FAIL: $address not configured"; exit 1; }
cd "$build"
QT_QPA_PLATFORM=offscreen tests/tst_form1 -silent
QT_QPA_PLATFORM=offscreen tests/tst_commands -silent
echo "1 passed, 0 failed"
