#!/usr/bin/env bash
# No program or library the build makes (nor the install tree the tests make) has an empty or
# relative entry in its library search path (RUNPATH or RPATH): the loader would look for libraries
# in the current folder, or relative to it.
#     runpath.sh BUILD-DIR
set -uo pipefail
build=$(realpath "$1")
checked=0 bad=0
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    checked=$((checked + 1))
    while IFS= read -r path; do
        # Each entry, the empty ones before, between and after the colons included.
        rest=$path
        while :; do
            entry=${rest%%:*}
            case "$entry" in
            /* | '$ORIGIN' | '$ORIGIN/'*) ;;
            *)
                echo "FAIL: $file: library search path [$path] has the entry '$entry'" >&2
                bad=$((bad + 1))
                break
                ;;
            esac
            [ "$rest" = "${rest#*:}" ] && break
            rest=${rest#*:}
        done
    done < <(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
done < <(
    # The build tree's own files, not those of the other trees the tests configure inside it.
    find "$build" -mindepth 1 -type d -exec test -e '{}/CMakeCache.txt' ';' -prune -o \
        -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0
)
echo "$checked ELF files checked, $bad with an empty or relative entry"
[ "$checked" -gt 0 ] && [ "$bad" -eq 0 ]
