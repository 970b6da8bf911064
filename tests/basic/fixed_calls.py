"""Files before and after their fixes, run by a real Basic interpreter: every call must hand MsgBox
the same prompt, buttons and title, in the same order, after the fix as before it.
    fixed_calls.py ENCODING BEFORE AFTER [ENCODING BEFORE AFTER ...]
Each file is a module whose code stands in Subs; each Sub is run, its calls recorded. The files are
decoded from their code pages here, as the VB editor would read them.
"""
import sys

from basic import Basic, Call


def subs(text):
    """The bodies of the module's Subs, in order; Attribute lines left out."""
    bodies, body = [], None
    for line in text.replace("\r\n", "\n").split("\n"):
        words = line.strip().split()
        if words[:1] == ["Sub"]:
            body = []
        elif words[:2] == ["End", "Sub"]:
            bodies.append(body)
            body = None
        elif body is not None:
            body.append(line)
    return bodies


def main(args):
    triples = [args[i:i + 3] for i in range(0, len(args), 3)]
    basic = Basic()
    failures, compared = [], 0
    try:
        for encoding, before, after in triples:
            runs = {}
            for name in (before, after):
                with open(name, "rb") as f:
                    bodies = subs(f.read().decode(encoding))
                results = basic.run([(["Dim r"] + body, 2) for body in bodies])
                runs[name] = [[e for e in events or [] if isinstance(e, Call)] if events is not None else None
                              for events in results]
            old, new = runs[before], runs[after]
            if any(r is None for r in old + new) or not old:
                failures.append("%s: Basic did not run it (%s)" % (after, "before" if None in old else "after"))
                continue
            if len(old) != len(new):
                failures.append("%s: %d Subs before, %d after" % (after, len(old), len(new)))
                continue
            for i, (o, n) in enumerate(zip(old, new)):
                compared += len(o)
                if not o:
                    failures.append("%s: Sub %d makes no call" % (before, i + 1))
                elif [(c.prompt, c.buttons, c.title) for c in o] != [(c.prompt, c.buttons, c.title) for c in n]:
                    failures.append("%s, Sub %d:\n    before: %r\n    after:  %r" % (after, i + 1, o, n))
    finally:
        basic.close()
    for f in failures:
        print("FAIL:", f)
    print("%d calls compared in %d files, %d failed" % (compared, len(triples), len(failures)))
    return 1 if failures or not compared else 0


sys.exit(main(sys.argv[1:]))
