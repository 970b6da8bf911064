/*
 * Opens real message boxes through the services of a BoxOwner and checks what the user meets:
 * buttons, icon, title, focus, frame and the ways out. A box holds up the call that shows it, so a
 * test sets its watcher or timer first, then makes the call and reads the notes or the result
 * afterwards. Details that need no open box, such as window flags, come from a box built with
 * makeMessageBox and not shown. The tests for commands and settings point PATH or the settings
 * folder at a temporary directory and put it back through a scope guard.
 */
#include "boxowner.h"
#include "messageboxwatch.h"
#include "testmain.h"
#include "ui/qtdesktopservices.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarnwell;
using namespace Qt::StringLiterals;
using tarnwell::testing::Seen;
using tarnwell::testing::watchNextBox;

// QtTest stores table values by their meta-type, so a column can carry this enum only when Qt
// knows the type. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(tarnwell::MessageBoxResult)

using Owner = tarnwell::testing::BoxOwner;

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void win32Buttons_data();
    void win32Buttons();
    void extrasShown_data();
    void extrasShown();
    void titles_data();
    void titles();
    void wholeTitleFits_data();
    void wholeTitleFits();
    void acceleratorPressesItsButton();
    void longPromptShowsItsStart();
    void linkWithNoTakerIsReported_data();
    void linkWithNoTakerIsReported();
    void noticeTextCanBeSelected();
    void settingsKeptOrQuietlyNot();
    // QtTest runs this after each test function and each data row, so a box left open is reported
    // where it happened and not as a puzzling failure in the next row.
    void cleanup() { QVERIFY(!QApplication::activeModalWidget()); }
};

// A style is a sum: the low hex digit picks the buttons, a multiple of 16 the icon, and 0x4000
// adds Help. So 51 is 48 + 3, a warning with Yes, No and Cancel, and 16405 is 0x4000 + 16 + 5, a
// critical box with Retry, Cancel and Help.
void TestMessageBox::win32Buttons_data()
{
    QTest::addColumn<std::uint32_t>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("escapes");
    QTest::addColumn<MessageBoxResult>("result"); // after Escape, or after pressing the last button
    QTest::addColumn<QMessageBox::Icon>("icon");
    using R = MessageBoxResult;
    QTest::addRow("OK alone closes with Escape")
        << 0u << QStringList { u"OK"_s } << true << R::Ok << QMessageBox::NoIcon;
    QTest::addRow("OK Cancel") << 17u << QStringList { u"OK"_s, u"Cancel"_s } << true << R::Cancel
                               << QMessageBox::Critical;
    // None of these buttons means "cancel", so Escape has no answer to give; the expected result
    // comes from pressing Ignore.
    QTest::addRow("Abort Retry Ignore cannot be escaped")
        << 34u << QStringList { u"&Abort"_s, u"&Retry"_s, u"&Ignore"_s } << false << R::Ignore << QMessageBox::Question;
    QTest::addRow("Yes No Cancel") << 51u << QStringList { u"&Yes"_s, u"&No"_s, u"Cancel"_s } << true << R::Cancel
                                   << QMessageBox::Warning;
    QTest::addRow("Yes No cannot be escaped")
        << 68u << QStringList { u"&Yes"_s, u"&No"_s } << false << R::No << QMessageBox::Information;
    QTest::addRow("Retry Cancel") << 5u << QStringList { u"&Retry"_s, u"Cancel"_s } << true << R::Cancel
                                  << QMessageBox::NoIcon;
    QTest::addRow("help comes last and keeps the box open")
        << 16405u << QStringList { u"&Retry"_s, u"Cancel"_s, u"Help"_s } << true << R::Cancel << QMessageBox::Critical;
}

