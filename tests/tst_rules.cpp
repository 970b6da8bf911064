/*
 * Runs short VB snippets through callsIn and findingsOf and compares the rules that fire with a
 * table of expected ids, then pins the exact wording of chosen messages in a second table. Both go
 * through check(), which reads the first call of a snippet, collects the ids and texts of its
 * findings, and adds an extra id when a finding points at the wrong place, so that a bad span
 * fails the same list comparison as a wrong rule. Separate tests cover names that a program
 * declares itself and the documentation page generated from the rule table. The tests share no
 * state.
 */
#include "reader/rules.h"

#include <QFile>
#include <QTest>

using namespace tarnwell;
using namespace Qt::StringLiterals;

namespace {

// Filled in one pass over the findings, but rules can grow longer than messages: check() adds an
// entry without a text for a misplaced span, so the two must not be paired by index.
struct Checked {
    QStringList rules, messages;
};

// The findings of the first call of the code.
Checked check(const QString &code, const RuleContext &context = {})
{
    const CallsOfCode found = callsIn(code);
    Checked c;
    if (found.calls.isEmpty())
        return c;
    for (const Finding &f : findingsOf(found.calls.first(), code, context)) {
        c.rules << f.rule;
        c.messages << f.message;
        // What a fix would replace lies inside the call; a compared answer stands beside it.
        const MsgBoxCall &call = found.calls.first();
        // The span may be empty (start equal to end) and may touch the call's end, but it may not
        // be reversed.
        const bool inside = f.span.start >= call.offset && f.span.end <= call.end && f.span.start <= f.span.end;
        // In If vbNo = MsgBox(...) the answer takes offsets 3 to 7 and MsgBox begins at 10, so a
        // span on vbNo is outside the call. It is accepted only when both its edges match a
        // compared answer.
        const bool atAnswer = std::any_of(call.comparedAnswers.begin(), call.comparedAnswers.end(),
            [&f](const ComparedAnswer &a) { return a.at.start == f.span.start && a.at.end == f.span.end; });
        // The extra id makes the list comparison in eachRule fail; messages() looks at the texts
        // alone and does not see it.
        if (!atAnswer && !inside)
            c.rules << u"span outside the call"_s;
    }
    return c;
}

RuleContext inCodePage(int codePage, bool unicodeRead = false)
{
    RuleContext context;
    context.codePage = codePage;
    context.decodedFrom = 65001; // text typed here, as a UTF-8 file given a code page
    context.unicodeRead = unicodeRead;
    return context;
}

} // namespace

class TestRules : public QObject {
    Q_OBJECT
private slots:
    void thePageIsTheTables();
    void eachRule_data();
    void eachRule();
    void messages_data();
    void messages();
    void declaredNames_data();
    void declaredNames();
};

