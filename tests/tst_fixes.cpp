#include "reader/fixes.h"

#include <QRandomGenerator>
#include <QTest>

using namespace tarnwell;
using namespace Qt::StringLiterals;

namespace {

// The code with the read-back fixes of all its calls made.
QString mended(const QString &code, const QStringList &rules, bool ascii, QStringList *mendedRules = nullptr,
    QStringList *notes = nullptr)
{
    // The calls and the edits made from them hold positions in this very string, so it must not
    // change before withEdits has used them.
    const CallsOfCode found = callsIn(code);
    // fixesOf takes one rule list per call, matched by index; here every call gets the same list.
    const QList<QStringList> perCall(found.calls.size(), rules);
    const QList<CallFix> fixes = fixesOf(code, found.calls, perCall, { ascii });
    QList<CodeEdit> edits;
    for (const CallFix &f : fixes) {
        edits.append(f.edits);
        // Rules are added call by call, so a rule mended in two calls stands here twice, as the
        // row with two calls on a line expects. A null list is skipped.
        if (mendedRules)
            *mendedRules += f.mended;
        for (const FixNote &n : f.notes)
            if (notes)
                notes->append(n.rule + u": "_s + n.message);
    }
    // All edits go in together: applied one by one, the first would shift the text under the
    // offsets of the rest.
    return withEdits(code, edits);
}

} // namespace

class TestFixes : public QObject {
    Q_OBJECT

private slots:
    void mendedCode_data();
    void mendedCode();
    void notMended_data();
    void notMended();
    void chrWContinuedOverLines();
    void readBackDropsWhatReadsOtherwise();
    void randomCodeRoundTrips();
};