void TestMessageBox::win32Buttons()
{
    QFETCH(std::uint32_t, style);
    QFETCH(QStringList, buttons);
    QFETCH(bool, escapes);
    QFETCH(MessageBoxResult, result);
    QFETCH(QMessageBox::Icon, icon);

    Owner owner;
    Seen seen;
    // Answers with the last button that closes the box. For Retry, Cancel, Help the index is 3 - 1
    // - 1 = 1, Cancel; for Yes, No it is 2 - 1 - 0 = 1, No. Help is passed over because pressing
    // it leaves the box open.
    watchNextBox(seen, buttons.value(buttons.size() - 1 - (buttons.last() == u"Help"_s)), &owner.widget);
    QCOMPARE(owner.services.showMessageBox(u"Prompt"_s, style, QString(u"Title"_s)), result);
    QVERIFY2(!seen.missed, "no box came up");

    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.defaultButton, buttons.first());
    QCOMPARE(seen.focused, buttons.first());
    QCOMPARE(seen.title, u"Title"_s);
    QCOMPARE(seen.text, u"Prompt"_s);
    QCOMPARE(seen.icon, icon);
    QVERIFY(seen.modal);
    QVERIFY(seen.centred);
    // Escape and the close box go together: where one is refused the other must be too, and only a
    // button ends the box.
    QCOMPARE(seen.stillOpenAfterEscape, !escapes);
    QCOMPARE(seen.stillOpenAfterClose, !escapes);
    if (buttons.contains(u"Help"_s))
        QVERIFY(seen.stillOpenAfterHelp);

    // What the window manager is asked for: a close box where Escape works, never minimise or maximise.
    const Qt::WindowFlags frame = makeMessageBox(&owner.widget, u"Prompt"_s, style, QString(u"Title"_s))->windowFlags();
    QVERIFY(!(frame & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(frame & Qt::WindowMaximizeButtonHint));
    QCOMPARE(bool(frame & Qt::WindowCloseButtonHint), escapes);
    // The mask drops the hint bits and leaves the window type, which can then be compared as a
    // whole.
    QCOMPARE(frame & Qt::WindowType_Mask, Qt::Dialog);
}

// 0x100, 0x200 and 0x300 make the second, third and fourth button the default. Help counts as a
// button, so OK, Cancel, Help with 0x200 starts on Help; 0x300 with just three buttons falls back
// to the first.
void TestMessageBox::extrasShown_data()
{
    QTest::addColumn<std::uint32_t>("style");
    QTest::addColumn<QString>("chosen"); // the default button, which has the focus
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("onTop");
    QTest::addRow("the second button") << 4u + 0x100 << u"&No"_s << false << false << false;
    QTest::addRow("the third, Help counted") << 1u + 0x4000 + 0x200 << u"Help"_s << false << false << false;
    QTest::addRow("the fourth of three: the first") << 3u + 0x300 << u"&Yes"_s << false << false << false;
    QTest::addRow("right-aligned, right to left") << 0u + 0x80000 + 0x100000 << u"OK"_s << true << true << false;
    // Three requests in one number: 0x1000 to stay on top, 0x100 for the second button and 1 for
    // OK and Cancel, hence Cancel.
    QTest::addRow("system modal stays on top") << 0x1000u + 0x101 << u"Cancel"_s << false << false << true;
}

void TestMessageBox::extrasShown()
{
    QFETCH(std::uint32_t, style);
    QFETCH(QString, chosen);
    QFETCH(bool, right);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, onTop);
    Owner owner;
    Seen seen;
    // Answered with a button that closes whatever it is, never Help.
    watchNextBox(seen,
        (style & mb::ButtonMask) == 4       ? u"&No"_s
            : (style & mb::ButtonMask) == 3 ? u"Cancel"_s
                                            : u"OK"_s,
        &owner.widget);
    owner.services.showMessageBox(u"\u05e9\u05dc\u05d5\u05dd, world"_s, style, QString(u"T"_s));
    QVERIFY2(!seen.missed, "no box came up");
    QCOMPARE(seen.defaultButton, chosen);
    QCOMPARE(seen.focused, chosen);

    const auto box = makeMessageBox(&owner.widget, u"x"_s, style, QString(u"T"_s));
    // Qt gives the text label inside a QMessageBox this object name. It is an inner detail of Qt
    // and not an interface, so the pointer is checked before use.
    const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
    QVERIFY(label);
    QCOMPARE(bool(label->alignment() & Qt::AlignRight), right);
    QCOMPARE(label->layoutDirection() == Qt::RightToLeft, rightToLeft);
    QCOMPARE(bool(box->windowFlags() & Qt::WindowStaysOnTopHint), onTop);
}