void TestRules::eachRule_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QStringList>("declared");
    QTest::addColumn<QStringList>("rules");
    const QStringList none;
    // A row that gives only code and rules is taken as UTF-8 with no names declared. The name goes
    // through %s because addRow takes a printf format, in which a percent sign in a row's name
    // would be read as a conversion.
    const auto row
        = [](const char *name, const QString &code, const QStringList &rules, int codePage = 65001,
              const QStringList &declared = {}) { QTest::addRow("%s", name) << code << codePage << declared << rules; };
    const QString never = u"answer-never-returned"_s, asStyle = u"answer-as-style"_s, unknown = u"unknown-constant"_s,
                  icon = u"no-such-icon"_s, beyond = u"default-beyond-buttons"_s, tooLong = u"prompt-too-long"_s,
                  hidden = u"hidden-character"_s, foreign = u"non-ascii-text"_s, magic = u"magic-number"_s;

    // vbExclamation is 48 and leaves the button set at 0, OK alone, so vbYes cannot come back.
    row("an OK box compared with vbYes", u"If MsgBox(\"x\", vbExclamation) = vbYes Then y = 1"_s, { never });
    row("vbNo on the left of an OK/Cancel box", u"If vbNo = MsgBox(\"x\", vbOKCancel) Then"_s, { never });
    row("a Case the box cannot give",
        u"Select Case MsgBox(\"x\", vbYesNo)\nCase vbYes\n  a = 1\nCase vbCancel\n  a = 2\nEnd Select\n"_s, { never });
    row("answers the box gives", u"If MsgBox(\"x\", vbYesNo) = vbYes Or y Then"_s, none);
    row("Cases the box gives",
        u"Select Case MsgBox(\"x\", vbYesNoCancel)\nCase vbYes\nCase vbNo, vbCancel\nEnd Select\n"_s, none);
    row("answers of a box only the program knows", u"If MsgBox(\"x\", style) = vbYes Then"_s, none);
    // Answers written as numbers, and kept in a variable first, as real code has them.
    row("an answer compared as a number", u"If MsgBox(\"Save?\", vbQuestion + vbYesNo) = 6 Then"_s, { magic });
    // 2 is Cancel, and a Yes/No box answers 6 or 7: the comparison is both impossible and written
    // as a number, so two rules fire.
    row("a number the box cannot give", u"If MsgBox(\"Save?\", vbYesNo) <> 2 Then"_s, { never, magic });
    row("an answer kept in a variable", u"r = MsgBox(\"x\", vbOKOnly)\nIf r = vbYes Then Kill f\n"_s, { never });

    row("vbOk as a style", u"MsgBox \"x\", vbOk + vbCritical"_s, { asStyle });
    row("a qualified answer as a style", u"MsgBox \"x\", VbMsgBoxResult.vbRetry"_s, { asStyle });
    row("the style constants", u"MsgBox \"x\", vbOKOnly + vbCritical + vbMsgBoxSetForeground"_s, none);

    row("VBAlert", u"MsgBox \"x\", vbOKCancel + VBAlert"_s, { unknown });
    row("VBAlert declared by the program", u"MsgBox \"x\", vbOKCancel + VBAlert"_s, none, 65001, { u"vbalert"_s });
    row("a variable that is no vb… name", u"MsgBox \"x\", vbOKCancel + myStyle"_s, none);

    row("two icons that make no icon", u"MsgBox \"x\", vbInformation + vbCritical"_s, { icon });
    // 16 + 32 is 48, the value of vbExclamation. The sum is a real icon and yet the rule must
    // fire, so looking at the total alone is not enough.
    row("two icons that make a third", u"MsgBox \"x\", vbCritical + vbQuestion"_s, { icon });
    // The button set is the low four bits; 7 lies above vbRetryCancel, 5, and comes under the same
    // rule as a bad icon.
    row("a button set above 5", u"MsgBox \"x\", 7"_s, { icon, magic });
    row("one icon, Or-ed", u"MsgBox \"x\", vbCritical Or vbOKOnly"_s, none);

    row("the third default of two buttons", u"MsgBox \"x\", vbYesNo + vbDefaultButton3"_s, { beyond });
    row("the second default of OK alone", u"MsgBox \"x\", vbDefaultButton2"_s, { beyond });
    row("the third default of three buttons", u"MsgBox \"x\", vbYesNoCancel + vbDefaultButton3"_s, none);
    row("the Help button counts", u"MsgBox \"x\", vbOKOnly + vbMsgBoxHelpButton + vbDefaultButton2"_s, none);

    row("a prompt of 1,025 characters", u"MsgBox \""_s + QString(1025, u'x') + u'"', { tooLong });
    row("a prompt of 1,024 characters", u"MsgBox \""_s + QString(1024, u'x') + u'"', none);
    row("a prompt only the program knows", u"MsgBox String(n, \"x\")"_s, none);

    row("a zero-width space raw", u"MsgBox \"a\u200Bb\", vbCritical"_s, { hidden });
    row("a bidi override raw in the title", u"MsgBox \"a\", , \"\u202Eb\""_s, { hidden });
    row("ChrW outside the quotes", u"MsgBox \"a\" & ChrW(&H200B) & \"b\""_s, none);
    row("a hidden character in a comment", u"MsgBox \"a\" ' \u200B"_s, none);

    row("é in a UTF-8 file", u"MsgBox \"Café\""_s, { foreign });
    row("ā that Windows-1252 lacks", u"MsgBox \"Mā\""_s, { foreign }, 1252);
    row("é that Windows-1252 has", u"MsgBox \"Café\""_s, none, 1252);
    row("Japanese in Shift-JIS", u"MsgBox \"保存しますか\""_s, none, 932);
    row("é in a comment", u"MsgBox \"Cafe\" ' Café"_s, none);

    row("a number", u"MsgBox \"x\", 36"_s, { magic });
    row("a sum of numbers", u"MsgBox \"x\", 4 + 32 + 256"_s, { magic });
    row("a hexadecimal number", u"MsgBox \"x\", &H24"_s, { magic });
    row("a constant and a number", u"MsgBox \"x\", vbYesNo + 256"_s, { magic });
    row("numbers inside a function's arguments", u"MsgBox \"x\", IIf(n > 0, vbExclamation, vbInformation)"_s, none);
    row("a number beside a function", u"MsgBox \"x\", IIf(n > 0, 48, 64) + (4)"_s, { magic });
    row("a lone 0", u"MsgBox \"x\", 0"_s, none);
    row("constants", u"MsgBox \"x\", vbQuestion + vbYesNo"_s, none);

    // 64 + 1 is 65, an information icon with OK and Cancel, so vbNo cannot come back. The ids are
    // expected in the order in which findingsOf gives them.
    row("several at once", u"If MsgBox(\"Caf\u00E9\", 64 + vbOK) = vbNo Then"_s, { never, asStyle, foreign, magic });
    row("a call that cannot be read", u"MsgBox(\"x\", 36"_s, none);
}

