#include "mainwindow/commands.h"
#include "recordingservices.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwell;
using tarnwell::testing::RecordingServices;

using Step = std::function<void(MainWindowState &, DesktopServices &)>;
using Fields = QMap<QString, QString>;
Q_DECLARE_METATYPE(Step)

namespace {

// Every field of the state as text, so that a test can say exactly which fields a command changed.
Fields snapshot(const MainWindowState &s)
{
    QStringList selected, disabled;
    for (StyleOption o : kStyleOptions) {
        if (s.value(o))
            selected << controlName(controlFor(o));
        if (!s.enabled(o))
            disabled << controlName(controlFor(o));
    }
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    const auto c = [](Colour v) { return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')); };
    return {
        { "Text1", s.Text1 }, { "Text3", s.Text3 }, { "Text2", s.Text2 }, { "TxtCodice", s.TxtCodice() },
        { "selection", QStringLiteral("%1+%2").arg(s.TxtCodiceSelStart).arg(s.TxtCodiceSelLength) },
        { "selected", selected.join(',') }, { "disabled", disabled.join(',') }, { "Option3", b(s.Option3) },
        { "LblSel", s.LblSel }, { "LblBut", s.LblBut }, { "LblInfo", s.LblInfo },
        { "CmdCopiaEnabled", b(s.CmdCopiaEnabled) }, { "CmdCopiaBackColor", c(s.CmdCopiaBackColor) },
        { "CmdTestaVisible", b(s.CmdTestaVisible) }, { "Image7Visible", b(s.Image7Visible) },
        { "Label3ForeColor", c(s.Label3ForeColor) }, { "focus", controlName(s.focus) },
    };
}

Fields changes(const Fields &before, const Fields &after)
{
    Fields changed;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    return changed;
}

const QString kReady = QStringLiteral("0x0000c0c0");
const QString kIdle = QStringLiteral("0x00acc4bf");
const QString kCopyPrompt = QStringLiteral("Copiare la stringa di codice.");

// Ways to prepare the state, each as a user would get there.
Step texts(const QString &message, const QString &title)
{
    return [=](MainWindowState &s, DesktopServices &) {
        s.Text1 = message;
        s.Text3 = title;
    };
}
Step pick(StyleOption o)
{
    return [=](MainWindowState &s, DesktopServices &) { styleOptionClicked(s, o); };
}
Step press(ButtonSet b)
{
    return [=](MainWindowState &s, DesktopServices &d) { b == ButtonSet::Ok ? okCommand(s, d) : buttonSetCommand(s, d, b); };
}
Step selectCode(qsizetype start, qsizetype length)
{
    return [=](MainWindowState &s, DesktopServices &) {
        s.TxtCodiceSelStart = start;
        s.TxtCodiceSelLength = length;
    };
}
Step steps(std::initializer_list<Step> list)
{
    std::vector<Step> all(list);
    return [all](MainWindowState &s, DesktopServices &d) {
        for (const Step &step : all)
            step(s, d);
    };
}
// Hello / Demo, Critical and Yes No previewed: a statement is in the code box.
const Step statementShown
    = steps({ texts("Hello", "Demo"), pick(StyleOption::OptCritc), press(ButtonSet::YesNo) });
const QString kShown = QStringLiteral(R"(Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo")");

} // namespace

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
};

void TestCommands::initialState()
{
    const MainWindowState s;
    const Fields f = snapshot(s);
    QCOMPARE(f["Text2"], "\"");
    QCOMPARE(f["selected"], "");
    QCOMPARE(f["disabled"], "");
    QCOMPARE(f["LblSel"], "Select Style");
    QCOMPARE(f["LblBut"], "Select Button");
    QCOMPARE(f["LblInfo"], "Striga di codice");
    QCOMPARE(f["CmdCopiaEnabled"], "false");
    QCOMPARE(f["CmdCopiaBackColor"], "0x00c00000"); // neither idle nor ready until a command touches it
    QCOMPARE(f["CmdTestaVisible"], "false");
    QCOMPARE(f["Image7Visible"], "true");
    QCOMPARE(f["Label3ForeColor"], "0x00ff0000");
    QCOMPARE(f["focus"], "Option3");
}