void TestMessageBox::titles_data()
{
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<QString>("bar");
    QTest::addRow("given title") << std::optional<QString>(u"Demo"_s) << u"Demo"_s;
    // An optional holding an empty string and an empty optional are different cases: the first
    // gives a single space, the second the program's name and version.
    QTest::addRow("empty title leaves the bar blank") << std::optional<QString>(u""_s) << u" "_s;
    QTest::addRow("no title names the program") << std::optional<QString>() << "Tarnwell " TARNWELL_VERSION;
    QTest::addRow("markup is shown as typed") << std::optional<QString>(u"<b>x</b>"_s) << u"<b>x</b>"_s;
}

void TestMessageBox::titles()
{
    QFETCH(std::optional<QString>, title);
    QFETCH(QString, bar);
    Owner owner;
    Seen seen;
    watchNextBox(seen, u"OK"_s, nullptr);
    owner.services.showMessageBox(u"<i>not italic</i>"_s, 0, title);
    QVERIFY2(!seen.missed, "no box came up");
    QCOMPARE(seen.title, bar);
    QCOMPARE(seen.text, u"<i>not italic</i>"_s);
    QVERIFY2(seen.laidOutAsTyped, "the prompt was laid out as markup");
}

void TestMessageBox::wholeTitleFits_data()
{
    // The prompt in this test is a single letter, so the title alone has to set the width of the
    // box.
    QTest::addColumn<QString>("title");
    QTest::addRow("a program's name") << u"edwinSoftware"_s;
    QTest::addRow("a long title") << u"Errore di salvataggio dati"_s;
    QTest::addRow("CJK") << u"\u6587\u4ef6\u4fdd\u5b58\u9519\u8bef\u63d0\u793a\u4fe1\u606f"_s;
}

void TestMessageBox::wholeTitleFits()
{
    QFETCH(QString, title);
    Owner owner;
    Seen seen;
    watchNextBox(seen, u"OK"_s, &owner.widget);
    owner.services.showMessageBox(u"x"_s, 0, title);
    QVERIFY2(!seen.missed, "no box came up");
    // The bar holds the title in the bold title font, and beside it at least the window's icon and
    // a close button, each about as wide as the bar is high.
    QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    bold.setBold(true);
    const int bar = owner.widget.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    // Two of the three bar heights are for the icon and the close button, the third is slack. With
    // a bar of 24 pixels and a title 150 wide, the box must be at least 150 + 72 = 222 wide.
    const int needed = QFontMetrics(bold).horizontalAdvance(title) + 3 * bar;
    QVERIFY2(seen.width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(seen.width).arg(needed)));
    QVERIFY(seen.centred);
}

void TestMessageBox::acceleratorPressesItsButton()
{
    Owner owner;
    // Queued before the box exists; it fires once the event loop that serves the box is running,
    // when the box can be found as the active modal widget.
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        (void)QTest::qWaitForWindowActive(box);
        // Style 4 has the buttons "&Yes" and "&No", so Alt+N is the mnemonic of the second. The
        // key goes to the widget with the focus, as a typed key would, hence the wait for an
        // active window before it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        // A shortcut presses its button with a short animation; wait for it, not a fixed time.
        if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 2000)) // did nothing: close rather than hang
            box->buttons().first()->click();
    });
    // This call comes back only after the box has closed, which is why the timer closes it even
    // when the shortcut did nothing.
    QCOMPARE(owner.services.showMessageBox(u"?"_s, 4, QString(u"t"_s)), MessageBoxResult::No);
}

void TestMessageBox::longPromptShowsItsStart()
{
    QWidget owner;
    const QString fits(10000, QChar(u'a'));
    QCOMPARE(makeMessageBox(&owner, fits, 0, QString())->text(), fits);

    // Cut where a screen would end, never inside a surrogate pair.
    const QString emoji = QString::fromUtf8("😀");
    // The emoji takes two UTF-16 units, at index 9999 and 10000, so a cut after 10000 units would
    // keep just its first half. The expected text drops the whole emoji: 9999 letters and the
    // ellipsis, 10000 units again.
    const QString prompt = QString(9999, QChar(u'b')) + emoji + QString(90000, QChar(u'c'));
    const QString shown = makeMessageBox(&owner, prompt, 0, QString())->text();
    QCOMPARE(shown, QString(9999, QChar(u'b')) + QChar(0x2026));
}

