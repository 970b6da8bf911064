/*
 * Drives the main window's commands without a window: a MainWindowState holds what the controls
 * would show, and a RecordingServices stands in for message boxes, clipboard, focus, programs and
 * settings, writing down what it is asked to do. Most tests prepare the state with small reusable
 * steps, run one command, then compare two things: the exact list of recorded calls and the exact
 * set of state fields that changed. A field that changes without being listed therefore fails a
 * row just as a missing change does. Writing to the code box matters most here, because a real
 * change of its text triggers a reaction that enables and recolours the copy button, so the order
 * of writes inside a command shows in the result.
 */
#include "mainwindow/commands.h"
#include "recordingservices.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwell;
using namespace Qt::StringLiterals;
using tarnwell::testing::RecordingServices;

using Step = std::function<void(MainWindowState &, DesktopServices &)>;
using Fields = QMap<QString, QString>;
// Lets a callable be stored in a QTest data column, so that a table row can carry the code that
// prepares the state and the code under test.
Q_DECLARE_METATYPE(Step)

namespace {

// Every field of the state as text, so that a test can say exactly which fields a command changed.
Fields snapshot(const MainWindowState &s)
{
    // Both lists are filled in the order of kStyleOptions, so an expected value such as the joined
    // icon names has to follow that order.
    QStringList selected, disabled;
    for (StyleOption o : kStyleOptions) {
        if (s.value(o))
            selected << controlName(controlFor(o));
        if (!s.enabled(o))
            disabled << controlName(controlFor(o));
    }
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // Pads to eight lower-case hexadecimal digits; a colour written by hand in an expected value
    // must have the same shape, as 0x0000c0c0 has.
    const auto c = [](Colour v) { return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')); };
    return {
        { u"Text1"_s, s.Text1 },
        { u"Text3"_s, s.Text3 },
        { u"Text2"_s, s.Text2 },
        { u"TxtCodice"_s, s.TxtCodice() },
        { u"selection"_s, QStringLiteral("%1+%2").arg(s.TxtCodiceSelStart).arg(s.TxtCodiceSelLength) },
        { u"selected"_s, selected.join(u',') },
        { u"disabled"_s, disabled.join(u',') },
        { u"Option3"_s, b(s.Option3) },
        { u"LblSel"_s, s.LblSel },
        { u"LblBut"_s, s.LblBut },
        { u"LblInfo"_s, s.LblInfo },
        { u"CmdCopiaEnabled"_s, b(s.CmdCopiaEnabled) },
        { u"CmdCopiaBackColor"_s, c(s.CmdCopiaBackColor) },
        { u"CmdTestaVisible"_s, b(s.CmdTestaVisible) },
        { u"Image7Visible"_s, b(s.Image7Visible) },
        { u"Label3ForeColor"_s, c(s.Label3ForeColor) },
        { u"focus"_s, controlName(s.focus) },
    };
}

// Keeps the fields whose text differs and gives their new value, so an expected map describes the
// state after the command. An empty result means that the command left the compared fields alone.
Fields changes(const Fields &before, const Fields &after)
{
    Fields changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    return changed;
}

// The colours of the copy button in the text form that snapshot gives: ready once a statement has
// been written, idle when a command finds nothing to offer.
const QString kReady = QStringLiteral("0x0000c0c0");
const QString kIdle = QStringLiteral("0x00acc4bf");
// The reaction to a change in the code box puts this into LblInfo, so seeing it shows that the
// reaction ran and that no later step emptied the label.
const QString kCopyPrompt = QStringLiteral("Copiare la stringa di codice.");

// Ways to prepare the state, each as a user would get there.
Step texts(const QString &message, const QString &title)
{
    // Sets the fields directly, so no command runs and a statement already shown stays. The
    // capture is by value because the step is run long after the two reference parameters are
    // gone.
    return [=](MainWindowState &s, DesktopServices &) {
        s.Text1 = message;
        s.Text3 = title;
    };
}
// Goes through the click command and not through the field, so the rules of the group apply: a
// disabled option is refused, and picking an icon empties the code box.
Step pick(StyleOption o)
{
    return [=](MainWindowState &s, DesktopServices &) { styleOptionClicked(s, o); };
}
// OK has a command of its own, which refuses an empty message and can move the focus; the other
// sets share one command that takes the set as an argument.
Step press(ButtonSet b)
{
    return [=](MainWindowState &s, DesktopServices &d) {
        b == ButtonSet::Ok ? okCommand(s, d) : buttonSetCommand(s, d, b);
    };
}
// Emptying the code box puts the selection length back to 0, so in a list of steps this belongs
// after the one that writes the statement.
Step selectCode(qsizetype start, qsizetype length)
{
    return [=](MainWindowState &s, DesktopServices &) {
        s.TxtCodiceSelStart = start;
        s.TxtCodiceSelLength = length;
    };
}
Step steps(std::initializer_list<Step> list)
{
    // The array behind an initializer_list lives no longer than the call expression, so the steps
    // are copied into a vector that the returned lambda owns. An empty list gives a step that does
    // nothing.
    std::vector<Step> all(list);
    return [all](MainWindowState &s, DesktopServices &d) {
        for (const Step &step : all)
            step(s, d);
    };
}
// Hello / Demo, Critical and Yes No previewed: a statement is in the code box.
const Step statementShown
    = steps({ texts(u"Hello"_s, u"Demo"_s), pick(StyleOption::OptCritc), press(ButtonSet::YesNo) });
// Character positions matter to the copy rows: the opening quote is at index 7, Hello starts at 8,
// and the whole text is 61 characters long, with the quoted title as its last 6.
const QString kShown = QStringLiteral(R"(Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo")");

// The snapshot and what the code menu keeps besides: the preview behind the statement and the switch.
Fields everything(const MainWindowState &s)
{
    // Starts from the fields a user can see and adds what they do not show. Two windows can look
    // the same and still copy different code, because the If form takes its answer from
    // lastPreview and the spelling comes from writeChrW. The preview entry is left out while there
    // is none.
    Fields f = snapshot(s);
    if (s.lastPreview)
        f.insert(u"lastPreview"_s,
            QStringLiteral("%1|%2|%3|%4")
                .arg(s.lastPreview->recipe.previewStyle)
                .arg(s.lastPreview->message, s.lastPreview->title)
                .arg(int(s.lastPreview->answer)));
    f.insert(u"writeChrW"_s, s.writeChrW ? u"true"_s : u"false"_s);
    return f;
}

} // namespace

// QTest pairs a slot with the one of the same name ending in _data and runs it once for each row.
// The tests build their own state and services, so none depends on what another left behind.
class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void initialState();
    void typicalRequest();
    void commands_data();
    void commands();
    void styleGroup();
    void statementWriteRunsReactionOnlyOnChange();
    void previewReadsTextsAfterItCloses();
    void contactUsesStartExeWhereItExists();
    void mailtoLinkOfEveryAcceptedAddress_data();
    void mailtoLinkOfEveryAcceptedAddress();
    void codeMenuEnabling_data();
    void codeMenuEnabling();
    void codeCopiesChangeNothing_data();
    void codeCopiesChangeNothing();
    void ifThenTestsThePreviewsAnswer();
    void chrWIsRememberedBetweenRuns();
    void selectAllSelectsTheWholeStatement();
    void readCallFromClipboard_data();
    void readCallFromClipboard();
    void extrasKeptChosenAndCleared();
    void longStatementsCopiedOnContinuedLines();
    void severalCallsGoToTheList();
};

void TestCommands::initialState()
{
    // A freshly made state, before any command: these values are the baseline against which the
    // rows that start from an empty setup list their changes.
    const MainWindowState s;
    const Fields f = snapshot(s);
    QCOMPARE(f[u"Text2"_s], u"\""_s);
    QCOMPARE(f[u"selected"_s], u""_s);
    QCOMPARE(f[u"disabled"_s], u""_s);
    QCOMPARE(f[u"LblSel"_s], u"Select Style"_s);
    QCOMPARE(f[u"LblBut"_s], u"Select Button"_s);
    QCOMPARE(f[u"LblInfo"_s], u"Striga di codice"_s);
    QCOMPARE(f[u"CmdCopiaEnabled"_s], u"false"_s);
    QCOMPARE(f[u"CmdCopiaBackColor"_s], u"0x00c00000"_s); // neither idle nor ready until a command touches it
    QCOMPARE(f[u"CmdTestaVisible"_s], u"false"_s);
    QCOMPARE(f[u"Image7Visible"_s], u"true"_s);
    QCOMPARE(f[u"Label3ForeColor"_s], u"0x00ff0000"_s);
    QCOMPARE(f[u"focus"_s], u"Option3"_s);
}

