#!/usr/bin/env bash
# tarnwell --check --fix on modules of our own, written here with iconv in the code pages VB files
# come in (UTF-8 in a folder with a blank and a file name beyond ASCII, Windows-1252, Shift-JIS whose
# letters hold backslash bytes, Arabic with a right-to-left mark, UTF-16 with its BOM), with CR LF
# and LF: the diff is
# applied by patch -p1 and checked by git apply; no byte changes outside the lines the fixes edit;
# the mended lines are what a VB programmer writes; LibreOffice Basic runs every module before and
# after and sees the same prompt, buttons and title at each call; --in-place writes the same bytes,
# keeps the mode, refuses standard input. Needs no display.
#     fix.sh TARNWELL [PYTHON]   (without PYTHON the Basic judge is left out)
. "$(dirname "$0")/lib.sh" "$(realpath "$1")"
python=${2:-}
run() { "$program" "$@"; }

# module CODEPAGE LINE-END PATH: standard input (UTF-8, LF) written at PATH in the code page.
# UTF-16LE gets its byte-order mark, as Windows writes it.
module() {
    mkdir -p "$(dirname "$2")"
    if [ "$1" = UTF-16LE ]; then printf '\xff\xfe' >"$2"; else : >"$2"; fi
    if [ "$3" = crlf ]; then sed 's/$/\r/' | iconv -f UTF-8 -t "$1" >>"$2"; else iconv -f UTF-8 -t "$1" >>"$2"; fi
}
mkdir -p "$work/orig"
cd "$work/orig"
module UTF-8 "Mein Projekt/Módulo 1.bas" crlf <<'VB'
Attribute VB_Name = "Modulo1"
Sub Ask()
    Dim answer
    MsgBox "Save changes?", 36, "Editor"
    answer = MsgBox("Delete?", 4 + 32 + 256)
    MsgBox "b", 16 : MsgBox "c", 64
    If MsgBox("Retry?", &H35&) = vbRetry Then answer = 1
    MsgBox "Fine", 0
End Sub
Sub Texts()
    MsgBox "Größe: 3 €", 64, "Ünits"
    MsgBox "a‮b" & vbCrLf & "c", vbOKOnly
    MsgBox "x" & "‎", vbInformation
    MsgBox "y", 4 _
        + 48
End Sub
VB
module CP1252 "Réponse.bas" crlf <<'VB'
Attribute VB_Name = "Reponse"
Sub Main()
    MsgBox "Café … 5 € — “quoted”", 48, "Atenção"
    r = MsgBox("Sí o no?", 4 + 32)
End Sub
VB
module CP932 sjis.bas lf <<'VB'
Sub Main()
    MsgBox "保存しますか？", 36, "確認"
    MsgBox "表示ソフト", 64
End Sub
VB
module CP1256 arabic.bas crlf <<'VB'
Sub Main()
    MsgBox "مرحبا‏ 1", 1 + 48, "تنبيه"
End Sub
VB
module UTF-16LE Unicode.vbs crlf <<'VB'
Sub Main()
    MsgBox "Ελληνικά ‮x", 4 + 64, "Δ"
End Sub
VB
chmod 751 sjis.bas
cd "$work"

# Each set: NAME, the file, its code page for iconv and Python, the --codepage to give, the lines the
# fixes must leave (in UTF-8), and whether the file has CR LF.
sets=(
    "utf8|Mein Projekt/Módulo 1.bas|UTF-8|utf-8||crlf"
    "cp1252|Réponse.bas|CP1252|cp1252|1252|crlf"
    "cp932|sjis.bas|CP932|cp932|932|lf"
    "cp1256|arabic.bas|CP1256|cp1256|1256|crlf"
    "utf16|Unicode.vbs|UTF-16|utf-16||crlf"
)
declare -A wanted
wanted[utf8]='    MsgBox "Save changes?", vbQuestion + vbYesNo, "Editor"
    answer = MsgBox("Delete?", vbQuestion + vbYesNo + vbDefaultButton2)
    MsgBox "b", vbCritical : MsgBox "c", vbInformation
    If MsgBox("Retry?", vbExclamation + vbRetryCancel) = vbRetry Then answer = 1
    MsgBox "Fine", 0
    MsgBox "Größe: 3 €", vbInformation, "Ünits"
    MsgBox "a" & ChrW(8238) & "b" & vbCrLf & "c", vbOKOnly
    MsgBox "x" & ChrW(8206), vbInformation
    MsgBox "y", vbExclamation + vbYesNo'
wanted[cp1252]='    MsgBox "Café … 5 € — “quoted”", vbExclamation, "Atenção"
    r = MsgBox("Sí o no?", vbQuestion + vbYesNo)'
wanted[cp932]='    MsgBox "保存しますか？", vbQuestion + vbYesNo, "確認"
    MsgBox "表示ソフト", vbInformation'
