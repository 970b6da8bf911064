#!/usr/bin/env bash
# tarnwell --check --fix --in-place writes only the regular files of the tree named, and loses
# nothing: links to files and folders outside the tree (and inside it) are not written through,
# standard input's /dev/stdin and pipes are refused without waiting on them, a file with two names is
# left whole, the owner, group and mode are kept (as root), a full disk says so, and another
# program appending to the files while they are mended loses no edit. Needs no display.
#     inplace.sh TARNWELL
set -uo pipefail
program=$(realpath "$1")
passed=0 failed=0
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }
work=$(mktemp -d)
cleanup() {
    [ -n "${mounted:-}" ] && umount "$mounted"
    rm -rf "$work"
}
trap cleanup EXIT
export LC_ALL=C.UTF-8
run() { env -u DISPLAY -u WAYLAND_DISPLAY "$program" --check --fix --in-place "$@"; }
asked='MsgBox "Save?", 36'
mended='MsgBox "Save?", vbQuestion + vbYesNo'
module() { mkdir -p "$(dirname "$1")" && printf 'Sub Main()\n    %s\nEnd Sub\n' "${2:-$asked}" >"$1"; }
# says NAME STATUS WANTED-STATUS ERR-FILE LINE...: the status, and each line on standard error.
says() {
    local name=$1 status=$2 wanted=$3 err=$4
    shift 4
    [ "$status" -eq "$wanted" ] || fail "$name: exit status $status, not $wanted ($(cat "$err"))"
    for line in "$@"; do
        grep -qxF -- "$line" "$err" || fail "$name: no line '$line' in: $(cat "$err")"
    done
}
cd "$work"

# Links: to a file outside, to a folder outside, and one inside to a file inside. Only the plain
# file is written, under its own name; everything outside stays as it was.
module outside/secret.bas
module outside/sub/s.bas
module tree/own.bas
mkdir -p tree/real && module tree/real/r.bas
ln -s ../outside/secret.bas tree/out.bas
ln -s ../outside/sub tree/linkdir
ln -s own.bas tree/inner.bas
ln -s real tree/alias
cp -a outside outside.orig
run tree >/dev/null 2>err; status=$?
says "links" "$status" 2 err \
    "tarnwell: tree/out.bas: not mended: a symbolic link: --in-place writes no file through one; name the file it points to" \
    "tarnwell: tree/linkdir/s.bas: not mended: tree/linkdir is a symbolic link: --in-place writes no file reached through one" \
    "2 calls mended in 2 files, written in place"
diff -r outside outside.orig >/dev/null || fail "links: a file outside the tree was written"
for f in own.bas real/r.bas; do
    grep -qF "$mended" "tree/$f" || fail "links: tree/$f not mended"
done
for l in out.bas linkdir inner.bas alias; do
    [ -L "tree/$l" ] || fail "links: tree/$l is no longer a link"
done
pass

# Named: a link to a file, standard input behind /dev/stdin, a pipe with a writer waiting, a file
# of two names. Each is refused on its own, and the others are still mended.
module a.bas
mkfifo pipe.bas
module one.bas
ln one.bas two.bas
module plain.bas
timeout 10 bash -c 'printf "MsgBox 1, 36\n" >pipe.bas' &
writer=$!
timeout 10 "$program" --check --fix --in-place tree/out.bas /dev/stdin pipe.bas one.bas plain.bas <a.bas \
    >/dev/null 2>err; status=$?
