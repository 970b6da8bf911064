"""Code Tarnwell writes, run by a real Basic interpreter: every recipe in every form, as typed and
in ChrW, with texts that hold quotes, line breaks, tabs, accents, Arabic, CJK and emoji. MsgBox must
get exactly the prompt, Buttons value and title that were chosen (another default button and
vbSystemModal included), and the If and Select Case forms must branch on the answer the box gives.
No line is longer than the VBA editor takes (1,023 characters): a longer statement comes on
continued lines, as the long texts here make it.
    written_code.py TARNWELL
"""
import subprocess
import sys

from basic import Basic, Call

program = sys.argv[1]

ICONS = {"none": 0, "critical": 16, "question": 32, "exclamation": 48, "information": 64}
SETS = {"ok": 0, "ok-cancel": 1, "abort-retry-ignore": 2, "yes-no-cancel": 3, "yes-no": 4, "retry-cancel": 5}
SPECIALS = {"caption-icon": (52, "yes-no"), "caption-no-icon": (4, "yes-no"), "help": (16384 + 16 + 5, "retry-cancel")}
# vbOK = 1 ... vbNo = 7, left to right as each box shows its buttons.
ANSWERS = {"ok": [1], "ok-cancel": [1, 2], "abort-retry-ignore": [3, 4, 5], "yes-no-cancel": [6, 7, 2],
           "yes-no": [6, 7], "retry-cancel": [4, 2]}
ANSWER_WORDS = {1: "ok", 2: "cancel", 3: "abort", 4: "retry", 5: "ignore", 6: "yes", 7: "no"}

TEXTS = [
    ("plain", "Hello", "Demo"),
    ("quotes, line breaks, tab, accents, Arabic, CJK, emoji",
     'He said "hi"\r\nline2\nA\tB\rperch\u00e9 \u00bfs\u00ed?', "\u0645\u0631\u062d\u0628\u0627 \u4f60\u597d \U0001F600"),
    ("right-to-left, invisible characters, empty title",
     "\U0001F600 \u05e9\u05dc\u05d5\u05dd \u202eabc\u202c \u200bx\u200dy \u00ad\ufeff\u061c", ""),
]


# Texts that make a line longer than the VBA editor takes: continued at the joins, a long literal cut.
LONG_TEXTS = [
    ("80 CJK characters", "".join(chr(0x4F60 + i) for i in range(80)), "\u6807\u9898"),
    ("a prompt of 3,000 characters with & in it", "Tom & Jerry, \"quoted\" " * 125, "T"),
]


def choices():
    for style, icon in ICONS.items():
        for buttons, value in SETS.items():
            yield ["--style", style, "--buttons", buttons], icon + value, buttons
    for style, (value, buttons) in SPECIALS.items():
        yield ["--style", style], value, buttons


def write(args):
    done = subprocess.run([program, "--write", *args], capture_output=True, timeout=30)
    if done.returncode != 0 or done.stderr:
        raise SystemExit("FAIL: tarnwell --write %s: status %d, %r" % (" ".join(args), done.returncode, done.stderr))
    text = done.stdout.decode("utf-8")
    assert text.endswith("\n") and "\r" not in text, "line ends of %r" % text
    return text[:-1].split("\n")


def cases():
    """(name, body lines, [(reply, expected events)])"""
    for text_name, message, title in TEXTS:
        for ascii_ in (False, True):
            for args, value, buttons in choices():
                common = args + ["--message", message, "--title", title] + (["--ascii"] if ascii_ else [])
                name = "%s | %s%s" % (" ".join(args), text_name, " | ChrW" if ascii_ else "")
                expected = Call(message, value, title)
                answers = ANSWERS[buttons]
                lines = write(common)
                yield name + " | statement", lines, [(answers[0], [expected])], ascii_
                if buttons == "ok":
                    continue
                # The If form tests the last answer of the set; another answer passes it by.
                chosen = answers[-1]
                lines = write(common + ["--form", "if", "--answer", ANSWER_WORDS[chosen]])
                body = ["Mark 1" if line == "" else line for line in lines]
                yield name + " | if", body, [(chosen, [expected, 1]), (answers[0], [expected])], ascii_
                lines = write(common + ["--form", "select"])
                marks = iter(range(1, 10))
                body = [("Mark %d" % next(marks)) if line == "" else line for line in lines]
                yield name + " | select", body, [(a, [expected, i + 1]) for i, a in enumerate(answers)], ascii_


