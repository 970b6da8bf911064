"""The Windows program's language server under Wine, driven over its pipes by the scripted client:
binary standard streams (a CR LF in a message is the message's), the diagnostics of a module as
tarnwell.exe --check writes them, positions in UTF-16 after emoji, an incremental edit, a hover,
bad messages, shutdown and exit, and a closed input.
    wine.py TARNWELL.EXE"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lspclient import Client  # noqa: E402

exe = os.path.abspath(sys.argv[1])
fixtures = pathlib.Path(__file__).resolve().parent.parent / "fixtures"
work = pathlib.Path(tempfile.mkdtemp())
failures = []


def check(what, condition, detail=""):
    print(("ok: " if condition else "FAIL: ") + what + ("" if condition else ": %s" % (detail,)))
    condition or failures.append(what)


def uri(path):
    # Wine shows the Unix file system as drive Z:.
    return "file:///Z:" + str(path)


def at(line, character):
    return {"line": line, "character": character}


project = work / "project"
shutil.copytree(fixtures / "check" / "project", project)
module = project / "Module1.bas"
out = subprocess.run(["wine", exe, "--check", "Z:" + str(module).replace("/", "\\")], capture_output=True,
                     stdin=subprocess.DEVNULL).stdout.decode()
want = [(m.group(2), m.group(1)) for m in re.finditer(r"warning: (.*) \[([a-z-]+)\]\r?$", out, re.M)]
check("--check finds the module's findings", len(want) >= 5, out)

c = Client(exe, runner=["wine"])
info = c.call("initialize", {"processId": None, "capabilities": {}}, 120)
c.notify("initialized")
check("initialize", info["serverInfo"]["name"] == "tarnwell" and info["capabilities"]["positionEncoding"] == "utf-16",
      info)
mu = uri(module)
c.notify("textDocument/didOpen", {"textDocument": {"uri": mu, "languageId": "vb", "version": 1,
                                                   "text": module.read_bytes().decode()}})
d = c.diagnostics(mu, 1, timeout=120)["diagnostics"]
check("the diagnostics are --check's findings", [(x["code"], x["message"]) for x in d] == want, (d, want))

emoji = work / "emoji" / "Emoji.bas"
emoji.parent.mkdir()
text = 'Sub A()\r\n    MsgBox "\U0001F600\u00e9\U0001F600", vbOKOnly\r\nEnd Sub\r\n'
emoji.write_bytes(text.encode("utf-8"))
eu = uri(emoji)
c.notify("textDocument/didOpen", {"textDocument": {"uri": eu, "languageId": "vb", "version": 1, "text": text}})
c.diagnostics(eu, 1, timeout=120)
c.notify("textDocument/didChange", {"textDocument": {"uri": eu, "version": 2}, "contentChanges": [
    {"range": {"start": at(1, 20), "end": at(1, 28)}, "text": "36"}]})
d = [x for x in c.diagnostics(eu, 2, timeout=120)["diagnostics"] if x["code"] == "magic-number"]
check("an incremental edit after emoji, its finding in UTF-16",
      [x["range"] for x in d] == [{"start": at(1, 20), "end": at(1, 22)}], d)
h = c.call("textDocument/hover", {"textDocument": {"uri": eu}, "position": at(1, 6)}, 120)
check("hover", h and "36 = vbQuestion + vbYesNo" in h["contents"]["value"], h)

body = b"{not json\r\n}"
c.write_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)
r = c.wait_for(lambda m: "error" in m and m.get("id") is None, 60)
check("not JSON", r["error"]["code"] == -32700, r)
check("shutdown", c.call("shutdown", None, 60) is None)
c.notify("exit")
check("exit after shutdown: status 0", c.wait_exit(60) == 0)

e = Client(exe, runner=["wine"])
e.call("initialize", {"processId": None, "capabilities": {}}, 120)
e.proc.stdin.close()
check("the input closed: the server ends", e.wait_exit(60) == 1)

shutil.rmtree(work)
sys.exit(1 if failures else 0)