[ "$status" -eq 124 ] && fail "named: waited on the pipe"
says "named" "$status" 2 err \
    "tarnwell: tree/out.bas: not mended: a symbolic link: --in-place writes no file through one; name the file it points to" \
    "tarnwell: /dev/stdin: not mended: a symbolic link: --in-place writes no file through one; name the file it points to" \
    "tarnwell: pipe.bas: not mended: not a regular file (a pipe, a device or a socket): --in-place writes only files" \
    "tarnwell: one.bas: not mended: the file has 2 names (hard links): written under one, the others would keep the old bytes" \
    "1 call mended in 1 file, written in place"
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
grep -qF "$asked" a.bas || fail "named: /dev/stdin's file was written"
[ -p pipe.bas ] || fail "named: the pipe is no longer a pipe"
cmp -s one.bas two.bas && [ "$(stat -c %h one.bas)" = 2 ] && grep -qF "$asked" one.bas || fail "named: the hard link was split"
grep -qF "$mended" plain.bas || fail "named: plain.bas not mended"
diff -r outside outside.orig >/dev/null || fail "named: a file outside the tree was written"
pass

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: owner, group and full disk: not root"
else
    # Owner, group and mode are kept; where they cannot be (a user who may replace the file but
    # not give it away), the file is left as it is and nothing is left beside it.
    mkdir owned
    module owned/a.bas
    chown nobody:nogroup owned/a.bas
    chmod 640 owned/a.bas
    run owned >/dev/null 2>err; status=$?
    says "owner" "$status" 1 err "1 call mended in 1 file, written in place"
    [ "$(stat -c '%U:%G %a' owned/a.bas)" = "nobody:nogroup 640" ] ||
        fail "owner: now $(stat -c '%U:%G %a' owned/a.bas)"
    grep -qF "$mended" owned/a.bas || fail "owner: not mended"
    chmod 711 "$work"
    mkdir shared && chmod 777 shared
    module shared/root.bas
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$program" --check --fix --in-place shared \
        >/dev/null 2>err; status=$?
    says "owner kept or nothing" "$status" 2 err \
        "tarnwell: shared/root.bas: not mended: its owner and group (0:0) cannot be kept (Operation not permitted): left as it is"
    grep -qF "$asked" shared/root.bas && [ "$(stat -c %U shared/root.bas)" = root ] || fail "owner: root's file given away"
    [ "$(ls -A shared)" = root.bas ] || fail "owner: left $(ls -A shared)"
    pass

    # A full disk: the cause, and the file as it was.
    mkdir full
    if mount -t tmpfs -o size=64k tmpfs full; then
        mounted=$work/full
        { printf 'Sub Main()\n    %s\n' "$asked"; head -c 40000 /dev/zero | tr '\0' "'"; printf '\nEnd Sub\n'; } >full/big.bas
        cp full/big.bas big.orig
        run full >/dev/null 2>err; status=$?
        says "full disk" "$status" 2 err "tarnwell: full/big.bas: not mended: cannot be written: No space left on device"
        cmp -s full/big.bas big.orig || fail "full disk: the file changed"
        [ "$(ls -A full)" = big.bas ] || fail "full disk: left $(ls -A full)"
        umount full && mounted=
        pass
    else
        echo "SKIP: full disk: no tmpfs could be mounted"
    fi
fi

# Another program appends to the files while they are mended, over and over: every edit it made is
# in its file afterwards, and each file is either mended or said to be left.
files=()
for round in 1 2 3 4 5; do
    for i in $(seq 1 200); do
        module "busy$round/m$i.bas"
        files+=("busy$round/m$i.bas")
    done
done
appender() {
    local n=0 f
    while :; do
        n=$((n + 1))
        f=${files[RANDOM % ${#files[@]}]}
        printf "' edit %d\n" "$n" >>"$f" && printf '%s\t%d\n' "$f" "$n" >>edits
    done
}
appender &
appending=$!
for round in 1 2 3 4 5; do
    run "busy$round" >/dev/null 2>"err$round"
    for f in "busy$round"/*.bas; do
        grep -qF "$mended" "$f" || grep -q "^tarnwell: $f: not mended: " "err$round" ||
            fail "appending, round $round: $f neither mended nor named"
    done
done
kill "$appending"
wait "$appending" 2>/dev/null
awk '/^\x27 edit [0-9]+$/ { print FILENAME "\t" $3 }' busy?/*.bas | sort >present
lost=$(sort edits | comm -23 - present | wc -l)
[ "$lost" -eq 0 ] || fail "appending: $lost of $(wc -l <edits) edits lost"
leftover=$(find busy? -name '.tarnwell-*')
[ -z "$leftover" ] || fail "appending: left $leftover"
echo "appending: $(wc -l <edits) edits, $(cat err? | grep -c 'not mended') files left for them, $lost lost"
pass

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
