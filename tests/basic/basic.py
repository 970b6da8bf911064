"""A real Basic interpreter for the tests: LibreOffice Basic in VBA mode, headless, driven over UNO.

Code runs inside a module of our own whose MsgBox function shadows the runtime's: it records the
evaluated Prompt, CLng(Buttons) and Title of each call and returns the answer the test chose.
"""
import os
import shutil
import subprocess
import tempfile
import time

import uno
from com.sun.star.connection import NoConnectException

# Separators of the record; the texts under test hold none of them.
FIELD, CALL, MARK = "\x02", "\x01", "\x03"

PRELUDE = """Option VBASupport 1
Option Explicit
Dim Rec As String
Dim Reply As Integer

Function MsgBox(Optional Prompt, Optional Buttons, Optional Title, Optional HelpFile, Optional Context)
    Dim t As String
    If IsMissing(Title) Then
        t = "<missing>"
    Else
        t = "=" & Title
    End If
    If IsMissing(Buttons) Then Buttons = 0
    Rec = Rec & Chr(1) & Prompt & Chr(2) & CLng(Buttons) & Chr(2) & t
    MsgBox = Reply
End Function

Sub Mark(k As Integer)
    Rec = Rec & Chr(3) & k
End Sub
"""


class Call:
    def __init__(self, prompt, buttons, title):
        self.prompt, self.buttons, self.title = prompt, buttons, title

    def __repr__(self):
        return "MsgBox(%r, %r, %r)" % (self.prompt, self.buttons, self.title)


def parse_record(rec):
    """The calls and branch marks of one run, in order: Call objects and integers."""
    events = []
    for piece in rec.split(CALL):
        if not piece:
            continue
        call, *marks = piece.split(MARK)
        if call:
            prompt, buttons, title = call.split(FIELD)
            events.append(Call(prompt, int(buttons), None if title == "<missing>" else title[1:]))
        events.extend(int(m) for m in marks if m)
    return events


class Basic:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="tarnwell-basic-")
        pipe = "tarnwell-basic-%d" % os.getpid()
        self.office = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
             "--nolockcheck", "-env:UserInstallation=file://" + self.profile,
             "--accept=pipe,name=%s;urp;" % pipe],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 120
        while True:
            try:
                self.ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                if self.office.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("LibreOffice did not start")
                time.sleep(0.1)
        smgr = self.ctx.ServiceManager
        self.libraries = smgr.createInstanceWithContext("com.sun.star.script.ApplicationScriptLibraryContainer",
                                                        self.ctx)
        if not self.libraries.hasByName("TarnwellJudge"):
            self.libraries.createLibrary("TarnwellJudge")
        self.libraries.loadLibrary("TarnwellJudge")
        self.library = self.libraries.getByName("TarnwellJudge")
        factory = smgr.createInstanceWithContext("com.sun.star.script.provider.MasterScriptProviderFactory", self.ctx)
        self.provider = factory.createScriptProvider("")
        self.count = 0

    def run(self, runs):
        """runs: a list of (body lines, reply). Each body becomes a Sub of one module, run with
        MsgBox answering reply. Gives, for each run, its events; None for every run when the module
        does not compile or a run fails."""
        self.count += 1
        name = "M%d" % self.count
        lines = [PRELUDE]
        for i, (body, _) in enumerate(runs):
            lines.append("Sub Run%d()" % i)
            lines.extend(body)
            lines.append("End Sub")
        lines.append("Function Main() As String")
        lines.append("    Dim out As String")
        for i, (_, reply) in enumerate(runs):
            lines.append('    Rec = "" : Reply = %d : Run%d : out = out & Chr(4) & Rec' % (reply, i))
        lines.append('    Main = out & Chr(4) & "END"')
        lines.append("End Function")
        self.library.insertByName(name, "\n".join(lines) + "\n")
        try:
            script = self.provider.getScript(
                "vnd.sun.star.script:TarnwellJudge.%s.Main?language=Basic&location=application" % name)
            result = script.invoke((), (), ())[0]
        except Exception:
            result = None
        finally:
            self.library.removeByName(name)
        if not isinstance(result, str) or not result.endswith("\x04END"):
            return [None] * len(runs)
        records = result.split("\x04")[1:-1]
        return [parse_record(r) for r in records]

    def close(self):
        try:
            self.ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx).terminate()
        except Exception:
            pass
        try:
            self.office.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.office.kill()
        shutil.rmtree(self.profile, ignore_errors=True)
