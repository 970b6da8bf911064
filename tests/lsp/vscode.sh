#!/usr/bin/env bash
# The VS Code extension (editors/vscode) packaged as a .vsix by @vscode/vsce, in a copy of its
# folder with the dependencies its package-lock.json names (npm ci, from the npm registry), the
# version set from the project's: its manifest, its client and the language client inside. Skips
# (77) where npm is not installed or the registry cannot be reached.
#   vscode.sh SOURCE_DIR VERSION
set -uo pipefail
source=$(realpath "$1")
version=$2
command -v npm >/dev/null && command -v node >/dev/null \
    || { echo "SKIP: npm and node are not installed (apt-get install npm nodejs)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source/editors/vscode" "$work/extension"
cp "$source/LICENSE" "$work/extension/"
cd "$work/extension"
[ ! -e node_modules ] || { echo "FAIL: editors/vscode holds node_modules"; exit 1; }
if ! npm ci --no-audit --no-fund --cache "$work/npm-cache" >"$work/npm.log" 2>&1; then
    if grep -qiE 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ETIMEDOUT|network' "$work/npm.log"; then
        echo "SKIP: the npm registry cannot be reached"; tail -3 "$work/npm.log"; exit 77
    fi
    echo "FAIL: npm ci"; tail -20 "$work/npm.log"; exit 1
fi
npm pkg set "version=$version.0" >/dev/null
node --check extension.js || { echo "FAIL: extension.js does not parse"; exit 1; }
npx --no-install vsce package --allow-missing-repository -o "$work/tarnwell.vsix" >"$work/vsce.log" 2>&1 \
    || { echo "FAIL: vsce package"; cat "$work/vsce.log"; exit 1; }
/usr/bin/python3 - "$work/tarnwell.vsix" "$version.0" <<'PY'
import json, sys, zipfile
vsix, version = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(vsix)
names = set(z.namelist())
failures = []
def check(what, ok):
    print(("ok: " if ok else "FAIL: ") + what)
    ok or failures.append(what)
manifest = json.loads(z.read("extension/package.json"))
check("the manifest's version is the project's", manifest["version"] == version)
extensions = {e for language in manifest["contributes"]["languages"] for e in language["extensions"]}
check("VB, VBA and VBScript files are the extension's",
      {".bas", ".cls", ".frm", ".vb", ".vbs", ".wsf"} <= extensions)
check("the program's path is a setting", "tarnwell.path" in manifest["contributes"]["configuration"]["properties"])
check("the client is in the package", "extension/extension.js" in names)
client = z.read("extension/extension.js").decode()
check("it starts tarnwell --lsp, from its setting", "'--lsp'" in client and "getConfiguration('tarnwell').get('path')" in client)
check("the language client comes with it", "extension/node_modules/vscode-languageclient/package.json" in names)
check("no tools of the build come with it", not any("node_modules/@vscode/vsce/" in n for n in names))
sys.exit(1 if failures else 0)
PY