// Each row gives the code, the rules asked for and the ascii option, then the code expected and
// the rules that must be reported as mended. A row that must change nothing expects its own code
// and an empty list.
void TestFixes::mendedCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("mended");

    const QStringList magic { u"magic-number"_s };
    const QStringList hidden { u"hidden-character"_s };
    const QStringList nonAscii { u"hidden-character"_s, u"non-ascii-text"_s };

    // 36 is 32 + 4, vbQuestion and vbYesNo. The first default button and application modality are
    // both 0 and add no term.
    QTest::addRow("36 is a question with yes and no, the defaults left out")
        << u"MsgBox \"Save?\", 36, \"T\""_s << magic << false << u"MsgBox \"Save?\", vbQuestion + vbYesNo, \"T\""_s
        << magic;
    // The sum is 292: 32 for the icon, 4 for the buttons and 256 for the second default button.
    // The terms come out in that order, not in the order typed.
    QTest::addRow("a sum of numbers keeps the second default button")
        << u"r = MsgBox(\"x\", 4 + 32 + 256)"_s << magic << false
        << u"r = MsgBox(\"x\", vbQuestion + vbYesNo + vbDefaultButton2)"_s << magic;
    // &H24 is 36, and the & after it is the type mark of a Long, so the edit has to take in the
    // mark as well.
    QTest::addRow("a typed hex number") << u"If MsgBox(\"x\", &H24&) = vbYes Then"_s << magic << false
                                        << u"If MsgBox(\"x\", vbQuestion + vbYesNo) = vbYes Then"_s << magic;
    // The edit covers the value alone: the name and its := stay in front of it.
    QTest::addRow("a named Buttons, system modal")
        << u"MsgBox Prompt:=\"p\", Buttons:=4096 + 64"_s << magic << false
        << u"MsgBox Prompt:=\"p\", Buttons:=vbInformation + vbSystemModal"_s << magic;
    QTest::addRow("constants and a number")
        << u"MsgBox \"x\", vbYesNo + 32"_s << magic << false << u"MsgBox \"x\", vbQuestion + vbYesNo"_s << magic;
    // 524304 is 524288 + 16, vbMsgBoxRight and vbCritical.
    QTest::addRow("a flag") << u"MsgBox \"x\", 524304"_s << magic << false
                            << u"MsgBox \"x\", vbCritical + vbMsgBoxRight"_s << magic;
    // The sum runs over the line break, so the edit takes the continuation with it and the call
    // ends up on one line. The CR LF that ends the statement lies outside the edit.
    QTest::addRow("over a continued line, CR LF kept around it")
        << u"MsgBox \"x\", 4 _\r\n    + 32, \"t\"\r\nMsgBox \"y\""_s << magic << false
        << u"MsgBox \"x\", vbQuestion + vbYesNo, \"t\"\r\nMsgBox \"y\""_s << magic;
    // The first edit makes the line longer, yet the second still counts from the code as it was.
    QTest::addRow("two calls on a line") << u"MsgBox \"b\", 16 : MsgBox \"c\", 64"_s << magic << false
                                         << u"MsgBox \"b\", vbCritical : MsgBox \"c\", vbInformation"_s
                                         << (magic + magic);
    QTest::addRow("a lone 0 stays") << u"MsgBox \"x\", 0"_s << magic << false << u"MsgBox \"x\", 0"_s << QStringList();
    QTest::addRow("constants already") << u"MsgBox \"x\", vbQuestion + vbYesNo"_s << magic << false
                                       << u"MsgBox \"x\", vbQuestion + vbYesNo"_s << QStringList();

    // U+202E is 8238 in decimal. The literal is closed before the character and opened again after
    // it, with & on both sides.
    QTest::addRow("a right-to-left override outside the quotes")
        << u"MsgBox \"a\u202Eb\", vbOKOnly"_s << hidden << false << u"MsgBox \"a\" & ChrW(8238) & \"b\", vbOKOnly"_s
        << hidden;
    // The prompt's doubled quotes have to stay in pairs on each side of the cut. At the start of
    // the title no empty literal is left before ChrW(8203). Two arguments change, but the rule is
    // reported once for the call.
    QTest::addRow("in the title and the prompt, a doubled quote kept")
        << u"MsgBox \"say \"\"\u200Fhi\"\"\", , \"\u200BT\""_s << hidden << false
        << u"MsgBox \"say \"\"\" & ChrW(8207) & \"hi\"\"\", , ChrW(8203) & \"T\""_s << hidden;
    // After the cut the literal begins with a doubled quote, so three quotes stand in a row: one
    // opens it, two stand for the character.
    QTest::addRow("a literal in Buttons beside a mended prompt")
        << u"Call MsgBox(\"a\u202E\", \"\u200B\"\"q\")"_s << hidden << false
        << u"Call MsgBox(\"a\" & ChrW(8238), ChrW(8203) & \"\"\"q\")"_s << hidden;
    // In VB + binds tighter than &, so without the parentheses ChrW(8203) would be joined to "b"
    // first.
    QTest::addRow("beside a + the chain is put in parentheses")
        << u"MsgBox \"a\u200B\" + \"b\""_s << hidden << false << u"MsgBox (\"a\" & ChrW(8203)) + \"b\""_s << hidden;
    QTest::addRow("beside & it is not") << u"MsgBox \"a\" & \"\u2066b\u2069\" & vbCrLf"_s << hidden << false
                                        << u"MsgBox \"a\" & ChrW(8294) & \"b\" & ChrW(8297) & vbCrLf"_s << hidden;
    // The literal held nothing but the character, so no quotes are left at all.
    QTest::addRow("a character of its own stays unquoted")
        << u"MsgBox \"\u200E\" & x"_s << hidden << false << u"MsgBox ChrW(8206) & x"_s << hidden;
    QTest::addRow("letters beyond ASCII stay without --ascii")
        << u"MsgBox \"caf\u00e9\u202E\""_s << nonAscii << false << u"MsgBox \"caf\u00e9\" & ChrW(8238)"_s << hidden;
    QTest::addRow("with --ascii they go outside too") << u"MsgBox \"caf\u00e9\u202E\""_s << nonAscii << true
                                                      << u"MsgBox \"caf\" & ChrW(233) & ChrW(8238)"_s << nonAscii;
    // ChrW takes one UTF-16 unit, so U+1F600 goes out as its surrogates D83D and DE00, which are
    // 55357 and 56832.
    QTest::addRow("with --ascii, an emoji as its two halves")
        << u"MsgBox \"Gr\u00f6\u00dfe \U0001F600\", 0, \"\u00dc\""_s << QStringList { u"non-ascii-text"_s } << true
        << u"MsgBox \"Gr\" & ChrW(246) & ChrW(223) & \"e \" & ChrW(55357) & ChrW(56832), 0, ChrW(220)"_s
        << QStringList { u"non-ascii-text"_s };
    QTest::addRow("non-ascii-text has no fix without --ascii")
        << u"MsgBox \"caf\u00e9\""_s << QStringList { u"non-ascii-text"_s } << false << u"MsgBox \"caf\u00e9\""_s
        << QStringList();
    QTest::addRow("a number and a hidden character in one call")
        << u"MsgBox \"\u200Bx\", 48"_s << (magic + hidden) << false << u"MsgBox ChrW(8203) & \"x\", vbExclamation"_s
        << (magic + hidden);
    // The 1,100 letters put the line past 1,023 characters before any edit, so the limit does not
    // hold this fix back.
    QTest::addRow("a line longer than the editors take already may grow")
        << u"MsgBox \"%1\" & \"\u00e9\""_s.arg(QString(1100, u'x')) << QStringList { u"non-ascii-text"_s } << true
        << u"MsgBox \"%1\" & ChrW(233)"_s.arg(QString(1100, u'x')) << QStringList { u"non-ascii-text"_s };
    // The value of Format is unknown here, so the prompt as a whole cannot be compared; the
    // literal inside it is mended all the same.
    QTest::addRow("a prompt known only when the program runs, its literal proven alone")
        << u"MsgBox Format(\"\u00e9\u202E %d\", n), vbOKOnly"_s << hidden << false
        << u"MsgBox Format(\"\u00e9\" & ChrW(8238) & \" %d\", n), vbOKOnly"_s << hidden;
    QTest::addRow("rules without a fix change nothing")
        << u"MsgBox \"x\", vbOK + vbExclamation"_s << QStringList { u"answer-as-style"_s } << true
        << u"MsgBox \"x\", vbOK + vbExclamation"_s << QStringList();
}

