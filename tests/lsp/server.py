"""tarnwell --lsp driven by a scripted client over its pipes: the lifecycle and the encodings it
agrees, the diagnostics of a project's module against --check's own lines, incremental edits and a
burst of them, hover as --read reads the call, the code actions against --fix, completion in
Buttons, cancellation, bad messages, shutdown, exit and a closed input.
    server.py TARNWELL"""

import copy
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lspclient import Client  # noqa: E402

program = os.path.abspath(sys.argv[1])
fixtures = pathlib.Path(__file__).resolve().parent.parent / "fixtures"
work = pathlib.Path(tempfile.mkdtemp())
failures = []


def check(what, condition, detail=""):
    if not condition:
        failures.append("%s%s" % (what, ": " + str(detail) if detail else ""))
        print("FAIL:", failures[-1])


def write(path, text, encoding="utf-8"):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text.encode(encoding))
    return path


def opened(client, path, text=None, version=1):
    text = path.read_bytes().decode("utf-8", "replace") if text is None else text
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": path.as_uri(), "languageId": "vb", "version": version, "text": text}})
    return path.as_uri()


def edit(client, uri, version, changes):
    client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": version},
                                             "contentChanges": changes})


def at(line, character):
    return {"line": line, "character": character}


def span(l1, c1, l2, c2):
    return {"start": at(l1, c1), "end": at(l2, c2)}