void TestCommands::typicalRequest()
{
    MainWindowState s;
    RecordingServices d;

    option3Focused(s, d); // the window starts with the focus on Option3, which hands it to the title box
    QCOMPARE(d.calls, QStringList { "focus(Text3)" });
    QVERIFY(s.Option3);

    styleOptionClicked(s, StyleOption::OptCritc);
    QCOMPARE(s.LblSel, "Critical");
    QCOMPARE(s.TxtCodice(), "");
    QVERIFY(!s.CmdCopiaEnabled);

    s.Text3 = "Demo";
    s.Text1 = "Hello";

    d.calls.clear();
    d.answers = { MessageBoxResult::No };
    d.whileBoxOpen = [&] {
        QCOMPARE(s.TxtCodice(), "");
        QCOMPARE(s.CmdCopiaBackColor, kIdleColour);
        QCOMPARE(s.LblBut, "YES + NO");
    };
    buttonSetCommand(s, d, ButtonSet::YesNo);
    QCOMPARE(d.calls, QStringList { "box(Hello|20|Demo)" });
    QCOMPARE(s.TxtCodice(), kShown);
    QVERIFY(s.CmdCopiaEnabled);
    QCOMPARE(s.CmdCopiaBackColor, kReadyColour);
    QCOMPARE(s.LblInfo, kCopyPrompt);

    d.calls.clear();
    s.TxtCodiceSelStart = 0;
    s.TxtCodiceSelLength = s.TxtCodice().size();
    copyCommand(s, d);
    QCOMPARE(d.calls, QStringList { "clipboard(" + kShown + ")" });
    QCOMPARE(s.TxtCodice(), "");
    QVERIFY(!s.CmdCopiaEnabled);
    QCOMPARE(s.LblInfo, "");
}