void TestFixes::mendedCode()
{
    QFETCH(QString, code);
    QFETCH(QStringList, rules);
    QFETCH(bool, ascii);
    QFETCH(QString, expected);
    QFETCH(QStringList, mended);

    QStringList got, notes;
    // The :: is needed: QFETCH has declared a local variable named mended, which hides the
    // function.
    QCOMPARE(::mended(code, rules, ascii, &got, &notes), expected);
    QCOMPARE(got, mended);
    // A fix that was made leaves no note, nor does a rule that had nothing to mend.
    QCOMPARE(notes, QStringList());
}

void TestFixes::notMended_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<bool>("ascii");
    QTest::addColumn<QStringList>("notes");

    const QStringList magic { u"magic-number"_s };

    QTest::addRow("a Buttons known only when the program runs")
        << u"MsgBox \"x\", style + 32"_s << magic << false
        << QStringList {
               u"magic-number: not mended: Buttons holds style, which is only known when the program runs"_s
           };
    QTest::addRow("a name VBA does not define")
        << u"MsgBox \"x\", vbOKCancel + VBAlert + 16"_s << magic << false
        << QStringList { u"magic-number: not mended: Buttons holds VBAlert, which VBA does not define: unless the "
                         "program declares it, the code does not compile under Option Explicit, and without that it "
                         "is an empty variable"_s };
    QTest::addRow("an icon no constant names")
        << u"MsgBox \"x\", 80"_s << magic << false
        << QStringList { u"magic-number: not mended: the icon value 80 is no icon"_s };
}

void TestFixes::notMended()
{
    QFETCH(QString, code);
    QFETCH(QStringList, rules);
    QFETCH(bool, ascii);
    QFETCH(QStringList, notes);

    QStringList got;
    // The expected text is the input itself: a fix that is given up must not leave part of its
    // edits behind.
    QCOMPARE(::mended(code, rules, ascii, nullptr, &got), code);
    QCOMPARE(got, notes);
}

// The constants are short and fit; ChrW for each of 120 letters does not, and is left out.
// 120 letters as ChrW(n) make a line of 1,300 characters: the statement goes on over continued lines,
// each within what the editors take, indented past the statement, in the code's own line ends.
void TestFixes::chrWContinuedOverLines()
{
    const QString letters(120, QChar(0x0416));
    QStringList mendedRules, notes;
    const QString code = u"    MsgBox \"%1\", 48\r\n"_s.arg(letters);
    const QString fixed = mended(code, { u"magic-number"_s, u"non-ascii-text"_s }, true, &mendedRules, &notes);
    QVERIFY2(notes.isEmpty(), qPrintable(notes.join(u'\n')));
    QCOMPARE(mendedRules, (QStringList { u"magic-number"_s, u"non-ascii-text"_s }));
    const QStringList lines = fixed.split(u"\r\n"_s);
    QVERIFY2(lines.size() >= 3, qPrintable(fixed));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QVERIFY2(lines[i].size() <= 1023, qPrintable(lines[i]));
        if (i + 2 < lines.size())
            QVERIFY2(lines[i].endsWith(u" & _"_s) && lines[i + 1].startsWith(u"        ChrW("_s), qPrintable(fixed));
    }
    const MsgBoxCall call = readMsgBoxCall(fixed);
    QCOMPARE(call.prompt.value, std::optional<QString>(letters));
    QCOMPARE(call.buttons.value, std::optional<std::int64_t>(48));
    QVERIFY(fixed.endsWith(u", vbExclamation\r\n"_s));
}