void TestMessageBox::linkWithNoTakerIsReported_data()
{
    QTest::addColumn<QString>("opener"); // the xdg-open on PATH, a shell script; empty: none
    QTest::addColumn<bool>("reported");
    QTest::addRow("the opener fails: no mail program") << u"exit 3"_s << true;
    // Here no script is written, so the command cannot even start; with "exit 3" it starts and
    // then fails. Both have to end in the same report.
    QTest::addRow("no opener at all (no xdg-utils)") << u""_s << true;
    QTest::addRow("the opener takes the link") << u"exit 0"_s << false;
}

void TestMessageBox::linkWithNoTakerIsReported()
{
    QFETCH(QString, opener);
    QFETCH(bool, reported);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ran = dir.filePath(u"ran"_s);
    if (!opener.isEmpty()) {
        QFile script(dir.filePath(u"xdg-open"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Notes its first argument in the file, then runs the row's exit line. Nothing here is
        // looked up on PATH: the shell is named in full and echo is built into it. Both values go
        // in through one arg() call, which does not search inserted text for further markers.
        script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n%2\n").arg(ran, opener).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    const QByteArray savedPath = qgetenv("PATH");
    // PATH belongs to the whole process and a failed check returns early, so a guard puts the old
    // value back on every way out.
    const auto restore = qScopeGuard([&] { qputenv("PATH", savedPath); });
    // With only the temporary directory on PATH, an xdg-open installed on the machine cannot be
    // found.
    qputenv("PATH", QFile::encodeName(dir.path()));

    Owner owner;
    int failures = 0;
    owner.services.runCommand(u"xdg-open"_s, { u"mailto:hi@example.org"_s }, [&failures] { ++failures; });
    if (opener.isEmpty()) {
        QTRY_COMPARE(failures, 1);
        return;
    }
    // The opener ran with the link as its one argument; then it is over, and reported or not.
    QTRY_VERIFY(QFile::exists(ran));
    QFile said(ran);
    QVERIFY(said.open(QIODevice::ReadOnly));
    QCOMPARE(said.readAll(), QByteArray("mailto:hi@example.org\n"));
    if (reported) {
        QTRY_COMPARE(failures, 1);
    } else {
        // Give a failure every chance to arrive: the opener has ended once no QProcess is left.
        QTRY_VERIFY(qApp->findChildren<QProcess *>().isEmpty());
        QCoreApplication::processEvents();
        // Zero holds from the start, so a QTRY_COMPARE here would pass at once and prove nothing;
        // the comparison counts because of the wait before it.
        QCOMPARE(failures, 0);
    }
}

void TestMessageBox::noticeTextCanBeSelected()
{
    Owner owner;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
        QVERIFY(label);
        QCOMPARE(label->text(), u"Write to:\n\n<b>hi@example.org</b>"_s);
        // text() returns the same string for plain and rich text, so the format is checked as
        // well; as rich text the tags would vanish from view.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        // Set after the last check, so it stays false if the timer never ran or a check left the
        // lambda early.
        seen = true;
        box->accept();
    });
    owner.services.showNotice(u"Write to:\n\n<b>hi@example.org</b>"_s);
    QVERIFY(seen);
}

void TestMessageBox::settingsKeptOrQuietlyNot()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto restore = qScopeGuard([] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    });
    Owner owner;
    // setPath holds for the whole process but reaches only QSettings objects made after it, so the
    // steps below count on the services opening the store anew for each call.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    // A flag that was never stored reads as nullopt, which is not the same as a stored false.
    QCOMPARE(owner.services.storedFlag(u"code/writeChrW"_s), std::nullopt);
    owner.services.storeFlag(u"code/writeChrW"_s, true);
    QCOMPARE(owner.services.storedFlag(u"code/writeChrW"_s), std::optional(true));
    QVERIFY(QFile::exists(dir.filePath(u"tarnwell/tarnwell.conf"_s)));

    // A store that cannot be written (its folder would have to be made inside a file): nothing is
    // kept, nothing fails.
    QFile file(dir.filePath(u"a-file"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, file.fileName());
    owner.services.storeFlag(u"code/writeChrW"_s, true);
    // Also shows that the true kept in the first folder does not linger once the path has changed.
    QCOMPARE(owner.services.storedFlag(u"code/writeChrW"_s), std::nullopt);
}

TARNWELL_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
