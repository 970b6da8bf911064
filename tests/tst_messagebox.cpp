#include "recordingservices.h"
#include "ui/form1.h"
#include "ui/qtdesktopservices.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace tarnwell;

Q_DECLARE_METATYPE(tarnwell::MessageBoxResult)

namespace {

// What the open box looked like, read from a timer while the command waits inside exec().
struct Seen {
    QStringList buttons; // left to right
    QString defaultButton, focused, title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool stillOpenAfterEscape = false, stillOpenAfterClose = false, stillOpenAfterHelp = false;
    bool modal = false, centred = false;
};

// Looks at the box once it is up, tries Escape, the close box and Help, then presses `press`
// (a button's text) if the box is still open.
void watchNextBox(Seen &seen, const QString &press, QWidget *owner)
{
    QTimer::singleShot(0, [&seen, press, owner] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        (void)QTest::qWaitForWindowActive(box);
        QList<QAbstractButton *> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        for (QAbstractButton *b : buttons)
            seen.buttons << b->text();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.focused = QApplication::focusWidget() ? QApplication::focusWidget()->property("text").toString() : QString();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.modal = box->isModal();
        seen.centred = owner && (box->frameGeometry().center() - owner->frameGeometry().center()).manhattanLength() < 8;

        QAbstractButton *help = nullptr;
        for (QAbstractButton *b : buttons)
            if (b->text() == "Help")
                help = b;
        if (help) {
            help->click();
            seen.stillOpenAfterHelp = box->isVisible();
        }
        QTest::keyClick(box, Qt::Key_Escape);
        seen.stillOpenAfterEscape = box->isVisible();
        if (!box->isVisible())
            return;
        box->close();
        seen.stillOpenAfterClose = box->isVisible();
        if (!box->isVisible())
            return;
        for (QAbstractButton *b : buttons)
            if (b->text() == press)
                b->click();
    });
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void win32Buttons_data();
    void win32Buttons();
    void titles_data();
    void titles();
    void acceleratorPressesItsButton();
    void longPromptShowsItsStart();
    void previewOverTheWindowShowsItsState();
    void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }
};

void TestMessageBox::win32Buttons_data()
{
    QTest::addColumn<std::uint32_t>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<MessageBoxResult>("result"); // after Escape, or after pressing the last button
    QTest::addColumn<QMessageBox::Icon>("icon");
    using R = MessageBoxResult;
    QTest::addRow("OK alone closes with Escape") << 0u << QStringList { "OK" } << true << R::Ok << QMessageBox::NoIcon;
    QTest::addRow("OK Cancel") << 17u << QStringList { "OK", "Cancel" } << true << R::Cancel << QMessageBox::Critical;
    QTest::addRow("Abort Retry Ignore cannot be escaped")
        << 34u << QStringList { "&Abort", "&Retry", "&Ignore" } << false << R::Ignore << QMessageBox::Question;
    QTest::addRow("Yes No Cancel")
        << 51u << QStringList { "&Yes", "&No", "Cancel" } << true << R::Cancel << QMessageBox::Warning;
    QTest::addRow("Yes No cannot be escaped")
        << 68u << QStringList { "&Yes", "&No" } << false << R::No << QMessageBox::Information;
    QTest::addRow("Retry Cancel") << 5u << QStringList { "&Retry", "Cancel" } << true << R::Cancel << QMessageBox::NoIcon;
    QTest::addRow("help comes last and keeps the box open")
        << 16405u << QStringList { "&Retry", "Cancel", "Help" } << true << R::Cancel << QMessageBox::Critical;
}