// The read back, given fixes that are wrong: each is dropped with a note, the good one kept.
void TestFixes::readBackDropsWhatReadsOtherwise()
{
    const QString code = u"MsgBox \"a\", 36\r\nMsgBox \"b\", 16 : MsgBox \"c\", 64\r\nMsgBox \"d\", 48"_s;
    const CallsOfCode found = callsIn(code);
    // The indexes below rely on these four calls, in the order of the code.
    QCOMPARE(found.calls.size(), 4);
    // Gives the place of the second argument, Buttons. The value is taken without a test because
    // all four calls have one.
    const auto buttonsOf = [&](int i) { return *found.calls[i].arguments[1]; };
    // Builds a fix by hand: one edit over the span, the rule it claims to mend, and no notes.
    const auto fix = [](Span span, const QString &replacement) {
        return CallFix { { { span.start, span.end, replacement } }, { u"magic-number"_s }, {} };
    };
    QList<CallFix> fixes(4);
    // vbYesNo is 4 where the call had 36, so the icon would be lost.
    fixes[0] = fix(buttonsOf(0), u"vbYesNo"_s);                      // another value
    fixes[1] = fix(buttonsOf(1), u"vbCritical, \"t\""_s);            // a title the call did not have
    fixes[2] = fix(buttonsOf(2), u"vbInformation : MsgBox \"e\""_s); // one call more
    fixes[3] = fix(buttonsOf(3), u"vbExclamation"_s);                // right
    // The result keeps one entry per call, so a dropped fix is an entry without edits rather than
    // a gap.
    const QList<CallFix> kept = readBack(code, found.calls, fixes);
    QCOMPARE(kept.size(), 4);
    QCOMPARE(kept[0].edits.size(), 0);
    QCOMPARE(kept[0].notes.value(0).message, u"not mended: the edited call reads back with another Buttons value"_s);
    QCOMPARE(kept[1].edits.size(), 0);
    QCOMPARE(kept[1].notes.value(0).message, u"not mended: the edited call reads back with another title"_s);
    QCOMPARE(kept[2].edits.size(), 0);
    // For the added call only the rule of the note is compared, not its wording.
    QCOMPARE(kept[2].notes.value(0).rule, u"magic-number"_s);
    // The right fix shares the code with three wrong ones and must still come through, so each fix
    // is judged for itself.
    QCOMPARE(kept[3].edits.size(), 1);
    QCOMPARE(kept[3].mended, QStringList { u"magic-number"_s });
    QVERIFY(kept[3].notes.isEmpty());
}

