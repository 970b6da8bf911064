/*
 * Checks a reader of Basic source text: the MsgBox call it finds, the values or reasons it gives
 * for prompt, buttons and title, and the places it reports. Most tests are table driven: a _data
 * slot fills rows, and the slot of the same name runs once per row, feeds the code to
 * readMsgBoxCall, readBack, callsIn or the Lexer and compares the result with the expected text.
 * Two helpers flatten a result to one line, so a failing row shows the whole reading at once. The
 * last two tests build their input in loops: a round trip through the code writer, and inputs of
 * extreme size.
 */
#include "reader/constants.h"
#include "reader/lexer.h"
#include "reader/readback.h"
#include "samereading.h"
#include "statement/codeforms.h"

#include <QTest>

using namespace tarnwell;
using namespace Qt::StringLiterals;

namespace {

// Makes line ends and tabs visible by writing them as two characters, backslash and letter. Quotes
// and backslashes inside the text are not escaped, so the expected text for He said "hi" has its
// inner quotes undoubled, and a real line feed looks the same as a written backslash followed by
// n.
QString shown(const QString &text)
{
    // The replacements work in place, so they need a copy of the const argument. Their order does
    // not matter: none of them produces a character that a later one looks for.
    QString out = text;
    out.replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s).replace(u"\t"_s, u"\\t"_s);
    return u'"' + out + u'"';
}

// A call read back as one line: P=prompt B=buttons T=title, each "?" where unknown, T=none where
// left out; then the notes. The error alone for what is no call.
QString summary(const MsgBoxCall &c)
{
    // The error is tested first because a call that could not be read has no parts worth showing;
    // the expected text of such a row is then "error: " and the message, nothing else.
    if (!c.error.isEmpty())
        return u"error: "_s + c.error.message;
    QString s = u"P="_s + (c.prompt.value ? shown(*c.prompt.value) : u"?"_s);
    s += u" B="_s + (c.buttons.value ? QString::number(*c.buttons.value) : u"?"_s);
    // Three outcomes, not two: a title that was left out must stay distinguishable from one that
    // was given but can't be worked out. MsgBox "x" gives T=none, while App.Title as the third
    // argument gives T=?.
    s += u" T="_s + (!c.titleGiven ? u"none"_s : c.title.value ? shown(*c.title.value) : u"?"_s);
    if (c.helpFileGiven)
        s += u" HelpFile"_s;
    if (c.contextGiven)
        s += u" Context"_s;
    // The reasons come out in the fixed order prompt, buttons, title, whatever order the arguments
    // had in the code, so expected texts with two reasons list the prompt's first. The loop goes
    // over pointers to avoid copying the three strings.
    for (const QString *why : { &c.prompt.unknown, &c.buttons.unknown, &c.title.unknown })
        if (!why->isEmpty())
            s += u" | "_s + *why;
    for (const QString &note : c.notes)
        s += u" | note: "_s + note;
    return s;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot X is paired with X_data by name alone, so renaming one without the other leaves X without
// its rows, and its QFETCH then fails. Slots without a _data partner, such as
// lineCursorAgreesWithIndex, run once.
class TestReader : public QObject {
    Q_OBJECT
private slots:
    void whereTheCallStands_data();
    void whereTheCallStands();
    void arguments_data();
    void arguments();
    void texts_data();
    void texts();
    void buttons_data();
    void buttons();
    void unknownParts_data();
    void unknownParts();
    void notACall_data();
    void notACall();
    void positions_data();
    void positions();
    void lineCursorAgreesWithIndex();
    void meaning_data();
    void meaning();
    void statementAndDropped_data();
    void statementAndDropped();
    void keywords_data();
    void keywords();
    void comparedAnswers_data();
    void comparedAnswers();
    void qualifiedCalls_data();
    void qualifiedCalls();
    void definitions_data();
    void definitions();
    void proceduresPassedOver_data();
    void proceduresPassedOver();
    void vb6Constants_data();
    void vb6Constants();
    void everyWrittenFormReadsBack();
    void longAndStrangeInput();
};

// The same call, put in many surroundings. Nearly all rows expect one shared summary, so what
// varies is how the reader gets to the call, where it ends its arguments, and which other MsgBox
// it must leave alone.
void TestReader::whereTheCallStands_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("read");
    // The shared expectation holds the number 4, so rows that spell the style VBYESNO, vbyesno or
    // MsgBoxStyle.YesNo also check that the name is worked out to that number.
    const QString a = u"P=\"a\" B=4 T=\"T\""_s;
    QTest::addRow("statement") << u"MsgBox \"a\", 4, \"T\""_s << a;
    // The parentheses here belong to the first argument, whereas in the next row they enclose the
    // whole list. Both begin with MsgBox ( after a statement start, so only what follows the first
    // value, a closing parenthesis or a comma, tells them apart.
    QTest::addRow("statement, first argument in parentheses") << u"MsgBox (\"a\"), 4, \"T\""_s << a;
    QTest::addRow("statement with all in parentheses") << u"MsgBox (\"a\", 4, \"T\")"_s << a;
    QTest::addRow("Call") << u"Call MsgBox(\"a\", 4, \"T\")"_s << a;
    QTest::addRow("assigned") << u"x = MsgBox(\"a\", 4, \"T\")"_s << a;
    QTest::addRow("in If") << u"If MsgBox(\"a\", 4, \"T\") = vbYes Then"_s << a;
    QTest::addRow("in Select Case") << u"Select Case MsgBox(\"a\", 4, \"T\")"_s << a;
    QTest::addRow("in Do While") << u"Do While MsgBox(\"a\", 4, \"T\") = vbRetry"_s << a;
    // Else has to end the argument list although no colon or line end stands before it. The second
    // call, with "b", is left out of the summary because readMsgBoxCall gives the first call.
    QTest::addRow("after Then, up to Else") << u"If x Then MsgBox \"a\", 4, \"T\" Else MsgBox \"b\""_s << a;
    QTest::addRow("VBA.MsgBox") << u"r = VBA.MsgBox(\"a\", 4, \"T\")"_s << a;
    QTest::addRow("Interaction.MsgBox") << u"Interaction.MsgBox \"a\", 4, \"T\""_s << a;
    QTest::addRow("any case") << u"MSGBOX \"a\", VBYESNO, \"T\""_s << a;
    QTest::addRow("lower case") << u"msgbox \"a\", vbyesno, \"T\""_s << a;
    QTest::addRow("leading blanks and tabs") << u"  \t  MsgBox \"a\", 4, \"T\""_s << a;
    QTest::addRow("a line number") << u"120 MsgBox \"a\", 4, \"T\""_s << a;
    QTest::addRow("a label") << u"Ask: MsgBox \"a\", 4, \"T\""_s << a;
    QTest::addRow("a statement before it") << u"n = n + 1: MsgBox \"a\", 4, \"T\""_s << a;
    QTest::addRow("a trailing comment") << u"MsgBox \"a\", 4, \"T\" ' ask first"_s << a;
    QTest::addRow("a trailing Rem after a colon") << u"MsgBox \"a\", 4, \"T\": Rem MsgBox \"b\""_s << a;
    QTest::addRow("continued over lines, CR LF") << u"MsgBox \"a\", _\r\n    4, _\r\n    \"T\""_s << a;
    QTest::addRow("continued over lines, LF") << u"x = MsgBox( _\n\"a\", 4, \"T\")"_s << a;
    // The first line has no call and is passed over; the third has one that must not replace the
    // earlier one. A result of P="b" here would mean the last call won.
    QTest::addRow("the first line that holds a call") << u"Dim x\nx = MsgBox(\"a\", 4, \"T\")\nMsgBox \"b\""_s << a;
    QTest::addRow("MsgBox in a string before the call") << u"s = \"MsgBox\": MsgBox \"a\", 4, \"T\""_s << a;
    // The decoy's prompt is "z", so taking the method of another object for the built-in function
    // would show up as P="z".
    QTest::addRow("another object's MsgBox is passed over") << u"Me.MsgBox \"z\": MsgBox \"a\", 4, \"T\""_s << a;
    // No blank stands between the & and the underscore. The join goes on with an empty text on the
    // next line, so the prompt is "a" and "" put together, which is "a" again.
    QTest::addRow("VBScript's &_ continues the line") << u"MsgBox \"a\" &_\r\n  \"\", 4, \"T\""_s << a;
    QTest::addRow("VBA.Interaction.MsgBox") << u"VBA.Interaction.MsgBox \"a\", 4, \"T\""_s << a;
    // After a closing quote the underscore can't be part of a name, so it can be taken as a
    // continuation without a blank before it. Compare the row with style_ among the unknown parts,
    // where it belongs to the name.
    QTest::addRow("an underscore right after a closing quote continues the line")
        << u"x = MsgBox(\"a\"_\r\n, 4, \"T\")"_s << a;
    QTest::addRow("End If after a one-line If, as VBScript takes it")
        << u"If x Then MsgBox \"a\", 4, \"T\" End If"_s << a;
    QTest::addRow("VB.NET's qualified MsgBox and MsgBoxStyle")
        << u"r = Microsoft.VisualBasic.Interaction.MsgBox(\"a\", MsgBoxStyle.YesNo, \"T\")"_s << a;
    // The first MsgBox is the target of an assignment, not a call. A reader that stopped at the
    // first MsgBox would meet the = sign where an argument should be.
    QTest::addRow("the result of a Function MsgBox of the program's") << u"MsgBox = VBA.MsgBox(\"a\", 4, \"T\")"_s << a;
    QTest::addRow("a With block's MsgBox is the object's") << u".MsgBox \"z\": MsgBox \"a\", 4, \"T\""_s << a;
}

// Runs once for each row. QFETCH looks the columns up by name and needs the exact type given to
// addColumn, so a column renamed or retyped has to change in both functions.
void TestReader::whereTheCallStands()
{
    QFETCH(QString, code);
    QFETCH(QString, read);
    QCOMPARE(summary(readMsgBoxCall(code)), read);
}

