#!/usr/bin/env bash
# tarnwell --write as editors and scripts call it: what it prints for each form, and every way of
# asking wrongly, each answered with exit status 2, one line on standard error naming the option,
# and nothing on standard output. Needs no display. The argument is the program (a command; the
# Windows tests hand over one that runs the exe under Wine). TARNWELL_ARGS_ARE_UTF16=1 leaves out
# the arguments that are not UTF-8, which Windows cannot pass.
. "$(dirname "$0")/lib.sh" "$1"

# writes WHAT EXPECTED ARGS...: prints exactly EXPECTED and a line end, exit 0, no stderr.
writes() {
    local what=$1 expected=$2; shift 2
    local out err status
    out=$("$program" "$@" 2>"$work/err"; echo x); status=$?
    out=${out%x}
    err=$(cat "$work/err")
    if [ "$out" != "$expected"$'\n' ]; then fail "$what: printed '$out', not '$expected'"
    elif [ -n "$err" ]; then fail "$what: said '$err'"
    else pass; fi
}

# refused WHAT MESSAGE ARGS...: exit 2, stdout empty, stderr exactly one line: "tarnwell: MESSAGE".
refused() {
    local what=$1 message=$2; shift 2
    local out status err
    out=$("$program" "$@" 2>"$work/err")
    status=$?
    err=$(cat "$work/err")
    if [ "$status" -ne 2 ]; then fail "$what: exit status $status, not 2"
    elif [ -n "$out" ]; then fail "$what: wrote '$out' to stdout"
    elif [ "$(wc -l <"$work/err")" -ne 1 ]; then fail "$what: stderr is not one line: '$err'"
    elif [ "$err" != "tarnwell: $message" ]; then fail "$what: said '$err', not 'tarnwell: $message'"
    else pass; fi
}

writes "statement, the window's own" 'Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo"' \
    --write --style critical --buttons yes-no --message Hello --title Demo
# A zero-width no-break space, at the start of a text too, is the text's own: kept, as ChrW. (The
# Windows program gets its arguments from the system in UTF-16, which drops a leading one.)
if [ -z "${TARNWELL_ARGS_ARE_UTF16:-}" ]; then
    writes "a leading U+FEFF kept" 'Msgbox ChrW(65279) & "start",vbCritical + vbYesNo + vbDefaultButton1,"x" & ChrW(65279)' \
        --write --style critical --buttons yes-no --message $'\xef\xbb\xbfstart' --title $'x\xef\xbb\xbf'
fi
writes "statement of an odd fragment, blank before the title" \
    'Msgbox "x",vbAbortRetryIgnore + vbDefaultButton1, """Q"""' \
    --write --style none --buttons abort-retry-ignore --message x --title '"Q"'
writes "a special style" 'Msgbox "Help?",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton1,""' \
    --write --style help --message 'Help?'
writes "If on the first answer by default" \
    $'If Msgbox("Save?",vbQuestion + vbYesNo + vbDefaultButton1,"Doc") = vbYes Then\n\nEnd If' \
    --write --style question --buttons yes-no --message 'Save?' --title Doc --form if
writes "If on a chosen answer" \
    $'If Msgbox("", vbQuestion + vbRetryCancel + vbDefaultButton1,"") = vbCancel Then\n\nEnd If' \
    --write --style question --buttons retry-cancel --form if --answer cancel
writes "Select Case, one Case a button" \
    $'Select Case Msgbox("Go",vbAbortRetryIgnore + vbDefaultButton1, "")\n    Case vbAbort\n\n    Case vbRetry\n\n    Case vbIgnore\n\nEnd Select' \
    --write --style none --buttons abort-retry-ignore --message Go --form select
writes "ChrW for accents, Arabic and an emoji; the tab stays" \
    $'Msgbox "perch" & ChrW(233) & "\t" & ChrW(1605) & ChrW(1585),vbInformation + vbOKCancel + vbDefaultButton1,"a" & ChrW(55357) & ChrW(56832)' \
    --write --style information --buttons ok-cancel --message $'perch\u00e9\t\u0645\u0631' --title $'a\U0001F600' --ascii
writes "a line break in a text given as an option" 'Msgbox "a" & vbLf & "b", vbOKOnly + vbDefaultButton1,""' \
    --write --style none --buttons ok --message $'a\nb'
writes "options in any order, with =" 'Msgbox "m",vbYesNo + vbDefaultButton1,"t"' \
    --title=t --message=m --buttons=yes-no --style=none --write
writes "another default button" 'Msgbox "Save?",vbQuestion + vbYesNo + vbDefaultButton2,"Doc"' \
    --write --style question --buttons yes-no --message 'Save?' --title Doc --default 2
writes "the first default button is the recipe as it is" 'Msgbox "",vbYesNo + vbDefaultButton1,""' \
    --write --style none --buttons yes-no --default 1
writes "system modal" 'Msgbox "m", vbOKOnly + vbDefaultButton1 + vbSystemModal,""' \
    --write --style none --buttons ok --message m --system-modal
writes "Help counted: the third button is Help" \
    'Msgbox "x",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton3 + vbSystemModal,""' \
    --write --style help --message x --default 3 --system-modal
writes "the extras in the If form" \
    $'If Msgbox("", vbCritical + vbYesNoCancel + vbDefaultButton3,"") = vbCancel Then\n\nEnd If' \
    --write --style critical --buttons yes-no-cancel --default 3 --form if --answer cancel
