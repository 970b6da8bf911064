#!/usr/bin/env bash
# What a project is for tarnwell --check: a .vbp's members (backslashes, another case, one outside
# its folder, one missing), repositories side by side (a VB6 module's own MsgBox serves its
# repository's modules, never a script nor another repository), a file checked alone getting the
# verdict it gets in its folder, one code page for a Windows-1256 project where one file alone
# would be read as Cyrillic, and a UTF-8 form in that project, written anew in Windows-1256 by
# --fix and read back the same. Needs no display; git makes the repositories.
. "$(dirname "$0")/lib.sh" "$(realpath "$1")"
cd "$work"
run() { "$program" "$@" >"$work/out" 2>"$work/err"; }
crlf() { sed 's/$/\r/'; }
# expect WHAT STATUS GREP-PATTERN...: the exit status, and each pattern a line of standard output
# or error.
expect() {
    local what=$1 status=$2 got=$3
    shift 3
    if [ "$got" -ne "$status" ]; then fail "$what: exit status $got, not $status: $(cat "$work/err")"; return; fi
    for pattern in "$@"; do
        if [[ $pattern == '!'* ]]; then
            ! grep -qE -- "${pattern#!}" "$work/out" "$work/err" || { fail "$what: said /${pattern#!}/: $(cat "$work/out" "$work/err")"; return; }
        else
            grep -qE -- "$pattern" "$work/out" "$work/err" || { fail "$what: no /$pattern/ in: $(cat "$work/out" "$work/err")"; return; }
        fi
    done
    pass
}

# A VB6 project: members with backslashes and another case, a class outside its folder, one missing,
# and a module it does not list.
mkdir -p vb6/App/Mods vb6/App/Forms vb6/Shared
printf 'Type=Exe\nModule=Util; Mods\\util.BAS\nForm=Forms\\Main.frm\nClass=CItem; ..\\Shared\\Item.cls\nModule=Gone; Mods\\Gone.bas\n' |
    crlf >vb6/App/App.vbp
printf 'Attribute VB_Name = "Util"\nSub A()\n    MsgBox "a", 36\nEnd Sub\n' | crlf >vb6/App/Mods/Util.bas
printf 'VERSION 5.00\nBegin VB.Form Main\n   Caption = "MsgBox 16"\nEnd\nAttribute VB_Name = "Main"\nPrivate Sub Form_Load()\n    MsgBox "b", 48\nEnd Sub\n' |
    crlf >vb6/App/Forms/Main.frm
printf 'VERSION 1.0 CLASS\nAttribute VB_Name = "CItem"\nSub C()\n    MsgBox "c", 64\nEnd Sub\n' | crlf >vb6/Shared/Item.cls
printf 'Sub S()\n    MsgBox "stray", 16\nEnd Sub\n' | crlf >vb6/App/Stray.bas
run --check vb6/App/App.vbp
expect "a .vbp checks its members" 2 $? \
    '^vb6/App/Mods/Util.bas:3:5: warning: .*\[magic-number\]$' '^vb6/App/Forms/Main.frm:7:5: .*\[magic-number\]$' \
    '^vb6/Shared/Item.cls:4:5: .*\[magic-number\]$' '^tarnwell: vb6/App/Mods/Gone.bas: listed in vb6/App/App.vbp, but no such file$' \
    '!Stray' '^3 calls in 3 files, 3 findings: magic-number 3; 1 path could not be read$'
run --check vb6/App
expect "the project's folder: every file, listed or not" 1 $? '^vb6/App/Stray.bas:2:5' '^vb6/App/Mods/Util.bas:3:5'
# VB6's runtime knows constants VBA does not: in a VB6 project they compile, and mean something else.
printf 'Sub D()\n    MsgBox "d", vbOKOnly + vbDefault\nEnd Sub\n' | crlf >vb6/App/Stray.bas
run --check vb6/App/Stray.bas
expect "a VB6 constant in a VB6 project" 1 $? \
    '^vb6/App/Stray.bas:2:5: warning: vbDefault is a VB6 constant for something else than MsgBox \(MousePointerConstants, 0\): the box takes its value, 0 \[unknown-constant\]$'