// How written arguments are matched to the five parameters: by position, by name, left empty, or
// refused. A missing Buttons reads as 0 and is known, while a missing prompt is an error.
void TestReader::arguments_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("read");
    QTest::addRow("named, any order and case")
        << u"MsgBox title:=\"T\", PROMPT:=\"a\", Buttons:=vbYesNo"_s << u"P=\"a\" B=4 T=\"T\""_s;
    QTest::addRow("named after positional") << u"x = MsgBox(\"a\", Title:=\"T\")"_s << u"P=\"a\" B=0 T=\"T\""_s;
    // An empty place between two commas counts as left out, so Buttons takes its default 0 while
    // the title after it still lands in the third place.
    QTest::addRow("an empty Buttons is 0") << u"MsgBox \"x\", , \"T\""_s << u"P=\"x\" B=0 T=\"T\""_s;
    QTest::addRow("the prompt alone: Buttons 0, no title") << u"MsgBox \"x\""_s << u"P=\"x\" B=0 T=none"_s;
    // The second comma opens a title that never comes. It must not become an empty title, so the
    // summary says T=none and not T="".
    QTest::addRow("a trailing empty title is left out") << u"MsgBox \"x\", 1, "_s << u"P=\"x\" B=1 T=none"_s;
    QTest::addRow("help file and context")
        << u"MsgBox \"x\", 0, \"T\", \"app.hlp\", 1000"_s << u"P=\"x\" B=0 T=\"T\" HelpFile Context"_s;
    // h and c are variables that can't be known, yet no reason is listed: for these two arguments
    // the reading records that they were given, and the summary takes reasons from prompt, buttons
    // and title alone.
    QTest::addRow("named help file") << u"MsgBox Prompt:=\"x\", HelpFile:=h, Context:=c"_s
                                     << u"P=\"x\" B=0 T=none HelpFile Context"_s;
    QTest::addRow("no arguments") << u"MsgBox"_s
                                  << u"error: the call has no prompt, and VBA refuses MsgBox without one"_s;
    QTest::addRow("no prompt") << u"x = MsgBox(, 4)"_s
                               << u"error: the call has no prompt, and VBA refuses MsgBox without one"_s;
    // Columns count from 1: "MsgBox " fills columns 1 to 7, so the unknown name starts at 8. The
    // message keeps the name in the spelling of the code.
    QTest::addRow("an unknown name") << u"MsgBox Text:=\"x\""_s
                                     << u"error: MsgBox has no argument named Text (at column 8)"_s;
    // Prompt:= covers columns 8 to 15, "x" 16 to 18, then a comma and a blank, which puts the 4 at
    // column 21. The error points at the positional argument, not at the named one before it.
    QTest::addRow("positional after named")
        << u"MsgBox Prompt:=\"x\", 4"_s << u"error: a positional argument follows a named one at column 21"_s;
    QTest::addRow("given twice") << u"MsgBox \"x\", Prompt:=\"y\""_s << u"error: Prompt is given twice"_s;
    // Each argument takes three columns with its comma and blank, so the six start at 8, 11, 14,
    // 17, 20 and 23.
    QTest::addRow("six arguments") << u"MsgBox 1, 2, 3, 4, 5, 6"_s
                                   << u"error: MsgBox takes five arguments at most; the sixth is at column 23"_s;
}

void TestReader::arguments()
{
    QFETCH(QString, code);
    QFETCH(QString, read);
    QCOMPARE(summary(readMsgBoxCall(code)), read);
}