def check_lines(path):
    """--check's findings of the file on disk: (line, column, rule, message), lines from 1."""
    out = subprocess.run([program, "--check", str(path)], capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        m = re.match(r"^.*:(\d+):(\d+): warning: (.*) \[([a-z-]+)\]$", line)
        found.append((int(m.group(1)), int(m.group(2)), m.group(4), m.group(3)))
    return found


def apply(text, edits):
    """The text with LSP edits (UTF-16 positions, as Python counts them in this test: BMP only)."""
    lines = text.splitlines(keepends=True)
    starts = [0]
    for line in lines:
        starts.append(starts[-1] + len(line))

    def offset(p):
        return starts[p["line"]] + p["character"]
    for e in sorted(edits, key=lambda e: offset(e["range"]["start"]), reverse=True):
        text = text[:offset(e["range"]["start"])] + e["newText"] + text[offset(e["range"]["end"]):]
    return text


def apply_lsp(text, edits):
    """The text with LSP edits, lines ending as the protocol says."""
    for e in sorted(edits, key=lambda e: lsp_offset(text, e["range"]["start"]), reverse=True):
        text = text[:lsp_offset(text, e["range"]["start"])] + e["newText"] + text[lsp_offset(text, e["range"]["end"]):]
    return text


def edits_of(action):
    return action["edit"]["documentChanges"][0]["edits"]


# --- Lifecycle and encodings -------------------------------------------------------------------
c = Client(program)
info = c.initialize({})
check("serverInfo names tarnwell and its version",
      info.get("serverInfo") == {"name": "tarnwell", "version": os.environ.get("TARNWELL_VERSION")}, info)
caps = info["capabilities"]
check("UTF-16 when the client names none", caps.get("positionEncoding") == "utf-16", caps)
check("incremental sync", caps["textDocumentSync"]["change"] == 2 and caps["textDocumentSync"]["openClose"], caps)
check("actions offered", set(caps["codeActionProvider"]["codeActionKinds"])
      == {"quickfix", "source.fixAll.tarnwell", "refactor.rewrite"}, caps)

# A magic number after two emoji: its column differs in each encoding.
emoji = write(work / "emoji" / "Emoji.bas", 'Sub A()\r\n    MsgBox "\U0001F600\u00e9\U0001F600", 36\r\nEnd Sub\r\n')
expected_start = {"utf-16": 20, "utf-8": 25, "utf-32": 18}
for offered, agreed in [(["utf-16", "utf-8"], "utf-16"), (["utf-8"], "utf-8"), (["utf-32", "utf-8"], "utf-8"),
                        (["utf-32"], "utf-32")]:
    e = Client(program)
    got = e.initialize({"general": {"positionEncodings": offered}})["capabilities"]["positionEncoding"]
    check("offered %s: agreed" % offered, got == agreed, got)
    uri = opened(e, emoji, 'Sub A()\r\n    MsgBox "\U0001F600\u00e9\U0001F600", 36\r\nEnd Sub\r\n')
    d = [x for x in e.diagnostics(uri)["diagnostics"] if x["code"] == "magic-number"]
    want = span(1, expected_start[agreed], 1, expected_start[agreed] + 2)
    check("in %s the number after the emoji is at %s" % (agreed, want), [x["range"] for x in d] == [want], d)
    # An edit said in the same encoding: the number's range replaced mends it.
    edit(e, uri, 2, [{"range": want, "text": "vbQuestion + vbYesNo"}])
    d = [x["code"] for x in e.diagnostics(uri, 2)["diagnostics"]]
    check("in %s an edit at the number's range mends it" % agreed, "magic-number" not in d and d, d)
    if agreed == "utf-16":
        # A hover asked at the number's place, in the agreed encoding, finds the call.
        h = e.call("textDocument/hover", {"textDocument": {"uri": uri}, "position": at(1, 21)})
        check("hover at a UTF-16 place after the emoji", h and "36" in h["contents"]["value"], h)
    e.call("shutdown")
    e.notify("exit")
    e.wait_exit()

# --- Diagnostics of a project's module, as --check writes them ---------------------------------
project = work / "project"
shutil.copytree(fixtures / "check" / "project", project)
module = project / "Module1.bas"
uri = opened(c, module)
published = c.diagnostics(uri, 1)
want = check_lines(module)
got = [(x["code"], x["message"]) for x in published["diagnostics"]]
check("one diagnostic a finding of --check, its rule and message",
      got == [(rule, message) for _, _, rule, message in want], "%s\n  not %s" % (got, want))
# --check names the call's line; the range is the finding's own code, on that line or a continued one.
check("each on its call's line or below", all(
    x["range"]["start"]["line"] + 1 in (line, line + 1, line + 2)
    for x, (line, _, _, _) in zip(published["diagnostics"], want)), published["diagnostics"])
check("findings in the module", len(want) >= 3, want)
for x in published["diagnostics"]:
    check("a warning from tarnwell pointing at its rule",
          x["severity"] == 2 and x["source"] == "tarnwell"
          and x["codeDescription"]["href"].endswith("docs/rules.md#" + x["code"]), x)
# Each range is the finding's own code, inside its line.
text = module.read_bytes().decode()
lines = text.splitlines()
for x in published["diagnostics"]:
    r = x["range"]
    piece = lines[r["start"]["line"]][r["start"]["character"]:r["end"]["character"]]
    check("a range on code of its line (%s)" % x["code"], r["start"]["line"] == r["end"]["line"] and piece.strip(),
          (piece, r))

# --- Incremental edits -------------------------------------------------------------------------
small = write(work / "edits" / "Edits.bas", 'Sub A()\r\n    MsgBox "Sure?", 36, "T"\r\nEnd Sub\r\n')
su = opened(c, small)
d = c.diagnostics(su, 1)["diagnostics"]
check("a magic number", [x["code"] for x in d] == ["magic-number"] and d[0]["range"] == span(1, 20, 1, 22), d)
# A line inserted above with an emoji: the finding moves down a line; the edit then mends it.
edit(c, su, 2, [{"range": span(1, 0, 1, 0), "text": "    ' \U0001F600 first\r\n"}])
d = c.diagnostics(su, 2)["diagnostics"]
check("a line inserted above moves the finding", [x["range"] for x in d] == [span(2, 20, 2, 22)], d)
edit(c, su, 3, [{"range": span(2, 20, 2, 22), "text": "vbQuestion + vbYesNo"}])
d = c.diagnostics(su, 3)
check("the number replaced: no finding, at the new version", d["diagnostics"] == [] and d["version"] == 3, d)
# A change that spans lines and one that replaces the whole text.
edit(c, su, 4, [{"range": span(1, 0, 3, 0), "text": '    MsgBox "x", vbOK\r\n'}])
d = c.diagnostics(su, 4)["diagnostics"]
check("a change over lines", [x["code"] for x in d] == ["answer-as-style"] and d[0]["range"]["start"]["line"] == 1, d)
edit(c, su, 5, [{"text": 'MsgBox "y", 64\r\n'}])
d = c.diagnostics(su, 5)["diagnostics"]
check("the whole text replaced", [(x["code"], x["range"]) for x in d] == [("magic-number", span(0, 12, 0, 14))], d)

# A burst of 60 edits, one character each: the last diagnostics are the last text's, and most of
# the texts in between are never checked.
burst = write(work / "burst" / "Burst.bas", "Sub A()\r\n\r\nEnd Sub\r\n")
bu = opened(c, burst)
c.diagnostics(bu, 1)
typed = '    MsgBox "' + "x" * 39 + '", 48 + 4'
assert len(typed) == 60
for i, ch in enumerate(typed):
    edit(c, bu, 2 + i, [{"range": span(1, i, 1, i), "text": ch}])
last = c.diagnostics(bu, 61)["diagnostics"]
check("after the burst, the last text's findings", [x["code"] for x in last] == ["magic-number"]
      and last[0]["range"] == span(1, 54, 1, 60) and "48 + 4" in last[0]["message"], last)
versions = [m["params"].get("version") for m in c.kept if m.get("method") == "textDocument/publishDiagnostics"
            and m["params"]["uri"] == bu]
check("most texts of the burst are never checked", len(versions) < 30, versions)
check("none published after the last text's", all(v is not None and v < 61 for v in versions), versions)
c.kept = [m for m in c.kept if m.get("method") != "textDocument/publishDiagnostics"]

# Random edits that make and break CR LF pairs, across procedures: the text the server keeps, and
# its lines, are those of the edits made here, and the findings of its procedures checked one at a
# time are those of the whole text checked at once.
def lsp_offset(text, p):
    starts = [0] + [m.end() for m in re.finditer(r"\r\n|\r|\n", text)]
    if p["line"] >= len(starts):
        return len(text)
    end = starts[p["line"] + 1] if p["line"] + 1 < len(starts) else len(text)
    while end > starts[p["line"]] and text[end - 1] in "\r\n":
        end -= 1
    return min(starts[p["line"]] + p["character"], end)


def lsp_position(text, offset):
    before = text[:offset]
    starts = [0] + [m.end() for m in re.finditer(r"\r\n|\r|\n", text) if m.end() <= offset]
    return at(len(starts) - 1, offset - starts[-1])


import random  # noqa: E402
rng = random.Random(7)
shuffled = write(work / "random" / "Random.bas", "".join(
    'Sub P%d()\r\n    MsgBox "n%d", %d\r\nEnd Sub\r\n' % (i, i, 16 * (i % 5)) for i in range(12)))
mirror = shuffled.read_bytes().decode()
ru = opened(c, shuffled)
for v in range(2, 202):
    if rng.random() < 0.5:  # a line of code added at a line's start
        start = end = rng.choice([0] + [m.end() for m in re.finditer(r"\r\n|\r|\n", mirror)])
        inserted = rng.choice(['    MsgBox "a", 36\r\n', "End Sub\r\n", "Sub Q()\r\n", "\n", "\r", "\r\n"])
    else:  # a character typed or deleted anywhere
        start = rng.randrange(len(mirror) + 1)
        end = min(len(mirror), start + rng.choice([0, 0, 1, 2]))
        inserted = rng.choice(["\r", "\n", "x", "", " "])
    # No place of the protocol stands between the CR and the LF of a line end.
    start, end = [p - 1 if 0 < p < len(mirror) and mirror[p - 1:p + 1] == "\r\n" else p for p in (start, end)]
    # The range said in lines and characters of the text as it is before this edit.
    edit(c, ru, v, [{"range": {"start": lsp_position(mirror, start), "end": lsp_position(mirror, end)},
                     "text": inserted}])
    mirror = mirror[:start] + inserted + mirror[end:]
final = c.diagnostics(ru, 201)["diagnostics"]
write(work / "random2" / "Random.bas", mirror)
fresh = Client(program)
fresh.initialize({})
whole = fresh.diagnostics(opened(fresh, work / "random2" / "Random.bas"))["diagnostics"]
fresh.call("shutdown")
fresh.notify("exit")
fresh.wait_exit()
check("200 random edits: the findings of the text made by the same edits", final == whole and final,
      "%s\n  not %s" % (final, whole))
everything = c.call("textDocument/codeAction", {"textDocument": {"uri": ru}, "range": span(0, 0, 0, 0),
                                                "context": {"diagnostics": [], "only": ["source.fixAll.tarnwell"]}})
(work / "random2" / "Random.bas").write_bytes(mirror.encode())
subprocess.run([program, "--check", "--fix", "--in-place", str(work / "random2" / "Random.bas")], capture_output=True)
check("and --fix's edits at the same places", everything and apply_lsp(mirror, edits_of(everything[0]))
      == (work / "random2" / "Random.bas").read_bytes().decode(), everything)

# --- Code page and project context -------------------------------------------------------------
cyrillic = "Sub A()\r\n    MsgBox \"\u0421\u043e\u0445\u0440\u0430\u043d\u0438\u0442\u044c?\", vbYesNo\r\nEnd Sub\r\n"
legacy = write(work / "ru" / "Russian.bas", cyrillic, "cp1251")
unicode = write(work / "ru8" / "Russian.bas", cyrillic, "utf-8")
d = c.diagnostics(opened(c, legacy, cyrillic))["diagnostics"]
check("a Cyrillic prompt in a Windows-1251 module, handed over as Unicode: kept",
      all(x["code"] != "non-ascii-text" for x in d), d)
d = c.diagnostics(opened(c, unicode, cyrillic))["diagnostics"]
check("the same prompt in a UTF-8 module: lost in the VB editor",
      [x["code"] for x in d] == ["non-ascii-text"], d)
# A Public MsgBox added to another module of the project: the open one's calls go to it.
shadow = work / "shadow"
shutil.copytree(fixtures / "check" / "shadow", shadow)
(shadow / "Dialogs.bas").unlink()
ou = opened(c, shadow / "Orders.bas")
d = c.diagnostics(ou)["diagnostics"]
check("Orders before the program's own MsgBox", [x["code"] for x in d] == ["magic-number"], d)
shutil.copy(fixtures / "check" / "shadow" / "Dialogs.bas", shadow / "Dialogs.bas")
c.notify("workspace/didChangeWatchedFiles", {"changes": [{"uri": (shadow / "Dialogs.bas").as_uri(), "type": 1}]})
d = c.diagnostics(ou)["diagnostics"]
check("a watched file's change re-checks the open one: its call goes to the program's MsgBox", d == [], d)

# --- Hover, as --read reads the call -----------------------------------------------------------
hover_file = write(work / "hover" / "Hover.bas",
                   'Sub A(msg)\r\n    MsgBox "Sure?", 36, "T"\r\n    MsgBox msg, vbYesNo + vbDefaultButton2 + vbSystemModal\r\nEnd Sub\r\n')
hu = opened(c, hover_file)
c.diagnostics(hu)


def hover(client, line, character):
    return client.call("textDocument/hover", {"textDocument": {"uri": hu}, "position": at(line, character)})


h = hover(c, 1, 6)
check("hover in plain text when the client names no format", h["contents"]["kind"] == "plaintext", h)
value = h["contents"]["value"]
for part in ["36 = vbQuestion + vbYesNo", "vbQuestion", "Yes, No", "the first", "application modal", '"Sure?"', '"T"']:
    check("hover says %s" % part, part in value, value)
check("hover's range is the call", h["range"] == span(1, 4, 1, 27), h["range"])
h = hover(c, 2, 40)["contents"]["value"]
read = json.loads(subprocess.run([program, "--read"], input="MsgBox msg, vbYesNo + vbDefaultButton2 + vbSystemModal",
                                 capture_output=True, text=True).stdout)
check("hover says what only the running program knows, as --read", read["error"] in h, (read, h))
for part in ["the second", "system modal"]:
    check("hover says %s" % part, part in h, h)
check("no hover off the calls", hover(c, 0, 2) is None)
m = Client(program)
m.initialize({"textDocument": {"hover": {"contentFormat": ["markdown", "plaintext"]}}})
opened(m, hover_file)
mh = m.call("textDocument/hover", {"textDocument": {"uri": hu}, "position": at(1, 6)})
check("hover in Markdown when the client takes it",
      mh["contents"]["kind"] == "markdown" and "`36 = vbQuestion + vbYesNo`" in mh["contents"]["value"], mh)
m.call("shutdown")
m.notify("exit")
m.wait_exit()

# --- Code actions, as --fix makes them ---------------------------------------------------------
fix_text = module.read_bytes().decode()
fu = uri
everything = c.call("textDocument/codeAction", {"textDocument": {"uri": fu}, "range": span(0, 0, 0, 0),
                                                "context": {"diagnostics": [], "only": ["source.fixAll.tarnwell"]}})
check("one fix-all action", [a["kind"] for a in everything] == ["source.fixAll.tarnwell"], everything)
fixed_copy = work / "fixcopy" / "Module1.bas"
shutil.copytree(project, fixed_copy.parent)
subprocess.run([program, "--check", "--fix", "--in-place", str(fixed_copy)], capture_output=True)
if everything:
    check("fix all is --fix --in-place, to the character",
          apply(fix_text, edits_of(everything[0])) == fixed_copy.read_bytes().decode(),
          apply(fix_text, edits_of(everything[0])))
magic_line = next(line - 1 for line, _, rule, _ in want if rule == "magic-number")
actions = c.call("textDocument/codeAction", {"textDocument": {"uri": fu}, "range": span(magic_line, 0, magic_line, 0),
                                             "context": {"diagnostics": []}})
quick = [a for a in actions if a["kind"] == "quickfix" and not a["title"].startswith("Ignore")]
check("a quick fix for the magic number, its diagnostic attached",
      quick and quick[0]["diagnostics"][0]["code"] == "magic-number", actions)
# The line holds two calls, each with its magic number: their two fixes make --fix's line.
one = apply(fix_text, [e for a in quick for e in edits_of(a)])
check("the quick fixes make --fix's edits on their line",
      len(quick) == 2 and one.splitlines()[magic_line] == fixed_copy.read_bytes().decode().splitlines()[magic_line],
      one.splitlines()[magic_line])
ignore = [a for a in actions if a["title"].startswith("Ignore magic-number")]
check("ignore this rule here", ignore and apply(fix_text, edits_of(ignore[0])).splitlines()[magic_line].endswith(
    "' tarnwell: ignore magic-number"), ignore)
# The comment written is one the checker reads: made in the document, it silences the rule there.
if ignore:
    edit(c, fu, 2, [{"range": e["range"], "text": e["newText"]} for e in edits_of(ignore[0])])
    after = c.diagnostics(fu, 2)["diagnostics"]
    check("the ignore comment silences the rule on its line and nothing else",
          [(x["range"]["start"]["line"], x["code"]) for x in after]
          == [(x["range"]["start"]["line"], x["code"]) for x in published["diagnostics"]
              if not (x["range"]["start"]["line"] == magic_line and x["code"] == "magic-number")], after)
rewrites = c.call("textDocument/codeAction", {"textDocument": {"uri": hu}, "range": span(1, 6, 1, 6),
                                              "context": {"diagnostics": [], "only": ["refactor.rewrite"]}})
check("the two code forms on a statement", [a["title"] for a in rewrites]
      == ["Write as If \u2026 Then", "Write as Select Case"], rewrites)
hover_text = hover_file.read_bytes().decode()
for a in rewrites:
    new = apply(hover_text, edits_of(a))
    call = new.split("\r\n", 1)[1].rsplit("End Sub", 1)[0]
    again = json.loads(subprocess.run([program, "--read"], input=call, capture_output=True, text=True).stdout)
    check("%s reads back as the statement" % a["title"],
          (again["prompt"], again["buttons"], again["title"]) == ("Sure?", 36, "T"), (call, again))
    check("%s keeps the indent" % a["title"], all(line.startswith("    ") for line in call.splitlines()[1:] if line),
          call)
none = c.call("textDocument/codeAction", {"textDocument": {"uri": hu}, "range": span(2, 6, 2, 6),
                                          "context": {"diagnostics": [], "only": ["refactor.rewrite"]}})
check("no code form for a prompt only the program knows", none == [], none)

# --- Completion in Buttons ---------------------------------------------------------------------
comp = write(work / "comp" / "Comp.bas", 'Sub A()\r\n    MsgBox "x", vbQuestion + \r\n    MsgBox "x", \r\nEnd Sub\r\n')
cu = opened(c, comp)


def completion(line, character):
    r = c.call("textDocument/completion", {"textDocument": {"uri": cu}, "position": at(line, character)})
    return None if r is None else [i["label"] for i in sorted(r["items"], key=lambda i: i["sortText"])]


icons = ["vbCritical", "vbQuestion", "vbExclamation", "vbInformation"]
after_icon = completion(1, 29)
check("an icon written: no second icon first", after_icon and after_icon[0] == "vbOKOnly"
      and all(after_icon.index(i) > after_icon.index("vbMsgBoxRtlReading") for i in icons), after_icon)
fresh = completion(2, 16)
check("nothing written: every constant, the sets first", fresh and fresh[:2] == ["vbOKOnly", "vbOKCancel"]
      and set(icons) <= set(fresh), fresh)
check("no completion in the prompt", completion(2, 13) is None)
r = c.call("textDocument/completion", {"textDocument": {"uri": cu}, "position": at(2, 16)})
yesno = [i for i in r["items"] if i["label"] == "vbYesNo"][0]
check("a constant's value and one line", "4" in yesno["detail"] and "Yes, No" in yesno["documentation"], yesno)

# --- Cancellation ------------------------------------------------------------------------------
big = write(work / "big" / "Big.bas", "".join('Sub P%d()\r\n    MsgBox "n", 64\r\nEnd Sub\r\n' % i for i in range(3000)))
bg = opened(c, big)
c.diagnostics(bg, 1)
change = {"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
    "textDocument": {"uri": bg, "version": 2}, "contentChanges": [{"range": span(0, 0, 0, 0), "text": " "}]}}