void TestRules::eachRule()
{
    QFETCH(QString, code);
    QFETCH(int, codePage);
    QFETCH(QStringList, declared);
    QFETCH(QStringList, rules);
    RuleContext context = inCodePage(codePage);
    for (const QString &name : declared)
        context.declared.insert(name);
    const Checked c = check(code, context);
    // The lists are compared whole, so the order of the ids counts, and so does a rule that fires
    // twice.
    QCOMPARE(c.rules, rules);
}

void TestRules::messages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addRow("an answer never returned") << u"If MsgBox(Translate(311), vbExclamation) = vbYes Then"_s
                                              << u"the box shows only OK, so MsgBox never returns vbYes"_s;
    QTest::addRow("vbOk as a style")
        << u"MsgBox \"Saved\", vbOk"_s
        << u"vbOk is an answer, not a style: it counts as 1, the value of vbOKCancel, so the box shows OK and Cancel, "
           "a Cancel button the prompt may not mention"_s;
    QTest::addRow("an unknown constant")
        << u"MsgBox \"x\", vbOKCancel + VBAlert"_s
        << u"VBAlert is no VBA constant: with Option Explicit this does not compile, without it it is an empty "
           "variable, 0"_s;
    QTest::addRow("a magic number") << u"MsgBox \"x\", 4 + 32 + 256"_s
                                    << u"Buttons is written as 4 + 32 + 256: vbQuestion + vbYesNo + vbDefaultButton2 "
                                       "says what the box shows"_s;
    QTest::addRow("two icons") << u"MsgBox \"x\", vbInformation + vbCritical"_s
                               << u"Buttons vbInformation + vbCritical is 80: the icon value 80 is no icon"_s;
    // Joining 48 and 3 as text gives 483, hexadecimal 1E3; its icon digit, E0, is the 224 of the
    // message.
    QTest::addRow("icons joined as text")
        << u"MsgBox \"x\", vbExclamation & vbYesNoCancel"_s
        << u"Buttons vbExclamation & vbYesNoCancel is 483: the icon value 224 is no icon (& joins the "
           "numbers as text, where + adds them)"_s;
    // The word has nine different letters: four are named and the other five counted.
    QTest::addRow("many characters outside ASCII")
        << u"MsgBox \"Сохранить\""_s
        << u"the text \"Сохранить\" holds С, о, х, р and 5 more outside ASCII, which the VB editors and the script "
           "hosts, reading this UTF-8 file in the system's code page, turn into other characters"_s;
    QTest::addRow("vbYes as a style")
        << u"MsgBox MsgStr, vbYes, \"Fortune\""_s
        << u"vbYes is an answer, not a style: it counts as 6, a button set VBA does not name: Windows shows Cancel, "
           "Try Again and Continue"_s;
    QTest::addRow("a default beyond")
        << u"MsgBox \"x\", vbYesNo + vbDefaultButton3"_s
        << u"vbDefaultButton3 on a box of two buttons (Yes and No): there is no button 3, so the first one is the "
           "default"_s;
    QTest::addRow("a long prompt") << u"MsgBox \""_s + QString(1500, u'x') + u'"'
                                   << u"the prompt is 1,500 characters long, and the box shows only the first 1,024"_s;
    QTest::addRow("a hidden character")
        << u"MsgBox \"Total\u202E\""_s
        << u"the text \"TotalU+202E\" holds U+202E (a bidi control) raw, which no editor shows and the box does: write "
           "it as ChrW outside the quotes"_s;
    QTest::addRow("text a UTF-8 file cannot keep")
        << u"MsgBox \"Größe\""_s
        << u"the text \"Größe\" holds ö, ß outside ASCII, which the VB editors and the script hosts, reading this "
           "UTF-8 file in the system's code page, turn into other characters"_s;
}