wanted[utf16]='    MsgBox "Ελληνικά " & ChrW(8238) & "x", vbInformation + vbYesNo, "Δ"'
wanted[cp1256]='    MsgBox "مرحبا" & ChrW(8207) & " 1", vbExclamation + vbOKCancel, "تنبيه"'
ascii_wanted='    MsgBox "Gr" & ChrW(246) & ChrW(223) & "e: 3 " & ChrW(8364), vbInformation, ChrW(220) & "nits"'

# unchanged_outside DIFF OLD NEW: the old and new files are the same byte for byte once the lines
# the diff takes out and puts in are left out of each.
unchanged_outside() {
    awk -v want=old '
        /^@@ / { split($2, o, ","); split($3, n, ","); ol = -o[1]; nl = n[1] + 0; inhunk = 1; next }
        !inhunk { next }
        /^ / { ol++; nl++; next }
        /^-/ { print "old " ol++; next }
        /^\+/ { print "new " nl++; next }' "$1" >"$work/edited"
    for side in old new; do
        awk -v side=$side 'NR == FNR { if ($1 == side) skip[$2] = 1; next } !(FNR in skip)' \
            "$work/edited" "$([ $side = old ] && echo "$2" || echo "$3")" >"$work/kept.$side"
    done
    cmp -s "$work/kept.old" "$work/kept.new"
}