void TestMessageBox::win32Buttons()
{
    QFETCH(std::uint32_t, style);
    QFETCH(QStringList, buttons);
    QFETCH(bool, escapes);
    QFETCH(MessageBoxResult, result);
    QFETCH(QMessageBox::Icon, icon);

    testing::RecordingServices fake;
    Form1 window(&fake);
    window.show();
    QtDesktopServices real(window);
    Seen seen;
    watchNextBox(seen, buttons.value(buttons.size() - 1 - (buttons.last() == "Help")), &window);
    QCOMPARE(real.showMessageBox("Prompt", style, QString("Title")), result);

    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.defaultButton, buttons.first());
    QCOMPARE(seen.focused, buttons.first());
    QCOMPARE(seen.title, "Title");
    QCOMPARE(seen.text, "Prompt");
    QCOMPARE(seen.icon, icon);
    QVERIFY(seen.modal);
    QVERIFY(seen.centred);
    QCOMPARE(seen.stillOpenAfterEscape, !escapes);
    QCOMPARE(seen.stillOpenAfterClose, !escapes);
    if (buttons.contains("Help"))
        QVERIFY(seen.stillOpenAfterHelp);

    // What the window manager is asked for: a close box where Escape works, never minimise or maximise.
    const Qt::WindowFlags frame = makeMessageBox(&window, "Prompt", style, QString("Title"))->windowFlags();
    QVERIFY(!(frame & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(frame & Qt::WindowMaximizeButtonHint));
    QCOMPARE(bool(frame & Qt::WindowCloseButtonHint), escapes);
    QCOMPARE(frame & Qt::WindowType_Mask, Qt::Dialog);
}

void TestMessageBox::titles_data()
{
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<QString>("bar");
    QTest::addRow("given title") << std::optional<QString>("Demo") << "Demo";
    QTest::addRow("empty title leaves the bar blank") << std::optional<QString>("") << " ";
    QTest::addRow("no title names the program") << std::optional<QString>() << "Tarnwell 1.3";
    QTest::addRow("markup is shown as typed") << std::optional<QString>("<b>x</b>") << "<b>x</b>";
}

void TestMessageBox::titles()
{
    QFETCH(std::optional<QString>, title);
    QFETCH(QString, bar);
    testing::RecordingServices fake;
    Form1 window(&fake);
    QtDesktopServices real(window);
    Seen seen;
    watchNextBox(seen, "OK", nullptr);
    real.showMessageBox("<i>not italic</i>", 0, title);
    QCOMPARE(seen.title, bar);
    QCOMPARE(seen.text, "<i>not italic</i>");
}

void TestMessageBox::acceleratorPressesItsButton()
{
    testing::RecordingServices fake;
    Form1 window(&fake);
    QtDesktopServices real(window);
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        (void)QTest::qWaitForWindowActive(box);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        // A shortcut presses its button with a short animation; wait for it, not a fixed time.
        if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 2000)) // did nothing: close rather than hang
            box->buttons().first()->click();
    });
    QCOMPARE(real.showMessageBox("?", 4, QString("t")), MessageBoxResult::No);
}

void TestMessageBox::longPromptShowsItsStart()
{
    testing::RecordingServices fake;
    Form1 window(&fake);
    const QString fits(10000, QChar(u'a'));
    QCOMPARE(makeMessageBox(&window, fits, 0, QString())->text(), fits);

    // Cut where a screen would end, never inside a surrogate pair.
    const QString emoji = QString::fromUtf8("😀");
    const QString prompt = QString(9999, QChar(u'b')) + emoji + QString(90000, QChar(u'c'));
    const QString shown = makeMessageBox(&window, prompt, 0, QString())->text();
    QCOMPARE(shown, QString(9999, QChar(u'b')) + QChar(0x2026));
}

void TestMessageBox::previewOverTheWindowShowsItsState()
{
    Form1 window; // the real desktop services
    window.start();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.control(Control::OptCritc), Qt::LeftButton);
    auto *message = qobject_cast<QLineEdit *>(window.control(Control::Text1));
    message->setFocus();
    QTest::keyClicks(message, "Hello");
    auto *title = qobject_cast<QLineEdit *>(window.control(Control::Text3));
    title->setFocus();
    QTest::keyClicks(title, "Demo");

    Seen seen;
    QString labelBehind, codeBehind;
    QTimer::singleShot(0, [&] {
        labelBehind = qobject_cast<QLabel *>(window.control(Control::LblBut))->text();
        codeBehind = qobject_cast<QLineEdit *>(window.control(Control::TxtCodice))->text();
    });
    watchNextBox(seen, "&No", &window);
    QTest::mouseClick(window.control(Control::CmdYesNo), Qt::LeftButton);

    QCOMPARE(seen.buttons, (QStringList { "&Yes", "&No" }));
    QCOMPARE(seen.title, "Demo");
    QCOMPARE(seen.text, "Hello");
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(labelBehind, "YES + NO");
    QCOMPARE(codeBehind, "");
    QCOMPARE(qobject_cast<QLineEdit *>(window.control(Control::TxtCodice))->text(),
        R"(Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo")");
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
