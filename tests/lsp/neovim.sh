#!/usr/bin/env bash
# Neovim (headless) as a real client of tarnwell --lsp: a module of a project opened, its
# diagnostics those of --check, a hover that reads the call, and an edit in the buffer that mends a
# finding. Skips (77) where Neovim is not installed.
#   neovim.sh TARNWELL
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
command -v nvim >/dev/null || { echo "SKIP: nvim not installed (apt-get install neovim)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/../fixtures/check/project" "$work/project"
module=$work/project/Module1.bas
status=0
fail() { echo "FAIL: $*"; status=1; }

# What --check says of the module, as the editor should show it: line, rule, message.
"$program" --check "$module" 2>/dev/null | sed -E 's/^[^:]*:([0-9]+):[0-9]+: warning: (.*) \[([a-z-]+)\]$/\1 \3 \2/' \
    | sort -n -s -k1,1 >"$work/check"
[ -s "$work/check" ] || fail "--check found nothing in the module"
magic=$(grep -m1 ' magic-number ' "$work/check" | cut -d' ' -f1)

cd "$work"
OUT=$work/shown TARNWELL=$program HOVER_LINE=5 EDIT_LINE=$magic EDIT_FROM=', 64' EDIT_TO=', vbInformation' \
    timeout 120 nvim --headless --clean -n "$module" -c "luafile $here/neovim.lua" >"$work/nvim.log" 2>&1
[ -f "$work/shown" ] || { fail "Neovim wrote nothing: $(cat "$work/nvim.log")"; exit 1; }
grep -v '^opened \|^edited \|^hover ' "$work/shown" && fail "Neovim said more than expected"

# The lines of the diagnostics' ranges may be the continued line of a call: compared by rule and
# message, in order, and by line where --check names the same line.
sed -n 's/^opened //p' "$work/shown" >"$work/opened"
cut -d' ' -f2- "$work/check" >"$work/check.words"
cut -d' ' -f2- "$work/opened" >"$work/opened.words"
if diff "$work/check.words" "$work/opened.words" >/dev/null; then echo "ok: Neovim shows --check's findings"
else fail "Neovim's diagnostics differ from --check's:"; diff "$work/check.words" "$work/opened.words"; fi
grep -q "^$magic magic-number " "$work/opened" && echo "ok: on their lines" || fail "no magic number on line $magic"

hover=$(sed -n 's/^hover //p' "$work/shown")
case $hover in
*"64 = vbInformation"*'"Saved"'*'"Orders"'*) echo "ok: the hover reads the call" ;;
*) fail "hover: $hover" ;;
esac

sed -n 's/^edited //p' "$work/shown" >"$work/edited"
# The edit mends the magic number 64 of its line; the rest stays.
expected=$(grep -v "^$magic magic-number Buttons is written as 64:" "$work/opened")
if [ "$(cat "$work/edited")" = "$expected" ]; then echo "ok: the edit in the buffer mends its finding"
else fail "after the edit:"$'\n'"$(cat "$work/edited")"$'\n'"  not"$'\n'"$expected"; fi
exit $status