cp vb6/App/Stray.bas "$work/alone.bas"
run --check "$work/alone.bas"
expect "the same name out of VB6" 1 $? 'vbDefault is no VBA constant'
# VBA saved as .vb, as exports often are: the VBA editor reads it, in the system's code page.
printf 'Attribute VB_Name = "Sheet"\nSub S()\n    MsgBox "Caf\xc3\xa9"\nEnd Sub\n' | crlf >"$work/vba.vb"
printf 'Imports System\nModule M\n    Sub S()\n        MsgBox("Caf\xc3\xa9")\n    End Sub\nEnd Module\n' | crlf >"$work/net.vb"
run --check "$work/vba.vb" "$work/net.vb"
expect "VBA in a .vb file, and VB.NET" 1 $? "^$work/vba.vb:3:5: .*\\[non-ascii-text\\]$" "!net.vb"
run --check vb6/App/App.vbp --format jsonl
/usr/bin/python3 - "$work/out" <<'PY' || fail "a .vbp in JSON Lines"
import json, sys
records = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
assert [r["file"] for r in records if "calls" in r] == ["vb6/App/Mods/Util.bas", "vb6/App/Forms/Main.frm", "vb6/Shared/Item.cls"], records
assert [r for r in records if "error" in r and "line" not in r][0]["file"] == "vb6/App/Mods/Gone.bas"
PY

# Two repositories side by side: one with a VB6 module's own MsgBox and a script, the other with
# scripts only.
mkdir -p repos/forms repos/scripts
git -C repos/forms init -q && git -C repos/scripts init -q
printf 'Attribute VB_Name = "Dialogs"\nPublic Function MsgBox(Prompt As String, Optional Buttons As Long = 0) As Long\n    MsgBox = VBA.MsgBox(Prompt, Buttons + vbMsgBoxSetForeground)\nEnd Function\n' |
    crlf >repos/forms/Dialogs.bas
mkdir -p repos/forms/src
printf 'Attribute VB_Name = "Orders"\nSub Done()\n    MsgBox "Saved", 64\nEnd Sub\n' | crlf >repos/forms/src/Orders.bas
printf 'MsgBox "Copied", 64\n' >repos/forms/copy.vbs
printf 'MsgBox "Hello", 64\n' >repos/scripts/hello.vbs
run --check repos
expect "a module's MsgBox serves its repository's modules alone" 1 $? \
    '^repos/forms/copy.vbs:1:1: .*\[magic-number\]$' '^repos/scripts/hello.vbs:1:1: .*\[magic-number\]$' '!Orders.bas:' \
    '^4 calls in 4 files, 2 findings: magic-number 2; 1 call goes to the program.s own MsgBox$'
run --check repos/forms/src/Orders.bas
expect "a file alone gets its folder's verdict" 0 $? '^1 call in 1 file, 0 findings; 1 call goes to the program.s own MsgBox$'
(cd repos/forms/src && "$program" --check Orders.bas >"$work/out" 2>"$work/err")
expect "a file alone, from its own folder" 0 $? '^1 call in 1 file, 0 findings; 1 call goes to the program.s own MsgBox$'
run --check --format jsonl repos/forms/src/Orders.bas
grep -q '"shadowed":"repos/forms/Dialogs.bas:2"' "$work/out" || fail "the MsgBox a lone file's call goes to: $(cat "$work/out")"
pass

# A Windows-1256 project: one of its modules is too short for its code page to be told alone.
mkdir -p persian/src
git -C persian init -q
module1256() { printf 'Attribute VB_Name = "%s"\nSub %s()\n    MsgBox "%s", vbInformation, "%s"\nEnd Sub\n' "$2" "$2" "$3" "$4" |
    crlf | iconv -f UTF-8 -t CP1256 >"persian/src/$1"; }
