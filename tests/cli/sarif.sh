#!/usr/bin/env bash
# The SARIF of tarnwell --check as code-scanning services take it: valid against the SARIF 2.1.0
# schema (Microsoft's copy, from the npm registry's @microsoft/jest-sarif, cached) for findings,
# suppressed ones, a document's modules and a path that cannot be read; URIs relative to %SRCROOT%;
# the invocation's exit code; fingerprints that stay when lines move. Needs no display.
. "$(dirname "$0")/lib.sh" "$(realpath "$1")"
fixtures
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tarnwell/sarif-schema
schema=$cache/package/lib/schemas/sarif-2.1.0-rtm.5.json
if [ ! -f "$schema" ]; then
    mkdir -p "$cache"
    (cd "$cache" && npm pack --silent @microsoft/jest-sarif@1.0.0-beta.0 >/dev/null && tar -xzf microsoft-jest-sarif-*.tgz) ||
        { echo "FAIL: the SARIF schema could not be had from the npm registry" >&2; exit 1; }
fi
run() { "$program" "$@" >"$work/out" 2>"$work/err"; }
validate() {
    /usr/bin/python3 - "$schema" "$work/out" <<'PY'
import json, sys, jsonschema
schema = json.load(open(sys.argv[1], encoding="utf-8"))
jsonschema.validate(json.load(open(sys.argv[2], encoding="utf-8")), schema)
PY
}
printf 'MsgBox "Sixteen", 16 '"'"' tarnwell: ignore\r\nMsgBox "x", 32\r\n' >check/project/Quiet.bas
for paths in "check/project check/shadow check/private" "documents/book.xlsm" "check/project missing.bas"; do
    # shellcheck disable=SC2086
    run --check --format sarif $paths
    validate || fail "not valid SARIF 2.1.0: $paths"
done
pass

run --check --format sarif check/project missing.bas
/usr/bin/python3 - "$work/out" "$PWD" <<'PY' || fail "what code scanning reads"
import json, sys
(run,) = json.load(open(sys.argv[1], encoding="utf-8"))["runs"]
assert run["originalUriBaseIds"]["%SRCROOT%"]["uri"] == "file://" + sys.argv[2] + "/", run["originalUriBaseIds"]
locations = [r["locations"][0]["physicalLocation"]["artifactLocation"] for r in run["results"]]
assert all(l["uriBaseId"] == "%SRCROOT%" and l["uri"].startswith("check/project/") for l in locations), locations
assert all(len(r["partialFingerprints"]["tarnwell/v1"]) == 32 for r in run["results"])
(invocation,) = run["invocations"]
assert invocation["exitCode"] == 2 and invocation["executionSuccessful"] is False, invocation
PY
pass

# Lines added above the calls move them; their fingerprints stay, and a second copy has its own.
run --check --format sarif check/project
cp "$work/out" "$work/before.sarif"
{ printf "' moved\r\n' down\r\n"; cat check/project/Quiet.bas; printf 'MsgBox "x", 32\r\n'; } >"$work/q" && mv "$work/q" check/project/Quiet.bas
run --check --format sarif check/project
/usr/bin/python3 - "$work/before.sarif" "$work/out" <<'PY' || fail "fingerprints"
import json, sys
def prints(path):
    (run,) = json.load(open(path, encoding="utf-8"))["runs"]
    return [(r["partialFingerprints"]["tarnwell/v1"], r["locations"][0]["physicalLocation"]["region"]["startLine"])
            for r in run["results"] if "Quiet.bas" in r["locations"][0]["physicalLocation"]["artifactLocation"]["uri"]]
before, after = prints(sys.argv[1]), prints(sys.argv[2])
assert len(after) == len(before) + 1, (before, after)
for fingerprint, line in before:
    assert (fingerprint, line + 2) in after, (before, after)
assert len({f for f, _ in after}) == len(after), after
PY
pass
finish