void TestRules::messages()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    // The rules each call fires are eachRule's; here, the words of one of them.
    const Checked c = check(code);
    // A search, not a comparison of lists: the call may fire other rules too, and a failure prints
    // their texts.
    QVERIFY2(c.messages.contains(message), qPrintable(c.messages.join(u"\n"_s)));
}

void TestRules::declaredNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("declares");
    QTest::addRow("Const") << u"Private Const vbAlert As Long = 48\n"_s << true;
    QTest::addRow("Public Const among others") << u"Public Const a = 1, VBALERT = 48\n"_s << true;
    QTest::addRow("Dim") << u"  Dim vbAlert\r\n"_s << true;
    QTest::addRow("an Enum member") << u"Enum Styles\n    vbAlert = 48\nEnd Enum\n"_s << true;
    // Without a Dim, an assignment that opens a line counts as a declaration; the use after a
    // procedure's head, two rows below, does not.
    QTest::addRow("assigned at the start of a line") << u"vbAlert = 48\n"_s << true;
    QTest::addRow("only used") << u"MsgBox \"x\", vbAlert\n"_s << false;
    QTest::addRow("used after a procedure's head") << u"Private Sub A(): MsgBox \"x\", vbAlert\n"_s << false;
    QTest::addRow("a longer name") << u"Const vbAlertLevel = 2\n"_s << false;
}

void TestRules::declaredNames()
{
    QFETCH(QString, code);
    QFETCH(bool, declares);
    QCOMPARE(declaresName(code, u"vbAlert"), declares);
    // The two functions must agree in each row. declaredVbNames gives its names in lower case,
    // hence the other spelling of the key.
    QCOMPARE(declaredVbNames(code).contains(u"vbalert"_s), declares);
}

// docs/rules.md is the table's page, word for word; TARNWELL_WRITE_DOCS=1 writes it anew.
void TestRules::thePageIsTheTables()
{
#ifdef Q_OS_WIN
    QSKIP("the page is checked by the Linux suite");
#else
    QFile page(QStringLiteral(TARNWELL_DOCS "/rules.md"));
    // With the variable set the page is overwritten and the test returns before comparing, so only
    // a run without it checks the page.
    if (qEnvironmentVariableIsSet("TARNWELL_WRITE_DOCS")) {
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(rulesPage().toUtf8());
        return;
    }
    QVERIFY2(page.open(QIODevice::ReadOnly), "docs/rules.md is missing: run tst_rules with TARNWELL_WRITE_DOCS=1");
    QCOMPARE(QString::fromUtf8(page.readAll()), rulesPage());
    for (const Rule &rule : rules()) {
        // Reads the first character of each text, so none of the four may be null or empty.
        QVERIFY(*rule.summary && *rule.why && *rule.example && *rule.instead);
        // Compares addresses: ruleNamed has to return the table's own entry, and two rules with
        // one id could not both pass.
        QCOMPARE(ruleNamed(QString::fromLatin1(rule.id)), &rule);
    }
#endif
}

QTEST_GUILESS_MAIN(TestRules)
#include "tst_rules.moc"