module1256 Orders.bas Orders "سفارش شما با موفقيت ثبت شد" "سفارشات"
module1256 Customers.bas Customers "مشتري جديد اضافه شد" "مشتريان"
module1256 Reports.bas Reports "گزارش آماده چاپ است" "گزارشها"
module1256 Short.bas Short "خطا" "پيام"
printf 'MsgBox "\xce\xd8\xc7"\n' | crlf >"$work/alone.bas" # the same word, in no project
run --check --format jsonl "$work/alone.bas"
grep -q '"encoding":"Windows-1256"' "$work/out" && echo "note: the lone word is now read as Windows-1256 alone too"
run --check --format jsonl persian
/usr/bin/python3 - "$work/out" <<'PY' || fail "one code page for the project"
import json, sys
records = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
files = {r["file"]: r for r in records if "calls" in r}
assert len(files) == 4 and all((f["encoding"], f["codepage"], f["how"]) == ("windows-1256", 1256, "project") for f in files.values()), files
calls = {r["file"]: r for r in records if "line" in r}
assert calls["persian/src/Short.bas"]["prompt"] == "خطا", calls["persian/src/Short.bas"]
PY
run --check --format jsonl persian/src/Short.bas
grep -q '"prompt":"خطا"' "$work/out" || fail "the short module alone, in its repository: $(cat "$work/out")"
pass

# A form saved as UTF-8 in that project: the VB editor would read its Persian as Windows-1256.
printf 'VERSION 5.00\nBegin VB.Form Main\n   Caption = "سفارشات"\nEnd\nAttribute VB_Name = "Main"\nPrivate Sub Form_Load()\n    MsgBox "خوش آمديد", 64\nEnd Sub\n' |
    crlf >persian/src/Main.frm
cp persian/src/Main.frm "$work/Main.utf8"
run --check persian
expect "a UTF-8 form among Windows-1256 modules" 1 $? \
    '^persian/src/Main.frm:3:15: warning: the file is saved in UTF-8, and the rest of its project in Windows-1256: the VB editor reads it in Windows-1256 and its text comes out as other characters \(سفارشات as .*\) \[file-encoding\]$' \
    '^persian/src/Main.frm:7:5: .*\[magic-number\]$' '!non-ascii-text'
run --check --fix persian
status=$?
cp "$work/out" "$work/fix.diff"
expect "the form written anew" 1 $status '^1 call mended in 1 file, 1 file written anew in Windows-1256$'
patch -s -p1 <"$work/fix.diff" || fail "patch did not apply the diff"
iconv -f CP1256 -t UTF-8 persian/src/Main.frm | sed 's/vbInformation/64/' | cmp -s - "$work/Main.utf8" ||
    fail "the form does not read back as its text: $(iconv -f CP1256 -t UTF-8 persian/src/Main.frm)"
run --check persian
expect "mended, nothing is left" 0 $? '^5 calls in 5 files, 0 findings; 5 files read as Windows-1256 \(project\)$'
pass

# A Korean project holding a control taken from elsewhere, whose Danish menu is no Korean: the
# control is read in its own code page, and does not make the project Windows-1252.
mkdir -p korean/Controls korean/src
git -C korean init -q
module949() { printf 'Attribute VB_Name = "%s"\nSub %s()\n    MsgBox "%s", vbInformation, "%s"\nEnd Sub\n' "$2" "$2" "$3" "$4" |
    crlf | iconv -f UTF-8 -t CP949 >"korean/src/$1"; }
module949 Download.bas Download "다운로드가 중지되었습니다." "알림"
module949 Options.bas Options "설정을 저장하시겠습니까?" "설정"
module949 Main.bas Main "실행 파일 경로가 지정되지 않았습니다." "오류"
printf 'VERSION 5.00\nBegin VB.UserControl RichText\nEnd\nAttribute VB_Name = "RichText"\nConst Menu = "&Klip|K&opier|S\xe6t &ind"\n' |
    crlf >korean/Controls/RichText.ctl
# A Russian project whose first files in the walk hold nothing but decoration: every file's words
# count, not those of the first few.
mkdir -p russian/Class russian/src
git -C russian init -q
decoration=$(printf "' "; printf '\xa4%.0s' $(seq 96))
for i in 1 2 3 4 5; do
    { printf 'VERSION 1.0 CLASS\nAttribute VB_Name = "Sort%s"\n' $i; for j in $(seq 40); do echo "$decoration"; done; } |
        crlf >russian/Class/Sort$i.cls
done
for m in Main Update Files Lang Options Report Drivers Hwid; do
    { printf 'Attribute VB_Name = "%s"\n' $m
      for j in $(seq 30); do echo "' Основные параметры программы и переменные проекта (название, версия и т.д)"; done
      printf 'Sub %s()\n    MsgBox "Доступна новая версия программы", vbInformation, "Обновление"\nEnd Sub\n' $m
    } | crlf | iconv -f UTF-8 -t CP1251 >"russian/src/$m.bas"