hid = c.next_id
c.next_id += 1
hover_req = {"jsonrpc": "2.0", "id": hid, "method": "textDocument/hover",
             "params": {"textDocument": {"uri": bg}, "position": at(1, 6)}}
cancel = {"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": hid}}
frames = b""
for msg in (change, hover_req, cancel):
    body = json.dumps(msg).encode()
    frames += b"Content-Length: %d\r\n\r\n" % len(body) + body
c.write_raw(frames)
r = c.response(hid)
check("a request cancelled while it waits for its check", r.get("error", {}).get("code") == -32800, r)
c.diagnostics(bg, 2)
check("the server goes on after a cancel",
      c.call("textDocument/hover", {"textDocument": {"uri": bg}, "position": at(1, 6)}) is not None)

# --- Closing ---------------------------------------------------------------------------------
c.notify("textDocument/didClose", {"textDocument": {"uri": su}})
d = c.wait_for(lambda m: m.get("method") == "textDocument/publishDiagnostics" and m["params"]["uri"] == su
               and "version" not in m["params"])["params"]
check("a closed document's findings are cleared", d["diagnostics"] == [], d)

# --- Bad messages ------------------------------------------------------------------------------
def raw(client, body):
    client.write_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)


def error_reply(client, accept_id=None):
    return client.wait_for(lambda m: "error" in m and m.get("id") == accept_id and "method" not in m)


