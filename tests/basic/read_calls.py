"""What tarnwell --read says of hand-written calls, against what a real Basic interpreter makes of
the same code: the prompt, CLng(Buttons) and title that MsgBox gets must be what --read reports, and
the statement --read writes for the call must give MsgBox the same prompt and Buttons value (what
the recipes do not write, such as vbDefaultButton2 or vbMsgBoxRtlReading, kept).
(vbNewLine is CR LF as on Windows for --read; LibreOffice on Linux makes it LF.)
    read_calls.py TARNWELL
"""
import json
import subprocess
import sys

from basic import Basic, Call

program = sys.argv[1]

# Each row: the code as a user would paste it (one snippet; --read takes its first call). LibreOffice
# Basic lacks vbBack, reads `12 & 3` as the Long 12& and 3, and stops on a one-line If with Else
# around a MsgBox of the module's own; the reader's own tests hold those cases.
CALLS = [
    'MsgBox "Save changes?", 36',
    'MsgBox ("Done"), vbInformation Or vbOKOnly, "Title"',
    'MsgBox "a" & vbCrLf & "3 files", vbInformation + vbOKCancel',
    'Call MsgBox("x", vbYesNo, "T")',
    'r = MsgBox("Go?", vbQuestion + vbYesNo + vbDefaultButton2, "Ask")',
    'If MsgBox("Retry?", vbRetryCancel + vbExclamation) = vbRetry Then\nEnd If',
    'Select Case MsgBox("pick", vbYesNoCancel)\nCase vbYes\nEnd Select',
    'Do While MsgBox("again?", vbRetryCancel) = vbRetry: Loop',
    'msgbox "lower", VBCRITICAL + vbyesno, "t"',
    'Ask: MsgBox "labelled", 4  \' a comment',
    'n = 1: MsgBox "after a colon", 1',
    'MsgBox Prompt:="named", Title:="T", Buttons:=vbYesNo + vbQuestion',
    'x = MsgBox(Title:="first", Prompt:="then")',
    'MsgBox "x", , "empty buttons"',
    'MsgBox "only a prompt"',
    'MsgBox "He said ""hi""" & vbTab & "tab", &H24',
    'MsgBox "line1" & _\n    vbLf & "line2", _\n    vbCritical',
    'MsgBox Chr(65) & Chr$(66) & ChrW(233) & ChrW$(&H4F60) & ChrW(-10179) & ChrW(-8704), &O44',
    'MsgBox Space(3) & String(2, "ab") & String$(2, 42) & vbFormFeed & vbVerticalTab, 16 + 2',
    'MsgBox "nl" & vbNewLine & vbCr & vbNullString & "end", 4096 + 64',
    'MsgBox "answer as style", vbOK + vbExclamation',
    'MsgBox "two icons", vbInformation + vbCritical',
    'MsgBox "numbers", (vbYesNo Or vbQuestion) And &HFF, "n" & 3',
    'MsgBox "hex Long", &H4015&, "Help"',
    'MsgBox "minus", -(-36) + 0%',
    'MsgBox "text buttons", "36"',
    'If True Then MsgBox "single-line If", vbYesNo',
    'MsgBox "\u0645\u0631\u062d\u0628\u0627 \u4f60\u597d \U0001F600", vbQuestion, "\u00e9"',
    # Shapes of real code: whole Doubles, two icons added into a third, the flags of right-to-left
    # scripts. (LibreOffice hands VBA.Interaction.MsgBox to its own box, not the module's, and reads
    # no "&_": the reader's tests hold those.)
    'MsgBox "whole double", 4.0',
    'MsgBox "n=" & 4.0 & (10 / 2), 16',
    'MsgBox "Senha Incorreta !", vbCritical + vbExclamation, "Erro"',
    'If MsgBox("Gravar?", vbYesNo + vbQuestion + vbCritical, "ATEN\u00c7\u00c3O") = vbYes Then\nEnd If',
    'MsgBox "\u0642\u064a\u0645\u0629", vbExclamation + vbMsgBoxRight + vbMsgBoxRtlReading, "T"',
    # What the recipes do not write, kept in the statement.
    'If MsgBox("Delete all?", vbYesNo + vbDefaultButton2) = vbYes Then\nEnd If',
    'MsgBox "kept", vbQuestion + vbYesNo + vbDefaultButton2 + vbSystemModal, "t"',
    'MsgBox "help elsewhere", vbOKCancel + vbMsgBoxHelpButton + vbDefaultButton3',
    'MsgBox "\u05e9\u05dc\u05d5\u05dd", vbInformation + vbMsgBoxRight + vbMsgBoxRtlReading + vbMsgBoxSetForeground',
    'MsgBox "desktop", vbCritical + vbRetryCancel + vbMsgBoxHelpButton + &H20000, "h"',
]


def read(code):
    done = subprocess.run([program, "--read"], input=code.encode("utf-8"), capture_output=True, timeout=30)
    return json.loads(done.stdout.decode("utf-8")), done.returncode


def main():
    basic = Basic()
    failures = []
    try:
        # Every box answers Cancel, so that no loop goes round.
        readings = [read(code) for code in CALLS]
        runs = [(["Dim r, n, x"] + code.split("\n"), 2) for code in CALLS]
        # Then each statement --read writes, run as it stands.
        runs += [([said["statement"]], 2) for said, _ in readings if "statement" in said]
        results = basic.run(runs)
        if results[0] is None:
            results = [basic.run([run])[0] for run in runs]
        written = iter(results[len(CALLS):])
        for code, events, (said, status) in zip(CALLS, results, readings):
            calls = [e for e in events or [] if isinstance(e, Call)]
            if events is None or not calls:
                failures.append("%r: Basic did not run it" % code)
                continue
            got = calls[0]
            prompt = said.get("prompt")
            if prompt is not None and "vbNewLine" in code:
                prompt = prompt.replace("\r\n", "\n")
            if status != 0 or "error" in said:
                failures.append("%r: --read said %s (status %d)" % (code, said, status))
            elif (prompt, said.get("buttons"), said.get("title")) != (got.prompt, got.buttons, got.title):
                failures.append("%r:\n    --read: %r %r %r\n    Basic:  %r %r %r"
                                % (code, prompt, said.get("buttons"), said.get("title"), got.prompt, got.buttons,
                                   got.title))
            if "statement" not in said:
                continue
            again = [e for e in next(written) or [] if isinstance(e, Call)]
            if not again:
                failures.append("%r: Basic did not run its statement %r" % (code, said["statement"]))
            elif (again[0].prompt.replace("\r\n", "\n") if "vbNewLine" in code else again[0].prompt,
                  again[0].buttons) != (got.prompt, got.buttons):
                failures.append("%r: its statement %r gives MsgBox %r, the call %r"
                                % (code, said["statement"], again[0], got))
    finally:
        basic.close()
    for f in failures:
        print("FAIL:", f)
    print("%d passed, %d failed" % (len(CALLS) - len(failures), len(failures)))
    return 1 if failures else 0


sys.exit(main())