done
run --check --format jsonl korean russian
/usr/bin/python3 - "$work/out" <<'PY' || fail "the code page of a project is its files' words"
import json, sys
records = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
files = {r["file"]: (r["codepage"], r["how"]) for r in records if "calls" in r}
assert files.pop("korean/Controls/RichText.ctl") == (1252, "detected"), files
assert set(files.values()) == {(949, "project"), (1251, "project")}, files
prompts = {r["prompt"] for r in records if "line" in r}
assert prompts == {"다운로드가 중지되었습니다.", "설정을 저장하시겠습니까?", "실행 파일 경로가 지정되지 않았습니다.",
                   "Доступна новая версия программы"}, prompts
PY
run --check --format jsonl russian/src/Main.bas
grep -q '"codepage":1251,"how":"project"' "$work/out" || fail "a Russian module alone, in its project: $(cat "$work/out")"
pass

# VBA modules exported as UTF-8 beside one the editor saved in Windows-1256: that one is what the
# editor reads right and is left as it is; in VB.NET, whose compiler reads UTF-8, the Windows-1252
# file among UTF-8 ones is the odd one and is written anew in UTF-8.
mkdir -p workbook/Modules vbnet
git -C workbook init -q && git -C vbnet init -q
for m in Sales Customers; do
    printf 'Attribute VB_Name = "%s"\nSub Check()\n    MsgBox "اسم العميل غير صالح", vbExclamation\nEnd Sub\n' $m | crlf >workbook/Modules/$m.bas
done
printf 'Attribute VB_Name = "Sheet1"\nSub Clear()\n    MsgBox "تم الحفظ بنجاح", vbInformation\nEnd Sub\n' | crlf | iconv -f UTF-8 -t CP1256 >workbook/Sheet1.cls
for m in Orders Invoices; do
    printf 'Module %s\n    Sub Done()\n        MsgBox("Gespeichert für später", MsgBoxStyle.Information)\n    End Sub\nEnd Module\n' $m | crlf >vbnet/$m.vb
done
printf 'Module Report\n    Sub Done()\n        MsgBox("Bericht für März", MsgBoxStyle.Information)\n    End Sub\nEnd Module\n' | crlf | iconv -f UTF-8 -t CP1252 >vbnet/Report.vb
run --check --fix workbook vbnet
expect "a Windows code page among UTF-8 files: VBA keeps it, VB.NET mends it" 1 $? \
    '^vbnet/Report.vb:3:[0-9]+: warning: the file is saved in Windows-1252, and the rest of its project in UTF-8' \
    '^workbook/Modules/Sales.bas:3:5: warning: .*\[non-ascii-text\]$' '!Sheet1.cls:.*file-encoding' '!\+\+\+ b/workbook/Sheet1.cls' \
    '^\+\+\+ b/vbnet/Report.vb$' '1 file written anew in UTF-8$'

# A Turkish project with its data in an Access database beside the forms: a form checked alone is
# read in the project's code page, the database's bytes no text of the project.
mkdir -p turkish/Data
git -C turkish init -q
form1254() { printf 'VERSION 5.00\nBegin VB.Form %s\nEnd\nAttribute VB_Name = "%s"\nPrivate Sub cmdTamam_Click()\n    MsgBox "%s", vbExclamation, "%s"\nEnd Sub\n' "$1" "$1" "$2" "$3" |
    crlf | iconv -f UTF-8 -t CP1254 >"turkish/$1.frm"; }
form1254 Giris "Kullanıcı adı veya şifre yanlış" "Uyarı"
form1254 UyeOl "Kayıt başarıyla tamamlandı" "Bilgi"
form1254 Sepet "Sepetinizde ürün bulunmuyor" "Sepet"
seq 30000 | gzip -n >turkish/Data/Db.mdb
(cd turkish && "$program" --check --format jsonl Giris.frm >"$work/out" 2>"$work/err")
grep -q '"codepage":1254,"how":"project"' "$work/out" && grep -q '"prompt":"Kullanıcı adı veya şifre yanlış"' "$work/out" ||
    fail "a form alone beside a database: $(cat "$work/out")"
pass

finish