judged=()
for set in "${sets[@]}"; do
    IFS='|' read -r name file iconvname pyname codepage ends <<<"$set"
    for ascii in "" --ascii; do
        [ -n "$ascii" ] && [ "$name" != utf8 ] && continue
        what="$name${ascii:+ $ascii}"
        rm -rf "$work/patched" "$work/applied"
        cp -a "$work/orig" "$work/patched"
        cp -a "$work/orig" "$work/applied"
        (cd "$work/orig" && run --check --fix $ascii ${codepage:+--codepage $codepage} "$file" \
            >"$work/$name.diff" 2>"$work/$name.err"); status=$?
        [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1 ($(cat "$work/$name.err"))"
        grep -q "warning: .*\[magic-number\]$" "$work/$name.err" || fail "$what: the findings are not on standard error"
        if ! head -2 "$work/$name.diff" | grep -qxF -e "--- a/$file"$'\t' -e "--- a/$file"; then
            fail "$what: the diff does not name a/$file: $(head -2 "$work/$name.diff")"; continue
        fi
        if ! (cd "$work/patched" && patch -p1 --batch --no-backup-if-mismatch -s <"$work/$name.diff"); then
            fail "$what: patch -p1 does not apply the diff"; continue
        fi
        (cd "$work/applied" && git apply --check "$work/$name.diff") || fail "$what: git apply --check refuses it"
        unchanged_outside "$work/$name.diff" "$work/orig/$file" "$work/patched/$file" ||
            fail "$what: bytes outside the edited lines changed: $(diff "$work/kept.old" "$work/kept.new" | head -5)"
        # The mended lines, read in the file's own code page, with its line ends.
        text=$(iconv -f "$iconvname" -t UTF-8 "$work/patched/$file") || fail "$what: the patched file is not $iconvname"
        expected=${wanted[$name]}
        [ -n "$ascii" ] && expected="$(grep -vF 'Größe' <<<"$expected")"$'\n'"$ascii_wanted"
        cr=$([ "$ends" = crlf ] && printf '\r')
        while IFS= read -r line; do
            grep -qxF "$line$cr" <<<"$text" || fail "$what: no line $line"
        done <<<"$expected"
        if [ "$ends" = crlf ] && grep -qv $'\r$' <<<"$text"; then fail "$what: a line lost its CR"; fi
        [ "$ends" = lf ] && grep -q $'\r' <<<"$text" && fail "$what: a CR came in"
        # Fixed once, there is nothing more to fix.
        (cd "$work/patched" && run --check --fix $ascii ${codepage:+--codepage $codepage} "$file" \
            >"$work/again.diff" 2>/dev/null)
        [ -s "$work/again.diff" ] && fail "$what: a second --fix still changes: $(cat "$work/again.diff")"
        cp "$work/patched/$file" "$work/$name${ascii:+-ascii}.fixed"
        judged+=("$pyname" "$work/orig/$file" "$work/$name${ascii:+-ascii}.fixed")
        pass
    done
done

# What has no fix is said, at its call, and left: the diff is empty.
printf 'Sub Main()\r\n    MsgBox "x", 80\r\n    MsgBox "y", vbOKCancel + VBAlert + 16\r\nEnd Sub\r\n' >"$work/orig/notes.bas"
(cd "$work/orig" && run --check --fix notes.bas >"$work/notes.diff" 2>"$work/notes.err"); status=$?
[ "$status" -eq 1 ] || fail "notes: exit status $status"
[ -s "$work/notes.diff" ] && fail "notes: a diff: $(cat "$work/notes.diff")"
grep -qxF "notes.bas:2:5: note: not mended: the icon value 80 is no icon [magic-number]" "$work/notes.err" ||
    fail "notes: $(cat "$work/notes.err")"
grep -q "^notes.bas:3:5: note: not mended: Buttons holds VBAlert, .* \[magic-number\]$" "$work/notes.err" ||
    fail "notes: $(cat "$work/notes.err")"
pass

# Standard input gets its diff; --in-place refuses it before anything is written.
out=$(printf 'MsgBox "x", 36\n' | run --check --fix - 2>/dev/null)
[ "$out" = $'--- a/-\n+++ b/-\n@@ -1 +1 @@\n-MsgBox "x", 36\n+MsgBox "x", vbQuestion + vbYesNo' ] || fail "standard input: $out"
err=$(printf 'MsgBox "x", 36\n' | run --check --fix --in-place - "$work/orig/sjis.bas" 2>&1 >/dev/null); status=$?
[ "$status" -eq 2 ] && [ "$err" = "tarnwell: --in-place does not write standard input: leave out - or --in-place" ] ||
    fail "--in-place -: $status $err"
cmp -s "$work/orig/sjis.bas" <(iconv -f UTF-8 -t CP932 <<<'Sub Main()
    MsgBox "保存しますか？", 36, "確認"
    MsgBox "表示ソフト", 64
End Sub') || fail "--in-place - wrote a file"
pass

# --in-place writes what the diff gives, byte for byte, in the file's mode.
cp -a "$work/orig" "$work/inplace"
for set in "${sets[@]}"; do
    IFS='|' read -r name file iconvname pyname codepage ends <<<"$set"
    (cd "$work/inplace" && run --check --fix --in-place ${codepage:+--codepage $codepage} "$file" \
        >"$work/inplace.out" 2>"$work/inplace.err"); status=$?
    [ "$status" -eq 1 ] || fail "--in-place $name: exit status $status ($(cat "$work/inplace.err"))"
    [ -s "$work/inplace.out" ] && fail "--in-place $name printed $(cat "$work/inplace.out")"
    cmp "$work/inplace/$file" "$work/$name.fixed" || fail "--in-place $name: not the bytes the diff gives"
    [ "$(stat -c %a "$work/inplace/$file")" = "$(stat -c %a "$work/orig/$file")" ] ||
        fail "--in-place $name: mode $(stat -c %a "$work/inplace/$file")"
done
[ "$(stat -c %a "$work/inplace/sjis.bas")" = 751 ] || fail "--in-place: the mode of sjis.bas is not kept"
leftover=$(diff <(cd "$work/orig" && find . | sort) <(cd "$work/inplace" && find . | sort))
[ -z "$leftover" ] || fail "--in-place left $leftover"
pass

# A prompt whose ChrW spelling passes the 1,023 characters a VB editor takes on a line: continued
# over lines in a module; kept on one in a script, whose host takes any length.
mkdir -p "$work/long"
cyrillic=$(printf 'Ж%.0s' $(seq 120))
printf 'Sub A()\r\n    MsgBox "%s", vbOKOnly\r\nEnd Sub\r\n' "$cyrillic" >"$work/long/Long.bas"
cp "$work/long/Long.bas" "$work/Long.orig"
printf 'MsgBox "%s", vbOKOnly\r\n' "$cyrillic" >"$work/long/long.vbs"
(cd "$work/long" && run --check --fix --ascii Long.bas long.vbs >"$work/long.diff" 2>"$work/long.err")
(cd "$work/long" && patch -s -p1 <"$work/long.diff") || fail "long lines: the diff does not apply: $(cat "$work/long.err")"
[ "$(awk '{ if (length($0) > 1024) n++ } END { print n + 0 }' "$work/long/Long.bas")" -eq 0 ] &&
    [ "$(grep -c ' & _.$' "$work/long/Long.bas")" -ge 1 ] || fail "long lines: the module: $(cat "$work/long/Long.bas")"
[ "$(wc -l <"$work/long/long.vbs")" -eq 1 ] && grep -q 'ChrW(1046)' "$work/long/long.vbs" ||
    fail "long lines: the script: $(head -c 300 "$work/long/long.vbs")"
judged+=(utf-8 "$work/Long.orig" "$work/long/Long.bas")
pass

# A character that cannot be read costs only the call beside it: each fix is read back on its lines.
{
    printf 'Sub A()\r\n    If MsgBox("a", 16) = vbYes Then\0\r\n'
    for i in $(seq 2000); do printf '    MsgBox "x%d", 36\r\n' "$i"; done
    printf 'End Sub\r\n'
} >"$work/nul.bas"
(cd "$work" && run --check --fix nul.bas >"$work/nul.diff" 2>"$work/nul.err")
[ "$(grep -c '^+    MsgBox "x[0-9]*", vbQuestion + vbYesNo' "$work/nul.diff")" -eq 2000 ] ||
    fail "a NUL byte: $(grep -c '^+' "$work/nul.diff") lines mended; $(tail -2 "$work/nul.err")"
pass

# The judge: LibreOffice Basic runs each module before and after its fixes (every code page, read
# as the VB editor reads it).
if [ -n "$python" ]; then
    "$python" "$here/../basic/fixed_calls.py" "${judged[@]}" || fail "Basic sees other calls after the fixes"
    pass
fi

finish