for body, code, rid, what in [(b"{not json", -32700, None, "not JSON"),
                              (b'{"jsonrpc":"2.0","id":1,', -32700, None, "cut short"),
                              (b"[1,2]", -32600, None, "a batch"), (b'{"id":7,"method":"x"}', -32600, 7, "no jsonrpc"),
                              (b'{"jsonrpc":"2.0","id":{},"method":"x"}', -32600, None, "an object as id"),
                              (b'{"jsonrpc":"2.0","id":8,"method":5}', -32600, 8, "a number as method"),
                              ("\u00ff".encode("latin-1"), -32700, None, "not UTF-8")]:
    raw(c, body)
    r = error_reply(c, rid)
    check("%s: %s" % (what, code), r["error"]["code"] == code, r)
r = c.response(c.request("tarnwell/noSuchMethod"))
check("an unknown request", r.get("error", {}).get("code") == -32601, r)
c.notify("tarnwell/noSuchNotification")
c.write_raw(b"X-Nothing: 1\r\n\r\n")
r = error_reply(c)
check("a header without a length", r["error"]["code"] == -32600, r)
# Over 64 MB: refused, its bytes passed over, and the next message read.
huge = b'{"jsonrpc":"2.0","method":"x","params":"' + b"a" * (65 << 20) + b'"}'
c.write_raw(b"Content-Length: %d\r\n\r\n" % len(huge))
c.write_raw(huge)
r = error_reply(c)
check("a message over 64 MB refused", r["error"]["code"] == -32600 and "64 MB" in r["error"]["message"], r)
check("and the stream read on after it", c.call("shutdown") is None)
check("no reply to an unknown notification, and no other message",
      [m for m in c.kept if "id" in m and "method" not in m] == [], c.kept)
r = c.response(c.request("textDocument/hover", {"textDocument": {"uri": hu}, "position": at(1, 6)}))
check("after shutdown a request is refused", r.get("error", {}).get("code") == -32600, r)
c.notify("exit")
check("exit after shutdown: status 0", c.wait_exit() == 0)

# Exit without shutdown; the input closed; a request before initialize.
e = Client(program)
r = e.response(e.request("textDocument/hover", {}))
check("before initialize", r.get("error", {}).get("code") == -32002, r)
e.initialize({})
e.notify("exit")
check("exit without shutdown: status 1", e.wait_exit() == 1)
e = Client(program)
e.initialize({})
opened(e, small, 'MsgBox "x", 36\r\n')
e.proc.stdin.close()
check("the input closed: the server ends", e.wait_exit() == 1)

shutil.rmtree(work)
if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("all passed")