def extras_cases():
    """Each recipe with each default button its box has (Help counted) and with and without
    vbSystemModal, in the statement form: MsgBox gets the recipe's value with those fields."""
    for args, value, buttons in choices():
        count = len(ANSWERS[buttons]) + (1 if value & 16384 else 0)
        for default in range(1, count + 1):
            for modal in (False, True):
                extra = ["--default", str(default)] + (["--system-modal"] if modal else [])
                lines = write(args + ["--message", "Hello", "--title", "Demo"] + extra)
                expected = Call("Hello", value + (default - 1) * 256 + (4096 if modal else 0), "Demo")
                yield " ".join(args + extra) + " | statement", lines, [(ANSWERS[buttons][0], [expected])], False


def long_cases():
    for text_name, message, title in LONG_TEXTS:
        for ascii_ in (False, True):
            common = ["--style", "question", "--buttons", "yes-no-cancel", "--message", message, "--title", title]
            common += ["--ascii"] if ascii_ else []
            name = "long: %s%s" % (text_name, " | ChrW" if ascii_ else "")
            expected = Call(message, 35, title)
            yield name + " | statement", write(common), [(6, [expected])], ascii_
            lines = write(common + ["--form", "select"])
            marks = iter(range(1, 10))
            body = [("Mark %d" % next(marks)) if line == "" else line for line in lines]
            yield name + " | select", body, [(a, [expected, i + 1]) for i, a in enumerate([6, 7, 2])], ascii_


def same(events, expected):
    if events is None or len(events) != len(expected):
        return False
    for got, want in zip(events, expected):
        if isinstance(want, Call):
            if not isinstance(got, Call) or (got.prompt, got.buttons, got.title) != (want.prompt, want.buttons,
                                                                                       want.title):
                return False
        elif got != want:
            return False
    return True


def main():
    all_cases = list(cases()) + list(extras_cases()) + list(long_cases())
    failures = {}  # case name: what went wrong
    for name, body, runs, ascii_ in all_cases:
        longest = max(len(line) for line in body)
        if longest > 1023:
            failures.setdefault(name, []).append("a line of %d characters" % longest)
        if ascii_ and any(not (0x20 <= ord(c) <= 0x7E or c == "\t") for line in body for c in line):
            failures.setdefault(name, []).append("not printable ASCII: %r" % body)
    basic = Basic()
    try:
        # All runs in one module; a module that does not compile is split to find the case.
        runs = [(body, reply) for _, body, case_runs, _ in all_cases for reply, _ in case_runs]
        results = basic.run(runs)
        if results[0] is None:
            results = []
            for _, body, case_runs, _ in all_cases:
                results.extend(basic.run([(body, reply) for reply, _ in case_runs]))
        at = 0
        for name, body, case_runs, _ in all_cases:
            for reply, expected in case_runs:
                got = results[at]
                at += 1
                if not same(got, expected):
                    failures.setdefault(name, []).append(
                        "answering %d:\n    code: %s\n    MsgBox got %s\n    expected %s"
                        % (reply, "\n          ".join(body),
                                       "nothing: the code does not compile or fails" if got is None else got,
                                       expected))
    finally:
        basic.close()
    for name, what in failures.items():
        print("FAIL: %s: %s" % (name, "\n".join(what)))
    print("%d passed, %d failed" % (len(all_cases) - len(failures), len(failures)))
    return 1 if failures else 0


sys.exit(main())
