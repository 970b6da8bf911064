#!/usr/bin/env bash
# Emacs with eglot (batch) as a real client of tarnwell --lsp: a project's module opened, its
# diagnostics those of --check, a hover that reads the call, and "fix all" applied by eglot giving
# the file --fix --in-place writes. Skips (77) where Emacs or eglot is not installed.
#   eglot.sh TARNWELL
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
command -v emacs >/dev/null || { echo "SKIP: emacs not installed (apt-get install emacs-nox elpa-eglot)"; exit 77; }
emacs --batch -q --eval "(progn (package-initialize) (require 'eglot))" >/dev/null 2>&1 \
    || { echo "SKIP: eglot not installed (apt-get install elpa-eglot)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/../fixtures/check/project" "$work/project"
module=$work/project/Module1.bas
status=0
fail() { echo "FAIL: $*"; status=1; }

# --check's findings as flymake words them: "tarnwell [rule]: message", by line.
"$program" --check "$module" 2>/dev/null \
    | sed -E 's/^[^:]*:([0-9]+):[0-9]+: warning: (.*) \[([a-z-]+)\]$/\1 tarnwell [\3]: \2/' >"$work/check"
[ -s "$work/check" ] || fail "--check found nothing in the module"
cp "$module" "$work/fixed-by-check.bas"
"$program" --check --fix --in-place "$work/fixed-by-check.bas" >/dev/null 2>&1

OUT=$work/shown TARNWELL=$program MODULE=$module HOVER_LINE=5 FIXED=$work/fixed-by-eglot.bas \
    timeout 120 emacs --batch -q -l "$here/eglot.el" >"$work/shown" 2>"$work/emacs.log"
sed -n 's/^diagnostic //p' "$work/shown" >"$work/diagnostics"
# The ranges of a continued call's findings may start on its next line: compared without lines,
# and with them where --check names the line the range starts on.
if [ "$(cut -d' ' -f2- "$work/diagnostics")" = "$(cut -d' ' -f2- "$work/check")" ]; then
    echo "ok: eglot shows --check's findings"
else
    fail "eglot's diagnostics differ from --check's:"; diff <(cut -d' ' -f2- "$work/check") <(cut -d' ' -f2- "$work/diagnostics")
    tail -5 "$work/emacs.log"
fi
grep -q "^9 tarnwell \[magic-number\]: Buttons is written as 64" "$work/diagnostics" && echo "ok: on their lines" \
    || fail "no magic number 64 on line 9"
case $(sed -n 's/^hover //p' "$work/shown") in
*"64 = vbInformation"*'"Saved"'*'"Orders"'*) echo "ok: the hover reads the call" ;;
*) fail "hover: $(sed -n 's/^hover //p' "$work/shown")" ;;
esac
if cmp -s "$work/fixed-by-eglot.bas" "$work/fixed-by-check.bas"; then echo "ok: fix all is --fix --in-place"
else fail "fix all through eglot differs from --fix:"; diff "$work/fixed-by-check.bas" "$work/fixed-by-eglot.bas" | head; fi
exit $status