// Random calls of the shapes fixes meet, now and then broken by a stray piece: whatever the code,
// the fixed code holds the same calls, reading the same, in the same order, and a second round finds
// nothing more to mend.
void TestFixes::randomCodeRoundTrips()
{
    // The pieces mix literals to mend, such as a hidden character before a doubled quote, with a
    // constant, a variable, a call and an empty literal.
    static const char16_t *const texts[] = { u"\"a\"", u"\"\u00e9\u202E\"", u"\"\u200B\"\"q\"", u"\"\u0416\u0416 x\"",
        u"\"\U0001F600\"", u"vbCrLf", u"n", u"f(\"\u200F\", 1)", u"\"\"" };
    static const char16_t *const joins[] = { u" & ", u" + ", u" & _\r\n    ", u"&_\r\n" };
    // Some of these can be named, and some must be left: 80 has no icon, 0 stays as it is, and
    // style is known only when the program runs.
    static const char16_t *const numbers[] = { u"36", u"4 + 32 + 256", u"&H24&", u"vbYesNo + 32", u"80", u"0",
        u"16 Or 4096", u"style + 1", u"(48)", u"2 * 2" };
    // Each of these can open, close or cut something: a quote, a bracket, a comment, a line or a
    // statement.
    static const char16_t *const strays[]
        = { u"(", u")", u"\"", u" _\r\n", u"'c ", u"Rem ", u"If x Then ", u" Else ", u"MsgBox", u",", u":=" };
    static const char16_t *const ends[] = { u"\r\n", u"\n", u" : ", u" ' done\r\n" };
    const QStringList rules { u"magic-number"_s, u"hidden-character"_s, u"non-ascii-text"_s };
    // The fixed seed gives the same code on every run, so a failure can be repeated.
    QRandomGenerator random(20261222);
    // Takes the table by reference, which keeps its length for std::size; decayed to a pointer it
    // would be lost.
    const auto pick
        = [&random](const auto &table) { return QStringView(table[random.bounded(int(std::size(table)))]).toString(); };
    int mendedCalls = 0;
    for (int round = 0; round < 2000; ++round) {
        QString code;
        // The upper bound is excluded, so a round has one to five lines.
        for (int line = random.bounded(1, 6); line > 0; --line) {
            QString prompt(pick(texts));
            for (int k = random.bounded(3); k > 0; --k)
                prompt += pick(joins) + pick(texts);
            QString arguments = prompt;
            // Three calls in four get a number. Without one, the text added next lands in the
            // place of Buttons.
            if (random.bounded(4) != 0)
                arguments += u", "_s + pick(numbers);
            if (random.bounded(2) != 0)
                arguments += u", "_s + pick(texts);
            switch (random.bounded(4)) {
            case 0: code += u"MsgBox "_s + arguments; break;
            case 1: code += u"x = MsgBox("_s + arguments + u')'; break;
            case 2: code += u"Call MsgBox("_s + arguments + u')'; break;
            default: code += u"If MsgBox("_s + arguments + u") = vbYes Then y = 1"_s; break;
            }
            // About one line in eight is broken. The place is chosen in all the code so far, so an
            // earlier line may be hit; the + 1 allows the very end.
            if (random.bounded(8) == 0)
                code.insert(random.bounded(int(code.size()) + 1), pick(strays));
            code += pick(ends);
        }
        const CallsOfCode found = callsIn(code);
        const bool ascii = random.bounded(2) == 1;
        const QList<CallFix> fixes
            = fixesOf(code, found.calls, QList<QStringList>(found.calls.size(), rules), { ascii });
        QList<CodeEdit> edits;
        for (qsizetype i = 0; i < fixes.size(); ++i) {
            mendedCalls += fixes[i].edits.isEmpty() ? 0 : 1;
            for (const CodeEdit &e : fixes[i].edits) {
                // No edit may reach outside the call it belongs to.
                QVERIFY2(e.start >= found.calls[i].offset && e.end <= found.calls[i].end, qPrintable(code));
                edits.append(e);
            }
        }
        // With nothing mended there is nothing to compare.
        if (edits.isEmpty())
            continue;
        // In order of start, comparing neighbours is enough to find an overlap. Edits that just
        // touch are allowed.
        std::sort(edits.begin(), edits.end(), [](const CodeEdit &a, const CodeEdit &b) { return a.start < b.start; });
        for (qsizetype k = 1; k < edits.size(); ++k)
            QVERIFY2(edits[k - 1].end <= edits[k].start, qPrintable(code));
        const QString fixed = withEdits(code, edits);
        const CallsOfCode again = callsIn(fixed);
        // The counts come first, since the loop below indexes both lists with the same i.
        QCOMPARE(again.calls.size(), found.calls.size());
        for (qsizetype i = 0; i < found.calls.size(); ++i) {
            const MsgBoxCall &a = found.calls[i], &b = again.calls[i];
            // Only whether a call has an error is compared, not the text of the error.
            QCOMPARE(b.error.isEmpty(), a.error.isEmpty());
            QVERIFY2(a.prompt.value == b.prompt.value && a.buttons.value == b.buttons.value
                    && a.title.value == b.title.value && a.titleGiven == b.titleGiven,
                qPrintable(code + u"\n→ "_s + fixed));
        }
        // Asked again with the same rules and option, mended code must give no edits; notes may
        // remain.
        const QList<CallFix> second
            = fixesOf(fixed, again.calls, QList<QStringList>(again.calls.size(), rules), { ascii });
        for (const CallFix &f : second)
            QVERIFY2(f.edits.isEmpty(), qPrintable(fixed + u"\n→ "_s + withEdits(fixed, f.edits)));
    }
    // The rounds mend calls often enough to mean something.
    QVERIFY2(mendedCalls > 2000, qPrintable(QString::number(mendedCalls)));
}

QTEST_GUILESS_MAIN(TestFixes)
#include "tst_fixes.moc"