writes "version" "tarnwell $TARNWELL_VERSION" --version
writes "version, one letter" "tarnwell $TARNWELL_VERSION" -v
writes "a text that looks like an option" 'Msgbox "-read", vbOKOnly + vbDefaultButton1,"--title"' \
    --write --style none --buttons ok --message -read --title --title

# Which options go together, as the table of modes says it: every mode is named, an option names
# the mode it goes with.
refused "nothing to do" "say what to do: --write, --read or --check (see tarnwell --help)" --ascii
refused "an option of --write alone" "--style goes with --write" --style none
refused "two modes" "--read and --write do not go together" --read --write
refused "two modes, the other way" "--write and --check do not go together" --write --check .
refused "an option of --check with --write" "--format goes with --check, not --write" \
    --write --style none --buttons yes-no --format jsonl
refused "an option two modes take, with a third" "--ascii does not go with --read" --read --ascii
refused "a mode twice" "--write is given more than once" --write --write --style none --buttons yes-no
refused "no style" "--write needs --style (none, critical, question, exclamation, information, caption-icon, caption-no-icon, help)" --write
refused "unknown style" "--style: 'bold' is not a style (none, critical, question, exclamation, information, caption-icon, caption-no-icon, help)" --write --style bold
refused "icon style without buttons" "--style critical needs --buttons (ok, ok-cancel, abort-retry-ignore, yes-no-cancel, yes-no, retry-cancel)" --write --style critical
refused "special style with buttons" "--buttons: the style caption-icon comes with its own buttons; leave --buttons out" --write --style caption-icon --buttons yes-no
refused "unknown button set" "--buttons: 'yes' is not a button set (ok, ok-cancel, abort-retry-ignore, yes-no-cancel, yes-no, retry-cancel)" --write --style none --buttons yes
refused "unknown form" "--form: 'loop' is not a form (statement, if, select)" --write --style none --buttons yes-no --form loop
refused "If for OK alone" "--form if: a box with OK alone has no answer to test" --write --style none --buttons ok --message m --form if
refused "Select Case for OK alone" "--form select: a box with OK alone has no answer to test" --write --style critical --buttons ok --message m --form select
refused "answer the set lacks" "--answer: the buttons retry-cancel give no 'yes' (they give retry, cancel)" --write --style help --form if --answer yes
refused "unknown answer" "--answer: 'maybe' is not an answer (ok, cancel, abort, retry, ignore, yes, no)" --write --style none --buttons yes-no --form if --answer maybe
refused "answer without If" "--answer goes with --form if" --write --style none --buttons yes-no --answer yes
refused "OK without a message, as the window refuses it" "--message: the OK buttons need a message, as in the window" --write --style none --buttons ok
refused "unknown option" "Unknown option 'colour'." --write --style none --buttons ok --colour red
refused "option without its value" "Missing value after '--title'." --write --style none --buttons yes-no --title
refused "option twice" "--message is given more than once" --write --style none --buttons yes-no --message a --message b
refused "stray argument" "unexpected argument 'hello' (see tarnwell --help)" --write --style none --buttons yes-no hello
refused "--read of two files" "unexpected argument 'b.bas' (see tarnwell --help)" --read a.bas b.bas
# One dash where two are meant: never taken for the toolkit's and the window opened instead.
refused "-read" "-read: did you mean --read?" -read
refused "-write first" "-write: did you mean --write?" -write --style none --buttons yes-no
refused "-help" "-help: did you mean --help?" -help
refused "-version" "-version: did you mean --version?" -version
refused "-ascii, later" "-ascii: did you mean --ascii?" --write --style none --buttons yes-no -ascii
refused "-style after --write, the toolkit's word" "-style: did you mean --style?" --write -style none --buttons yes-no
refused "-buttons=, with =" "-buttons: did you mean --buttons?" --write --style none -buttons=yes-no
refused "a default button beyond the set" "--default 3: the box has 2 buttons" --write --style none --buttons yes-no --default 3
refused "a default button beyond Help" "--default 4: the box has 3 buttons, Help among them" --write --style help --default 4
refused "no button 0" "--default: '0' is not a button's number (1 to 4)" --write --style none --buttons yes-no --default 0
refused "a button named, not numbered" "--default: 'second' is not a button's number (1 to 4)" \
    --write --style none --buttons yes-no --default second
refused "an Arabic-Indic digit" "--default: '٣' is not a button's number (1 to 4)" --write --style none --buttons yes-no-cancel --default ٣
refused "--default is --write's" "--default goes with --write, not --read" --read --default 2
refused "-system-modal" "-system-modal: did you mean --system-modal?" --write --style none --buttons yes-no -system-modal
if [ -z "${TARNWELL_ARGS_ARE_UTF16:-}" ]; then
    refused "message not UTF-8" "--message: the text is not valid UTF-8" --write --style none --buttons yes-no --message $'caf\xe9'
    refused "title not UTF-8, with =" "--title: the text is not valid UTF-8" --write --style none --buttons yes-no $'--title=\xff'
fi

# --help goes to standard output and names every option.
help=$("$program" --help 2>&1); status=$?
if [ $status -ne 0 ]; then fail "--help: exit status $status"
elif ! grep -q -- '--answer ANSWER' <<<"$help" || ! grep -q -- '--ascii' <<<"$help" ||
    ! grep -q -- '--read \[--max-size SIZE\] \[FILE\]' <<<"$help" || ! grep -q -- '--default N ' <<<"$help" ||
    ! grep -q -- '--system-modal ' <<<"$help" || ! grep -q -- '3 no MsgBox call' <<<"$help"; then fail "--help: $help"
else pass; fi

finish
