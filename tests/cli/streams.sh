#!/usr/bin/env bash
# What the command line does with the streams it is handed: a standard output it cannot write
# (a full disk, a closed stream) and an input it cannot read are errors, exit 2 with one line on
# standard error, never a quiet success or "no call"; --read on a terminal says how to end its
# input. Needs no display.
. "$(dirname "$0")/lib.sh" "$1"

# fails WHAT MESSAGE LINE: the shell LINE (the program is $program, its streams redirected in the
# line) exits 2 with nothing on standard output and exactly "tarnwell: MESSAGE" on standard error.
fails() {
    local what=$1 message=$2 line=$3 status
    (eval "$line") >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" -ne 2 ]; then fail "$what: exit status $status, not 2 ($(cat "$work/err"))"
    elif [ -s "$work/out" ]; then fail "$what: wrote '$(cat "$work/out")' to stdout"
    elif [ "$(cat "$work/err")" != "tarnwell: $message" ]; then
        fail "$what: said '$(cat "$work/err")'"$'\n'"    not 'tarnwell: $message'"
    else pass; fi
}

full="cannot write to standard output: No space left on device"
closed="cannot write to standard output: Bad file descriptor"
fails "--read into a full disk" "$full" '"$program" --read <<<"MsgBox \"x\"" >/dev/full'
fails "--read of a call with unknown parts into a full disk" "$full" '"$program" --read <<<"MsgBox x" >/dev/full'
fails "--write into a full disk" "$full" '"$program" --write --style none --buttons yes-no >/dev/full'
fails "--help into a full disk" "$full" '"$program" --help >/dev/full'
fails "--version into a full disk" "$full" '"$program" --version >/dev/full'
fails "--read, standard output closed" "$closed" '"$program" --read <<<"MsgBox \"x\"" >&-'
fails "--read of a file, standard output closed" "$closed" \
    'echo "MsgBox \"x\"" >"$work/a.bas"; "$program" --read "$work/a.bas" >&-'
fails "--write, standard output closed" "$closed" '"$program" --write --style none --buttons yes-no >&-'
fails "--help, standard output closed" "$closed" '"$program" --help >&-'
# --check and --fix the same way, whatever the format: one line, and nothing else said.
printf 'MsgBox "x", 36\n' >"$work/c.bas"
for args in "--check" "--check --format jsonl" "--check --format sarif" "--check --fix"; do
    fails "$args into a full disk" "$full" '"$program" '"$args"' "$work/c.bas" >/dev/full'
    fails "$args, standard output closed" "$closed" '"$program" '"$args"' "$work/c.bas" >&-'
done
fails "--check of standard input, standard output closed" "$closed" '"$program" --check - <"$work/c.bas" >&-'
# --in-place prints nothing: a closed standard output is no failure of it.
"$program" --check --fix --in-place "$work/c.bas" >&- 2>"$work/err"; status=$?
if [ "$status" -ne 1 ] || ! grep -q vbQuestion "$work/c.bas"; then fail "--in-place, standard output closed: $status, $(cat "$work/c.bas")"
else pass; fi
fails "standard input a folder" "cannot read standard input: Is a directory" '"$program" --read </'
fails "--check of standard input a folder" "cannot read standard input: Is a directory" '"$program" --check - </'
# A closed standard input is not taken for whatever the program opens first in its place.
fails "--read, standard input closed" "cannot read standard input: Bad file descriptor" '"$program" --read <&-'
fails "--check -, standard input closed" "cannot read standard input: Bad file descriptor" '"$program" --check - <&-'
fails "a file that is not there" "cannot read $work/none.bas: No such file or directory" \
    '"$program" --read "$work/none.bas" </dev/null'
fails "a folder for a file" "cannot read $work: file to open is a directory" '"$program" --read "$work" </dev/null'

# On a terminal --read would wait with nothing said: it says on standard error how it ends, reads
# the code up to Ctrl+D and answers on standard output. With a file it reads no terminal and says
# nothing. (Through a pipe it says nothing either: tests/cli/read.sh checks standard error there.)
# terminal WHAT STATUS STDOUT STDERR ARGS...: --read ARGS with a terminal as standard input, on
# which a call and Ctrl+D are typed.
terminal() {
    local what=$1 status=$2 out=$3 err=$4 got
    shift 4
    got=$(/usr/bin/python3 - "$program" --read "$@" <<'PY'
import os, subprocess, sys
master, slave = os.openpty()
p = subprocess.Popen(sys.argv[1:], stdin=slave, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
os.close(slave)
os.write(master, b'MsgBox "typed", 4\n\x04')
out, err = p.communicate(timeout=30)
sys.stdout.write("%d\n%s--\n%s" % (p.returncode, out.decode(), err.decode()))
PY
    )
    if [ "$got" != "$(printf '%s\n%s\n--\n%s' "$status" "$out" "$err")" ]; then fail "$what: got"$'\n'"$got"
    else pass; fi
}
terminal "--read on a terminal" 0 \
    '{"prompt":"typed","buttons":4,"title":null,"parts":["vbYesNo","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"typed\",vbYesNo + vbDefaultButton1,\"\"","line":1,"column":1}' \
    "tarnwell: reading the code from standard input until end of file (Ctrl+D)"
echo 'MsgBox "from the file"' >"$work/b.bas"
terminal "--read FILE with a terminal" 0 \
    '{"prompt":"from the file","buttons":0,"title":null,"parts":["vbOKOnly","vbDefaultButton1","vbApplicationModal"],"statement":"Msgbox \"from the file\", vbOKOnly + vbDefaultButton1,\"\"","line":1,"column":1}' \
    "" "$work/b.bas"

# An endless input stops at the limit, read no further, in every mode: one line, exit 2.
limit="it is larger than 256 MB, the most an input may be (--max-size raises it)"
fails "--check of /dev/zero" "/dev/zero: $limit" 'timeout 60 "$program" --check /dev/zero 2>&1 >/dev/null | head -1 >&2; exit 2'
fails "--read of /dev/zero" "cannot read /dev/zero: $limit" 'timeout 60 "$program" --read /dev/zero'
fails "--check of an endless standard input" "cannot read standard input: $limit" 'timeout 60 "$program" --check - </dev/zero'
fails "a smaller limit" "cannot read /dev/zero: it is larger than 1 MB, the most an input may be (--max-size raises it)" \
    '"$program" --read --max-size 1M /dev/zero'
fails "a size that is none" "--max-size: '1X' is not a size (bytes, or a number of KB, MB or GB)" '"$program" --check --max-size 1X /dev/zero'
finish