// Prompts whose text can be worked out without running the program. Expected values are in the
// form shown() gives: with outer quotes, and with line ends and tabs as backslash pairs, which is
// why raw strings with \r and \n fit here.
void TestReader::texts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("prompt");
    QTest::addRow("doubled quotes") << uR"(MsgBox "He said ""hi""")"_s << uR"("He said "hi"")"_s;
    QTest::addRow("& and + join texts") << uR"(MsgBox "a" & "b" + "c")"_s << uR"("abc")"_s;
    // Joining turns each number into decimal text first: 3 gives "3" and &H10, which is 16, gives
    // "16", so the result is n=316 and not a sum of 19.
    QTest::addRow("a number joined to a text") << uR"(MsgBox "n=" & 3 & &H10)"_s << uR"("n=316")"_s;
    // The four constants give CR LF, CR LF, CR and LF. The last two stand next to each other and
    // look like a third CR LF in the expected text.
    QTest::addRow("line-break constants")
        << u"MsgBox \"a\" & vbCrLf & vbNewLine & vbCr & vbLf & \"b\""_s << uR"("a\r\n\r\n\r\nb")"_s;
    // shown() escapes the tab only, so the characters 8, 12, 11 and 0 are expected raw and are
    // built one by one. vbNullString adds no character at the end.
    QTest::addRow("tab, back, form feed, vertical tab, null char")
        << u"MsgBox vbTab & vbBack & vbFormFeed & vbVerticalTab & vbNullChar & vbNullString"_s
        << QString(u'"') + u"\\t"_s + QChar(8) + QChar(12) + QChar(11) + QChar(0) + u'"';
    // Chr is worked out for 65 and 66, which are ASCII and the same in the code pages in question;
    // ChrW takes a UTF-16 unit, so 233 and &H263A are known too. Chr(233) is among the unknown
    // parts for that reason.
    QTest::addRow("Chr, ChrW, Chr$, ChrW$")
        << u"MsgBox Chr(65) & ChrW(233) & Chr$(66) & ChrW$(&H263A)"_s << QString::fromUtf8("\"AéB☺\"");
    // A negative argument stands for the 16-bit value with the same bits. 65536 - 10179 is 55357,
    // or D83D, and 65536 - 8704 is 56832, or DE00; together they are the surrogate pair of one
    // emoji, so the join must not alter or drop a lone half.
    QTest::addRow("ChrW of a negative Integer") << u"MsgBox ChrW(-10179) & ChrW(-8704)"_s << QString::fromUtf8("\"😀\"");
    // String repeats the first character of its text, so "xy" three times gives xxx, and a number
    // is taken as a character code, so 45 twice gives --. The two blanks before and the one after
    // come from the Space calls.
    QTest::addRow("Space and String") << uR"(MsgBox Space(2) & String(3, "xy") & String$(2, 45) & Space$(1))"_s
                                      << uR"("  xxx-- ")"_s;
    QTest::addRow("parentheses") << uR"(MsgBox ("a" & ("b" & "c")))"_s << uR"("abc")"_s;
    QTest::addRow("VBA-qualified constants") << uR"(MsgBox "a" & VBA.vbCrLf & VBA.Chr(66))"_s << uR"("a\r\nB")"_s;
    QTest::addRow("a number as the prompt") << u"MsgBox 42"_s << uR"("42")"_s;
    QTest::addRow("&_ after a join, then a constant")
        << u"MsgBox \"Attention! \" &_\r\n    vbCrLf & \"b\""_s << uR"("Attention! \r\nb")"_s;
    QTest::addRow("VB.NET's line constants")
        << u"MsgBox(\"a\" & ControlChars.CrLf & \"b\" & Environment.NewLine & ControlChars.Quote)"_s
        << uR"("a\r\nb\r\n"")"_s;
    // A Double with a whole value has no decimal separator to depend on, so 4.0 joins as 4 and 10
    // / 2 as 5. The 2.5 among the unknown parts is the opposite case.
    QTest::addRow("a whole Double as text") << u"MsgBox \"n=\" & 4.0 & (10 / 2)"_s << uR"("n=45")"_s;
    // An & right behind a name could also be the type character for Long. Here a value follows, so
    // it must be read as the join.
    QTest::addRow("& after a name and before a value joins") << u"MsgBox \"a\" & vbTab& \"b\""_s << uR"("a\tb")"_s;
    QTest::addRow("non-ASCII text as it is")
        << QString::fromUtf8("MsgBox \"مرحبا 你好 😀\"") << QString::fromUtf8("\"مرحبا 你好 😀\"");
}

void TestReader::texts()
{
    QFETCH(QString, code);
    QFETCH(QString, prompt);
    const MsgBoxCall c = readMsgBoxCall(code);
    // The check has to come before the next line, which dereferences the optional: QVERIFY2 leaves
    // the function when it fails, so an absent prompt is reported with its summary and not read.
    QVERIFY2(c.error.isEmpty() && c.prompt.value, qPrintable(summary(c)));
    QCOMPARE(shown(*c.prompt.value), prompt);
}

// Button expressions and the number they come to, with the note the reader adds, if any. The sums
// are chosen so that a wrong constant or a wrong precedence changes the result. Expected values
// carry LL because the column is qint64 and Qt Test refuses a plain int there.
void TestReader::buttons_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("note");
    // 16 + 32 - 32 + 48 - 48 leaves 16. Adding and taking away the same name keeps the result a
    // valid icon while both names have to be recognised.
    QTest::addRow("every icon") << u"vbCritical + vbQuestion - vbQuestion + vbExclamation - vbExclamation"_s << 16LL
                                << u""_s;
    QTest::addRow("information") << u"vbInformation"_s << 64LL << u""_s;
    // The six sets are 0 to 5 and add up to 15; less 10 that is 5, a set that exists.
    QTest::addRow("every set")
        << u"vbOKOnly + vbOKCancel + vbAbortRetryIgnore + vbYesNoCancel + vbYesNo + vbRetryCancel - 10"_s << 5LL
        << u""_s;
    // 0 + 256 + 512 + 768 is 1536.
    QTest::addRow("default buttons") << u"vbDefaultButton1 + vbDefaultButton2 + vbDefaultButton3 + vbDefaultButton4"_s
                                     << 1536LL << u""_s;
    QTest::addRow("modality") << u"vbApplicationModal Or vbSystemModal"_s << 4096LL << u""_s;
    // 16384 + 65536 + 524288 + 1048576 is 1654784. The bits don't overlap, so Or gives the same as
    // a sum.
    QTest::addRow("flags") << u"vbMsgBoxHelpButton Or vbMsgBoxSetForeground Or vbMsgBoxRight Or vbMsgBoxRtlReading"_s
                           << 1654784LL << u""_s;
    // 4 Or 32 is 36, and the mask of 255 keeps all of it.
    QTest::addRow("Or and And") << u"(vbYesNo Or vbQuestion) And &HFF"_s << 36LL << u""_s;
    QTest::addRow("any case") << u"VBQUESTION + vbyesno"_s << 36LL << u""_s;
    QTest::addRow("a plain number") << u"36"_s << 36LL << u""_s;
    QTest::addRow("hex, octal and suffixes") << u"&H20 + &O4 + 0& + 0%"_s << 36LL << u""_s;
    // Hex digits without a suffix that fit 16 bits make an Integer, so FFFF is -1 and not 65535.
    // The & suffix of the next row makes a Long, where 8000 stays 32768 instead of turning to
    // -32768.
    QTest::addRow("hex Integer is two's complement") << u"&HFFFF"_s << -1LL << u""_s;
    QTest::addRow("hex Long keeps its sign bit clear") << u"&H8000&"_s << 32768LL << u""_s;
    QTest::addRow("a text that is a number") << u"\"36\""_s << 36LL << u""_s;
    // Not flips all bits, so Not n is -n - 1: Not -37 is 36. The text "-1" is converted to a
    // number first and gives 0, which leaves the sum at 36.
    QTest::addRow("Not of a number and of a text that is one") << u"(Not -37) + (Not \"-1\")"_s << 36LL << u""_s;
    // vbOK is 1, so the value is 1 + 48 = 49. The value stays known; the odd use is told in a note
    // and is not an error.
    QTest::addRow("an answer used as a style")
        << u"vbOK + vbExclamation"_s << 49LL
        << u"vbOK is an answer of MsgBox, not a style: it counts as 1, which is vbOKCancel"_s;
    // 64 + 16 is 80, the value of no icon, and this reading adds no note for it. The note of the
    // next row is for a sum that lands on a real third icon: 16 + 48 is 64, which is Information.
    QTest::addRow("two icons added") << u"vbInformation + vbCritical"_s << 80LL << u""_s;
    QTest::addRow("two icons that make a third")
        << u"vbCritical + vbExclamation"_s << 64LL
        << u"vbCritical + vbExclamation adds two icons; the box shows Information"_s;
    QTest::addRow("VB.NET's MsgBoxStyle with Or") << u"MsgBoxStyle.Exclamation Or MsgBoxStyle.YesNo"_s << 52LL << u""_s;
    QTest::addRow("VB.NET's answer used as a style")
        << u"MsgBoxResult.Yes"_s << 6LL << u"vbYes is an answer of MsgBox, not a style: it counts as 6"_s;
    QTest::addRow("a whole Double") << u"4.0"_s << 4LL << u""_s;
    QTest::addRow("a Double rounds half to even, as CLng") << u"2.5 + (10 / 4) * 0 + 1.5"_s << 4LL << u""_s;
    // 2.5 lies halfway between two whole numbers and goes to the even one, 2. Rounding half up
    // would give 3.
    QTest::addRow("half to even, down") << u"10 / 4"_s << 2LL << u""_s;
    QTest::addRow("unary minus and products") << u"-(-4) * 1 + 2 ^ 5 \\ 1 Mod 33"_s << 36LL << u""_s;
}

void TestReader::buttons()
{
    QFETCH(QString, expression);
    QFETCH(qint64, value);
    QFETCH(QString, note);
    // The expression goes in as the second argument of a fixed call, so a row needs to give the
    // button part alone.
    const MsgBoxCall c = readMsgBoxCall(u"MsgBox \"x\", "_s + expression);
    QVERIFY2(c.error.isEmpty() && c.buttons.value, qPrintable(summary(c)));
    QCOMPARE(*c.buttons.value, value);
    // The notes are joined into one string, which makes an empty column stand for no notes at all
    // and also catches a note too many.
    QCOMPARE(c.notes.join(u"; "_s), note);
}

// Calls that are read without an error but have a part whose value can't be told from the code.
// The part is then ? and a reason follows. The wording differs by extent: "is" when the whole
// argument is the unknown expression, "holds" when it is one piece of a longer one.
void TestReader::unknownParts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("read");
    QTest::addRow("a property as the title")
        << u"MsgBox \"Save changes?\", 36, App.Title"_s
        << u"P=\"Save changes?\" B=36 T=? | the title is App.Title, which is only known when the program runs"_s;
    // One unknown piece makes the whole prompt unknown; the known "Error: " is not handed out as
    // if it were the text. The buttons next to it are still worked out to 16.
    QTest::addRow("part of the prompt")
        << u"MsgBox \"Error: \" & Err.Description, vbCritical"_s
        << u"P=? B=16 T=none | the prompt holds Err.Description, which is only known when the program runs"_s;
    QTest::addRow("a variable as Buttons")
        << u"MsgBox \"x\", style, \"T\""_s
        << u"P=\"x\" B=? T=\"T\" | Buttons is style, which is only known when the program runs"_s;
    // The reason quotes the whole call to Int and not just the property inside it, since the outer
    // expression is the piece that takes part in the join.
    QTest::addRow("a control array's property inside a function of VBA's")
        << u"MsgBox \"at most \" & Int(txtEdit(i).MaxLength / 2) & \" characters\", vbExclamation, gstrSysName"_s
        << u"P=? B=48 T=? | the prompt holds Int(txtEdit(i).MaxLength / 2), which is only known when the program runs"
           u" | the title is gstrSysName, which is only known when the program runs"_s;
    QTest::addRow("a recordset field and a cell's value")
        << u"MsgBox rs!Name, vbInformation, Range(\"A1\").Value"_s
        << u"P=? B=64 T=? | the prompt is rs!Name, which is only known when the program runs | the title is "
           u"Range(\"A1\").Value, which is only known when the program runs"_s;
    QTest::addRow("a function of the program's")
        << u"MsgBox GetText(12) & \"!\""_s
        << u"P=? B=0 T=none | the prompt holds GetText(12), which is only known when the program runs"_s;
    QTest::addRow("Chr above 127 depends on the code page")
        << u"MsgBox \"caf\" & Chr(233)"_s
        << u"P=? B=0 T=none | the prompt holds Chr(233), which depends on the code page of the system it runs on"_s;
    QTest::addRow("a text that is no number as Buttons")
        << u"MsgBox \"x\", \"big\""_s
        << u"P=\"x\" B=? T=none | Buttons is \"big\", which is no number: the program stops with a type mismatch"_s;
    // 4294967296 is 2 to the power 32, while a Long ends at 2147483647. The value must be refused
    // and not cut down to its low 32 bits, which would be 0 and look like a plain OK box.
    QTest::addRow("Buttons beyond a Long")
        << u"MsgBox \"x\", 4294967296"_s
        << u"P=\"x\" B=? T=none | Buttons is 4294967296, which is too large for a Long: the program stops with an overflow"_s;
    // Chr takes codes up to 255 at most, so 300 fails on any system. That is a different reason
    // from Chr(233), which works but gives a character that depends on the code page.
    QTest::addRow("a wrong argument to Chr")
        << u"MsgBox Chr(300)"_s
        << u"P=? B=0 T=none | the prompt is Chr(300), which stops the program: its arguments are wrong"_s;
    QTest::addRow("division by zero")
        << u"MsgBox \"x\", 1 \\ 0"_s
        << u"P=\"x\" B=? T=none | Buttons is 1 \\ 0, which stops the program with a division by zero"_s;
    QTest::addRow("a member of a With block's object")
        << u"MsgBox Replace$(Translate(1713), \"[]\", .User), vbExclamation"_s
        << u"P=? B=48 T=none | the prompt is Replace$(Translate(1713), \"[]\", .User), which is only known when the "
           u"program runs"_s;
    QTest::addRow("a fraction in the prompt")
        << u"MsgBox \"Total: \" & 2.5"_s
        << u"P=? B=0 T=none | the prompt holds 2.5, which VBA writes with the decimal separator of the system it runs "
           u"on"_s;
    QTest::addRow("a Boolean prompt")
        << u"MsgBox True"_s
        << u"P=? B=0 T=none | the prompt is True, which VBA writes in the language of the "
           u"system it runs on (True, Vero, Wahr\u2026)"_s;
    // The vb prefix is matched in any case, so VBAlert gets this special reason and not the one
    // for an ordinary variable. vbOKCancel before it is known, hence "holds".
    QTest::addRow("a vb name VBA does not define")
        << u"MsgBox \"x\", vbOKCancel + VBAlert"_s
        << u"P=\"x\" B=? T=none | Buttons holds VBAlert, which VBA does not define: unless the program declares it, "
           u"the code does not compile under Option Explicit, and without that it is an empty variable"_s;
    // &h normally starts a hex number, but i is no hex digit, so the & is the join and hikisu the
    // name of a variable. Compare &H at the end of the code, which is an error.
    QTest::addRow("&h before letters that are no hex number joins a name")
        << u"MsgBox \"a\"&hikisu"_s
        << u"P=? B=0 T=none | the prompt holds hikisu, which is only known when the program runs"_s;
    QTest::addRow("an argument left out of a function of the program's")
        << u"MsgBox F(1, , 2), vbInformation"_s
        << u"P=? B=64 T=none | the prompt is F(1, , 2), which is only known when the program runs"_s;
    QTest::addRow("an argument left out of Chr")
        << u"MsgBox Chr(, 2)"_s
        << u"P=? B=0 T=none | the prompt is Chr(, 2), which stops the program: its arguments are wrong"_s;
    // An underscore directly behind a letter is part of the name. Read as a continuation, it would
    // leave style as the name and join the next line to the statement.
    QTest::addRow("an underscore that ends a name continues nothing")
        << u"MsgBox \"x\", style_\n"_s
        << u"P=\"x\" B=? T=none | Buttons is style_, which is only known when the program runs"_s;
    // The brackets let a name contain a blank, so the whole of [Action Option] is one name and the
    // blank does not end the argument.
    QTest::addRow("a name in brackets")
        << u"MsgBox [Action Option], vbInformation"_s
        << u"P=? B=64 T=none | the prompt is [Action Option], which is only known when the program runs"_s;
    QTest::addRow("a name in brackets before the call on a continued line")
        << u"chk([Action Option]).Value = _\n    MsgBox(\"Copy?\", vbQuestion + vbYesNo, [Title])"_s
        << u"P=\"Copy?\" B=36 T=? | the title is [Title], which is only known when the program runs"_s;
    QTest::addRow("an invisible character in a quoted piece is named")
        << u"MsgBox Foo(\"\u202Eb\")"_s
        << u"P=? B=0 T=none | the prompt is Foo(\"U+202Eb\"), which is only known when the program runs"_s;
}

void TestReader::unknownParts()
{
    QFETCH(QString, code);
    QFETCH(QString, read);
    QCOMPARE(summary(readMsgBoxCall(code)), read);
}

// Code with no call in it, and calls that break off or contain something that does not belong. The
// full message is compared, so its wording, what it expected and the column are all fixed by these
// rows.
void TestReader::notACall_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("error");
    QTest::addRow("no MsgBox") << u"Debug.Print \"hello\""_s << u"there is no MsgBox call in the code"_s;
    // The doubled quotes are Basic's way to write a quote inside a text, so the string runs to the
    // end of the line and the MsgBox in it is just text.
    QTest::addRow("MsgBox in a string") << u"s = \"MsgBox \"\"x\"\"\""_s << u"there is no MsgBox call in the code"_s;
    QTest::addRow("MsgBox in a comment") << u"x = 1 ' MsgBox \"x\""_s << u"there is no MsgBox call in the code"_s;
    QTest::addRow("MsgBox after Rem") << u"Rem MsgBox \"x\""_s << u"there is no MsgBox call in the code"_s;
    QTest::addRow("empty") << u""_s << u"there is no MsgBox call in the code"_s;
    QTest::addRow("unbalanced quotes") << u"MsgBox \"abc, 4"_s
                                       << u"the string that starts at column 8 has no closing quote"_s;
    QTest::addRow("unclosed parenthesis")
        << u"x = MsgBox(\"a\", 4"_s << u"expected , or ) after an argument of MsgBox, found the end of the line"_s;
    // Two parentheses are open, at columns 8 and 15. The message names the inner one, which is the
    // one the reader was trying to close when the line ended.
    QTest::addRow("unclosed inner parenthesis")
        << u"MsgBox (\"a\" & (\"b\""_s << u"expected ) to close the ( at column 15, found the end of the line"_s;
    // "a" covers columns 8 to 10, so the second text starts at 12. Two values side by side are not
    // joined silently.
    QTest::addRow("a stray token")
        << u"MsgBox \"a\" \"b\""_s
        << u"expected , or the end of the statement after an argument of MsgBox, found \"b\" at column 12"_s;
    QTest::addRow("truncated after an operator")
        << u"MsgBox \"a\" &"_s << u"expected a value, found the end of the line"_s;
    // Call and a blank take five columns and MsgBox and a blank seven more, so the argument is
    // found at 13. Without Call the same argument would be fine.
    QTest::addRow("Call without parentheses")
        << u"Call MsgBox \"a\""_s << u"Call MsgBox needs its arguments in parentheses, found \"a\" at column 13"_s;
    QTest::addRow("a character that is not Basic")
        << u"MsgBox \"a\" ; 4"_s << u"the character ; at column 12 is not Visual Basic"_s;
    QTest::addRow("hex without digits") << u"MsgBox \"a\", &H"_s << u"the number at column 13 has no digits after &H"_s;
    QTest::addRow("an invisible character outside the quotes is named")
        << u"MsgBox \"a\" \u200B"_s << u"the character U+200B at column 12 is not Visual Basic"_s;
}

void TestReader::notACall()
{
    QFETCH(QString, code);
    QFETCH(QString, error);
    QCOMPARE(readMsgBoxCall(code).error.message, error);
}

void TestReader::positions_data()
{
    // Places are lines and columns of the code as written: continuations, CR LF and tabs included.
    QTest::addColumn<QString>("code");
    // Empty where the call is read without an error; the place then belongs to the call itself and
    // not to a message.
    QTest::addColumn<QString>("said");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    // On the second line four blanks come first, the 4 is at column 5, and the ; at 7. Since the
    // code has more than one line, the message gives the line as well.
    QTest::addRow("an error on a continued line")
        << u"x = MsgBox(\"a\", _\n    4 ; \"T\")"_s << u"the character ; at line 2, column 7 is not Visual Basic"_s << 2
        << 7;
    QTest::addRow("an error on the third of three lines, CR LF")
        << u"Dim a\r\nDim b\r\nMsgBox \"abc"_s << u"the string that starts at line 3, column 8 has no closing quote"_s
        << 3 << 8;
    QTest::addRow("a tab counts one") << u"\tMsgBox \"a\" \"b\""_s
                                      << u"expected , or the end of the statement after an argument of MsgBox, found "
                                         u"\"b\" at column 13"_s
                                      << 1 << 13;
    // A line end after the last line does not make the code count as two lines, so the message has
    // a column and no line number.
    QTest::addRow("one line and a line end after it")
        << u"MsgBox \"a\" ; 4\n"_s << u"the character ; at column 12 is not Visual Basic"_s << 1 << 12;
    // The place is that of the word MsgBox and not of its qualifier: x is at column 3, VBA at 7 to
    // 9, the dot at 10 and MsgBox at 11.
    QTest::addRow("a call read whole: where its MsgBox stands")
        << u"Dim a\r\n  x = VBA.MsgBox(\"a\")"_s << u""_s << 2 << 11;
    QTest::addRow("the second statement of a line") << u"n = 1: MsgBox \"a\""_s << u""_s << 1 << 8;
}

void TestReader::positions()
{
    QFETCH(QString, code);
    QFETCH(QString, said);
    QFETCH(int, line);
    QFETCH(int, column);
    const MsgBoxCall c = readMsgBoxCall(code);
    QCOMPARE(c.error.message, said);
    // An empty message means the call was read, so its own offset is looked up; otherwise the
    // error's is. The offset is turned into a line and column here independently of the numbers
    // written inside the message.
    const LineColumn at = LineIndex(code).at(said.isEmpty() ? c.offset : c.error.offset);
    QCOMPARE(at.line, line);
    QCOMPARE(at.column, column);
}

// Compares three ways to turn an offset into a line and column: LineIndex, LineCursor and a plain
// count. All of them must agree at each offset tried, also between the CR and LF of a pair and
// just past the last character.
void TestReader::lineCursorAgreesWithIndex()
{
    // Every place of texts with each kind of line end, in order and then out of order, against a
    // count made here one character at a time. The longer texts put each line end at every place
    // of the blocks of characters the search looks at together.
    QStringList texts = { u"a\r\nbc\r\n\r\nd"_s, u"a\rb\r\rc\n"_s, u"\n\nab\ncd"_s, u"x\r\n\ry\n\r\nz"_s, u"one line"_s,
        u"\r\n"_s, QString() };
    // Each text has 19 letters split around the first line end, so that line end starts at offsets
    // 0 to 18 in turn. Three kinds of line end make 57 texts on top of the seven above, and the
    // letters beyond ASCII after the second line end check that units, not bytes, are counted.
    for (const QString &end : { u"\n"_s, u"\r"_s, u"\r\n"_s })
        for (int at = 0; at < 19; ++at)
            texts.append(QString(at, u'x') + end + QString(19 - at, u'y') + end + u"é\u3042z"_s);
    for (const QString &text : texts) {
        const LineIndex index(text);
        // One cursor serves both loops below, so the second loop asks it for early places after it
        // has already answered for the end of the text.
        LineCursor cursor(text);
        // The reference count. A CR that has an LF after it does not end the line, the LF does. In
        // a, CR, LF, b the offset 2 is still on the first line at column 3, and offset 3 is column
        // 1 of the second.
        const auto counted = [&](qsizetype offset) {
            LineColumn at;
            qsizetype lineStart = 0;
            for (qsizetype i = 0; i < offset; ++i)
                if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'))) {
                    ++at.line;
                    lineStart = i + 1;
                }
            at.column = int(offset - lineStart + 1);
            return at;
        };
        // QVERIFY2 returns from the lambda and not from the test, so the loops go on to the other
        // offsets after a mismatch. The message shows the index and the cursor; when these two
        // agree, it was the count that differed.
        const auto same = [&](qsizetype offset) {
            const LineColumn a = index.at(offset), b = cursor.at(offset), c = counted(offset);
            QVERIFY2(a.line == b.line && a.column == b.column && a.line == c.line && a.column == c.column,
                qPrintable(u"%1 at %2: %3:%4 against %5:%6"_s
                               .arg(QString(text).replace(u'\r', u"\\r"_s).replace(u'\n', u"\\n"_s))
                               .arg(offset)
                               .arg(a.line)
                               .arg(a.column)
                               .arg(b.line)
                               .arg(b.column)));
        };
        // The end itself is included, because an error can be placed just after the last
        // character. For the empty text this makes offset 0 the single case.
        for (qsizetype offset = 0; offset <= text.size(); ++offset)
            same(offset);
        for (qsizetype offset = text.size(); offset >= 0; offset -= 2)
            same(offset);
    }
}

// Splits a button number into the names of its fields. "parts" has the names in a fixed order,
// icon, set, default button, modality, then flags; "odd" has a sentence for each value without a
// name. Fields at zero still give a name, except the icon, as 0 has no icon to show.
void TestReader::meaning_data()
{
    QTest::addColumn<qint64>("buttons");
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QStringList>("odd");
    QTest::addRow("0") << 0LL << QStringList { u"vbOKOnly"_s, u"vbDefaultButton1"_s, u"vbApplicationModal"_s }
                       << QStringList {};
    QTest::addRow("36") << 36LL
                        << QStringList { u"vbQuestion"_s, u"vbYesNo"_s, u"vbDefaultButton1"_s, u"vbApplicationModal"_s }
                        << QStringList {};
    // 16 is the icon, 3 the set, 512 the third default button and 4096 the modality; the other
    // four are single flags. One value from each field shows that none of them leaks into its
    // neighbour.
    QTest::addRow("every field") << qint64(16 + 3 + 512 + 4096 + 16384 + 65536 + 524288 + 1048576)
                                 << QStringList { u"vbCritical"_s, u"vbYesNoCancel"_s, u"vbDefaultButton3"_s,
                                        u"vbSystemModal"_s, u"vbMsgBoxHelpButton"_s, u"vbMsgBoxSetForeground"_s,
                                        u"vbMsgBoxRight"_s, u"vbMsgBoxRtlReading"_s }
                                 << QStringList {};
    // 86 is 80 + 6. Neither half has a name, so icon and set are both missing from the parts and
    // appear as two sentences instead, icon first.
    QTest::addRow("no icon, a set above 5") << 86LL << QStringList { u"vbDefaultButton1"_s, u"vbApplicationModal"_s }
                                            << QStringList { u"the icon value 80 is no icon"_s,
                                                   u"the button-set value 6 is above 5, and VBA names no such set"_s };
    // &H20000 is known but has no constant in VBA, so it is listed among the parts by its number
    // and does not count as odd.
    QTest::addRow("the default desktop only")
        << qint64(0x20000)
        << QStringList { u"vbOKOnly"_s, u"vbDefaultButton1"_s, u"vbApplicationModal"_s, u"&H20000"_s }
        << QStringList {};
    // 0x2000 is 8192 and 0x40000 is 262144. The odd modality takes the place of
    // vbApplicationModal, so the parts end with the default button.
    QTest::addRow("task modal and an unnamed bit")
        << qint64(0x2000 + 0x40000) << QStringList { u"vbOKOnly"_s, u"vbDefaultButton1"_s }
        << QStringList { u"the modality value 8192 has no VBA name"_s, u"the bit 262144 has no VBA name"_s };
}

void TestReader::meaning()
{
    QFETCH(qint64, buttons);
    QFETCH(QStringList, parts);
    QFETCH(QStringList, odd);
    const ButtonsMeaning m = meaningOf(buttons);
    QCOMPARE(m.parts, parts);
    QCOMPARE(m.odd, odd);
}

// What readBack makes of a whole call: a statement written anew, the parts carried over beyond the
// usual choice, the arguments it had to leave out, and, where no statement can be written, the
// reason. A row has either a statement or a reason.
void TestReader::statementAndDropped_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QString>("noStatement");
    // 36 is 32 + 4 and comes back as names, with the default button spelled out. The title can't
    // be known, so the statement has an empty one and Title is listed as dropped.
    QTest::addRow("a numeric style") << u"MsgBox \"Save changes?\", 36, App.Title"_s
                                     << uR"(Msgbox "Save changes?",vbQuestion + vbYesNo + vbDefaultButton1,"")"_s
                                     << QStringList {} << QStringList { u"Title"_s } << u""_s;
    QTest::addRow("default button and modality kept")
        << u"MsgBox \"x\", vbYesNo + vbDefaultButton2 + vbSystemModal, \"T\""_s
        << uR"(Msgbox "x",vbYesNo + vbDefaultButton2 + vbSystemModal,"T")"_s
        << QStringList { u"vbDefaultButton2"_s, u"vbSystemModal"_s } << QStringList {} << u""_s;
    // Critical, RetryCancel and the help button together form a style of their own, so the help
    // button is not listed as kept. In the next row the same flag on a Yes/No box is an extra and
    // moves behind the default button.
    QTest::addRow("the Help style")
        << u"MsgBox \"x\", vbCritical + vbRetryCancel + vbMsgBoxHelpButton, \"T\", \"f.hlp\", 5"_s
        << uR"(Msgbox "x",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton1,"T")"_s << QStringList {}
        << QStringList { u"HelpFile"_s, u"Context"_s } << u""_s;
    QTest::addRow("Help with another box is kept")
        << u"MsgBox \"x\", vbYesNo + vbMsgBoxHelpButton"_s
        << uR"(Msgbox "x",vbYesNo + vbDefaultButton1 + vbMsgBoxHelpButton,"")"_s
        << QStringList { u"vbMsgBoxHelpButton"_s } << QStringList {} << u""_s;
    // The code names the right-to-left flag first, but the flags are written by rising value:
    // 131072, 524288, 1048576. The set was not named at all and comes out as vbOKOnly.
    QTest::addRow("right to left and the default desktop, in the order of their values")
        << u"MsgBox \"\u0645\", vbMsgBoxRtlReading Or vbMsgBoxRight Or &H20000 Or vbInformation, \"t\""_s
        << u"Msgbox \"\u0645\",vbInformation + vbOKOnly + vbDefaultButton1 + &H20000 + vbMsgBoxRight + "
           u"vbMsgBoxRtlReading,\"t\""_s
        << QStringList { u"&H20000"_s, u"vbMsgBoxRight"_s, u"vbMsgBoxRtlReading"_s } << QStringList {} << u""_s;
    QTest::addRow("no icon has no recipe")
        << u"MsgBox \"x\", vbInformation + vbCritical"_s << u""_s << QStringList {} << QStringList {}
        << u"none of Tarnwell's statements shows this box: the icon value 80 is no icon"_s;
    QTest::addRow("an unknown prompt has no statement")
        << u"MsgBox msg, vbYesNo"_s << u""_s << QStringList {} << QStringList {}
        << u"the prompt is not known before the program runs"_s;
    QTest::addRow("a text written back as Tarnwell writes it")
        << u"MsgBox \"a\" & vbCrLf & \"\"\"b\"\"\", vbExclamation + vbAbortRetryIgnore"_s
        << uR"(Msgbox "a" & vbCrLf & """b""",vbExclamation + vbAbortRetryIgnore + vbDefaultButton1, "")"_s
        << QStringList {} << QStringList {} << u""_s;
}

void TestReader::statementAndDropped()
{
    QFETCH(QString, code);
    QFETCH(QString, statement);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, dropped);
    QFETCH(QString, noStatement);
    const CallReading r = readBack(code);
    // A missing statement turns into an empty text here, which is what the rows without a
    // statement have in that column.
    QCOMPARE(r.statement.value_or(QString()), statement);
    QCOMPARE(r.kept, kept);
    QCOMPARE(r.dropped, dropped);
    QCOMPARE(r.noStatement, noStatement);
}

// The expected list has one entry for each token, so it checks how the line is cut up as well as
// which words are keywords. The enum goes in as int, a type Qt Test can store in a list and print
// without further registration.
void TestReader::keywords_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("keywords"); // each token's, None for a token that is no keyword
    const auto k = [](Keyword keyword) { return int(keyword); };
    const int none = k(Keyword::None);
    QTest::addRow("any case") << u"MSGBOX msgbox MsgBox"_s
                              << QList<int> { k(Keyword::MsgBox), k(Keyword::MsgBox), k(Keyword::MsgBox) };
    QTest::addRow("a type character makes another name") << u"MsgBox$ Mod%"_s << QList<int> { none, none };
    // Near misses: one letter too many, one too few, and an underscore at the end. Matching by
    // prefix or by length alone would let some of them through.
    QTest::addRow("longer and shorter names")
        << u"Interactions Cas Selects VisualBasic_"_s << QList<int> { none, none, none, none };
    QTest::addRow("the longest and the shortest")
        << u"VisualBasic To If"_s << QList<int> { k(Keyword::VisualBasic), k(Keyword::To), k(Keyword::If) };
    // Eight tokens: the colon, the = and the 6 each take an entry of their own with None. The
    // colon ends a statement but not the line, so the loop in the test goes on past it.
    QTest::addRow("a statement") << u"Select Case r: Case Is = 6"_s
                                 << QList<int> { k(Keyword::Select), k(Keyword::Case), none, none, k(Keyword::Case),
                                        k(Keyword::Is), none, none };
    QTest::addRow("letters outside ASCII") << u"\u00C9nd End\u00E9"_s << QList<int> { none, none };
    QTest::addRow("a string is no keyword")
        << u"\"MsgBox\" VBA.MsgBox"_s << QList<int> { none, k(Keyword::Vba), none, k(Keyword::MsgBox) };
}

void TestReader::keywords()
{
    QFETCH(QString, code);
    QFETCH(QList<int>, keywords);
    // The Code object is a named local declared before the lexer, so it is destroyed after it and
    // stays valid for as long as tokens are read.
    const Code c(code);
    Lexer lexer(c);
    QList<int> got;
    // Stops at the first line end as well as at the end of the code, so a row with two lines would
    // have just its first one checked.
    for (Token t = lexer.next(); t.kind != TokenKind::End && t.kind != TokenKind::LineEnd; t = lexer.next())
        got << int(t.keyword);
    QCOMPARE(got, keywords);
}

// Which answers the program compares a call's result with, either directly, in a Select Case, or
// through a variable the result was assigned to. The rows without answers matter as much: they
// mark where such a link must not be made or has to end.
void TestReader::comparedAnswers_data()
{
    // Each answer as "6 vbYes", its value and the code its span covers; "(number)" where written as one.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("call");
    QTest::addColumn<QStringList>("answers");
    // The index of the call to look at comes last so that it can be left out; just one row needs
    // the second call. The name is passed through "%s" because addRow takes a printf format.
    const auto row = [](const char *name, const QString &code, const QStringList &answers, int call = 0) {
        QTest::addRow("%s", name) << code << call << answers;
    };
    row("= vbYes", u"If MsgBox(\"x\", vbYesNo) = vbYes Then Beep"_s, { u"6 vbYes"_s });
    row("= 6", u"If MsgBox(\"Delete?\", vbQuestion + vbYesNo) = 6 Then Kill f"_s, { u"6 6 (number)"_s });
    row("<> 7", u"If MsgBox(\"x\", 4) <> 7 Then"_s, { u"7 7 (number)"_s });
    row("6 on the left", u"If 6 = MsgBox(\"x\", 4) Then"_s, { u"6 6 (number)"_s });
    // The span covers the constant alone here, while in the row "Case of constants" it includes
    // the qualifier. The text taken from the code shows the difference.
    row("a qualified constant on the left", u"If VbMsgBoxResult.vbNo = MsgBox(\"x\", 4) Then"_s, { u"7 vbNo"_s });
    // 6 + 1 is 7 and so would be vbNo, but an answer has to stand alone on its side of the
    // comparison. In the next row the 6 next to the = belongs to the sum x + 6.
    row("6 + 1 is no answer", u"If MsgBox(\"x\", 4) = 6 + 1 Then"_s, {});
    row("nor x + 6", u"If x + 6 = MsgBox(\"x\", 4) Then"_s, {});
    row("6 in parentheses", u"If (6 = MsgBox(\"x\", 4)) Then"_s, { u"6 6 (number)"_s });
    // The answers of MsgBox are 1 to 7, so 8 is an ordinary number, and so is 6.5 below, which
    // must not be rounded to one.
    row("8 is no answer", u"If MsgBox(\"x\", 4) = 8 Then"_s, {});
    row("a Double is no answer", u"If MsgBox(\"x\", 4) = 6.5 Then"_s, {});
    row("Case 6, 7", u"Select Case MsgBox(\"x\", vbYesNo)\nCase 6, 7\nEnd Select\n"_s,
        { u"6 6 (number)"_s, u"7 7 (number)"_s });
    row("Case Is = 6", u"Select Case MsgBox(\"x\", vbYesNo)\nCase Is = 6\n  a = 1\nCase Else\nEnd Select\n"_s,
        { u"6 6 (number)"_s });
    // A range names no single answer, so neither of its ends is listed, although 1 and 3 are both
    // answers.
    row("Case 1 To 3 is a range", u"Select Case MsgBox(\"x\", vbYesNo)\nCase 1 To 3\nEnd Select\n"_s, {});
    row("Case of constants",
        u"Select Case MsgBox(\"x\", 3)\r\nCase vbYes: a = 1\r\nCase VbMsgBoxResult.vbNo\r\nEnd Select"_s,
        { u"6 vbYes"_s, u"7 VbMsgBoxResult.vbNo"_s });
    // The box has an OK button alone and can't answer vbYes, but the comparison is listed all the
    // same: the list tells what the code compares, not what can happen. The Debug.Print between
    // the two reads r and does not break the link.
    row("a variable compared later", u"r = MsgBox(\"x\", vbOKOnly)\nDebug.Print r\nIf r = vbYes Then Beep\n"_s,
        { u"6 vbYes"_s });
    row("a variable compared after a sum", u"r = MsgBox(\"x\", 4)\nIf n * 7 = r Then Beep\n"_s, {});
    row("a variable compared with numbers on either side", u"r = MsgBox(\"x\", 4)\nIf r = 6 Or 7 = r Then Beep\n"_s,
        { u"6 6 (number)"_s, u"7 7 (number)"_s });
    row("a variable in any case, in ElseIf",
        u"Answer = MsgBox(\"x\", 4)\nIf x Then\nElseIf ANSWER <> vbNo Then\nEnd If\n"_s, { u"7 vbNo"_s });
    row("Select Case on a variable",
        u"ans = MsgBox(\"x\", vbYesNoCancel)\nSelect Case ans\nCase vbYes\nCase 7: Exit Sub\nEnd Select\n"_s,
        { u"6 vbYes"_s, u"7 7 (number)"_s });
    row("VBScript's variable over a continued call",
        u"answer = MsgBox(\"Copy the files\" &_\r\n    \" now?\", vbYesNo + vbQuestion, \"Backup\")\r\n"
        "If answer = vbNo Then WScript.Quit\r\n"_s,
        { u"7 vbNo"_s });
    row("a variable assigned after Then", u"If x Then r = MsgBox(\"x\", 4)\nIf r = vbYes Then Beep\n"_s,
        { u"6 vbYes"_s });
    row("a variable reassigned before the comparison", u"r = MsgBox(\"x\", 4)\nr = 0\nIf r = vbYes Then Beep\n"_s, {});
    // The assignment may or may not run, so after it r no longer surely holds the answer, and the
    // link is dropped.
    row("a variable reassigned after Then", u"r = MsgBox(\"x\", 4)\nIf x Then r = 1\nIf r = vbNo Then Beep\n"_s, {});
    row("a variable reassigned by Let", u"r = MsgBox(\"x\", 4)\nLet r = 1\nIf r = vbNo Then Beep\n"_s, {});
    // This row and the next use the same code and ask for different calls. The second assignment
    // overwrites r, so the comparison with vbOK counts for the second call and the first is left
    // with nothing.
    row("the next call assigned takes the comparisons, not the first",
        u"r = MsgBox(\"a\", 4)\nr = MsgBox(\"b\", 1)\nIf r = vbOK Then Beep\n"_s, {});
    row("the next call assigned takes the comparisons",
        u"r = MsgBox(\"a\", 4)\nr = MsgBox(\"b\", 1)\nIf r = vbOK Then Beep\n"_s, { u"1 vbOK"_s }, 1);
    row("a comparison in another procedure is not this call's",
        u"Sub A()\n    r = MsgBox(\"x\", 4)\nEnd Sub\nSub B()\n    If r = vbYes Then Beep\nEnd Sub\n"_s, {});
    row("End Function ends the procedure",
        u"Function A()\n    r = MsgBox(\"x\", 4)\nEnd Function\nIf r = vbYes Then Beep\n"_s, {});
    // Exit Sub leaves the procedure when it runs but is not where its text ends, so the comparison
    // below it still belongs to the call.
    row("Exit Sub does not end it",
        u"Sub A()\n    r = MsgBox(\"x\", 4)\n    If x Then Exit Sub\n    If r = vbNo Then Beep\nEnd Sub\n"_s,
        { u"7 vbNo"_s });
    // After + 1 the variable holds the answer plus one, so r = vbYes would be true for an answer
    // of 5 and says nothing about vbYes.
    row("a longer expression keeps no answer", u"r = MsgBox(\"x\", 4) + 1\nIf r = vbYes Then Beep\n"_s, {});
    row("a variable given no comparison", u"r = MsgBox(\"x\", 4)\nx = r\nCall Save(r)\n"_s, {});
}

void TestReader::comparedAnswers()
{
    QFETCH(QString, code);
    QFETCH(int, call);
    QFETCH(QStringList, answers);
    const CallsOfCode found = callsIn(code);
    // Must come before the first use of the index, as a call that was not found would otherwise be
    // read past the end of the list.
    QVERIFY(call < found.calls.size());
    QVERIFY2(found.calls[call].error.isEmpty(), qPrintable(found.calls[call].error.message));
    QStringList got;
    // The span is half open, so its length is end less start. The last two texts go in through one
    // arg call, which fills both places in a single pass; a %3 inside the quoted code would then
    // not be taken for a place to fill.
    for (const ComparedAnswer &a : found.calls[call].comparedAnswers)
        got << u"%1 %2%3"_s.arg(a.answer).arg(
            code.sliced(a.at.start, a.at.end - a.at.start), a.asNumber ? u" (number)"_s : QString());
    QCOMPARE(got, answers);
}

// Whether a call names the library it comes from, which makes it reach the built-in function even
// when the program defines a MsgBox of its own. Each call gives one letter, so the length of the
// text also checks how many were found.
void TestReader::qualifiedCalls_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("calls"); // "q" for each qualified call, "-" for each other
    QTest::addRow("MsgBox") << u"MsgBox \"a\""_s << u"-"_s;
    QTest::addRow("VBA.MsgBox") << u"VBA.MsgBox \"a\""_s << u"q"_s;
    QTest::addRow("Interaction.MsgBox") << u"x = Interaction.MsgBox(\"a\")"_s << u"q"_s;
    QTest::addRow("VBA.Interaction.MsgBox, any case and blanks") << u"vba . interaction.MsgBox \"a\""_s << u"q"_s;
    QTest::addRow("VB.NET's full name") << u"r = Microsoft.VisualBasic.Interaction.MsgBox(\"a\")"_s << u"q"_s;
    QTest::addRow("Call VBA.MsgBox") << u"Call VBA.MsgBox(\"a\")"_s << u"q"_s;
    QTest::addRow("each call of a line") << u"If x Then VBA.MsgBox \"a\" Else MsgBox \"b\""_s << u"q-"_s;
    // The method of Me is not in the list at all, hence one letter and not two.
    QTest::addRow("after another object's MsgBox") << u"Me.MsgBox \"z\": MsgBox \"a\""_s << u"-"_s;
}

void TestReader::qualifiedCalls()
{
    QFETCH(QString, code);
    QFETCH(QString, calls);
    QString got;
    // calls is a data member, so binding it in the loop keeps the whole returned object alive
    // until the loop ends. Behind a function that returned a reference it would not be, before
    // C++23.
    for (const MsgBoxCall &c : callsIn(code).calls)
        got += c.qualified ? u'q' : u'-';
    QCOMPARE(got, calls);
}

// Procedures of the program's own that are named MsgBox. Private is the one modifier that shows in
// the expected text; Public, Friend and Static give the same as no modifier.
void TestReader::definitions_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("definitions");
    const auto row = [](const char *name, const QString &code, const QStringList &definitions) {
        QTest::addRow("%s", name) << code << definitions;
    };
    row("Public Function",
        u"Public Function MsgBox(Prompt As String, Optional Buttons As Long = 0) As Long\r\nEnd Function\r\n"_s,
        { u"Function"_s });
    row("Private Function", u"Private Function MsgBox(ByVal s As String) As VbMsgBoxResult"_s,
        { u"Private Function"_s });
    row("Function alone", u"Function MsgBox(s)\nEnd Function"_s, { u"Function"_s });
    row("Friend Function", u"Friend Function MsgBox(s)"_s, { u"Function"_s });
    row("Static Function", u"Static Function MsgBox(s)"_s, { u"Function"_s });
    row("Public Sub", u"Public Sub MsgBox(s)"_s, { u"Sub"_s });
    row("Private Sub", u"Private Sub MsgBox(s)"_s, { u"Private Sub"_s });
    // Declare is its own kind although the word Function follows it, and the Alias does not
    // matter: the name after Function is what the program calls.
    row("Private Declare",
        u"Private Declare Function MsgBox Lib \"user32\" Alias \"MessageBoxA\" (ByVal hWnd As Long, "
        "ByVal lpText As String, ByVal lpCaption As String, ByVal wType As Long) As Long"_s,
        { u"Private Declare"_s });
    row("Declare PtrSafe",
        u"Declare PtrSafe Function MsgBox Lib \"user32\" Alias \"MessageBoxW\" (ByVal h As LongPtr)"_s,
        { u"Declare"_s });
    // The colon ends the first statement, so its Private belongs to x and must not carry over to
    // the function.
    row("Private in the statement before", u"Private x As Long: Function MsgBox(s)"_s, { u"Function"_s });
    // The call inside Main is no definition, and Private from the first procedure is not kept for
    // the last one.
    row("two, and a call",
        u"Private Sub MsgBox(s)\nEnd Sub\nSub Main()\n  MsgBox \"a\"\nEnd Sub\nFunction MsgBox(s)\n"_s,
        { u"Private Sub"_s, u"Function"_s });
    row("End Function is none", u"End Function\nExit Function\n"_s, {});
}

void TestReader::definitions()
{
    QFETCH(QString, code);
    QFETCH(QStringList, definitions);
    const CallsOfCode found = callsIn(code);
    QStringList got;
    for (const MsgBoxDefinition &d : found.definitionRecords) {
        // The offset points at the name and not at the first word of the declaration; the six
        // characters compared are the length of MsgBox.
        QCOMPARE(code.sliced(d.offset, 6), u"MsgBox"_s);
        const QString kind = d.kind == MsgBoxDefinition::Kind::Sub ? u"Sub"_s
            : d.kind == MsgBoxDefinition::Kind::Declare            ? u"Declare"_s
                                                                   : u"Function"_s;
        got << (d.isPrivate ? u"Private "_s : QString()) + kind;
    }
    QCOMPARE(got, definitions);
    // The same definitions are held twice, as plain offsets and as records. The two lists have to
    // stay parallel, and the size is compared first so that the loop can index both.
    QCOMPARE(found.definitions.size(), found.definitionRecords.size());
    for (qsizetype i = 0; i < found.definitions.size(); ++i)
        QCOMPARE(found.definitions[i], found.definitionRecords[i].offset);
}

void TestReader::proceduresPassedOver_data()
{
    // The calls found when the procedures without MsgBox are passed over are those read line by
    // line: the answers kept and the Select Case open end with their procedure, a block that is
    // never compiled and lines that go on are not mistaken for the end of one.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("compared");
    // A procedure without a MsgBox, put before, between and after others so that there is
    // something to pass over. It ends with a line end, so rows can be made by joining pieces.
    const QString quiet = u"Sub Quiet()\r\n    x = 1\r\nEnd Sub\r\n"_s;
    QTest::addRow("a call after quiet procedures")
        << quiet + quiet + u"Sub A()\r\n    If MsgBox(\"a\", vbYesNo) = vbYes Then x = 2\r\nEnd Sub\r\n"_s + quiet << 1
        << 1;
    // Both procedures use the name r, but the one in B is another variable. If passing over Quiet
    // also passed over the end of A, the comparison would be counted.
    QTest::addRow("an answer kept ends with its procedure")
        << u"Sub A()\r\n    r = MsgBox(\"a\", vbYesNo)\r\nEnd Sub\r\n"_s + quiet
            + u"Sub B()\r\n    If r = vbYes Then x = 2\r\nEnd Sub\r\n"_s
        << 1 << 0;
    QTest::addRow("an answer kept, compared in its procedure")
        << u"Function A()\r\n    r = MsgBox(\"a\", vbYesNo)\r\n    If r = 6 Then x = 2\r\nEnd Function\r\n"_s + quiet
        << 1 << 1;
    // Case 6 stands under the Select Case of B, on x. Were the one left open in A still on top,
    // the 6 would count as an answer.
    QTest::addRow("a Select Case left open ends with its procedure")
        << u"Sub A()\r\n    Select Case MsgBox(\"a\", vbYesNo)\r\nEnd Sub\r\nSub B()\r\n    Select Case x\r\n    Case 6\r\n    End Select\r\nEnd Sub\r\n"_s
        << 1 << 0;
    // The block holds an End Sub and a call that must both be ignored; the one call counted is the
    // "b" after it.
    QTest::addRow("End Sub in a block never compiled")
        << u"#If False Then\r\nEnd Sub\r\nMsgBox \"never\"\r\n#End If\r\n"_s + quiet
            + u"Sub B()\r\n    MsgBox \"b\"\r\nEnd Sub\r\n"_s
        << 1 << 0;
    // The underscore carries the comment on to the next line, so that End Sub is comment text. The
    // procedure ends at the second one, and the r in B is not the one that was assigned.
    QTest::addRow("End Sub in a comment that goes on")
        << u"Sub A()\r\n    x = 1 ' a note _\r\nEnd Sub\r\n    r = MsgBox(\"a\", vbYesNo)\r\nEnd Sub\r\nSub B()\r\n    If r = vbYes Then x = 2\r\nEnd Sub\r\n"_s
        << 1 << 0;
    QTest::addRow("a comment after End Sub that goes on over a call")
        << quiet + u"End Sub ' note _\r\nMsgBox \"in the comment\"\r\n"_s + quiet << 0 << 0;
    // One text with a lone CR, a lone LF and a CR LF, and no line end after the last End Sub.
    QTest::addRow("line ends of every kind")
        << u"Sub Q()\rx = 1\rEnd Sub\rSub A()\n    MsgBox \"a\"\nEnd Sub\nSub B()\r\nEnd Sub"_s << 1 << 0;
    QTest::addRow("no call at all") << quiet + quiet << 0 << 0;
    // Inside a procedure, the lines before a call and after it are passed over too where nothing
    // is kept: the calls and the answers compared are still those read line by line.
    QTest::addRow("lines before and after a call in its procedure")
        << u"Sub A()\r\n    x = 1\r\n    y = 2\r\n    MsgBox \"a\"\r\n    z = 3\r\n    If MsgBox(\"b\", 4) = 6 Then x = 4\r\n    w = 5\r\nEnd Sub\r\n"_s
        << 2 << 1;
    QTest::addRow("a Select Case without a call, then a call")
        << u"Sub A()\r\n    Select Case y\r\n    Case 6\r\n        x = 1\r\n    End Select\r\n    Select Case MsgBox(\"a\", 4)\r\n    Case 6\r\n    End Select\r\nEnd Sub\r\n"_s
        << 1 << 1;
    // 7 is an answer too, but its Case comes after the inner End Select and so belongs to the
    // Select Case on y. Losing track of the outer one while lines are passed over would change the
    // count from 1.
    QTest::addRow("a call inside a Select Case, lines passed over before it")
        << u"Sub A()\r\n    Select Case y\r\n    Case 1\r\n        x = 2\r\n        Select Case MsgBox(\"a\", 4)\r\n        Case 6: x = 3\r\n        End Select\r\n    Case 7\r\n    End Select\r\nEnd Sub\r\n"_s
        << 1 << 1;
    QTest::addRow("End Select in a string or a comment closes nothing")
        << u"Sub A()\r\n    Select Case y\r\n    Case 1 ' End Select\r\n        s = \"End Select\"\r\n        r = MsgBox(\"a\", 4)\r\n    Case r = 6\r\n    End Select\r\nEnd Sub\r\n"_s
        << 1 << 0;
    // The underscore makes End Select the rest of the assignment, so the Select Case on y is still
    // open when the Case with r = 6 comes. That line compares y with the outcome of r = 6 and
    // counts as no answer.
    QTest::addRow("End Select on a line that another goes on into")
        << u"Sub A()\r\n    Select Case y\r\n    Case 1: x = a _\r\n    End Select\r\n    r = MsgBox(\"a\", 4)\r\n    Case r = 6\r\n    End Select\r\nEnd Sub\r\n"_s
        << 1 << 0;
    QTest::addRow("another object's Select and Selection open nothing")
        << u"Sub A()\r\n    Range(\"A1\").Select\r\n    Selection.Copy\r\n    Select_ = 1\r\n    Select Case MsgBox(\"a\", 4)\r\n    Case 6\r\n    End Select\r\nEnd Sub\r\n"_s
        << 1 << 1;
    // The call starts in the middle of a statement, so passing over lines must go back to where
    // the statement begins. The answer is joined to a text there, so y does not hold it and y = 6
    // is not counted.
    QTest::addRow("a call that a line goes on into")
        << u"Sub A()\r\n    x = 1\r\n    y = Format(z) & _\r\n        MsgBox(\"a\", 4)\r\n    If y = 6 Then x = 2\r\nEnd Sub\r\n"_s
        << 1 << 0;
    QTest::addRow("a kept answer on a Case line of a Select Case opened before the call")
        << u"Sub A()\r\n    x = 1\r\n    Select Case y\r\n    Case 1\r\n        r = MsgBox(\"a\", 4)\r\n    Case r = 6\r\n    End Select\r\nEnd Sub\r\n"_s
        << 1 << 0;
    // U+00A0 is a blank for Basic here. If a quick search for Select knew ASCII blanks alone, it
    // would miss the outer Select Case, and the Case 6 after the inner End Select would be at risk
    // of being miscounted.
    QTest::addRow("a Select Case left open before a call, beyond ASCII blanks")
        << u"Sub A()\r\n\u00a0Select Case y\r\n    Case 1\r\n        Select Case MsgBox(\"a\", 4)\r\n        Case 6\r\n        End Select\r\n    Case 6\r\n\u00a0End Select\r\nEnd Sub\r\n"_s
        << 1 << 1;
}

void TestReader::proceduresPassedOver()
{
    QFETCH(QString, code);
    QFETCH(int, calls);
    QFETCH(int, compared);
    const CallsOfCode found = callsIn(code);
    // First the short way is compared with the reading of each line, then both with fixed counts
    // below. The second step is needed because two readings could agree and still both be wrong.
    QCOMPARE(readingText(found), readingText(callsInEveryLine(code)));
    QCOMPARE(found.calls.size(), calls);
    int answers = 0;
    for (const MsgBoxCall &c : found.calls) {
        QVERIFY2(c.error.isEmpty(), qPrintable(c.error.message));
        QCOMPARE(code.sliced(c.offset, 6), u"MsgBox"_s);
        answers += int(c.comparedAnswers.size());
    }
    QCOMPARE(answers, compared);
}

// Looks names up in the table of VB6 constants. An empty group means that the name must not be
// found, and the value of such a row is a filler that is not compared.
void TestReader::vb6Constants_data()
{
    // VB6's runtime names are known as VB6's; what VBA names too is VBA's and not listed as VB6's.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group"); // empty: no VB6 constant
    QTest::addColumn<int>("value");
    QTest::addRow("vbDefault") << u"vbDefault"_s << u"MousePointerConstants"_s << 0;
    QTest::addRow("vbArrow") << u"vbArrow"_s << u"MousePointerConstants"_s << 1;
    QTest::addRow("vbHourglass, any case") << u"VBHOURGLASS"_s << u"MousePointerConstants"_s << 11;
    QTest::addRow("vbModal") << u"vbModal"_s << u"FormShowConstants"_s << 1;
    QTest::addRow("vbManual") << u"vbManual"_s << u"DragModeConstants"_s << 0;
    QTest::addRow("vbTwips") << u"vbTwips"_s << u"ScaleModeConstants"_s << 1;
    QTest::addRow("vbFormControlMenu") << u"vbFormControlMenu"_s << u"QueryUnloadConstants"_s << 0;
    // The value is 13369376, which fits an int; it shows that the table holds numbers wider than
    // 16 bits.
    QTest::addRow("vbSrcCopy") << u"vbSrcCopy"_s << u"RasterOpConstants"_s << 0xCC0020;
    QTest::addRow("VBRUN.vbModal") << u"VBRUN.vbModal"_s << u"FormShowConstants"_s << 1;
    QTest::addRow("VBRUN.MousePointerConstants.vbHourglass")
        << u"VBRUN.MousePointerConstants.vbHourglass"_s << u"MousePointerConstants"_s << 11;
    // vbHourglass exists, but under MousePointerConstants. A qualifier with the wrong group has to
    // make the lookup fail and not be skipped over.
    QTest::addRow("another group's qualifier") << u"VBRUN.FormShowConstants.vbHourglass"_s << QString() << 0;
    QTest::addRow("another object's") << u"Me.vbModal"_s << QString() << 0;
    QTest::addRow("vbYes is VBA's") << u"vbYes"_s << QString() << 0;
    QTest::addRow("vbCancel is VBA's answer") << u"vbCancel"_s << QString() << 0;
    QTest::addRow("vbNormal is VBA's") << u"vbNormal"_s << QString() << 0;
    QTest::addRow("vbKeyReturn is VBA's") << u"vbKeyReturn"_s << QString() << 0;
    QTest::addRow("a longer name") << u"vbHourglasses"_s << QString() << 0;
    QTest::addRow("a shorter name") << u"vbHour"_s << QString() << 0;
}

void TestReader::vb6Constants()
{
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(int, value);
    const Vb6Constant *c = findVb6Constant(name);
    // The yes-or-no function and the lookup are separate entry points and have to agree for each
    // name.
    QCOMPARE(isVb6Constant(name), !group.isEmpty());
    QCOMPARE(c ? QString::fromLatin1(c->group) : QString(), group);
    // c is null for the rows without a group, so the value can be read just when something was
    // found.
    if (c)
        QCOMPARE(c->value, value);
}

// A round trip: code is written from a choice of buttons, icon, text, spelling and form, read
// again, and compared with the choice. It ties writer and reader together, so a change to how one
// of them spells or understands something fails here. The texts include quotes, lone and paired
// line ends, an emoji, invisible characters and an empty title.
void TestReader::everyWrittenFormReadsBack()
{
    // Every statement Tarnwell writes, in every form and spelling, reads back to what was chosen.
    const QList<std::pair<QString, QString>> texts = {
        { u"Hello"_s, u"Demo"_s },
        { QString::fromUtf8("He said \"hi\"\r\nline2\nA\tB\rperché"), QString::fromUtf8("مرحبا 你好 😀") },
        { QString::fromUtf8("\u202Eabc\u200B x\u200Dy \x7f\x01"), u""_s },
    };
    QList<StatementRecipe> recipes;
    // Each button set with each icon, followed by the special styles that don't come from such a
    // pair.
    for (ButtonSet b : kButtonSets)
        for (IconStyle i : kIconStyles)
            recipes << recipeFor(b, i);
    for (SpecialStyle s : kSpecialStyles)
        recipes << recipeFor(s);
    int checked = 0;
    for (const StatementRecipe &recipe : recipes) {
        for (const auto &[message, title] : texts) {
            for (Spelling spelling : { Spelling::AsTyped, Spelling::AsciiChrW }) {
                for (CodeForm form : { CodeForm::Statement, CodeForm::IfThen, CodeForm::SelectCase }) {
                    // Not every form makes sense for every set of buttons. Pairs that don't fit
                    // are skipped, and the count at the end makes sure that no more are skipped
                    // than intended.
                    if (!formFits(form, buttonSetOf(recipe.previewStyle)))
                        continue;
                    // The request also names one answer for the code to react to; the last one of
                    // the set is used, so it belongs to the buttons shown.
                    const CodeRequest request { recipe, message, title, u"\""_s, spelling,
                        answersOf(buttonSetOf(recipe.previewStyle)).last() };
                    const QString code = writeCode(form, request, u"\r\n");
                    const MsgBoxCall c = readMsgBoxCall(code);
                    QVERIFY2(c.error.isEmpty(), qPrintable(code + u" -> "_s + c.error.message));
                    QCOMPARE(c.prompt.value, std::optional(message));
                    // Both sides of QCOMPARE need the same type, so the style is put into an
                    // optional of the reader's 64-bit integer.
                    QCOMPARE(c.buttons.value, std::optional<std::int64_t>(recipe.previewStyle));
                    // An empty title is expected as a present, empty text. It must not come back
                    // as a title left out, which would be an optional without a value.
                    QCOMPARE(c.title.value, std::optional(title));
                    ++checked;
                }
            }
        }
    }
    // 33 recipes in 3 forms are 99, less the 10 that don't fit is 89; with 3 texts and 2 spellings
    // that makes 534. Without this line, an empty list or a formFits that refuses too much would
    // let the test pass with little checked.
    QCOMPARE(checked, (33 * 3 - 5 * 2) * 3 * 2);
}

// Sizes far beyond real code, to show that the reader answers with a value, a reason or an error
// and does not run out of stack, time or memory.
void TestReader::longAndStrangeInput()
{
    // 100,000 characters of prompt read whole, and as fast as any call.
    const QString big(100000, u'x');
    const MsgBoxCall c = readMsgBoxCall(u"MsgBox \""_s + big + u"\", 4"_s);
    QCOMPARE(c.prompt.value, std::optional(big));
    // Deep nesting is refused, not followed down the stack.
    const QString deep = u"MsgBox "_s + QString(50000, u'(') + u"1"_s + QString(50000, u')');
    // Only the key words of the message are looked for, so the exact depth at which the reader
    // gives up may change without breaking the test.
    QVERIFY(readMsgBoxCall(deep).error.message.contains(u"nested too deeply"_s));
    // So are long runs of unary operators, and a long sum of answers is read once, not once a term.
    for (const QString &run : { QString(20000, u'-'), QString(30000, u'N').replace(u"N"_s, u"Not "_s) })
        QVERIFY(readMsgBoxCall(u"MsgBox "_s + run + u"1"_s).error.message.contains(u"nested too deeply"_s));
    QString sum = u"MsgBox \"x\", vbOK"_s;
    for (int i = 0; i < 50000; ++i)
        sum += u" + vbOK"_s;
    const MsgBoxCall summed = readMsgBoxCall(sum);
    // One vbOK at the start and 50,000 added make 50001. The note is expected once, although each
    // of the terms would give it.
    QCOMPARE(summed.buttons.value, std::optional<std::int64_t>(50001));
    QCOMPARE(summed.notes,
        QStringList { u"vbOK is an answer of MsgBox, not a style: it counts as 1, which is vbOKCancel"_s });
    // A NUL byte outside a literal is no Basic; inside one it is a character of the text.
    QCOMPARE(
        readMsgBoxCall(u"MsgBox \"a\" \0"_s).error.message, u"the character \0 at column 12 is not Visual Basic"_s);
    // The _s literal takes its length from the array and not from the first NUL, so both the code
    // and the expected text keep the character and what follows it.
    QCOMPARE(readMsgBoxCall(u"MsgBox \"a\0b\""_s).prompt.value, std::optional(u"a\0b"_s));
    // Texts that would grow past any prompt are unknown, not built.
    QVERIFY(readMsgBoxCall(u"MsgBox String(2000000000, \"x\")"_s).prompt.unknown.contains(u"longer than any prompt"_s));
    // The power is far beyond what a Double can hold, so the reason has to speak of an overflow;
    // an infinite value must not reach the conversion to a whole number.
    QVERIFY(readMsgBoxCall(u"MsgBox \"x\", 3 ^ 99999999999"_s).buttons.unknown.contains(u"overflow"_s));
    // A MsgBox with nothing after it, past the start of the code: one call that cannot be read, once.
    for (const QString &code : { u"x = 1\nMsgBox"_s, u"\nMsgBox\n"_s, u"MsgBox \n   \"abc\r\n"_s })
        QCOMPARE(callsIn(code).calls.size(), 1);
}

// Gives the program a main with a QCoreApplication and no window system, which is enough for text.
// The moc file has to be included after it because the class with Q_OBJECT is declared in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