void TestCommands::commands_data()
{
    QTest::addColumn<Step>("setup");
    QTest::addColumn<Step>("command");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<Fields>("changed");

    const Step ok = press(ButtonSet::Ok);
    const QString okHello = R"(Msgbox "Hello", vbOKOnly + vbDefaultButton1,"Demo")";
    const Fields written = { { "CmdCopiaEnabled", "true" }, { "CmdCopiaBackColor", kReady }, { "LblInfo", kCopyPrompt } };
    const auto with = [](Fields base, const Fields &more) {
        base.insert(more);
        return base;
    };

    QTest::addRow("ok with no icon writes the statement and focuses the code box")
        << steps({ texts("Hello", "Demo"), pick(StyleOption::OptNoIcon) }) << ok
        << QStringList { "box(Hello|0|Demo)", "focus(TxtCodice)" }
        << with(written, { { "TxtCodice", okHello }, { "LblBut", "OK" }, { "focus", "TxtCodice" } });
    QTest::addRow("ok with critical leaves the focus alone")
        << steps({ texts("Hello", "Demo"), pick(StyleOption::OptCritc) }) << ok
        << QStringList { "box(Hello|16|Demo)" }
        << with(written,
               { { "TxtCodice", R"(Msgbox "Hello", vbCritical + vbOKOnly + vbDefaultButton1,"Demo")" },
                   { "LblBut", "OK" } });
    QTest::addRow("ok with an empty message warns and keeps the statement")
        << steps({ statementShown, texts("", "Demo") }) << ok
        << QStringList { "box(Inserire il Titolo e Testo da visualizzare!|0|<none>)", "focus(Text3)" }
        << Fields { { "LblBut", "OK !" }, { "focus", "Text3" } };
    QTest::addRow("ok with an empty title passes")
        << steps({ texts("Hello", ""), pick(StyleOption::OptInfo) }) << ok << QStringList { "box(Hello|64|)" }
        << with(written,
               { { "TxtCodice", R"(Msgbox "Hello",vbInformation + vbOKOnly + vbDefaultButton1,"")" }, { "LblBut", "OK" } });
    QTest::addRow("ok with a message of blanks previews it")
        << steps({ texts("   ", "Demo"), pick(StyleOption::OptNoIcon) }) << ok
        << QStringList { "box(   |0|Demo)", "focus(TxtCodice)" }
        << with(written,
               { { "TxtCodice", R"(Msgbox "   ", vbOKOnly + vbDefaultButton1,"Demo")" }, { "LblBut", "OK" },
                   { "focus", "TxtCodice" } });
    QTest::addRow("ok with nothing selected keeps OK ! and paints the copy button idle")
        << texts("Hello", "Demo") << ok << QStringList {}
        << Fields { { "LblBut", "OK !" }, { "CmdCopiaBackColor", kIdle } };
    QTest::addRow("button set with nothing selected, statement shown: reaction runs, then idle colour")
        << steps({ statementShown, [](MainWindowState &s, DesktopServices &) { s.OptCritc = false; } })
        << press(ButtonSet::RetryCancel) << QStringList {}
        << Fields { { "TxtCodice", "" }, { "CmdCopiaBackColor", kIdle } };
    QTest::addRow("button set while a special style is selected shows nothing")
        << steps({ statementShown, pick(StyleOption::OptHelp) }) << press(ButtonSet::YesNoCancel) << QStringList {}
        << Fields { { "TxtCodice", "" }, { "CmdCopiaBackColor", kIdle } };
    QTest::addRow("abort retry ignore with exclamation")
        << steps({ texts("a", "b"), pick(StyleOption::OptExlam) }) << press(ButtonSet::AbortRetryIgnore)
        << QStringList { "box(a|50|b)" }
        << with(written,
               { { "TxtCodice", R"(Msgbox "a",vbExclamation + vbAbortRetryIgnore + vbDefaultButton1, "b")" },
                   { "LblBut", "Abort + Retry + Ignore" } });
    QTest::addRow("button set previews empty texts too")
        << pick(StyleOption::OptQuest) << press(ButtonSet::RetryCancel) << QStringList { "box(|37|)" }
        << with(written,
               { { "TxtCodice", R"(Msgbox "", vbQuestion + vbRetryCancel + vbDefaultButton1,"")" },
                   { "LblBut", "RETRY + CANCEL" } });
    QTest::addRow("quotes in the texts are doubled in the statement, not in the preview")
        << steps({ texts(R"(He said "hi")", R"(a"b)"), pick(StyleOption::OptInfo) }) << press(ButtonSet::YesNoCancel)
        << QStringList { R"(box(He said "hi"|67|a"b))" }
        << with(written,
               { { "TxtCodice", R"(Msgbox "He said ""hi""",vbInformation + vbYesNoCancel + vbDefaultButton1,"a""b")" },
                   { "LblBut", "YES + NO + CANCEL" } });

    const Step test = [](MainWindowState &s, DesktopServices &d) { testCommand(s, d); };
    QTest::addRow("test with include help shows the help button")
        << steps({ texts("Hello", "Demo"), pick(StyleOption::OptHelp) }) << test
        << QStringList { "box(Hello|16405|Demo)" }
        << with(written,
               { { "TxtCodice",
                   R"(Msgbox "Hello",vbCritical + vbRetryCancel + vbMsgBoxHelpButton + vbDefaultButton1,"Demo")" } });
    QTest::addRow("test with caption + icon")
        << steps({ texts("Hello", "Demo"), pick(StyleOption::OptCaptImage) }) << test
        << QStringList { "box(Hello|52|Demo)" }
        << with(written, { { "TxtCodice", R"(Msgbox "Hello",vbExclamation + vbYesNo + vbDefaultButton1,"Demo")" } });
    QTest::addRow("test with caption no icon over a shown statement leaves label and colour")
        << steps({ statementShown, pick(StyleOption::OptCaptNoImage) }) << test << QStringList { "box(Hello|4|Demo)" }
        << Fields { { "TxtCodice", R"(Msgbox "Hello",vbYesNo + vbDefaultButton1,"Demo")" } };

    QTest::addRow("critical while a statement is shown ends disabled but ready-coloured")
        << steps({ texts("Hello", "Demo"), pick(StyleOption::OptNoIcon), press(ButtonSet::YesNo) })
        << pick(StyleOption::OptCritc) << QStringList {}
        << Fields { { "selected", "OptCritc" }, { "TxtCodice", "" }, { "LblSel", "Critical" }, { "LblInfo", "" },
               { "CmdCopiaEnabled", "false" } };
    QTest::addRow("critical at start paints the copy button idle")
        << Step([](MainWindowState &, DesktopServices &) {}) << pick(StyleOption::OptCritc) << QStringList {}
        << Fields { { "selected", "OptCritc" }, { "LblSel", "Critical" }, { "LblInfo", "" },
               { "CmdCopiaBackColor", kIdle } };
    QTest::addRow("question writes Qestion")
        << pick(StyleOption::OptInfo) << pick(StyleOption::OptQuest) << QStringList {}
        << Fields { { "selected", "OptQuest" }, { "LblSel", "Qestion" } };
    QTest::addRow("an option already selected runs nothing when clicked again")
        << statementShown << pick(StyleOption::OptCritc) << QStringList {} << Fields {};

    const QString allIcons = "OptNoIcon,OptCritc,OptQuest,OptExlam,OptInfo";
    for (auto [option, caption] : { std::pair { StyleOption::OptCaptImage, "CAPTION + ICON" },
             std::pair { StyleOption::OptCaptNoImage, "CAPTION NO ICON" },
             std::pair { StyleOption::OptHelp, "HELP BUTTON" } }) {
        QTest::addRow("%s over a shown statement enters special-style mode", caption)
            << statementShown << pick(option) << QStringList {}
            << Fields { { "selected", controlName(controlFor(option)) }, { "disabled", allIcons }, { "LblBut", caption },
                   { "LblSel", "" }, { "CmdTestaVisible", "true" }, { "Image7Visible", "false" } };
    }
    QTest::addRow("a disabled icon option cannot be picked")
        << pick(StyleOption::OptHelp) << pick(StyleOption::OptInfo) << QStringList {} << Fields {};
    QTest::addRow("special styles can be switched in special-style mode")
        << pick(StyleOption::OptHelp) << pick(StyleOption::OptCaptNoImage) << QStringList {}
        << Fields { { "selected", "OptCaptNoImage" }, { "LblBut", "CAPTION NO ICON" } };

    const Step clear = [](MainWindowState &s, DesktopServices &) { clearCommand(s); };
    QTest::addRow("clear in special-style mode with a statement")
        << steps({ statementShown, pick(StyleOption::OptCaptImage) }) << clear << QStringList {}
        << Fields { { "selected", "" }, { "disabled", "" }, { "CmdTestaVisible", "false" }, { "Image7Visible", "true" },
               { "LblSel", "No Select" }, { "LblBut", "No Select" }, { "TxtCodice", "" } };
    QTest::addRow("clear with nothing shown empties the info label")
        << Step([](MainWindowState &, DesktopServices &) {}) << clear << QStringList {}
        << Fields { { "LblSel", "No Select" }, { "LblBut", "No Select" }, { "LblInfo", "" },
               { "CmdCopiaBackColor", kIdle } };

    QTest::addRow("new text over a shown statement")
        << statementShown << Step([](MainWindowState &s, DesktopServices &d) { newTextCommand(s, d); })
        << QStringList { "focus(Text1)" }
        << Fields { { "TxtCodice", "" }, { "Text1", "" }, { "Text3", "" }, { "LblInfo", "" }, { "focus", "Text1" } };
    QTest::addRow("option3 hands the focus to the title box only the first time")
        << Step([](MainWindowState &s, DesktopServices &d) { option3Focused(s, d); })
        << Step([](MainWindowState &s, DesktopServices &d) { option3Focused(s, d); }) << QStringList {}
        << Fields { { "focus", "Option3" } };

    const Step copy = [](MainWindowState &s, DesktopServices &d) { copyCommand(s, d); };
    QTest::addRow("copy the whole statement")
        << steps({ statementShown, selectCode(0, kShown.size()) }) << copy << QStringList { "clipboard(" + kShown + ")" }
        << Fields { { "TxtCodice", "" }, { "selection", "0+0" }, { "CmdCopiaEnabled", "false" }, { "LblInfo", "" } };
    QTest::addRow("copy part of the statement clears all of it")
        << steps({ statementShown, selectCode(8, 5) }) << copy << QStringList { "clipboard(Hello)" }
        << Fields { { "TxtCodice", "" }, { "selection", "0+0" }, { "CmdCopiaEnabled", "false" }, { "LblInfo", "" } };
    const QString perche = QString::fromUtf8("Perché 😀");
    QTest::addRow("copy non-ASCII text by the text box's code units")
        << steps({ texts(perche, "x"), pick(StyleOption::OptNoIcon), press(ButtonSet::YesNo),
               selectCode(8, perche.size()) })
        << copy << QStringList { "clipboard(" + perche + ")" }
        << Fields { { "TxtCodice", "" }, { "selection", "0+0" }, { "CmdCopiaEnabled", "false" }, { "LblInfo", "" } };
    QTest::addRow("copy with a selection reaching past the end takes what is there")
        << steps({ statementShown, selectCode(kShown.size() - 6, 100) }) << copy << QStringList { "clipboard(\"Demo\")" }
        << Fields { { "TxtCodice", "" }, { "selection", "0+0" }, { "CmdCopiaEnabled", "false" }, { "LblInfo", "" } };
    QTest::addRow("copy with nothing selected beeps and says so")
        << statementShown << copy
        << QStringList { "beep", "box(Selezionare il testo prima di copiarlo!|0|<none>)" } << Fields {};

    QTest::addRow("tip shows the same text and selects nothing")
        << Step([](MainWindowState &, DesktopServices &) {})
        << Step([](MainWindowState &, DesktopServices &d) { tipCommand(d); })
        << QStringList { "box(Selezionando l'opzione al fianco si crea un messaggio con la rispettiva icona |0|<none>)" }
        << Fields {};
    QTest::addRow("link lights up")
        << Step([](MainWindowState &, DesktopServices &) {})
        << Step([](MainWindowState &s, DesktopServices &) { linkHighlightCommand(s); }) << QStringList {}
        << Fields { { "Label3ForeColor", "0x00ffff00" } };
    QTest::addRow("link back to normal")
        << Step([](MainWindowState &s, DesktopServices &) { linkHighlightCommand(s); })
        << Step([](MainWindowState &s, DesktopServices &) { linkNormalCommand(s); }) << QStringList {}
        << Fields { { "Label3ForeColor", "0x00ff0000" } };
    QTest::addRow("exit ends the program and nothing else")
        << statementShown << Step([](MainWindowState &, DesktopServices &d) { exitCommand(d); })
        << QStringList { "end" } << Fields {};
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
    d.calls.clear();
    const Fields before = snapshot(s);
    command(s, d);
    QCOMPARE(d.calls, calls);
    QCOMPARE(changes(before, snapshot(s)), changed);
}

void TestCommands::styleGroup()
{
    MainWindowState s;
    QCOMPARE(s.styleChoice(), StyleChoice {});
    for (StyleOption o : kStyleOptions) {
        QVERIFY(s.select(o));
        for (StyleOption other : kStyleOptions)
            QCOMPARE(s.value(other), other == o);
    }
    QCOMPARE(s.styleChoice(), StyleChoice { SpecialStyle::IncludeHelp });
    QVERIFY(s.select(StyleOption::OptExlam));
    QCOMPARE(s.styleChoice(), StyleChoice { IconStyle::Exclamation });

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
    QCOMPARE(s.LblInfo, "Striga di codice");

    s.setTxtCodice("x");
    QVERIFY(s.CmdCopiaEnabled);
    s.CmdCopiaEnabled = false;
    s.setTxtCodice("x");
    QVERIFY(!s.CmdCopiaEnabled);

    // Emptying a shown statement is a change: the copy button comes alive over an empty box.
    s.TxtCodiceSelLength = 1;
    s.setTxtCodice(QString());
    QVERIFY(s.CmdCopiaEnabled);
    QCOMPARE(s.CmdCopiaBackColor, kReadyColour);
    QCOMPARE(s.LblInfo, "Copiare la stringa di codice.");
    QCOMPARE(s.TxtCodiceSelLength, 0);
}

void TestCommands::previewReadsTextsAfterItCloses()
{
    MainWindowState s;
    RecordingServices d;
    s.Text1 = "before";
    styleOptionClicked(s, StyleOption::OptNoIcon);
    d.whileBoxOpen = [&] { s.Text1 = "after"; };
    buttonSetCommand(s, d, ButtonSet::OkCancel);
    QCOMPARE(d.calls, QStringList { "box(before|1|)" });
    QCOMPARE(s.TxtCodice(), R"(Msgbox "after",vbOKCancel + vbDefaultButton1,"")");
}

void TestCommands::contactUsesStartExeWhereItExists()
{
    const QByteArray savedPath = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", savedPath); });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mailto = mailtoLink(contactAddress());

    qputenv("PATH", QFile::encodeName(dir.path()));
    RecordingServices d;
    contactCommand(d);
#if defined(Q_OS_WIN)
    // No program: the link goes to Windows' own URL handler, never to cmd's start.
    QCOMPARE(d.calls, QStringList { "run(|" + mailto + ")" });
#else
    QCOMPARE(d.calls, QStringList { "run(xdg-open|" + mailto + ")" });
#endif

    QFile startExe(dir.filePath("start.exe"));
    QVERIFY(startExe.open(QIODevice::WriteOnly));
    startExe.close();
    QVERIFY(startExe.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    d.calls.clear();
    contactCommand(d);
    QCOMPARE(d.calls, QStringList { "run(start.exe|" + mailto + ")" });
    QVERIFY(!contactAddress().isEmpty());
    QVERIFY(contactAddress().contains('@'));
}

void TestCommands::mailtoLinkOfEveryAcceptedAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("link");
    QTest::addRow("the default") << "hi@tarnwell.it" << "mailto:hi@tarnwell.it";
    QTest::addRow("the README's example") << "you@example.org" << "mailto:you@example.org";
    // A plus would be read as a blank by some mail programs.
    QTest::addRow("a plus is encoded") << "first+last@example.org" << "mailto:first%2Blast@example.org";
    QTest::addRow("percent and dots") << "a.b%c_d-e@sub.example.org" << "mailto:a.b%25c_d-e@sub.example.org";
}

void TestCommands::mailtoLinkOfEveryAcceptedAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, link);
    QCOMPARE(mailtoLink(address), link);
}

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