void TestCommands::typicalRequest()
{
    // One state carried through a whole session, from first focus to copied statement. Later
    // checks rely on earlier steps, so the order of the blocks matters.
    MainWindowState s;
    RecordingServices d;

    option3Focused(s, d); // the window starts with the focus on Option3, which hands it to the title box
    QCOMPARE(d.calls, QStringList { u"focus(Text3)"_s });
    QVERIFY(s.Option3);

    styleOptionClicked(s, StyleOption::OptCritc);
    // Picking an icon fills its label and nothing more: a statement comes from a button command,
    // so there is still nothing to copy.
    QCOMPARE(s.LblSel, u"Critical"_s);
    QCOMPARE(s.TxtCodice(), u""_s);
    QVERIFY(!s.CmdCopiaEnabled);

    s.Text3 = u"Demo"_s;
    s.Text1 = u"Hello"_s;

    // Drops the focus call made at the start, so that the next comparison sees the preview alone.
    d.calls.clear();
    d.answers = { MessageBoxResult::No };
    // Runs while the recorded box counts as open. The label of the set is there already, but the
    // code box is still empty and the copy button idle, which proves that the statement is written
    // after the box closes.
    d.whileBoxOpen = [&] {
        QCOMPARE(s.TxtCodice(), u""_s);
        QCOMPARE(s.CmdCopiaBackColor, kIdleColour);
        QCOMPARE(s.LblBut, u"YES + NO"_s);
    };
    buttonSetCommand(s, d, ButtonSet::YesNo);
    // The middle number is the style passed to the box: 16 for Critical plus 4 for Yes No gives
    // 20.
    QCOMPARE(d.calls, QStringList { u"box(Hello|20|Demo)"_s });
    QCOMPARE(s.TxtCodice(), kShown);
    QVERIFY(s.CmdCopiaEnabled);
    QCOMPARE(s.CmdCopiaBackColor, kReadyColour);
    QCOMPARE(s.LblInfo, kCopyPrompt);

    d.calls.clear();
    // Copying works on the selection, so the whole text is selected first; without a selection the
    // command beeps and complains instead.
    s.TxtCodiceSelStart = 0;
    s.TxtCodiceSelLength = s.TxtCodice().size();
    copyCommand(s, d);
    QCOMPARE(d.calls, QStringList { u"clipboard("_s + kShown + u")"_s });
    // A copy also empties the code box and switches the button off, so the same statement cannot
    // be copied twice without a new preview.
    QCOMPARE(s.TxtCodice(), u""_s);
    QVERIFY(!s.CmdCopiaEnabled);
    QCOMPARE(s.LblInfo, u""_s);
}

