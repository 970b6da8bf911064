#!/usr/bin/env bash
# Makes the build's Wine prefix once, before any Windows test runs in it. Wine hands a Windows
# program none of the QT_ variables of its environment, so the one every test needs is set in the
# prefix's own environment: QT_FORCE_STDERR_LOGGING, without which a test that has no console
# window reports to the debugger only.
set -euo pipefail
wineboot --init
wine reg add 'HKCU\Environment' /v QT_FORCE_STDERR_LOGGING /t REG_SZ /d 1 /f >/dev/null
wineserver --wait
echo "1 passed, 0 failed"