void TestCommands::commands_data()
{
    QTest::addColumn<Step>("setup");
    QTest::addColumn<Step>("command");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<Fields>("changed");

    const Step ok = press(ButtonSet::Ok);
    const QString okHello = uR"(Msgbox "Hello", vbOKOnly + vbDefaultButton1,"Demo")"_s;
    // The three fields that change when the first statement appears. Rows that start with a
    // statement already shown leave them out, because the values are the same before and after.
    const Fields written
        = { { u"CmdCopiaEnabled"_s, u"true"_s }, { u"CmdCopiaBackColor"_s, kReady }, { u"LblInfo"_s, kCopyPrompt } };
    // Takes the base map by value and adds the row's own fields; a key present in both takes the
    // value from the second map. The shared map stays as it was for the next row.
    const auto with = [](Fields base, const Fields &more) {
        base.insert(more);
        return base;
    };

    // The focus call is recorded after the box, so the focus moves once the preview has closed.
    // Style 0 is no icon plus OK alone.
    QTest::addRow("ok with no icon writes the statement and focuses the code box")
        << steps({ texts(u"Hello"_s, u"Demo"_s), pick(StyleOption::OptNoIcon) }) << ok
        << QStringList { u"box(Hello|0|Demo)"_s, u"focus(TxtCodice)"_s }
        << with(written, { { u"TxtCodice"_s, okHello }, { u"LblBut"_s, u"OK"_s }, { u"focus"_s, u"TxtCodice"_s } });
    // The difference from the row before is the icon: 16 is passed to the box and no focus call
    // follows.
    QTest::addRow("ok with critical leaves the focus alone")
        << steps({ texts(u"Hello"_s, u"Demo"_s), pick(StyleOption::OptCritc) }) << ok
        << QStringList { u"box(Hello|16|Demo)"_s }
        << with(written,
               { { u"TxtCodice"_s, uR"(Msgbox "Hello", vbCritical + vbOKOnly + vbDefaultButton1,"Demo")"_s },
                   { u"LblBut"_s, u"OK"_s } });
    QTest::addRow("ok with an empty message warns and keeps the statement")
        << steps({ statementShown, texts(u""_s, u"Demo"_s) }) << ok
        << QStringList { u"box(Inserire il Titolo e Testo da visualizzare!|0|<none>)"_s, u"focus(Text3)"_s }
        << Fields { { u"LblBut"_s, u"OK !"_s }, { u"focus"_s, u"Text3"_s } };
    QTest::addRow("ok with an empty title passes")
        << steps({ texts(u"Hello"_s, u""_s), pick(StyleOption::OptInfo) }) << ok << QStringList { u"box(Hello|64|)"_s }
        << with(written,
               { { u"TxtCodice"_s, uR"(Msgbox "Hello",vbInformation + vbOKOnly + vbDefaultButton1,"")"_s },
                   { u"LblBut"_s, u"OK"_s } });
    // The message is tested for being empty and is not trimmed first: three blanks count as text
    // and reach both the box and the statement unchanged.
    QTest::addRow("ok with a message of blanks previews it")
        << steps({ texts(u"   "_s, u"Demo"_s), pick(StyleOption::OptNoIcon) }) << ok
        << QStringList { u"box(   |0|Demo)"_s, u"focus(TxtCodice)"_s }
        << with(written,
               { { u"TxtCodice"_s, uR"(Msgbox "   ", vbOKOnly + vbDefaultButton1,"Demo")"_s }, { u"LblBut"_s, u"OK"_s },
                   { u"focus"_s, u"TxtCodice"_s } });
    // Without a style there is no box and no statement. The colour is listed because the button
    // starts in a third colour, neither idle nor ready.
    QTest::addRow("ok with nothing selected keeps OK ! and paints the copy button idle") << texts(u"Hello"_s,
        u"Demo"_s) << ok << QStringList {} << Fields { { u"LblBut"_s, u"OK !"_s }, { u"CmdCopiaBackColor"_s, kIdle } };
    // The flag is cleared by hand since a click cannot leave the group without a choice. Emptying
    // the box runs the reaction, which enables the button and paints it ready; the idle colour
    // comes after it and wins. The button was enabled before too, so that field is not listed.
    QTest::addRow("button set with nothing selected, statement shown: reaction runs, then idle colour")
        << steps({ statementShown, [](MainWindowState &s, DesktopServices &) { s.OptCritc = false; } })
        << press(ButtonSet::RetryCancel) << QStringList {}
        << Fields { { u"TxtCodice"_s, u""_s }, { u"CmdCopiaBackColor"_s, kIdle } };
    // The button sets work with icon styles; with a special style picked there is nothing for them
    // to preview, and the label HELP BUTTON stays.
    QTest::addRow("button set while a special style is selected shows nothing")
        << steps({ statementShown, pick(StyleOption::OptHelp) }) << press(ButtonSet::YesNoCancel) << QStringList {}
        << Fields { { u"TxtCodice"_s, u""_s }, { u"CmdCopiaBackColor"_s, kIdle } };
    // Style 50 is 48 for Exclamation plus 2 for Abort Retry Ignore. The blank before the title
    // belongs to this recipe's text and is expected as it stands.
    QTest::addRow("abort retry ignore with exclamation")
        << steps({ texts(u"a"_s, u"b"_s), pick(StyleOption::OptExlam) }) << press(ButtonSet::AbortRetryIgnore)
        << QStringList { u"box(a|50|b)"_s }
        << with(written,
               { { u"TxtCodice"_s, uR"(Msgbox "a",vbExclamation + vbAbortRetryIgnore + vbDefaultButton1, "b")"_s },
                   { u"LblBut"_s, u"Abort + Retry + Ignore"_s } });
    // Unlike the OK command, this one makes no demand on the message: both texts are empty and the
    // box still opens, with 32 for Question plus 5 for Retry Cancel, 37.
    QTest::addRow("button set previews empty texts too")
        << pick(StyleOption::OptQuest) << press(ButtonSet::RetryCancel) << QStringList { u"box(|37|)"_s }
        << with(written,
               { { u"TxtCodice"_s, uR"(Msgbox "", vbQuestion + vbRetryCancel + vbDefaultButton1,"")"_s },
                   { u"LblBut"_s, u"RETRY + CANCEL"_s } });
    // Doubling a quote is how VBA writes one inside a string literal, so it belongs to the code
    // text; the box gets the message as typed. Style 67 is 64 plus 3.
    QTest::addRow("quotes in the texts are doubled in the statement, not in the preview")
        << steps({ texts(uR"(He said "hi")"_s, uR"(a"b)"_s), pick(StyleOption::OptInfo) })
        << press(ButtonSet::YesNoCancel) << QStringList { uR"(box(He said "hi"|67|a"b))"_s }
        << with(written,
               { { u"TxtCodice"_s,
                     uR"(Msgbox "He said ""hi""",vbInformation + vbYesNoCancel + vbDefaultButton1,"a""b")"_s },
                   { u"LblBut"_s, u"YES + NO + CANCEL"_s } });

    // The command behind the button that appears in special-style mode; it previews the special
    // style picked, with that style's own buttons and icon.
    const Step test = [](MainWindowState &s, DesktopServices &d) { testCommand(s, d); };
    // Style 16405 is 16384 for the Help button, 16 for Critical and 5 for Retry Cancel. LblBut is
    // not listed because picking the style had already set it.
    QTest::addRow("test with include help shows the help button")
        << steps({ texts(u"Hello"_s, u"Demo"_s), pick(StyleOption::OptHelp) }) << test
        << QStringList { u"box(Hello|16405|Demo)"_s }
        << with(written,
               { { u"TxtCodice"_s,
                   uR"(Msgbox "Hello",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton1,"Demo")"_s } });
    // Style 52 is 48 for Exclamation plus 4 for Yes No: this special style brings its own icon,
    // though the icon options are disabled.
    QTest::addRow("test with caption + icon")
        << steps({ texts(u"Hello"_s, u"Demo"_s), pick(StyleOption::OptCaptImage) }) << test
        << QStringList { u"box(Hello|52|Demo)"_s }
        << with(written,
               { { u"TxtCodice"_s, uR"(Msgbox "Hello",vbExclamation + vbYesNo + vbDefaultButton1,"Demo")"_s } });
    // The button was enabled and ready from the earlier statement and the info label already held
    // the prompt, so replacing one statement by another shows as a single changed field.
    QTest::addRow("test with caption no icon over a shown statement leaves label and colour")
        << steps({ statementShown, pick(StyleOption::OptCaptNoImage) }) << test
        << QStringList { u"box(Hello|4|Demo)"_s }
        << Fields { { u"TxtCodice"_s, uR"(Msgbox "Hello",vbYesNo + vbDefaultButton1,"Demo")"_s } };

    // Emptying the code box is a change, so the reaction paints the button ready and enables it;
    // the command then disables it and clears the label. The colour is missing from the list
    // because nothing paints it idle afterwards.
    QTest::addRow("critical while a statement is shown ends disabled but ready-coloured")
        << steps({ texts(u"Hello"_s, u"Demo"_s), pick(StyleOption::OptNoIcon), press(ButtonSet::YesNo) })
        << pick(StyleOption::OptCritc) << QStringList {}
        << Fields { { u"selected"_s, u"OptCritc"_s }, { u"TxtCodice"_s, u""_s }, { u"LblSel"_s, u"Critical"_s },
               { u"LblInfo"_s, u""_s }, { u"CmdCopiaEnabled"_s, u"false"_s } };
    // The code box is empty already, so no reaction runs, and this time the button ends idle. The
    // colour after a pick thus depends on whether a statement was shown.
    QTest::addRow("critical at start paints the copy button idle")
        << Step([](MainWindowState &, DesktopServices &) {}) << pick(StyleOption::OptCritc) << QStringList {}
        << Fields { { u"selected"_s, u"OptCritc"_s }, { u"LblSel"_s, u"Critical"_s }, { u"LblInfo"_s, u""_s },
               { u"CmdCopiaBackColor"_s, kIdle } };
    // The first pick has already cleared the info label and painted the button, which leaves the
    // selection and its label to change.
    QTest::addRow("question writes Qestion")
        << pick(StyleOption::OptInfo) << pick(StyleOption::OptQuest) << QStringList {}
        << Fields { { u"selected"_s, u"OptQuest"_s }, { u"LblSel"_s, u"Qestion"_s } };
    // The command returns before it clears anything, so clicking the current option again does not
    // cost the user the statement on display.
    QTest::addRow("an option already selected runs nothing when clicked again")
        << statementShown << pick(StyleOption::OptCritc) << QStringList {} << Fields {};

    // In the order of kStyleOptions, because the snapshot joins the disabled controls in that
    // order.
    const QString allIcons = u"OptNoIcon,OptCritc,OptQuest,OptExlam,OptInfo"_s;
    for (auto [option, caption] : { std::pair { StyleOption::OptCaptImage, "CAPTION + ICON" },
             std::pair { StyleOption::OptCaptNoImage, "CAPTION NO ICON" },
             std::pair { StyleOption::OptHelp, "HELP BUTTON" } }) {
        // The code box is not among the changes: picking a special style keeps the statement,
        // where picking an icon empties it. The icon label is cleared because the icon options no
        // longer apply.
        QTest::addRow("%s over a shown statement enters special-style mode", caption)
            << statementShown << pick(option) << QStringList {}
            << Fields { { u"selected"_s, controlName(controlFor(option)) }, { u"disabled"_s, allIcons },
                   { u"LblBut"_s, QLatin1StringView(caption) }, { u"LblSel"_s, u""_s },
                   { u"CmdTestaVisible"_s, u"true"_s }, { u"Image7Visible"_s, u"false"_s } };
    }
    // The disabled flag set by special-style mode is checked before anything is written, so the
    // selection and the labels stay with the special style.
    QTest::addRow("a disabled icon option cannot be picked")
        << pick(StyleOption::OptHelp) << pick(StyleOption::OptInfo) << QStringList {} << Fields {};
    // The special options stay enabled in this mode. The mode's own fields, the visible test
    // button and the disabled icons, hold already and are not listed.
    QTest::addRow("special styles can be switched in special-style mode")
        << pick(StyleOption::OptHelp) << pick(StyleOption::OptCaptNoImage) << QStringList {}
        << Fields { { u"selected"_s, u"OptCaptNoImage"_s }, { u"LblBut"_s, u"CAPTION NO ICON"_s } };

    const Step clear = [](MainWindowState &s, DesktopServices &) { clearCommand(s); };
    // Reset leaves special-style mode and enables the icons again. The emptied code box runs the
    // reaction, which writes the prompt and colour that were there already, so neither is listed.
    QTest::addRow("clear in special-style mode with a statement")
        << steps({ statementShown, pick(StyleOption::OptCaptImage) }) << clear << QStringList {}
        << Fields { { u"selected"_s, u""_s }, { u"disabled"_s, u""_s }, { u"CmdTestaVisible"_s, u"false"_s },
               { u"Image7Visible"_s, u"true"_s }, { u"LblSel"_s, u"No Select"_s }, { u"LblBut"_s, u"No Select"_s },
               { u"TxtCodice"_s, u""_s } };
    // Here the code box was empty, so no reaction follows; the info label goes blank and the
    // button turns idle, unlike in the row before.
    QTest::addRow("clear with nothing shown empties the info label")
        << Step([](MainWindowState &, DesktopServices &) {}) << clear << QStringList {}
        << Fields { { u"LblSel"_s, u"No Select"_s }, { u"LblBut"_s, u"No Select"_s }, { u"LblInfo"_s, u""_s },
               { u"CmdCopiaBackColor"_s, kIdle } };

    // Both texts and the statement go, but the icon and button labels stay: the user keeps the
    // chosen style for the next message.
    QTest::addRow("new text over a shown statement")
        << statementShown << Step([](MainWindowState &s, DesktopServices &d) { newTextCommand(s, d); })
        << QStringList { u"focus(Text1)"_s }
        << Fields { { u"TxtCodice"_s, u""_s }, { u"Text1"_s, u""_s }, { u"Text3"_s, u""_s }, { u"LblInfo"_s, u""_s },
               { u"focus"_s, u"Text1"_s } };
    // Arriving by user action counts as a pick: the new option is selected and the old statement,
    // which no longer matches it, is cleared.
    QTest::addRow("the user moving the focus onto an option selects it")
        << statementShown << Step([](MainWindowState &s, DesktopServices &) {
               styleOptionFocused(s, StyleOption::OptInfo, FocusArrival::ByUser);
           })
        << QStringList {}
        << Fields { { u"focus"_s, u"OptInfo"_s }, { u"selected"_s, u"OptInfo"_s }, { u"LblSel"_s, u"Information"_s },
               { u"TxtCodice"_s, u""_s }, { u"LblInfo"_s, u""_s }, { u"CmdCopiaEnabled"_s, u"false"_s } };
    // Only the argument differs from the row before. Without this distinction, returning focus
    // would select an option the user did not choose and throw away the statement.
    QTest::addRow("the focus coming back to an option selects nothing and clears nothing")
        << statementShown << Step([](MainWindowState &s, DesktopServices &) {
               styleOptionFocused(s, StyleOption::OptInfo, FocusArrival::CameBack);
           })
        << QStringList {} << Fields { { u"focus"_s, u"OptInfo"_s } };
    // The setup makes the first visit, which moves the focus on and is noted in the state; the
    // second visit therefore records no call and the focus remains where it arrived.
    QTest::addRow("option3 hands the focus to the title box only the first time")
        << Step([](MainWindowState &s, DesktopServices &d) { option3Focused(s, d); })
        << Step([](MainWindowState &s, DesktopServices &d) { option3Focused(s, d); }) << QStringList {}
        << Fields { { u"focus"_s, u"Option3"_s } };

    const Step copy = [](MainWindowState &s, DesktopServices &d) { copyCommand(s, d); };
    // The selection drops to 0+0 together with the text, so no range is left pointing into an
    // empty box. The colour is not listed: it stays ready while the button is disabled.
    QTest::addRow("copy the whole statement") << steps({ statementShown, selectCode(0, kShown.size()) }) << copy
                                              << QStringList { u"clipboard("_s + kShown + u")"_s }
                                              << Fields { { u"TxtCodice"_s, u""_s }, { u"selection"_s, u"0+0"_s },
                                                     { u"CmdCopiaEnabled"_s, u"false"_s }, { u"LblInfo"_s, u""_s } };
    // Start 8 is just past the opening quote and length 5 covers Hello. The clipboard gets that
    // part, yet the whole box is emptied.
    QTest::addRow("copy part of the statement clears all of it")
        << steps({ statementShown, selectCode(8, 5) }) << copy << QStringList { u"clipboard(Hello)"_s }
        << Fields { { u"TxtCodice"_s, u""_s }, { u"selection"_s, u"0+0"_s }, { u"CmdCopiaEnabled"_s, u"false"_s },
               { u"LblInfo"_s, u""_s } };
    // The text is 9 UTF-16 units long, since the emoji takes two. Counting characters instead of
    // units would cut the pair in half or lose the last part.
    const QString perche = QString::fromUtf8("Perché 😀");
    QTest::addRow("copy non-ASCII text by the text box's code units")
        << steps({ texts(perche, u"x"_s), pick(StyleOption::OptNoIcon), press(ButtonSet::YesNo),
               selectCode(8, perche.size()) })
        << copy << QStringList { u"clipboard("_s + perche + u")"_s }
        << Fields { { u"TxtCodice"_s, u""_s }, { u"selection"_s, u"0+0"_s }, { u"CmdCopiaEnabled"_s, u"false"_s },
               { u"LblInfo"_s, u""_s } };
    // The start is 61 - 6 = 55 and the length 100, but 6 characters remain, so the clipboard gets
    // the quoted title and nothing fails.
    QTest::addRow("copy with a selection reaching past the end takes what is there")
        << steps({ statementShown, selectCode(kShown.size() - 6, 100) }) << copy
        << QStringList { u"clipboard(\"Demo\")"_s }
        << Fields { { u"TxtCodice"_s, u""_s }, { u"selection"_s, u"0+0"_s }, { u"CmdCopiaEnabled"_s, u"false"_s },
               { u"LblInfo"_s, u""_s } };
    // The beep comes before the box, and the statement stays, so the user can select it and try
    // again.
    QTest::addRow("copy with nothing selected beeps and says so")
        << statementShown << copy
        << QStringList { u"beep"_s, u"box(Selezionare il testo prima di copiarlo!|0|<none>)"_s } << Fields {};

    // The command is given the services and not the state, so it can show its text but has no way
    // to change a field.
    QTest::addRow("tip shows the same text and selects nothing") << Step(
        [](MainWindowState &, DesktopServices &) {}) << Step([](MainWindowState &, DesktopServices &d) {
        tipCommand(d);
    }) << QStringList { u"box(Selezionando l'opzione al fianco si crea un messaggio con la rispettiva icona |0|<none>)"_s }
                                                                 << Fields {};
    QTest::addRow("link lights up") << Step([](MainWindowState &, DesktopServices &) {})
                                    << Step([](MainWindowState &s, DesktopServices &) { linkHighlightCommand(s); })
                                    << QStringList {} << Fields { { u"Label3ForeColor"_s, u"0x00ffff00"_s } };
    QTest::addRow("link back to normal") << Step([](MainWindowState &s, DesktopServices &) { linkHighlightCommand(s); })
                                         << Step([](MainWindowState &s, DesktopServices &) { linkNormalCommand(s); })
                                         << QStringList {} << Fields { { u"Label3ForeColor"_s, u"0x00ff0000"_s } };
    // Ending is a request to the services as well, which lets the test see it as a recorded call
    // while the test program goes on running.
    QTest::addRow("exit ends the program and nothing else")
        << statementShown << Step([](MainWindowState &, DesktopServices &d) { exitCommand(d); })
        << QStringList { u"end"_s } << Fields {};
}

void TestCommands::commands()
{
    QFETCH(Step, setup);
    QFETCH(Step, command);
    QFETCH(QStringList, calls);
    QFETCH(Fields, changed);

    MainWindowState s;
    RecordingServices d;
    setup(s, d);
    // The setup may have opened boxes or moved the focus; those calls are dropped, and the first
    // snapshot is taken after it, so both comparisons below cover the command alone.
    d.calls.clear();
    const Fields before = snapshot(s);
    command(s, d);
    QCOMPARE(d.calls, calls);
    // Compares whole maps, so a surplus change fails as surely as a missing one.
    QCOMPARE(changes(before, snapshot(s)), changed);
}

void TestCommands::styleGroup()
{
    MainWindowState s;
    // With no option selected the choice is empty, neither an icon nor a special style.
    QCOMPARE(s.styleChoice(), StyleChoice {});
    // Selects one option after another without clearing between them, which proves that a
    // selection switches off the one before it.
    for (StyleOption o : kStyleOptions) {
        QVERIFY(s.select(o));
        for (StyleOption other : kStyleOptions)
            QCOMPARE(s.value(other), other == o);
    }
    // The loop ended on the last option of kStyleOptions, the Help style, so that is the choice in
    // force here.
    QCOMPARE(s.styleChoice(), StyleChoice { SpecialStyle::IncludeHelp });
    QVERIFY(s.select(StyleOption::OptExlam));
    QCOMPARE(s.styleChoice(), StyleChoice { IconStyle::Exclamation });

    // A refused selection must leave the group as it was: Exclamation stays on, where clearing the
    // old option before checking the new one would leave none.
    s.setEnabled(IconStyle::Information, false);
    QVERIFY(!s.select(StyleOption::OptInfo));
    QVERIFY(s.OptExlam);
    QVERIFY(!s.OptInfo);
}

void TestCommands::statementWriteRunsReactionOnlyOnChange()
{
    MainWindowState s;
    s.setTxtCodice(QString()); // the code box is empty already: no change, no reaction
    QVERIFY(!s.CmdCopiaEnabled);
    QCOMPARE(s.LblInfo, u"Striga di codice"_s);

    s.setTxtCodice(u"x"_s);
    QVERIFY(s.CmdCopiaEnabled);
    // Switched off by hand to make the reaction visible: if writing the same text again ran it,
    // the button would be enabled once more.
    s.CmdCopiaEnabled = false;
    s.setTxtCodice(u"x"_s);
    QVERIFY(!s.CmdCopiaEnabled);

    // Emptying a shown statement is a change: the copy button comes alive over an empty box.
    s.TxtCodiceSelLength = 1;
    s.setTxtCodice(QString());
    QVERIFY(s.CmdCopiaEnabled);
    QCOMPARE(s.CmdCopiaBackColor, kReadyColour);
    QCOMPARE(s.LblInfo, u"Copiare la stringa di codice."_s);
    // The length was 1 over a text that is now gone; the write itself resets it, so callers need
    // not do so.
    QCOMPARE(s.TxtCodiceSelLength, 0);
}

void TestCommands::previewReadsTextsAfterItCloses()
{
    MainWindowState s;
    RecordingServices d;
    s.Text1 = u"before"_s;
    styleOptionClicked(s, StyleOption::OptNoIcon);
    // Changes the message during the preview, as a user could if the window still takes input. The
    // box was opened with the old text and the statement is built from the new one.
    d.whileBoxOpen = [&] { s.Text1 = u"after"_s; };
    buttonSetCommand(s, d, ButtonSet::OkCancel);
    // Style 1 is OK Cancel without an icon, and the recorded message is the one from before the
    // change.
    QCOMPARE(d.calls, QStringList { u"box(before|1|)"_s });
    QCOMPARE(s.TxtCodice(), uR"(Msgbox "after",vbOKCancel + vbDefaultButton1,"")"_s);
}

void TestCommands::contactUsesStartExeWhereItExists()
{
    const QByteArray savedPath = qgetenv("PATH");
    // A failed QCOMPARE or QVERIFY returns from the function at once, so the restoring is tied to
    // leaving the scope. Otherwise later tests would run with a PATH that points to a deleted
    // folder.
    const auto restore = qScopeGuard([&] { qputenv("PATH", savedPath); });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mailto = mailtoLink(contactAddress());

    // A PATH made of one empty folder guarantees that start.exe is not found, whatever the
    // computer running the test has installed.
    qputenv("PATH", QFile::encodeName(dir.path()));
    RecordingServices d;
    contactCommand(d);
#if defined(Q_OS_WIN)
    // No program: the link goes to Windows' own URL handler, never to cmd's start.
    QCOMPARE(d.calls, QStringList { u"run(|"_s + mailto + u")"_s });
#else
    QCOMPARE(d.calls, QStringList { u"run(xdg-open|"_s + mailto + u")"_s });
#endif

    // An empty file is enough, because the recorder does not start it; what counts is that the
    // search finds an executable of this name.
    QFile startExe(dir.filePath(u"start.exe"_s));
    QVERIFY(startExe.open(QIODevice::WriteOnly));
    startExe.close();
    // On Unix-like systems a search for programs skips files without the execute permission, so
    // the file needs it to be found.
    QVERIFY(startExe.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    d.calls.clear();
    contactCommand(d);
    // The lookup is made afresh at each call: the same command now picks the program that has
    // appeared in the folder.
    QCOMPARE(d.calls, QStringList { u"run(start.exe|"_s + mailto + u")"_s });
    QVERIFY(!contactAddress().isEmpty());
    QVERIFY(contactAddress().contains(u'@'));

    // No program takes the link: Tarnwell's own box gives the address to copy.
    d.calls.clear();
    // The link is still tried first, as the run entry shows; the notice follows when that fails,
    // and it must contain the address so that the user can copy it.
    d.noProgramTakesLinks = true;
    contactCommand(d);
    QCOMPARE(d.calls,
        QStringList({ u"run(start.exe|"_s + mailto + u")"_s,
            u"notice(No program on this computer opens mail links, so no e-mail could be started. Write to:\n\n"_s
                + contactAddress() + u")"_s }));
}

void TestCommands::mailtoLinkOfEveryAcceptedAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("link");
    // QTest stores a plain string literal as a QString, which is why these cells match columns
    // declared with that type.
    QTest::addRow("the default") << "hi@tarnwell.it"
                                 << "mailto:hi@tarnwell.it";
    QTest::addRow("the README's example") << "you@example.org"
                                          << "mailto:you@example.org";
    // A plus would be read as a blank by some mail programs.
    QTest::addRow("a plus is encoded") << "first+last@example.org"
                                       << "mailto:first%2Blast@example.org";
    // A percent sign starts an escape in a link, so a literal one has to become %25; dot,
    // underscore and hyphen stay as they are.
    QTest::addRow("percent and dots") << "a.b%c_d-e@sub.example.org"
                                      << "mailto:a.b%25c_d-e@sub.example.org";
}

void TestCommands::mailtoLinkOfEveryAcceptedAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, link);
    QCOMPARE(mailtoLink(address), link);
}

void TestCommands::codeMenuEnabling_data()
{
    QTest::addColumn<Step>("given");
    QTest::addColumn<QString>("enabled"); // of Copy statement, Copy as If … Then, Copy as Select Case
    QTest::addRow("at start nothing to copy") << steps({}) << u"---"_s;
    QTest::addRow("a Yes No statement: every form") << statementShown << u"SIC"_s;
    // The statement can be copied, but OK alone leaves no second answer, so the two forms that
    // test the answer are off.
    QTest::addRow("OK alone: nothing to test, so the statement only")
        << steps({ texts(u"a"_s, u"b"_s), pick(StyleOption::OptInfo), press(ButtonSet::Ok) }) << u"S--"_s;
    // The Help button gives no answer of its own, but Retry and Cancel are two, which is enough
    // for a test.
    QTest::addRow("the Help style has Retry and Cancel")
        << steps({ pick(StyleOption::OptHelp), [](MainWindowState &s, DesktopServices &d) { testCommand(s, d); } })
        << u"SIC"_s;
    // Five characters are selected, yet copying empties the whole box, and with it every entry of
    // the menu goes off.
    QTest::addRow("the statement copied away with Copia") << steps(
        { statementShown, selectCode(0, 5), [](MainWindowState &s, DesktopServices &d) { copyCommand(s, d); } })
                                                          << u"---"_s;
    QTest::addRow("another style picked empties the box")
        << steps({ statementShown, pick(StyleOption::OptQuest) }) << u"---"_s;
    QTest::addRow("Reset") << steps({ statementShown, [](MainWindowState &s, DesktopServices &) { clearCommand(s); } })
                           << u"---"_s;
    QTest::addRow("Pulisci Testi") << steps(
        { statementShown, [](MainWindowState &s, DesktopServices &d) { newTextCommand(s, d); } })
                                   << u"---"_s;
    // The menu follows the statement in the code box and not the message, so an empty message does
    // not disable it.
    QTest::addRow("an empty message with Yes No still writes a statement")
        << steps({ pick(StyleOption::OptNoIcon), press(ButtonSet::YesNo) }) << u"SIC"_s;
}

void TestCommands::codeMenuEnabling()
{
    QFETCH(Step, given);
    QFETCH(QString, enabled);
    MainWindowState s;
    RecordingServices d;
    d.answers = { MessageBoxResult::Yes };
    given(s, d);
    const CodeMenu menu = codeMenu(s);
    // Spells the three flags as the same three-letter code that the rows use, so a failure shows
    // at once which entry is wrong.
    const QString got = QString(menu.copyStatement ? u'S' : u'-') + QChar(menu.copyIfThen ? u'I' : u'-')
        + QChar(menu.copySelectCase ? u'C' : u'-');
    QCOMPARE(got, enabled);
    // A disabled copy, run all the same, puts nothing on the clipboard.
    d.calls.clear();
    for (CodeForm form : { CodeForm::Statement, CodeForm::IfThen, CodeForm::SelectCase })
        copyCodeCommand(s, d, form);
    // Each enabled form makes one clipboard call and a disabled one makes none: for S-- the dashes
    // count 2, so 3 - 2 = 1 call is expected.
    QCOMPARE(d.calls.size(), 3 - enabled.count(u'-'));
}

void TestCommands::codeCopiesChangeNothing_data()
{
    // The form travels as an int and is cast back in the test, since no metatype is declared for
    // CodeForm here.
    QTest::addColumn<int>("form");
    QTest::addColumn<bool>("chrW");
    QTest::addColumn<QString>("clipboard");
    // The message has quotes, an accent and a line break, so one row covers all the escaping:
    // quotes are doubled and the line feed becomes vbLf outside the literal.
    const QString statement = QString::fromUtf8(
        R"(Msgbox "Perché ""sì""" & vbLf & "ok", vbQuestion + vbYesNoCancel + vbDefaultButton1,"Tö")");
    // The same arguments in parentheses, which VBA requires when the result of a call is used, as
    // both If and Select Case do.
    const QString call = QString::fromUtf8(
        R"(Msgbox("Perché ""sì""" & vbLf & "ok", vbQuestion + vbYesNoCancel + vbDefaultButton1,"Tö"))");
    QTest::addRow("statement, as the box shows it") << int(CodeForm::Statement) << false << statement;
    QTest::addRow("If on the answer given, CR LF line ends")
        << int(CodeForm::IfThen) << false << u"If "_s + call + u" = vbNo Then\r\n\r\nEnd If"_s;
    QTest::addRow("Select Case, a Case a button") << int(CodeForm::SelectCase) << false
                                                  << u"Select Case "_s + call
            + u"\r\n    Case vbYes\r\n\r\n    Case vbNo\r\n\r\n    Case vbCancel\r\n\r\nEnd Select"_s;
    // The codes are 233, 236 and 246 for the three accented letters. After the second one a lone
    // quote remains, which as a literal of its own is written with four quote marks.
    QTest::addRow("statement in ChrW")
        << int(CodeForm::Statement) << true
        << uR"(Msgbox "Perch" & ChrW(233) & " ""s" & ChrW(236) & """" & vbLf & "ok", vbQuestion + vbYesNoCancel + vbDefaultButton1,"T" & ChrW(246))"_s;
    QTest::addRow("If in ChrW")
        << int(CodeForm::IfThen) << true
        << uR"(If Msgbox("Perch" & ChrW(233) & " ""s" & ChrW(236) & """" & vbLf & "ok", vbQuestion + vbYesNoCancel + vbDefaultButton1,"T" & ChrW(246)) = vbNo Then)"_s
            + u"\r\n\r\nEnd If"_s;
}

void TestCommands::codeCopiesChangeNothing()
{
    QFETCH(int, form);
    QFETCH(bool, chrW);
    QFETCH(QString, clipboard);
    MainWindowState s;
    RecordingServices d;
    s.Text1 = QString::fromUtf8("Perché \"sì\"\nok");
    s.Text3 = QString::fromUtf8("Tö");
    styleOptionClicked(s, StyleOption::OptQuest);
    d.answers = { MessageBoxResult::No };
    buttonSetCommand(s, d, ButtonSet::YesNoCancel);
    s.writeChrW = chrW;
    // A selection that is neither empty nor the whole text: had the copy borrowed the selection or
    // emptied the box, the comparison at the end would show it.
    s.TxtCodiceSelStart = 3;
    s.TxtCodiceSelLength = 4;
    // What the user types after the preview is not what the statement says; the copies follow the statement.
    s.Text1 = u"typed later"_s;
    // Uses the wider snapshot, so that the remembered preview and the spelling switch are covered
    // as well as the visible fields.
    const Fields before = everything(s);
    d.calls.clear();
    copyCodeCommand(s, d, CodeForm(form));
    QCOMPARE(d.calls, QStringList { u"clipboard("_s + clipboard + u")"_s });
    QCOMPARE(changes(before, everything(s)), Fields {});
}

void TestCommands::ifThenTestsThePreviewsAnswer()
{
    // Each answer the preview gives is the branch of the If; Escape on a box with Cancel gives vbCancel.
    for (MessageBoxResult answer : { MessageBoxResult::Retry, MessageBoxResult::Cancel }) {
        // A new state for each answer, so the second round cannot pass on the answer remembered
        // from the first.
        MainWindowState s;
        RecordingServices d;
        s.Text1 = u"m"_s;
        styleOptionClicked(s, StyleOption::OptExlam);
        d.answers = { answer };
        buttonSetCommand(s, d, ButtonSet::RetryCancel);
        // Takes the text up to the first line end, because the answer stands in the If line and
        // the rest is the same for both.
        QCOMPARE(codeOf(s, CodeForm::IfThen).section(u"\r\n"_s, 0, 0),
            u"If Msgbox(\"m\",vbExclamation + vbRetryCancel + vbDefaultButton1,\"\") = "_s + answerConstant(answer)
                + u" Then"_s);
    }
}

void TestCommands::chrWIsRememberedBetweenRuns()
{
    RecordingServices d;
    MainWindowState first;
    restoreSettingsCommand(first, d);
    // The window's switch must be off when the settings hold nothing, so that a first run writes
    // letters as they are typed.
    QVERIFY(!first.writeChrW); // nothing kept yet: off
    writeChrWCommand(first, d, true);
    QVERIFY(first.writeChrW);
    // The choice is stored at the moment it is made and not at exit; the value is written as 1
    // under its key.
    QCOMPARE(d.calls, QStringList { u"store(code/writeChrW|1)"_s });
    QVERIFY(codeMenu(first).writeChrW);

    // A second state on the same services plays the next start of the program: the window is new,
    // and the stored settings are what carries over.
    MainWindowState next;
    restoreSettingsCommand(next, d);
    QVERIFY(next.writeChrW);

    // A store that cannot be read: off, and nothing else goes wrong.
    d.settingsUnreadable = true;
    // A value of 1 is still stored, so falling back to off here shows that the failed read decides
    // and not an empty store.
    MainWindowState unreadable;
    restoreSettingsCommand(unreadable, d);
    QVERIFY(!unreadable.writeChrW);
}

void TestCommands::selectAllSelectsTheWholeStatement()
{
    MainWindowState s;
    RecordingServices d;
    statementShown(s, d);
    // Changes the selection without copying, so the statement is still there to be read back
    // through selectedStatement.
    selectAllCodeCommand(s);
    QCOMPARE(s.selectedStatement(), kShown);
}

void TestCommands::readCallFromClipboard_data()
{
    QTest::addColumn<Step>("given");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<Fields>("changed");
    // Opens the part of the report about arguments that the statement does not carry; the rows add
    // their own list behind it.
    const QString leavesOut = u"Tarnwell's statement leaves out: "_s;
    // Nothing is lost or unknown, so no report comes before the preview. Style 36 is 32 plus 4.
    // The statement is written in the recipe's own order and with its default button, not copied
    // from the clipboard.
    QTest::addRow("a plain call: selected, written, previewed")
        << steps({}) << u"x = MsgBox(\"Save?\", vbQuestion + vbYesNo, \"Doc\")"_s
        << QStringList { u"read clipboard"_s, u"focus(CmdYesNo)"_s, u"box(Save?|36|Doc)"_s }
        << Fields { { u"focus"_s, u"CmdYesNo"_s }, { u"Text1"_s, u"Save?"_s }, { u"Text3"_s, u"Doc"_s },
               { u"selected"_s, u"OptQuest"_s }, { u"LblSel"_s, u"Qestion"_s }, { u"LblBut"_s, u"YES + NO"_s },
               { u"LblInfo"_s, kCopyPrompt }, { u"CmdCopiaEnabled"_s, u"true"_s }, { u"CmdCopiaBackColor"_s, kReady },
               { u"TxtCodice"_s, uR"(Msgbox "Save?",vbQuestion + vbYesNo + vbDefaultButton1,"Doc")"_s } };
    // Expected wherever a call has no title argument; VBA would show the application's name there,
    // which an empty title does not.
    const QString noTitle = u"The call gives no title, so VBA shows the application's name as the title; the title "
                            u"box is left empty, and Tarnwell's statement writes an empty title."_s;
    // Buttons is 4 + 256 + 4096 = 4356. The report comes before the preview, which shows the same
    // number. The old title is removed, because otherwise the statement would pair the new message
    // with a title the call did not have.
    QTest::addRow("kept parts and an unknown title: told first, the title box emptied as the statement has it")
        << texts(u"old"_s, u"kept"_s) << u"MsgBox \"Go\", vbYesNo + vbDefaultButton2 + vbSystemModal, App.Title"_s
        << QStringList { u"read clipboard"_s, u"focus(CmdYesNo)"_s,
               u"box(Buttons is 4356: vbYesNo + vbDefaultButton2 + vbSystemModal.\n"
               u"Kept in the statement and the preview: vbDefaultButton2 \u2014 the second button is the default; "
               u"vbSystemModal \u2014 the box stays above every other window.\n"_s
                   + leavesOut
                   + u"Title \u2014 written as an empty title.\nNot known before the program runs: "
                     u"the title is App.Title, which is only known when the program runs; the title box is left empty.|0|<none>)"_s,
               u"box(Go|4356|)"_s }
        << Fields { { u"focus"_s, u"CmdYesNo"_s }, { u"Text1"_s, u"Go"_s }, { u"Text3"_s, u""_s },
               { u"selected"_s, u"OptNoIcon"_s }, { u"LblSel"_s, u"No Icon"_s }, { u"LblBut"_s, u"YES + NO"_s },
               { u"LblInfo"_s, kCopyPrompt }, { u"CmdCopiaEnabled"_s, u"true"_s }, { u"CmdCopiaBackColor"_s, kReady },
               { u"TxtCodice"_s, uR"(Msgbox "Go",vbYesNo + vbDefaultButton2 + vbSystemModal,"")"_s } };
    // Hexadecimal 4015 is 16405, the same box as the Help style, so the read picks that style and
    // uses the test button. The window was in special-style mode already, so the mode's own fields
    // are not listed.
    QTest::addRow("the Help style through the test button, from special mode")
        << pick(StyleOption::OptCaptImage) << u"MsgBox \"Oops\", &H4015&"_s
        << QStringList { u"read clipboard"_s, u"focus(CmdTesta)"_s,
               u"box(Buttons is 16405: vbCritical + vbRetryCancel + vbDefaultButton1 + vbApplicationModal + "
               u"vbMsgBoxHelpButton.\n"_s
                   + noTitle + u"|0|<none>)"_s,
               u"box(Oops|16405|)"_s }
        << Fields { { u"focus"_s, u"CmdTesta"_s }, { u"Text1"_s, u"Oops"_s }, { u"selected"_s, u"OptHelp"_s },
               { u"LblBut"_s, u"HELP BUTTON"_s }, { u"LblInfo"_s, kCopyPrompt }, { u"CmdCopiaEnabled"_s, u"true"_s },
               { u"CmdCopiaBackColor"_s, kReady },
               { u"TxtCodice"_s,
                   uR"(Msgbox "Oops",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton1,"")"_s } };
    // Icon options are disabled in special-style mode, so the pick would be refused without
    // leaving it first; that is why the mode's fields appear among the changes. Style 65 is 64
    // plus 1.
    QTest::addRow("an icon style from special mode: Reset first")
        << pick(StyleOption::OptHelp) << u"MsgBox \"i\", vbInformation + vbOKCancel, \"t\""_s
        << QStringList { u"read clipboard"_s, u"focus(CmdOkCanc)"_s, u"box(i|65|t)"_s }
        << Fields { { u"focus"_s, u"CmdOkCanc"_s }, { u"Text1"_s, u"i"_s }, { u"Text3"_s, u"t"_s },
               { u"selected"_s, u"OptInfo"_s }, { u"LblSel"_s, u"Information"_s }, { u"LblBut"_s, u"OK + CANCEL"_s },
               { u"LblInfo"_s, kCopyPrompt }, { u"CmdCopiaEnabled"_s, u"true"_s }, { u"CmdCopiaBackColor"_s, kReady },
               { u"CmdTestaVisible"_s, u"false"_s }, { u"Image7Visible"_s, u"true"_s }, { u"disabled"_s, u""_s },
               { u"TxtCodice"_s, uR"(Msgbox "i",vbInformation + vbOKCancel + vbDefaultButton1,"t")"_s } };
    // vbOK has the value 1, which as a style means OK Cancel, so 1 + 48 = 49. The box follows the
    // number and the report explains the unexpected buttons.
    QTest::addRow("an answer used as a style is noted")
        << steps({}) << u"MsgBox \"a\", vbOK + vbExclamation"_s
        << QStringList { u"read clipboard"_s, u"focus(CmdOkCanc)"_s,
               u"box(Buttons is 49: vbExclamation + vbOKCancel + vbDefaultButton1 + vbApplicationModal.\n"_s + noTitle
                   + u"\nOdd but it runs: vbOK is an answer of MsgBox, not a style: it counts as 1, which is vbOKCancel.|0|<none>)"_s,
               u"box(a|49|)"_s }
        << Fields { { u"focus"_s, u"CmdOkCanc"_s }, { u"Text1"_s, u"a"_s }, { u"selected"_s, u"OptExlam"_s },
               { u"LblSel"_s, u"Exclamation"_s }, { u"LblBut"_s, u"OK + CANCEL"_s }, { u"LblInfo"_s, kCopyPrompt },
               { u"CmdCopiaEnabled"_s, u"true"_s }, { u"CmdCopiaBackColor"_s, kReady },
               { u"TxtCodice"_s, uR"(Msgbox "a",vbExclamation + vbOKCancel + vbDefaultButton1,"")"_s } };
    const QString edwin
        = uR"(Msgbox "Do you want to logout?",vbQuestion + vbYesNo + vbDefaultButton1,"edwinSoftware")"_s;
    // A step receives the general services, but the clipboard text is a member of the recorder,
    // hence the cast. It holds because the test slots run their steps with a RecordingServices.
    const Step readEdwin = [](MainWindowState &s, DesktopServices &d) {
        static_cast<RecordingServices &>(d).clipboard
            = u"If MsgBox(\"Do you want to logout?\", vbYesNo + vbQuestion, \"edwinSoftware\") = vbYes Then"_s;
        readCallCommand(s, d);
    };
    // The earlier read left a title behind. It has to go when the new title cannot be known, and
    // the report says so before the preview opens.
    QTest::addRow("an unknown title after a known one: emptied, not carried over")
        << readEdwin << QString::fromUtf8("MsgBox \"Durée de silence invalide\", vbExclamation, App.Title")
        << QStringList { u"read clipboard"_s, u"focus(CmdOk)"_s,
               u"box(Buttons is 48: vbExclamation + vbOKOnly + vbDefaultButton1 + vbApplicationModal.\n"_s + leavesOut
                   + u"Title \u2014 written as an empty title.\nNot known before the program runs: the title is "
                     u"App.Title, which is only known when the program runs; the title box is left empty.|0|<none>)"_s,
               QString::fromUtf8("box(Durée de silence invalide|48|)") }
        << Fields { { u"focus"_s, u"CmdOk"_s }, { u"Text1"_s, QString::fromUtf8("Durée de silence invalide") },
               { u"Text3"_s, u""_s }, { u"selected"_s, u"OptExlam"_s }, { u"LblSel"_s, u"Exclamation"_s },
               { u"LblBut"_s, u"OK"_s },
               { u"TxtCodice"_s,
                   QString::fromUtf8(
                       R"(Msgbox "Durée de silence invalide",vbExclamation + vbOKOnly + vbDefaultButton1,"")") } };
    // A preview would show the old message under the new style, so none is made and the old
    // statement is cleared. The message text stays, as the report tells the user, and the focus
    // goes there. The style is still picked, so typing the prompt and pressing the button finishes
    // the job.
    QTest::addRow("an unknown prompt: no preview and no statement from stale texts")
        << readEdwin << u"MsgBox Err.Description, vbOKOnly, \"Error Code: \" & Err.Number"_s
        << QStringList { u"read clipboard"_s, u"focus(Text1)"_s,
               u"box(Buttons is 0: vbOKOnly + vbDefaultButton1 + vbApplicationModal.\n"
               u"Not known before the program runs: the prompt is Err.Description, which is only known when the "
               u"program runs; the message box keeps what it "
               u"had. Tarnwell neither previews nor writes a statement from it: type the prompt, then press "
               u"the button of the set.\nNot known before the program runs: the title holds Err.Number, which "
               u"is only known when the program runs; the title box is left empty.|0|<none>)"_s }
        << Fields { { u"focus"_s, u"Text1"_s }, { u"Text3"_s, u""_s }, { u"selected"_s, u"OptNoIcon"_s },
               { u"LblSel"_s, u"No Icon"_s }, { u"TxtCodice"_s, u""_s }, { u"LblInfo"_s, u""_s },
               { u"CmdCopiaEnabled"_s, u"false"_s } };
    // The OK command would answer an empty message with its own warning. The read stops before
    // that and explains the matter in its single report, with the focus on the message box.
    QTest::addRow("an empty prompt with OK alone: said so, and no other box")
        << readEdwin << u"MsgBox \"\", vbInformation"_s
        << QStringList { u"read clipboard"_s, u"focus(Text1)"_s,
               u"box(Buttons is 64: vbInformation + vbOKOnly + vbDefaultButton1 + vbApplicationModal.\n"_s + noTitle
                   + u"\nThe call has an empty prompt, which Tarnwell does not write for a box with OK alone: type a "
                     u"prompt, then press Ok.|0|<none>)"_s }
        << Fields { { u"focus"_s, u"Text1"_s }, { u"Text1"_s, u""_s }, { u"Text3"_s, u""_s },
               { u"selected"_s, u"OptInfo"_s }, { u"LblSel"_s, u"Information"_s }, { u"TxtCodice"_s, u""_s },
               { u"LblInfo"_s, u""_s }, { u"CmdCopiaEnabled"_s, u"false"_s } };
    // The statement has no place for these two arguments, so they are reported with their values
    // and left out; the preview uses plain Yes No, style 4.
    QTest::addRow("the help file and context, with their values")
        << steps({}) << u"MsgBox \"x\", vbYesNo, \"T\", \"app.hlp\", 12"_s
        << QStringList { u"read clipboard"_s, u"focus(CmdYesNo)"_s,
               u"box(Buttons is 4: vbYesNo + vbDefaultButton1 + vbApplicationModal.\n"_s + leavesOut
                   + u"HelpFile \u2014 the help file \"app.hlp\"; Context \u2014 the help context 12.|0|<none>)"_s,
               u"box(x|4|T)"_s }
        << Fields { { u"focus"_s, u"CmdYesNo"_s }, { u"Text1"_s, u"x"_s }, { u"Text3"_s, u"T"_s },
               { u"selected"_s, u"OptNoIcon"_s }, { u"LblSel"_s, u"No Icon"_s }, { u"LblBut"_s, u"YES + NO"_s },
               { u"LblInfo"_s, kCopyPrompt }, { u"CmdCopiaEnabled"_s, u"true"_s }, { u"CmdCopiaBackColor"_s, kReady },
               { u"TxtCodice"_s, uR"(Msgbox "x",vbYesNo + vbDefaultButton1,"T")"_s } };
    QTest::addRow("no call: one box, nothing changes")
        << statementShown << u"Debug.Print 1"_s
        << QStringList { u"read clipboard"_s,
               u"box(Tarnwell finds no MsgBox call to read on the clipboard: there is no MsgBox call in the code.|0|<none>)"_s }
        << Fields {};
    // The call has 8 characters before the filling and 1 after it, so 1,048,576 becomes 1,048,585
    // and goes just past the limit. The size is checked before any reading, and the old statement
    // stays.
    QTest::addRow("more than a read takes: one box, nothing read")
        << statementShown << u"MsgBox \""_s + QString(kLongestClipboardRead, u'x') + u"\""_s
        << QStringList { u"read clipboard"_s,
               u"box(The clipboard holds 1,048,585 characters: Tarnwell reads a MsgBox call from at most 1,048,576. "
               u"To read whole files, use tarnwell --check.|0|<none>)"_s }
        << Fields {};
    // The two icon values add up to 16 + 64 = 80. The call can be read, but no recipe has that
    // icon, so the command stops before it touches the window.
    QTest::addRow("no recipe for the box: one box, nothing changes")
        << statementShown << u"MsgBox \"x\", vbInformation + vbCritical"_s
        << QStringList { u"read clipboard"_s,
               u"box(Tarnwell cannot show the box of this call: none of Tarnwell's statements shows this box: the icon "
               u"value 80 is no icon.|0|<none>)"_s }
        << Fields {};
    // A variable in place of Buttons leaves the box itself unknown; unlike an unknown title, this
    // leaves nothing to select, so the window stays untouched.
    QTest::addRow("Buttons unknown: one box, nothing changes")
        << steps({}) << u"MsgBox \"x\", style"_s
        << QStringList { u"read clipboard"_s,
               u"box(Tarnwell cannot show the box of this call: the box is not known before the program runs: Buttons "
               u"is style, which is only known when the program runs.|0|<none>)"_s }
        << Fields {};
    QTest::addRow("a call that cannot be read: where it stands, in the pasted code")
        << statementShown << u"x = 1\r\n  MsgBox\r\n"_s
        << QStringList { u"read clipboard"_s,
               u"box(Tarnwell cannot read this MsgBox call: the call has no prompt, and VBA refuses MsgBox without one "
               u"(line 2, column 3).|0|<none>)"_s }
        << Fields {};
    // This reason already includes a place, that of the opening quote in column 8, so the
    // bracketed line and column are not added behind it.
    QTest::addRow("the reader's words name the place already: not twice")
        << statementShown << u"' a\nMsgBox \"open"_s
        << QStringList { u"read clipboard"_s,
               u"box(Tarnwell cannot read this MsgBox call: the string that starts at line 2, column 8 has no closing "
               u"quote.|0|<none>)"_s }
        << Fields {};
    // Tags pass through to the message box, the text fields and the statement character for
    // character; nothing is stripped or escaped on the way. Style 17 is 16 plus 1.
    QTest::addRow("markup and a link stay plain text")
        << steps({}) << u"MsgBox \"<a href='file:///etc'>x</a>\", vbCritical + vbOKCancel, \"<b>t</b>\""_s
        << QStringList { u"read clipboard"_s, u"focus(CmdOkCanc)"_s, u"box(<a href='file:///etc'>x</a>|17|<b>t</b>)"_s }
        << Fields {
               { u"focus"_s, u"CmdOkCanc"_s }, { u"Text1"_s, u"<a href='file:///etc'>x</a>"_s },
               { u"Text3"_s, u"<b>t</b>"_s }, { u"selected"_s, u"OptCritc"_s }, { u"LblSel"_s, u"Critical"_s },
               { u"LblBut"_s, u"OK + CANCEL"_s }, { u"LblInfo"_s, kCopyPrompt }, { u"CmdCopiaEnabled"_s, u"true"_s },
               { u"CmdCopiaBackColor"_s, kReady },
               { u"TxtCodice"_s,
                   uR"(Msgbox "<a href='file:///etc'>x</a>",vbCritical + vbOKCancel + vbDefaultButton1,"<b>t</b>")"_s }
           };
}

void TestCommands::readCallFromClipboard()
{
    QFETCH(Step, given);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, calls);
    QFETCH(Fields, changed);
    MainWindowState s;
    RecordingServices d;
    given(s, d);
    d.calls.clear();
    // Set after the given step, because that step may fill the clipboard itself for an earlier
    // read.
    d.clipboard = clipboard;
    const Fields before = snapshot(s);
    readCallCommand(s, d);
    QCOMPARE(d.calls, calls);
    // The snapshot here covers the visible fields, which is why the rows need not mention the
    // preview remembered behind the statement.
    QCOMPARE(changes(before, snapshot(s)), changed);
}

void TestCommands::extrasKeptChosenAndCleared()
{
    MainWindowState s;
    RecordingServices d;
    // Looks at the latest preview and ignores clipboard and focus calls. At least one box must
    // have been recorded, since last() may not be called on an empty list.
    const auto lastBox = [&d] { return d.calls.filter(u"box("_s).last(); };
    // The call read keeps its default, No: the preview and every form carry it.
    d.clipboard = u"If MsgBox(\"Delete all?\", vbYesNo + vbDefaultButton2) = vbYes Then"_s;
    readCallCommand(s, d);
    // Style 260 is 4 for Yes No plus 256 for the second button as default.
    QCOMPARE(lastBox(), u"box(Delete all?|260|)"_s);
    const QString kept = u"Msgbox \"Delete all?\",vbYesNo + vbDefaultButton2,\"\""_s;
    QCOMPARE(s.TxtCodice(), kept);
    // The If in the clipboard compares with vbYes, but the form written here takes the answer of
    // the preview. No answer was set for the recorder, and vbOK is what the test expects then.
    QCOMPARE(codeOf(s, CodeForm::IfThen).section(u"\r\n"_s, 0, 0),
        u"If Msgbox(\"Delete all?\",vbYesNo + vbDefaultButton2,\"\") = vbOK Then"_s);
    CodeMenu menu = codeMenu(s);
    QCOMPARE(menu.defaultButton, 2);
    QCOMPARE(menu.defaultButtons, 2);
    QVERIFY(!menu.systemModal);

    // The menu: no third button on Yes No; the first, then the second again, and system modal.
    defaultButtonCommand(s, 3);
    // Asking for a button the box does not have is ignored and does not fall back to the first
    // one.
    QCOMPARE(s.TxtCodice(), kept);
    defaultButtonCommand(s, 1);
    QCOMPARE(s.TxtCodice(), u"Msgbox \"Delete all?\",vbYesNo + vbDefaultButton1,\"\""_s);
    defaultButtonCommand(s, 2);
    systemModalCommand(s, true);
    // The menu commands rewrite the shown statement at once, without opening another preview. The
    // default button comes first and system modal after it.
    QCOMPARE(s.TxtCodice(), u"Msgbox \"Delete all?\",vbYesNo + vbDefaultButton2 + vbSystemModal,\"\""_s);
    QCOMPARE(codeOf(s, CodeForm::Statement), s.TxtCodice());
    QVERIFY(codeMenu(s).systemModal);

    // A set with as many buttons keeps the default; one with fewer puts it back on the first.
    buttonSetCommand(s, d, ButtonSet::YesNoCancel);
    // Style 4355 is 3 + 256 + 4096: the second button is still the default and the box still
    // system modal, now on three buttons.
    QCOMPARE(lastBox(), u"box(Delete all?|4355|)"_s);
    QCOMPARE(s.TxtCodice(), u"Msgbox \"Delete all?\", vbYesNoCancel+ vbDefaultButton2 + vbSystemModal ,\"\""_s);
    okCommand(s, d);
    // OK alone has no second button, so the 256 is dropped and 4096 remains. System modal does not
    // depend on the number of buttons and survives.
    QCOMPARE(lastBox(), u"box(Delete all?|4096|)"_s);
    QCOMPARE(s.TxtCodice(), u"Msgbox \"Delete all?\", vbOKOnly + vbDefaultButton1 + vbSystemModal,\"\""_s);
    QCOMPARE(codeMenu(s).defaultButton, 1);

    // Reset clears what was kept.
    clearCommand(s);
    QCOMPARE(s.extras, BoxExtras {});
    // Reset also took the selected style away, and a button command does nothing without one, so
    // an option is picked before the next preview.
    styleOptionClicked(s, StyleOption::OptNoIcon);
    buttonSetCommand(s, d, ButtonSet::YesNo);
    // A plain 4 shows that neither the default button nor system modal came back; the message
    // itself is not touched by Reset.
    QCOMPARE(lastBox(), u"box(Delete all?|4|)"_s);

    // A Help button on another set is kept and counts among the buttons; a new read clears it.
    d.clipboard = u"MsgBox \"h\", vbQuestion + vbOKCancel + vbMsgBoxHelpButton + vbDefaultButton3"_s;
    readCallCommand(s, d);
    // Style 16929 is 32 + 1 + 512 + 16384: Question, OK Cancel, third button as default, and the
    // Help button.
    QCOMPARE(lastBox(), u"box(h|16929|)"_s);
    QCOMPARE(s.TxtCodice(), u"Msgbox \"h\",vbQuestion + vbOKCancel + vbDefaultButton3 + vbMsgBoxHelpButton,\"\""_s);
    // OK and Cancel alone would make 2; Help raises it to 3, which is what makes a third default
    // button valid here.
    QCOMPARE(codeMenu(s).defaultButtons, 3);
    d.clipboard = u"MsgBox \"p\", vbQuestion + vbOKCancel"_s;
    readCallCommand(s, d);
    // Style 33 is 32 plus 1: the Help button and default of the previous call are gone, as a read
    // starts from empty extras.
    QCOMPARE(lastBox(), u"box(p|33|)"_s);
    QCOMPARE(s.extras, BoxExtras {});
}

void TestCommands::longStatementsCopiedOnContinuedLines()
{
    MainWindowState s;
    RecordingServices d;
    // Eighty different characters from U+4F60 on, each written as an 11-character call such as
    // ChrW(20320). With the joining signs the prompt alone takes 80 × 11 + 79 × 3 = 1,117
    // characters.
    QString prompt;
    for (int i = 0; i < 80; ++i)
        prompt += QChar(0x4F60 + i);
    s.Text1 = prompt;
    styleOptionClicked(s, StyleOption::OptQuest);
    buttonSetCommand(s, d, ButtonSet::YesNo);
    // Set after the preview, so it affects the copies made from here on while the text in the code
    // box stays as it was written.
    s.writeChrW = true;
    // The code box shows it whole, on one line; the copies come in lines the VBA editor takes.
    QVERIFY(!s.TxtCodice().contains(u'\n'));
    for (CodeForm form : { CodeForm::Statement, CodeForm::IfThen, CodeForm::SelectCase }) {
        const QStringList lines = codeOf(s, form).split(u"\r\n"_s);
        // A continued line has to end between two joined pieces, with the & before the underscore;
        // a break inside a string literal would not be valid VBA.
        QVERIFY(lines.first().endsWith(u" & _"_s));
        for (const QString &line : lines)
            QVERIFY(line.size() <= kLongestLine);
    }
    // Copia: the whole statement on continued lines, a part exactly as selected.
    s.writeChrW = false;
    // Each line break turns into a joined vbLf, 12 characters with its quotes and signs, so 150
    // repeats of 5 characters grow to about 2,400 in the code.
    s.Text1 = QString(u"line\n"_s).repeated(150);
    buttonSetCommand(s, d, ButtonSet::YesNo);
    QVERIFY(s.TxtCodice().size() > kLongestLine);
    selectAllCodeCommand(s);
    d.calls.clear();
    // Kept before copying, because the command empties the code box and the text is needed for
    // both comparisons.
    const QString whole = s.TxtCodice();
    copyCommand(s, d);
    QCOMPARE(d.calls, QStringList { u"clipboard("_s + withContinuations(whole, u"\r\n") + u")"_s });
    QVERIFY(d.calls.first().contains(u" & _\r\n"_s));
    // The copy has cleared the statement, so it is previewed again to have something to select
    // from.
    buttonSetCommand(s, d, ButtonSet::YesNo);
    s.TxtCodiceSelStart = 0;
    // One character short of the whole is already a part: it must reach the clipboard on one long
    // line, without continuations.
    s.TxtCodiceSelLength = whole.size() - 1;
    d.calls.clear();
    copyCommand(s, d);
    QCOMPARE(d.calls, QStringList { u"clipboard("_s + whole.chopped(1) + u")"_s });
}

void TestCommands::severalCallsGoToTheList()
{
    // Three calls, one of them inside an If condition and one after Else on the same line. The
    // third takes its style from a variable, so it can be listed but not shown.
    const QString clipboard = u"If MsgBox(\"Save?\", vbQuestion + vbYesNo, \"Doc\") = vbYes Then\r\n"
                              u"    MsgBox \"Saved\", vbInformation\r\nElse: MsgBox \"x\", style\r\nEnd If\r\n"_s;
    MainWindowState s;
    RecordingServices d;
    d.clipboard = clipboard;
    const Fields before = everything(s);
    // With several calls the command returns them as rows and leaves the choice to the caller;
    // with a single call it reads that one and returns an empty list.
    const QList<CallRow> rows = readCallCommand(s, d);
    // Nothing read, nothing said: the list shows them.
    QCOMPARE(d.calls, QStringList { u"read clipboard"_s });
    QCOMPARE(everything(s), before);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].line, 2);
    QCOMPARE(rows[1].prompt, u"Saved"_s);
    // The code came from the clipboard and not from a file, so the source has no file name.
    QVERIFY(rows[1].source->file.isEmpty());

    // A row chosen in the list reads as the clipboard holding that call alone reads.
    const QString alone = u"MsgBox \"Saved\", vbInformation"_s;
    // The first round starts from fresh windows, the second from windows that have already read a
    // call, which would reveal anything the earlier read leaves behind.
    for (int i = 0; i < 2; ++i) {
        MainWindowState fromList, fromClipboard;
        RecordingServices listed, pasted;
        if (i == 1) { // over a read before, as a user goes down the list
            readCallCommand(fromList, listed, rows[0].source->code, rows[0].call);
            // The clipboard window gets an equivalent first call, so both windows start the second
            // read from the same kind of state.
            pasted.clipboard = u"x = MsgBox(\"Save?\", vbQuestion + vbYesNo, \"Doc\")"_s;
            QVERIFY(readCallCommand(fromClipboard, pasted).isEmpty());
        }
        listed.calls.clear();
        pasted.calls.clear();
        readCallCommand(fromList, listed, rows[1].source->code, rows[1].call);
        pasted.clipboard = alone;
        QVERIFY(readCallCommand(fromClipboard, pasted).isEmpty());
        // Compares the remembered preview too, so the copies made afterwards would be the same
        // whichever way the call was read.
        QCOMPARE(everything(fromList), everything(fromClipboard));
        // The two ways differ in one recorded call: reading from a row takes the code from its
        // source and does not touch the clipboard.
        QCOMPARE(QStringList { u"read clipboard"_s } + listed.calls, pasted.calls);
        QCOMPARE(everything(fromList).value(u"TxtCodice"_s),
            uR"(Msgbox "Saved",vbInformation + vbOKOnly + vbDefaultButton1,"")"_s);
    }
    // One that cannot be shown says so, and changes nothing.
    RecordingServices third;
    // Rows are read one at a time, so a call that cannot be shown does not spoil the list; the
    // window keeps what it had and one box gives the reason.
    const Fields beforeThird = everything(s);
    readCallCommand(s, third, rows[2].source->code, rows[2].call);
    QCOMPARE(third.calls,
        QStringList { u"box(Tarnwell cannot show the box of this call: the box is not known before the program runs: "
                      u"Buttons is style, which is only known when the program runs.|0|<none>)"_s });
    QCOMPARE(everything(s), beforeThird);
}

// Runs on a core application without a display, which is enough because boxes, focus and clipboard
// are recorded and not real.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
