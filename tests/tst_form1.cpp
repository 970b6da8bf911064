#include "messageboxwatch.h"
#include "recordingservices.h"
#include "source/sourcefile.h"
#include "testmain.h"
#include "ui/callswindow.h"
#include "ui/layout.h"
#include "ui/mainwindow.h"
#include "ui/widgets.h"

#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tarnwell;
using namespace Qt::StringLiterals;
using tarnwell::testing::RecordingServices;

// Lets a Control be a column of a test table and be fetched from it.
Q_DECLARE_METATYPE(tarnwell::Control)

namespace {

// The window with the recorder behind it; focus requests really move the focus.
struct Fixture {
    RecordingServices services;
    MainWindow window { &services };

    Fixture()
    {
        // Set before start(), so that a focus request made while the window starts moves the focus
        // too. The recorder by itself only notes the request.
        services.onSetFocus = [this](Control c) { window.control(c)->setFocus(Qt::OtherFocusReason); };
        window.start();
        // Focus and key tests need an active window. The result of the wait is dropped; a test
        // that depends on it fails at its own check.
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }
    // The cast gives null when the control is of another class, so T has to match the widget.
    template <class T = QWidget> T *get(Control c) { return qobject_cast<T *>(window.control(c)); }
    QLineEdit *line(Control c) { return get<QLineEdit>(c); }
    // Names the widget that really has the focus, by its object name, which is the name of its
    // Control.
    QString focused() const
    {
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("<none>");
    }
    void click(Control c) { QTest::mouseClick(window.control(c), Qt::LeftButton); }
    // Types as a keyboard would; key events carry the text, so any Unicode goes in.
    void type(Control c, const QString &text)
    {
        QWidget *w = window.control(c);
        w->setFocus(Qt::MouseFocusReason);
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A character beyond U+FFFF is two units long and goes out in a single event, as a
            // keyboard sends it; its halves sent apart would be no characters.
            const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
            QApplication::sendEvent(w, &press);
            // The loop adds one itself, so only the second half of a pair has to be skipped here.
            i += n - 1;
        }
    }
};

// Opens the code box's menu with `open` and, while it is up, hands it to `inMenu`, then closes it.
// False when no menu came up.
bool withCodeMenu(const std::function<void()> &open, const std::function<void(QMenu *)> &inMenu)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || menu->objectName() != QLatin1StringView(MainWindow::kCodeMenuName))
            return;
        seen = true;
        inMenu(menu);
        if (menu->isVisible())
            menu->close();
    });
    open();
    QCoreApplication::processEvents();
    return seen;
}

// The list of calls open now, if one is.
CallsWindow *openList()
{
    // Closed lists can still be among the top-level widgets, so only a visible one counts.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *list = qobject_cast<CallsWindow *>(w); list && list->isVisible())
            return list;
    return nullptr;
}

// What the list shows, row by row, in the columns asked for.
QStringList listed(const QTableView *table, std::initializer_list<CallColumn> columns)
{
    const auto *model = qobject_cast<const CallTableModel *>(table->model());
    QStringList rows;
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        QStringList cells;
        for (CallColumn c : columns)
            cells << model->index(r, model->columnOf(c)).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A project of two modules, one deep in folders, in Windows-1252; opened as Ctrl+Shift+O opens it,
// its list waited for until every row is in.
struct ListFixture : Fixture {
    QTemporaryDir dir;
    QString root = dir.filePath(u"Project"_s);
    QString module = root + u"/Module1.bas"_s;
    CallsWindow *list = nullptr;
    QTableView *table = nullptr;
    const CallTableModel *model = nullptr;

    ListFixture()
    {
        writeFile(module,
            "Sub A()\r\n    MsgBox \"Caf\xe9\", vbQuestion + vbYesNo + vbDefaultButton2, \"One\"\r\n"
            "    MsgBox \"x\", vbAlarm\r\n    MsgBox \"open\r\nEnd Sub\r\n");
        writeFile(
            root + u"/a/rather/long/path/of/folders/Orders.bas"_s, "Sub B()\r\n    MsgBox \"Sure?\"\r\nEnd Sub\r\n");
        services.chosen = { { root } };
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        list = openList();
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowActive(list));
        table = list->table();
        model = list->model();
        QTRY_VERIFY(list->allListed());
    }
    // The row of the call at this line of Module1.bas, made current.
    int rowOfLine(int line)
    {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->pathAt(r) == QFileInfo(module).absoluteFilePath() && model->lineAt(r) == line) {
                table->setCurrentIndex(model->index(r, 0));
                return r;
            }
        return -1;
    }
    QString cell(int row, CallColumn c, int role = Qt::DisplayRole) const
    {
        return model->index(row, model->columnOf(c)).data(role).toString();
    }
};

// The text must match exactly, the ellipsis included. Null when there is no such item, which
// callers have to test before use.
QAction *itemNamed(QMenu *menu, const QString &name)
{
    for (QAction *a : menu->actions())
        if (a->text() == name)
            return a;
    return nullptr;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void builtFromTheLayout();
    void typicalRequest();
    void specialStyleModeAndReset();
    void newTextEmptiesBoxes();
    void copyPartOfTheStatement();
    void emptyMessageWarns();
    void tipAndLink();
    void startFocusAndTabOrder();
    void keyboardReachesEveryCommand();
    void accessibleNames_data();
    void accessibleNames();
    void spaceOrEnterOnFocusedButtonRunsIt();
    void closeAndExit();
    void picturesDrawnForThePixelRatio();
    void longTextsPassWhole();
    void linkShowsAnyAddressWhole_data();
    void linkShowsAnyAddressWhole();
    void pastedLineBreaks();
    void optionCirclesCentred();
    void focusCueDrawn_data();
    void focusCueDrawn();
    void codeMenuByName();
    void defaultButtonAndSystemModalFromTheMenu();
    void codeMenuOpensFromKeysAndPointer_data();
    void codeMenuOpensFromKeysAndPointer();
    void listOfTheClipboardsCalls();
    void listOfFilesOpenedAndDropped();
    void listTakesEveryRowOnce();
    void pathsElidedInTheMiddle_data();
    void pathsElidedInTheMiddle();
    void listReadsLikeAReport();
    void listOpensTheCallInTheEditor();
    void listKeepsItsLayout();
#if !defined(Q_OS_WIN)
    void previewOverTheWindowShowsItsState();
    void focusComingBackSelectsNothing();
#endif
};

void TestMainWindow::builtFromTheLayout()
{
    Fixture f;
    QCOMPARE(f.window.size(), QSize(528, 358));
    QCOMPARE(f.window.minimumSize(), f.window.maximumSize());
    QVERIFY(!(f.window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.window.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(f.window.windowTitle(), u"Tarnwell v."_s TARNWELL_VERSION);
    QVERIFY(!f.window.windowIcon().isNull());

    // The style options are listed in the order Tab and the arrows visit them.
    int previousTab = -1;
    for (StyleOption o : kStyleOptions) {
        const auto row = std::find_if(layout::table().begin(), layout::table().end(),
            [o](const layout::ControlLayout &r) { return r.control == controlFor(o); });
        QVERIFY(row != layout::table().end());
        QVERIFY2(row->tab > previousTab, qPrintable(controlName(row->control)));
        previousTab = row->tab;
    }

    const QWidget *above = nullptr; // the previous row: drawn above this one when they share a parent
    for (const layout::ControlLayout &row : layout::table()) {
        QWidget *w = f.window.control(row.control);
        QVERIFY2(w, qPrintable(controlName(row.control)));
        QCOMPARE(w->objectName(), controlName(row.control));
        QCOMPARE(w->pos(), QPoint(layout::pixels(row.left), layout::pixels(row.top)));
        if (row.kind != layout::Kind::Label)
            QCOMPARE(w->size(), QSize(layout::pixels(row.width), layout::pixels(row.height)));
        QCOMPARE(w->font().pixelSize(), row.font.pixelSize);
        QCOMPARE(w->font().bold(), row.font.bold);
        QCOMPARE(w->font().italic(), row.font.italic);
        QCOMPARE(w->font().underline(), row.font.underline);
        if (row.kind == layout::Kind::Label)
            QCOMPARE(w->palette().color(QPalette::WindowText), layout::colour(*row.fore));
        if (row.kind == layout::Kind::OptionButton || row.kind == layout::Kind::Frame
            || row.kind == layout::Kind::PictureBox)
            QCOMPARE(w->palette().color(QPalette::Window), layout::colour(*row.back));
        if (above && above->parentWidget() == w->parentWidget()) {
            const QObjectList &stack = w->parentWidget()->children();
            QVERIFY2(stack.indexOf(above) > stack.indexOf(w), qPrintable(controlName(row.control)));
        }
        above = w;
    }
    QCOMPARE(f.line(Control::TxtCodice)->palette().color(QPalette::Base), QColor(224, 224, 224));
    QCOMPARE(f.line(Control::TxtCodice)->palette().color(QPalette::Text), QColor(0, 0, 192));
    QCOMPARE(f.get<PictureButton>(Control::CmdCopia)->backColour(), QColor(0, 0, 192)); // neither idle nor ready yet
    QCOMPARE(f.get(Control::Label3)->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // Every caption fits its place: the auto-sized labels do not run into the control to their right.
    QVERIFY(f.get(Control::Label2_0)->geometry().right() < f.get(Control::Shape3)->geometry().right());
    QVERIFY(f.get(Control::Label2_6)->geometry().right() < f.get(Control::OptHelp)->geometry().left());
    QVERIFY(f.get(Control::Label1_0)->geometry().right() < f.window.width());
    // The link shows the whole configured address, from its place in the table, at least as wide as the
    // table has it.
    const auto *link = f.get<QLabel>(Control::Label3);
    QCOMPARE(link->text(), contactAddress());
    QVERIFY(link->sizeHint().width() <= link->width());
    QVERIFY(link->width() >= layout::pixels(1455));
    QCOMPARE(link->height(), layout::pixels(255));
    QVERIFY(link->geometry().right() < f.window.width());
    // Option3 and its frame lie wholly under CHIUDI.
    const QRect frame = f.get(Control::Frame1)->geometry();
    QVERIFY(f.get(Control::Command1)->geometry().contains(frame));
    QVERIFY(f.window.childAt(frame.center()) == f.get(Control::Command1));

    QVERIFY(!f.get(Control::CmdTesta)->isVisible());
    QVERIFY(f.get(Control::Image7)->isVisible());
    QVERIFY(!f.get(Control::Text2)->isVisible());
    QCOMPARE(f.line(Control::Text2)->text(), u"\""_s);
    QVERIFY(f.line(Control::TxtCodice)->isReadOnly());
    QVERIFY(!f.get(Control::CmdCopia)->isEnabled());
}

void TestMainWindow::typicalRequest()
{
    Fixture f;
    QCOMPARE(f.focused(), u"Text3"_s);

    f.click(Control::OptCritc);
    QVERIFY(f.get<QRadioButton>(Control::OptCritc)->isChecked());
    QCOMPARE(f.get<QLabel>(Control::LblSel)->text(), u"Critical"_s);

    f.type(Control::Text3, u"Demo"_s);
    f.type(Control::Text1, u"Hello"_s);
    f.services.calls.clear();
    f.click(Control::CmdYesNo);
    const QString statement = uR"(Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo")"_s;
    QCOMPARE(f.services.calls, QStringList { u"box(Hello|20|Demo)"_s });
    QCOMPARE(f.line(Control::TxtCodice)->text(), statement);
    QVERIFY(f.get(Control::CmdCopia)->isEnabled());
    QCOMPARE(f.get<PictureButton>(Control::CmdCopia)->backColour(), QColor(192, 192, 0));
    QCOMPARE(f.get<QLabel>(Control::LblInfo)->text(), u"Copiare la stringa di codice."_s);

    f.click(Control::TxtCodice);
    QTest::keyClick(f.get(Control::TxtCodice), Qt::Key_A, Qt::ControlModifier);
    f.services.calls.clear();
    f.click(Control::CmdCopia);
    QCOMPARE(f.services.calls, QStringList { u"clipboard("_s + statement + u")"_s });
    QCOMPARE(f.line(Control::TxtCodice)->text(), u""_s);
    QVERIFY(!f.get(Control::CmdCopia)->isEnabled());
    QCOMPARE(f.get<QLabel>(Control::LblInfo)->text(), u""_s);
}

void TestMainWindow::specialStyleModeAndReset()
{
    Fixture f;
    f.click(Control::OptInfo);
    f.click(Control::OptCaptImage);
    QVERIFY(f.get(Control::CmdTesta)->isVisible());
    QVERIFY(!f.get(Control::Image7)->isVisible());
    QCOMPARE(f.get<QLabel>(Control::LblBut)->text(), u"CAPTION + ICON"_s);
    for (Control c :
        { Control::OptNoIcon, Control::OptCritc, Control::OptQuest, Control::OptExlam, Control::OptInfo }) {
        QVERIFY(!f.get(c)->isEnabled());
        QVERIFY(!f.get<QRadioButton>(c)->isChecked());
    }
    f.click(Control::OptCritc); // disabled: nothing happens
    QVERIFY(!f.get<QRadioButton>(Control::OptCritc)->isChecked());

    f.type(Control::Text1, u"Sure?"_s);
    f.services.calls.clear();
    f.click(Control::CmdYesNo); // no icon style selected: no preview
    QCOMPARE(f.services.calls, QStringList {});
    f.click(Control::CmdTesta);
    QCOMPARE(f.services.calls, QStringList { u"box(Sure?|52|)"_s });
    QCOMPARE(f.line(Control::TxtCodice)->text(), uR"(Msgbox "Sure?",vbExclamation + vbYesNo + vbDefaultButton1,"")"_s);

    const int wideBefore = f.get(Control::LblBut)->width();
    f.click(Control::CmdClear);
    QVERIFY(!f.get(Control::CmdTesta)->isVisible());
    QVERIFY(f.get(Control::Image7)->isVisible());
    QCOMPARE(f.get<QLabel>(Control::LblSel)->text(), u"No Select"_s);
    QCOMPARE(f.get<QLabel>(Control::LblBut)->text(), u"No Select"_s);
    QVERIFY(f.get(Control::LblBut)->width() < wideBefore);
    QCOMPARE(f.line(Control::TxtCodice)->text(), u""_s);
    for (StyleOption o : kStyleOptions) {
        QVERIFY(f.get(controlFor(o))->isEnabled());
        QVERIFY(!f.get<QRadioButton>(controlFor(o))->isChecked());
    }
    QCOMPARE(f.line(Control::Text1)->text(), u"Sure?"_s);

    // A long caption widens its label from its left edge; nothing else moves.
    const QPoint labelAt = f.get(Control::LblBut)->pos();
    const QPoint okAt = f.get(Control::CmdOk)->pos();
    f.click(Control::OptNoIcon);
    f.click(Control::CmdAbortRetryIgnore);
    QCOMPARE(f.get<QLabel>(Control::LblBut)->text(), u"Abort + Retry + Ignore"_s);
    QCOMPARE(f.get(Control::LblBut)->pos(), labelAt);
    QVERIFY(f.get(Control::LblBut)->width() >= f.get<QLabel>(Control::LblBut)->sizeHint().width());
    QCOMPARE(f.get(Control::CmdOk)->pos(), okAt);
}

void TestMainWindow::newTextEmptiesBoxes()
{
    Fixture f;
    f.click(Control::OptNoIcon);
    f.type(Control::Text3, u"T"_s);
    f.type(Control::Text1, u"M"_s);
    f.click(Control::CmdOkCanc);
    QVERIFY(!f.line(Control::TxtCodice)->text().isEmpty());
    f.click(Control::Command2);
    QCOMPARE(f.line(Control::Text1)->text(), u""_s);
    QCOMPARE(f.line(Control::Text3)->text(), u""_s);
    QCOMPARE(f.line(Control::TxtCodice)->text(), u""_s);
    QCOMPARE(f.get<QLabel>(Control::LblInfo)->text(), u""_s);
    QVERIFY(f.get(Control::CmdCopia)->isEnabled());
    QCOMPARE(f.focused(), u"Text1"_s);
    QVERIFY(f.get<QRadioButton>(Control::OptNoIcon)->isChecked());
}

void TestMainWindow::copyPartOfTheStatement()
{
    Fixture f;
    f.click(Control::OptNoIcon);
    f.type(Control::Text1, QString::fromUtf8("Perché 😀"));
    f.type(Control::Text3, u"x"_s);
    f.click(Control::CmdOk);
    QCOMPARE(f.focused(), u"TxtCodice"_s); // Ok with no icon hands the focus to the code box
    QCOMPARE(
        f.line(Control::TxtCodice)->text(), QString::fromUtf8(R"(Msgbox "Perché 😀", vbOKOnly + vbDefaultButton1,"x")"));

    // Select the message text with the keyboard: past 'Msgbox "' then seven characters (the emoji is one).
    QWidget *code = f.get(Control::TxtCodice);
    QTest::keyClick(code, Qt::Key_Home);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(code, Qt::Key_Right);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(code, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(f.line(Control::TxtCodice)->selectedText(), QString::fromUtf8("Perché 😀"));

    f.services.calls.clear();
    f.click(Control::CmdCopia); // the click takes the focus from the code box; the selection is kept
    QCOMPARE(f.services.calls, QStringList { QString::fromUtf8("clipboard(Perché 😀)") });
    QCOMPARE(f.line(Control::TxtCodice)->text(), u""_s);

    // Copia is disabled now; with a new statement and no selection it beeps and explains.
    f.click(Control::CmdOk);
    f.services.calls.clear();
    f.click(Control::CmdCopia);
    QCOMPARE(f.services.calls, (QStringList { u"beep"_s, u"box(Selezionare il testo prima di copiarlo!|0|<none>)"_s }));
    QVERIFY(!f.line(Control::TxtCodice)->text().isEmpty());
}

void TestMainWindow::emptyMessageWarns()
{
    Fixture f;
    f.click(Control::OptQuest);
    f.click(Control::CmdOk);
    QCOMPARE(f.services.calls.last(), u"focus(Text3)"_s);
    QVERIFY(f.services.calls.contains(u"box(Inserire il Titolo e Testo da visualizzare!|0|<none>)"_s));
    QCOMPARE(f.focused(), u"Text3"_s);
    QCOMPARE(f.get<QLabel>(Control::LblBut)->text(), u"OK !"_s);
}

void TestMainWindow::tipAndLink()
{
    Fixture f;
    f.click(Control::OptExlam);
    f.services.calls.clear();
    f.click(Control::Label2_1);
    QCOMPARE(f.services.calls,
        QStringList {
            u"box(Selezionando l'opzione al fianco si crea un messaggio con la rispettiva icona |0|<none>)"_s });
    QVERIFY(f.get<QRadioButton>(Control::OptExlam)->isChecked());
    QVERIFY(!f.get<QRadioButton>(Control::OptCritc)->isChecked());

    QCOMPARE(f.get(Control::Label2_0)->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(f.get(Control::Label3)->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!f.get(Control::Label2_5)->testAttribute(Qt::WA_SetCursor));

    const auto linkColour = [&] { return f.get(Control::Label3)->palette().color(QPalette::WindowText); };
    const auto moveTo = [](QWidget *w, QPoint at) {
#if defined(Q_OS_WIN)
        // There QTest moves the real pointer, and Wine reports no motion for a pointer the program
        // moved itself: the move is handed to the widget under it as the toolkit would.
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
#else
        QTest::mouseMove(w, at);
#endif
    };
    moveTo(f.get(Control::Label3), QPoint(5, 5));
    QCOMPARE(linkColour(), QColor(0, 255, 255));
    moveTo(f.get(Control::Image5), QPoint(5, 5)); // another control: the highlight stays
    QCOMPARE(linkColour(), QColor(0, 255, 255));
    moveTo(&f.window, QPoint(200, 350)); // bare window surface
    QCOMPARE(linkColour(), QColor(0, 0, 255));

    f.services.calls.clear();
    f.click(Control::Label3);
    QCOMPARE(f.services.calls.size(), 1);
    QCOMPARE(f.services.calls.first(), u"run("_s + linkOpener() + u"|"_s + mailtoLink(contactAddress()) + u")"_s);
}

void TestMainWindow::startFocusAndTabOrder()
{
    Fixture f;
    QCOMPARE(f.focused(), u"Text3"_s);
    QVERIFY(f.get<QRadioButton>(Control::Option3)->isChecked());

    QStringList visited;
    for (int i = 0; i < 32; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << f.focused();
    }
    // The eight style options are one group: the first the focus lands on is selected, and from
    // then on Tab stops at it alone. Disabled Copia and hidden Test are passed over, and so is
    // Option3 once it has been selected; the captions that show a tip and the contact link take
    // their place by their tab index.
    const QStringList expected = { u"OptNoIcon"_s, u"Picture1"_s, u"Label2_0"_s, u"Label2_1"_s, u"Label2_2"_s,
        u"Label2_3"_s, u"Label2_4"_s, u"CmdOk"_s, u"CmdOkCanc"_s, u"CmdAbortRetryIgnore"_s, u"CmdYesNoCanc"_s,
        u"CmdYesNo"_s, u"CmdRetryCancel"_s, u"CmdClear"_s, u"Label2_5"_s, u"Label2_6"_s, u"Label2_7"_s, u"Label3"_s,
        u"TxtCodice"_s, u"Text1"_s, u"Command1"_s, u"Command2"_s, u"Text3"_s, u"OptNoIcon"_s, u"Picture1"_s,
        u"Label2_0"_s, u"Label2_1"_s, u"Label2_2"_s, u"Label2_3"_s, u"Label2_4"_s, u"CmdOk"_s, u"CmdOkCanc"_s };
    QCOMPARE(visited, expected);
    for (StyleOption o : kStyleOptions)
        QCOMPARE(f.get<QRadioButton>(controlFor(o))->isChecked(), o == StyleOption::OptNoIcon);
    QCOMPARE(f.get<QLabel>(Control::LblSel)->text(), u"No Icon"_s);

    // The arrows go round the group in tab order and select as they go, over disabled options.
    const auto arrow = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        return f.focused();
    };
    f.get(Control::OptNoIcon)->setFocus(Qt::TabFocusReason);
    QCOMPARE(arrow(Qt::Key_Down), u"OptCritc"_s);
    QCOMPARE(f.get<QLabel>(Control::LblSel)->text(), u"Critical"_s);
    QCOMPARE(arrow(Qt::Key_Right), u"OptQuest"_s);
    QCOMPARE(arrow(Qt::Key_Up), u"OptCritc"_s);
    QCOMPARE(arrow(Qt::Key_Left), u"OptNoIcon"_s);
    QCOMPARE(arrow(Qt::Key_Up), u"OptHelp"_s); // wraps round to the last of the group
    QVERIFY(f.get<QRadioButton>(Control::OptHelp)->isChecked());
    QCOMPARE(f.get<QLabel>(Control::LblBut)->text(), u"HELP BUTTON"_s);
    QVERIFY(!f.get(Control::OptNoIcon)->isEnabled());
    QCOMPARE(arrow(Qt::Key_Down), u"OptCaptImage"_s); // the icon options are locked now
    QCOMPARE(arrow(Qt::Key_Down), u"OptCaptNoImage"_s);
    QVERIFY(f.get<QRadioButton>(Control::OptCaptNoImage)->isChecked());
    QVERIFY(!f.get<QRadioButton>(Control::OptHelp)->isChecked());

    f.get(Control::TxtCodice)->setFocus(Qt::OtherFocusReason);
    QStringList back;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        back << f.focused();
    }
    QCOMPARE(back,
        (QStringList { u"Label3"_s, u"Label2_7"_s, u"Label2_6"_s, u"OptCaptNoImage"_s, u"Label2_5"_s, u"CmdClear"_s }));
    QVERIFY(f.get<QRadioButton>(Control::OptCaptNoImage)->isChecked());

    // Reset leaves no option on: Tab stops at each again, and the one it lands on is selected.
    QTest::keyClick(f.get(Control::CmdClear), Qt::Key_Space);
    f.get(Control::Label2_7)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(f.focused(), u"OptHelp"_s);
    QVERIFY(f.get<QRadioButton>(Control::OptHelp)->isChecked());
}

void TestMainWindow::keyboardReachesEveryCommand()
{
    Fixture f;
    // Captions and the link are never focused by a click: the pointer leaves the focus alone.
    f.click(Control::Label2_4);
    QCOMPARE(f.focused(), u"Text3"_s);

    f.services.calls.clear();
    f.get(Control::Label2_2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.get(Control::Label2_2), Qt::Key_Space);
    f.get(Control::Label3)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.get(Control::Label3), Qt::Key_Return);
    QCOMPARE(f.services.calls.size(), 2);
    QVERIFY(f.services.calls.at(0).startsWith(u"box(Selezionando l'opzione"_s));
    QVERIFY(f.services.calls.at(1).startsWith(u"run("_s + linkOpener() + u"|mailto:"_s));
}

void TestMainWindow::accessibleNames_data()
{
    QTest::addColumn<Control>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::addRow("picture button by its face") << Control::CmdOkCanc << QAccessible::Button << "Ok Cancel";
    QTest::addRow("copy button") << Control::CmdCopia << QAccessible::Button << "Copia";
    QTest::addRow("close button") << Control::Command1 << QAccessible::Button << "CHIUDI";
    QTest::addRow("clear button") << Control::Command2 << QAccessible::Button << "Pulisci Testi";
    QTest::addRow("icon option by its caption") << Control::OptQuest << QAccessible::RadioButton << "Question";
    QTest::addRow("option with the misspelt caption") << Control::OptExlam << QAccessible::RadioButton << "Exlamation";
    QTest::addRow("special option") << Control::OptHelp << QAccessible::RadioButton << "Includi Help";
    QTest::addRow("title box by the caption above") << Control::Text3 << QAccessible::EditableText << "TITLE :";
    QTest::addRow("message box by the caption above")
        << Control::Text1 << QAccessible::EditableText << "Inserire il testo da visualizzare nel messaggio.";
    QTest::addRow("code box") << Control::TxtCodice << QAccessible::EditableText << "Striga di codice";
    QTest::addRow("caption that shows a tip") << Control::Label2_1 << QAccessible::Button << "Critical";
    QTest::addRow("contact link") << Control::Label3 << QAccessible::Link << contactAddress();
}

void TestMainWindow::accessibleNames()
{
    QFETCH(Control, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    Fixture f;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(f.window.control(control));
    QVERIFY(a);
    QCOMPARE(a->role(), role);
    QCOMPARE(a->text(QAccessible::Name), name);
    if (control == Control::Label3) {
        QVERIFY(a->state().linked);
        QVERIFY(a->text(QAccessible::Description).contains(contactAddress()));
        // Assistive technology can press the link itself.
        QVERIFY(a->actionInterface());
        QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        f.services.calls.clear();
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.services.calls.size(), 1);
        QVERIFY(f.services.calls.first().contains(u"mailto:"_s));
    }
}

void TestMainWindow::spaceOrEnterOnFocusedButtonRunsIt()
{
    Fixture f;
    f.click(Control::OptInfo);
    f.type(Control::Text1, u"K"_s);
    f.get(Control::CmdRetryCancel)->setFocus(Qt::TabFocusReason);
    f.services.calls.clear();
    QTest::keyClick(f.get(Control::CmdRetryCancel), Qt::Key_Space);
    QCOMPARE(f.services.calls, QStringList { u"box(K|69|)"_s });
    // Enter and keypad Enter press the focused button too, as on a VB form.
    f.services.calls.clear();
    QTest::keyClick(f.get(Control::CmdRetryCancel), Qt::Key_Return);
    QTest::keyClick(f.get(Control::CmdRetryCancel), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.services.calls, (QStringList { u"box(K|69|)"_s, u"box(K|69|)"_s }));
    // The window has no default button: Enter on a text box runs nothing.
    f.services.calls.clear();
    QTest::keyClick(f.get(Control::Text1), Qt::Key_Return);
    QCOMPARE(f.services.calls, QStringList {});
}

void TestMainWindow::closeAndExit()
{
    Fixture f;
    f.click(Control::Command1);
    QCOMPARE(f.services.calls.last(), u"end"_s);
}

void TestMainWindow::picturesDrawnForThePixelRatio()
{
    Fixture f;
    const qreal dpr = f.window.devicePixelRatioF();
    // Run at QT_SCALE_FACTOR=2 and 1.5 by CTest as well: make sure the scale really took.
    if (const QByteArray scale = qgetenv("QT_SCALE_FACTOR"); !scale.isEmpty())
        QCOMPARE(dpr, scale.toDouble());

    const QPixmap whole = f.window.grab();
    QCOMPARE(whole.devicePixelRatio(), dpr);
    QCOMPARE(whole.size(), QSize(qRound(528 * dpr), qRound(358 * dpr)));
    for (Control c : { Control::CmdOk, Control::CmdCopia, Control::Command1 }) {
        const QPixmap face = f.get<PictureButton>(c)->face();
        QCOMPARE(face.devicePixelRatio(), dpr);
        QVERIFY(qAbs(face.deviceIndependentSize().height() - 19) < 1);
    }
    for (Control c : { Control::Image1, Control::Image2, Control::Image3, Control::Image4, Control::Image5,
             Control::Image6, Control::Image7 }) {
        const QPixmap art = f.get<ArtWidget>(c)->currentPixmap();
        QVERIFY2(!art.isNull(), qPrintable(controlName(c)));
        QCOMPARE(art.devicePixelRatio(), dpr);
        QCOMPARE(art.width(), qRound(art.deviceIndependentSize().width() * dpr));
    }
    QCOMPARE(f.get<ArtWidget>(Control::Image5)->currentPixmap().deviceIndependentSize().toSize(), QSize(180, 35));
    QCOMPARE(f.get<ArtWidget>(Control::Image6)->currentPixmap().deviceIndependentSize().toSize(), QSize(137, 21));
    QCOMPARE(f.get<ArtWidget>(Control::Image1)->currentPixmap().deviceIndependentSize().toSize(), QSize(32, 32));
    // The symbols, drawn off the window's thread, are the style's own to the pixel.
    const std::pair<Control, QStyle::StandardPixmap> symbols[] = { { Control::Image1, QStyle::SP_MessageBoxCritical },
        { Control::Image3, QStyle::SP_MessageBoxQuestion }, { Control::Image2, QStyle::SP_MessageBoxWarning },
        { Control::Image4, QStyle::SP_MessageBoxInformation } };
    for (const auto &[c, which] : symbols) {
        const QImage shown = f.get<ArtWidget>(c)->currentPixmap().toImage();
        const QImage style = f.window.style()->standardIcon(which).pixmap(QSize(32, 32), dpr).toImage();
        QVERIFY2(shown.convertToFormat(QImage::Format_ARGB32) == style.convertToFormat(QImage::Format_ARGB32),
            qPrintable(controlName(c)));
    }
}

void TestMainWindow::longTextsPassWhole()
{
    Fixture f;
    const QString message(100000, QChar(u'm'));
    const QString title = QString(99999, QChar(u't')) + QChar(u'"');
    f.click(Control::OptNoIcon);
    f.line(Control::Text1)->setFocus();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, message);
    QApplication::sendEvent(f.get(Control::Text1), &paste);
    f.line(Control::Text3)->setFocus();
    QKeyEvent pasteTitle(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, title);
    QApplication::sendEvent(f.get(Control::Text3), &pasteTitle);
    QCOMPARE(f.line(Control::Text1)->text().size(), 100000);

    f.services.calls.clear();
    f.click(Control::CmdOk);
    QCOMPARE(f.services.calls.value(0), u"box("_s + message + u"|0|"_s + title + u")"_s);
    const QString expected = u"Msgbox \""_s + message + u"\", vbOKOnly + vbDefaultButton1,\""_s
        + QString(99999, QChar(u't')) + u"\"\"\""_s;
    QCOMPARE(f.line(Control::TxtCodice)->text().size(), expected.size());
    QVERIFY(f.line(Control::TxtCodice)->text() == expected);
}

void TestMainWindow::linkShowsAnyAddressWhole_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("grows");
    QTest::addColumn<bool>("smallerType");
    QTest::addRow("the default keeps the table's width") << "hi@tarnwell.it" << false << false;
    QTest::addRow("the README's example grows to the right") << "you@example.org" << true << false;
    QTest::addRow("a plus address grows") << "first+last@example.org" << true << false;
    QTest::addRow("one too long for the window takes a smaller type")
        << "a.very.long.name.for.a.mailbox@departments.example.org" << true << true;
}

void TestMainWindow::linkShowsAnyAddressWhole()
{
    QFETCH(QString, address);
    QFETCH(bool, grows);
    QFETCH(bool, smallerType);
    Fixture f;
    auto *link = f.get<QLabel>(Control::Label3);
    const QFont tableFont = link->font();
    const QPoint place = link->pos();
    link->setText(address);
    link->setFont(tableFont);
    link->resize(layout::pixels(1455), link->height());
    fitWholeText(link, layout::pixels(1455), f.window.width() - 2);

    QCOMPARE(link->pos(), place);
    QVERIFY(QFontMetrics(link->font()).horizontalAdvance(address) <= link->width());
    QVERIFY(link->geometry().right() < f.window.width());
    QCOMPARE(link->width() > layout::pixels(1455), grows);
    QCOMPARE(link->font().pixelSize() < tableFont.pixelSize(), smallerType);
    QCOMPARE(link->font().italic(), tableFont.italic());
}

#if !defined(Q_OS_WIN)
void TestMainWindow::previewOverTheWindowShowsItsState()
{
    MainWindow window; // the real desktop services
    window.start();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.control(Control::OptCritc), Qt::LeftButton);
    auto *message = window.control<QLineEdit>(Control::Text1);
    message->setFocus();
    QTest::keyClicks(message, u"Hello"_s);
    auto *title = window.control<QLineEdit>(Control::Text3);
    title->setFocus();
    QTest::keyClicks(title, u"Demo"_s);

    testing::Seen seen;
    QString labelBehind, codeBehind;
    QTimer::singleShot(0, [&] {
        labelBehind = window.control<QLabel>(Control::LblBut)->text();
        codeBehind = window.control<QLineEdit>(Control::TxtCodice)->text();
    });
    testing::watchNextBox(seen, u"&No"_s, &window);
    QTest::mouseClick(window.control(Control::CmdYesNo), Qt::LeftButton);

    QVERIFY2(!seen.missed, "no preview came up");
    QCOMPARE(seen.buttons, (QStringList { u"&Yes"_s, u"&No"_s }));
    QCOMPARE(seen.title, u"Demo"_s);
    QCOMPARE(seen.text, u"Hello"_s);
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QVERIFY(seen.centred);
    QCOMPARE(labelBehind, u"YES + NO"_s);
    QCOMPARE(codeBehind, u""_s);
    QCOMPARE(window.control<QLineEdit>(Control::TxtCodice)->text(),
        uR"(Msgbox "Hello",vbCritical + vbYesNo + vbDefaultButton1,"Demo")"_s);
}

void TestMainWindow::focusComingBackSelectsNothing()
{
    MainWindow window; // real boxes, whose closing gives the focus back
    window.start();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *info = window.control<OptionButton>(Control::OptInfo);
    auto *noIcon = window.control<OptionButton>(Control::OptNoIcon);
    auto *code = window.control<QLineEdit>(Control::TxtCodice);
    QTest::mouseClick(info, Qt::LeftButton);
    QVERIFY(info->isChecked() && info->hasFocus());

    // The read selects another option while the focus is on this one; the preview closes.
    QGuiApplication::clipboard()->setText(u"10 MsgBox \"Label\" & vbTab & \"tab\", vbYesNo, \"Num\" ' asks first"_s);
    testing::Seen preview;
    testing::watchNextBox(preview, u"&Yes"_s, &window);
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY2(!preview.missed, "no preview came up");
    QCOMPARE(preview.title, u"Num"_s);
    const QString statement = u"Msgbox \"Label\ttab\",vbYesNo + vbDefaultButton1,\"Num\""_s;
    QTRY_COMPARE(code->text(), statement);
    QVERIFY(noIcon->isChecked() && !info->isChecked());
    // The window manager gives the window the focus back; it lands where a click on Yes No leaves it.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QApplication::setActiveWindow(&window);
    QTRY_COMPARE(QApplication::focusWidget(), window.control(Control::CmdYesNo));

    // Wherever it lands, the focus coming back chooses nothing: the window activated again, a menu
    // closed, a box closed over an option that is off.
    for (Qt::FocusReason why : { Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::OtherFocusReason }) {
        info->setFocus(why);
        QVERIFY(info->hasFocus());
        QVERIFY(noIcon->isChecked() && !info->isChecked());
        QCOMPARE(code->text(), statement);
    }
    testing::Seen tip;
    testing::watchNextBox(tip, u"OK"_s, &window);
    QTest::mouseClick(window.control(Control::Label2_2), Qt::LeftButton);
    QVERIFY2(!tip.missed, "no tip came up");
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QApplication::setActiveWindow(&window);
    QTRY_COMPARE(QApplication::focusWidget(), info);
    QVERIFY(noIcon->isChecked() && !info->isChecked());
    QCOMPARE(code->text(), statement);
    // The user's own move still chooses, as Tab does.
    noIcon->setFocus(Qt::TabFocusReason);
    info->setFocus(Qt::TabFocusReason);
    QVERIFY(info->isChecked());
    QCOMPARE(code->text(), u""_s);
}
#endif

void TestMainWindow::pastedLineBreaks()
{
    Fixture f;
    QGuiApplication::clipboard()->setText(u"a\nb\r\nc"_s);
    f.click(Control::OptNoIcon);
    for (Control box : { Control::Text1, Control::Text3 }) {
        f.get(box)->setFocus();
        QTest::keyClick(f.get(box), Qt::Key_V, Qt::ControlModifier);
    }
    f.click(Control::CmdYesNo);
#if defined(Q_OS_WIN)
    // As the Windows clipboard holds it, whatever the toolkit made of it.
    const QString pasted = u"a\r\nb\r\nc"_s, written = u"\"a\" & vbCrLf & \"b\" & vbCrLf & \"c\""_s;
#else
    const QString pasted = u"a\nb\r\nc"_s, written = u"\"a\" & vbLf & \"b\" & vbCrLf & \"c\""_s;
#endif
    QCOMPARE(f.line(Control::Text1)->text(), pasted);
    QCOMPARE(f.line(Control::Text3)->text(), pasted);
    QCOMPARE(f.line(Control::TxtCodice)->text(), u"Msgbox "_s + written + u",vbYesNo + vbDefaultButton1,"_s + written);
}

void TestMainWindow::optionCirclesCentred()
{
    Fixture f;
    const QColor back = layout::colour(0x00C00000);
    for (StyleOption o : kStyleOptions) {
        QWidget *option = f.get(controlFor(o));
        const QImage picture = option->grab().toImage();
        // The circle: every pixel that is not the square's dark blue.
        QRect circle;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green())
                        + std::abs(c.blue() - back.blue())
                    > 60)
                    circle |= QRect(x, y, 1, 1);
            }
        const QString where = controlName(controlFor(o))
            + QStringLiteral(" circle %1,%2 %3x%4 in %5x%6")
                  .arg(circle.x())
                  .arg(circle.y())
                  .arg(circle.width())
                  .arg(circle.height())
                  .arg(picture.width())
                  .arg(picture.height());
        QVERIFY2(circle.width() >= picture.width() / 2, qPrintable(where));
        const int left = circle.left(), right = picture.width() - 1 - circle.right();
        const int top = circle.top(), bottom = picture.height() - 1 - circle.bottom();
        QVERIFY2(std::abs(left - right) <= 1 && std::abs(top - bottom) <= 1, qPrintable(where));
        QVERIFY2(right >= 1 || left == 0, qPrintable(where)); // no overhang cut off on one side only
    }
}

void TestMainWindow::focusCueDrawn_data()
{
    QTest::addColumn<Control>("focused");
    QTest::addColumn<Control>("shows");
    QTest::addRow("an icon option, around its caption") << Control::OptCritc << Control::Label2_1;
    QTest::addRow("a special option, around its caption") << Control::OptHelp << Control::Label2_7;
    QTest::addRow("a caption that runs the tip") << Control::Label2_3 << Control::Label2_3;
    QTest::addRow("the contact link, dark blue on dark blue") << Control::Label3 << Control::Label3;
}

void TestMainWindow::focusCueDrawn()
{
    QFETCH(Control, focused);
    QFETCH(Control, shows);
    Fixture f;
    QWidget *cue = f.get(shows);
    f.get(Control::Text1)->setFocus();
    const QImage before = cue->grab().toImage();
    f.get(focused)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.get(focused)->hasFocus());
    const QImage after = cue->grab().toImage();
    QCOMPARE(after.size(), before.size());
    // A rectangle goes round the text: the pixels that changed lie on the four sides of the box
    // they fill, and none deeper inside it.
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    QVERIFY(changed.width() > 8 * after.devicePixelRatio() && changed.height() > 6 * after.devicePixelRatio());
    const int edge = int(std::ceil(after.devicePixelRatio()));
    int onTop = 0, onBottom = 0, onLeft = 0, onRight = 0;
    for (int y = changed.top(); y <= changed.bottom(); ++y)
        for (int x = changed.left(); x <= changed.right(); ++x) {
            if (after.pixel(x, y) == before.pixel(x, y))
                continue;
            const bool top = y<changed.top() + edge, bottom = y> changed.bottom() - edge;
            const bool left = x<changed.left() + edge, right = x> changed.right() - edge;
            QVERIFY2(
                top || bottom || left || right, qPrintable(QStringLiteral("changed inside at %1,%2").arg(x).arg(y)));
            onTop += top, onBottom += bottom, onLeft += left, onRight += right;
        }
    QVERIFY(onTop > changed.width() / 4 && onBottom > changed.width() / 4);
    QVERIFY(onLeft > changed.height() / 4 && onRight > changed.height() / 4);
    f.get(Control::Text1)->setFocus();
    QTRY_COMPARE(cue->grab().toImage(), before);
}

void TestMainWindow::codeMenuByName()
{
    Fixture f;
    auto *code = f.get(Control::TxtCodice);
    const auto shiftF10 = [code] { QTest::keyClick(code, Qt::Key_F10, Qt::ShiftModifier); };
    const QStringList items
        = { u"Copy statement"_s, u"Copy as If \u2026 Then"_s, u"Copy as Select Case"_s, u"Write non-ASCII as ChrW"_s };

    // Empty box: every copy disabled; the items and their accessible names are there all the same.
    code->setFocus();
    QVERIFY(withCodeMenu(shiftF10, [&](QMenu *menu) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(menu);
        QStringList names;
        for (int i = 0; i < a->childCount(); ++i)
            if (!a->child(i)->text(QAccessible::Name).isEmpty())
                names << a->child(i)->text(QAccessible::Name);
        const QStringList all = items
            + QStringList { u"Default button"_s, u"System modal"_s, u"Select All"_s,
                  u"Read MsgBox call from clipboard"_s, u"Open VB code\u2026"_s, u"Open VB folder\u2026"_s };
        QCOMPARE(names, all);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!itemNamed(menu, items[i])->isEnabled());
        QVERIFY(itemNamed(menu, items[3])->isCheckable());
    }));

    f.click(Control::OptExlam);
    f.type(Control::Text1, QString::fromUtf8("Già"));
    f.services.answers = { MessageBoxResult::No };
    f.click(Control::CmdYesNo);
    const QString statement = QString::fromUtf8(R"(Msgbox "Già",vbExclamation + vbYesNo + vbDefaultButton1,"")");
    QCOMPARE(f.line(Control::TxtCodice)->text(), statement);
    const auto pick = [&](const QString &name) {
        f.services.calls.clear();
        code->setFocus();
        QVERIFY(withCodeMenu(shiftF10, [&](QMenu *menu) {
            QAction *item = itemNamed(menu, name);
            QVERIFY(item && item->isEnabled());
            item->trigger();
        }));
    };
    pick(items[0]);
    QCOMPARE(f.services.calls, QStringList { u"clipboard("_s + statement + u")"_s });
    pick(items[1]);
    const QString call = QString::fromUtf8(R"(Msgbox("Già",vbExclamation + vbYesNo + vbDefaultButton1,""))");
    QCOMPARE(f.services.calls, QStringList { u"clipboard(If "_s + call + u" = vbNo Then\r\n\r\nEnd If)"_s });
    pick(items[2]);
    QCOMPARE(f.services.calls,
        QStringList {
            u"clipboard(Select Case "_s + call + u"\r\n    Case vbYes\r\n\r\n    Case vbNo\r\n\r\nEnd Select)"_s });
    pick(items[3]);
    QCOMPARE(f.services.calls, QStringList { u"store(code/writeChrW|1)"_s });
    pick(items[0]);
    QCOMPARE(f.services.calls,
        QStringList { uR"(clipboard(Msgbox "Gi" & ChrW(224),vbExclamation + vbYesNo + vbDefaultButton1,""))"_s });
    // The window shows what it showed before: the copies change nothing.
    QCOMPARE(f.line(Control::TxtCodice)->text(), statement);
    QVERIFY(f.get(Control::CmdCopia)->isEnabled());
    QCOMPARE(f.get<PictureButton>(Control::CmdCopia)->backColour(), QColor(192, 192, 0));

    pick(u"Select All"_s);
    QCOMPARE(f.line(Control::TxtCodice)->selectedText(), statement);
    f.services.calls.clear();
    f.click(Control::CmdCopia); // Copia as before: the selection, and the box emptied
    QCOMPARE(f.services.calls, QStringList { u"clipboard("_s + statement + u")"_s });
    QCOMPARE(f.line(Control::TxtCodice)->text(), u""_s);
}

void TestMainWindow::defaultButtonAndSystemModalFromTheMenu()
{
    Fixture f;
    auto *code = f.get(Control::TxtCodice);
    const auto shiftF10 = [code] { QTest::keyClick(code, Qt::Key_F10, Qt::ShiftModifier); };
    const auto inMenu = [&](const std::function<void(QMenu *, QMenu *)> &use) {
        code->setFocus();
        QVERIFY(withCodeMenu(shiftF10, [&](QMenu *menu) {
            QAction *submenu = itemNamed(menu, u"Default button"_s);
            QVERIFY(submenu && submenu->menu());
            use(menu, submenu->menu());
        }));
    };
    f.click(Control::OptQuest);
    f.type(Control::Text1, u"Delete all?"_s);
    f.click(Control::CmdYesNo);
    inMenu([&](QMenu *, QMenu *defaults) {
        QStringList names, enabled;
        for (QAction *a : defaults->actions()) {
            names << a->text();
            QVERIFY(a->isCheckable() && a->actionGroup() && a->actionGroup()->isExclusive());
            if (a->isEnabled())
                enabled << a->text();
        }
        QCOMPARE(names, (QStringList { u"First"_s, u"Second"_s, u"Third"_s, u"Fourth"_s }));
        QCOMPARE(enabled, (QStringList { u"First"_s, u"Second"_s })); // Yes and No
        QVERIFY(itemNamed(defaults, u"First"_s)->isChecked());
        itemNamed(defaults, u"Second"_s)->trigger();
    });
    QCOMPARE(
        f.line(Control::TxtCodice)->text(), uR"(Msgbox "Delete all?",vbQuestion + vbYesNo + vbDefaultButton2,"")"_s);
    inMenu([&](QMenu *menu, QMenu *defaults) {
        QVERIFY(itemNamed(defaults, u"Second"_s)->isChecked());
        QAction *modal = itemNamed(menu, u"System modal"_s);
        QVERIFY(modal && modal->isCheckable() && !modal->isChecked());
        modal->trigger();
    });
    QCOMPARE(f.line(Control::TxtCodice)->text(),
        uR"(Msgbox "Delete all?",vbQuestion + vbYesNo + vbDefaultButton2 + vbSystemModal,"")"_s);
    // The next preview carries them.
    f.services.calls.clear();
    f.click(Control::CmdYesNoCanc);
    QCOMPARE(f.services.calls.first(), u"box(Delete all?|4387|)"_s);
}

void TestMainWindow::codeMenuOpensFromKeysAndPointer_data()
{
    QTest::addColumn<int>("how");
    QTest::addRow("right click") << 0;
    QTest::addRow("the Menu key") << 1;
    QTest::addRow("Shift+F10") << 2;
}

void TestMainWindow::codeMenuOpensFromKeysAndPointer()
{
    QFETCH(int, how);
    Fixture f;
    QWidget *code = f.get(Control::TxtCodice);
    code->setFocus();
    const auto open = [&] {
        if (how == 0) {
            QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(10, 5), code->mapToGlobal(QPoint(10, 5)));
            QApplication::sendEvent(code, &right);
        } else if (how == 1) {
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2), code->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(code, &key);
        } else {
            QTest::keyClick(code, Qt::Key_F10, Qt::ShiftModifier);
        }
    };
    QVERIFY(withCodeMenu(open, [](QMenu *menu) { QCOMPARE(menu->actions().size(), 13); }));
}

void TestMainWindow::listOfTheClipboardsCalls()
{
    Fixture f;
    f.services.calls.clear();
    f.services.clipboard = u"x = MsgBox(\"Save?\", vbQuestion + vbYesNo, \"Doc\")\r\n"
                           u"MsgBox \"Saved\", vbInformation, \"Done\"\r\nMsgBox \"Gone"_s;
    QTest::keyClick(&f.window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    CallsWindow *list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Calls \u2014 clipboard"_s);
    QCOMPARE(f.services.calls, QStringList { u"read clipboard"_s }); // nothing read yet
    QTableView *table = list->findChild<QTableView *>(QLatin1StringView(CallsWindow::kTableName));
    QVERIFY(table);
    QVERIFY(QTest::qWaitForWindowActive(list));
    QTRY_VERIFY(table->hasFocus());
    QStringList headers; // no File column for the one code of the clipboard
    for (int c = 0; c < table->model()->columnCount(); ++c)
        headers << table->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList { u"Line"_s, u"Prompt"_s, u"Buttons"_s, u"Title"_s, u"Rule"_s, u"Findings"_s }));
    QCOMPARE(
        listed(table, { CallColumn::Line, CallColumn::Prompt }), (QStringList { u"1|Save?"_s, u"2|Saved"_s, u"3|"_s }));

    // Sorted from the keyboard: Ctrl+2 by the prompt, the second column, again the other way round.
    QTest::keyClick(table, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(listed(table, { CallColumn::Line }), (QStringList { u"3"_s, u"1"_s, u"2"_s }));
    QTest::keyClick(table, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(listed(table, { CallColumn::Line }), (QStringList { u"2"_s, u"1"_s, u"3"_s }));
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 1);

    // Only the calls with findings: the check box, Tab away from the table, and back.
    auto *only = list->findChild<QCheckBox *>(QLatin1StringView(CallsWindow::kFilterName));
    QVERIFY(only);
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(only->hasFocus());
    QTest::keyClick(only, Qt::Key_Space);
    QVERIFY(only->isChecked());
    QCOMPARE(listed(table, { CallColumn::Line }), QStringList { u"3"_s });
    QVERIFY(list->findChild<QLabel *>(QLatin1StringView(CallsWindow::kProgressName))
                ->text()
                .contains(u"1 with findings, 1 shown"_s));
#if !defined(Q_OS_WIN) // under Wine QTest's keys reach no shortcut of this window; the Wine test has real ones
    QTest::keyClick(list, Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!only->isChecked()); // a mnemonic clicks as the pointer does, a moment later
#else
    QTest::keyClick(only, Qt::Key_Space);
    QVERIFY(!only->isChecked());
#endif
    QCOMPARE(table->model()->rowCount(), 3);

    // Enter reads the call of the row into the main window, as Ctrl+Shift+V reads it, and the list stays.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    f.services.calls.clear();
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(f.services.calls, (QStringList { u"focus(CmdOk)"_s, u"box(Saved|64|Done)"_s }));
    QCOMPARE(
        f.line(Control::TxtCodice)->text(), uR"(Msgbox "Saved",vbInformation + vbOKOnly + vbDefaultButton1,"Done")"_s);
    QVERIFY(f.get<OptionButton>(Control::OptInfo)->isChecked());
    QCOMPARE(openList(), list);
    // The next one, a row down, and one that cannot be read: its box says why and where.
    QTest::keyClick(table, Qt::Key_Down);
    f.services.calls.clear();
    QTest::keyClick(table, Qt::Key_Enter);
    QCOMPARE(f.line(Control::Text1)->text(), u"Save?"_s);
    QCOMPARE(f.line(Control::TxtCodice)->text(), uR"(Msgbox "Save?",vbQuestion + vbYesNo + vbDefaultButton1,"Doc")"_s);
    QTest::keyClick(table, Qt::Key_Down);
    f.services.calls.clear();
    const QRect last = table->visualRect(table->model()->index(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, last.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, last.center());
    QCOMPARE(f.services.calls,
        QStringList { u"box(Tarnwell cannot read this MsgBox call: the string that starts at line 3, column 8 has no "
                      u"closing quote.|0|<none>)"_s });
    QCOMPARE(f.line(Control::Text1)->text(), u"Save?"_s);
    QCOMPARE(openList(), list);

    // A clipboard of one call is read at once, with no list; Escape closes the list (the Wine test
    // presses it in the Windows program, where QTest's keys reach no shortcut of this window).
#if defined(Q_OS_WIN)
    list->close();
#else
    QTest::keyClick(table, Qt::Key_Escape);
#endif
    QTRY_VERIFY(!openList());
    QApplication::setActiveWindow(&f.window); // as the window manager does
    f.services.clipboard = u"MsgBox \"One\""_s;
    QTest::keyClick(&f.window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!openList());
    QCOMPARE(f.line(Control::Text1)->text(), u"One"_s);
}

void TestMainWindow::listOfFilesOpenedAndDropped()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(u"Project"_s);
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(root + u"/Module1.bas"_s, "Sub A()\r\n    MsgBox \"Hello\", vbExclamation, \"One\"\r\nEnd Sub\r\n");
    write(root + u"/forms/Form1.frm"_s,
        "VERSION 5.00\r\nBegin VB.Form Form1\r\nEnd\r\nPrivate Sub F()\r\n    MsgBox \"Bye\"\r\nEnd Sub\r\n");

    Fixture f;
    f.services.calls.clear();
    f.services.chosen = { { root } };
    QTest::keyClick(&f.window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.services.calls, QStringList { u"choose(folder)"_s });
    CallsWindow *list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Calls \u2014 Project"_s);
    QTableView *table = list->table();
    QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), u"File"_s);
    QTRY_VERIFY(list->allListed());
    const QString form = QDir::toNativeSeparators(u"forms/Form1.frm"_s);
    QCOMPARE(listed(table, { CallColumn::File, CallColumn::Line, CallColumn::Prompt }),
        (QStringList { form + u"|5|Bye"_s, u"Module1.bas|2|Hello"_s }));
    QCOMPARE(list->findChild<QLabel *>(QLatin1StringView(CallsWindow::kProgressName))->text(),
        u"2 files, 2 calls, 0 with findings"_s);
    table->setCurrentIndex(table->model()->index(1, 0));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(f.line(Control::Text3)->text(), u"One"_s);
    QCOMPARE(
        f.line(Control::TxtCodice)->text(), uR"(Msgbox "Hello",vbExclamation + vbOKOnly + vbDefaultButton1,"One")"_s);
    list->close();
    QTRY_VERIFY(!openList());

    // Cancelled, the dialog opens nothing.
    QApplication::setActiveWindow(&f.window);
    f.services.calls.clear();
    QTest::keyClick(&f.window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.services.calls, QStringList { u"choose(files)"_s });
    QVERIFY(!openList());

    // Dropped on a text box, a file is opened, not typed in.
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(root + u"/Module1.bas"_s) });
    data.setText(root + u"/Module1.bas"_s);
    QWidget *box = f.get(Control::Text1);
    const QPoint at = box->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    QVERIFY(drop.isAccepted());
    list = openList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), u"Calls \u2014 Module1.bas"_s);
    QCOMPARE(list->table()->model()->columnCount(), 7); // no File column
    QTRY_COMPARE(listed(list->table(), { CallColumn::Line, CallColumn::Title }), QStringList { u"2|One"_s });
    QCOMPARE(f.line(Control::Text1)->text(), u"Hello"_s);
    // No list is left behind, its reading done, when the test ends.
    QTRY_VERIFY(list->reading()->done());
    list->close();
    QTRY_VERIFY(!openList());
}

void TestMainWindow::listTakesEveryRowOnce()
{
    // The table takes the rows read a few hundred at a time, of several files at once and of a big
    // file over several turns: a file of more calls than one take and many small ones, each row
    // listed once.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.filePath(u"Project"_s);
    QStringList expected;
    QByteArray big = "Sub A()\r\n";
    for (int line = 2; line < 1302; ++line) {
        big += "    MsgBox \"" + QByteArray::number(line) + "\"\r\n";
        expected << u"Big.bas|%1|%1"_s.arg(line);
    }
    writeFile(root + u"/Big.bas"_s, big + "End Sub\r\n");
    for (int n = 0; n < 40; ++n) {
        const QString name = QDir::toNativeSeparators(u"small/M%1.bas"_s.arg(n));
        writeFile(root + u"/small/M%1.bas"_s.arg(n), "Sub B()\r\n    MsgBox \"a\"\r\n    MsgBox \"b\"\r\nEnd Sub\r\n");
        expected << name + u"|2|a"_s << name + u"|3|b"_s;
    }

    Fixture f;
    f.services.chosen = { { root } };
    QTest::keyClick(&f.window, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    CallsWindow *list = openList();
    QVERIFY(list);
    QTRY_VERIFY(list->allListed());
    QStringList rows = listed(list->table(), { CallColumn::File, CallColumn::Line, CallColumn::Prompt });
    rows.sort();
    expected.sort();
    QCOMPARE(rows, expected);
    QCOMPARE(list->findChild<QLabel *>(QLatin1StringView(CallsWindow::kProgressName))->text(),
        u"41 files, 1,380 calls, 0 with findings"_s);
    list->close();
    QTRY_VERIFY(!openList());
}

void TestMainWindow::pathsElidedInTheMiddle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("characters"); // the room, in widths of an x
    QTest::addColumn<QString>("end");    // what the cell always ends with; the whole path where it fits
    QTest::addRow("what fits stays whole") << u"sub/Module1.bas"_s << 40 << u"sub/Module1.bas"_s;
    QTest::addRow("the folders give way, the name stays")
        << u"a/rather/long/path/of/folders/Orders.bas"_s << 24 << u"/Orders.bas"_s;
    QTest::addRow("backslashes too") << u"a\\rather\\long\\path\\of\\folders\\Orders.bas"_s << 24 << u"\\Orders.bas"_s;
    QTest::addRow("a document's module stays with its name")
        << u"office/books/2019/old/Book.xlsm!Module1"_s << 26 << u"/Book.xlsm!Module1"_s;
    QTest::addRow("a name wider than the room is cut in its middle")
        << u"sub/AVeryLongModuleNameIndeed.bas"_s << 14 << u".bas"_s;
}

void TestMainWindow::pathsElidedInTheMiddle()
{
    QFETCH(QString, path);
    QFETCH(int, characters);
    QFETCH(QString, end);
    const QFontMetrics metrics(QApplication::font());
    const int width = characters * metrics.horizontalAdvance(u'x');
    const QString elided = elidedPath(path, metrics, width);
    QVERIFY2(metrics.horizontalAdvance(elided) <= width, qPrintable(elided));
    if (end == path) {
        QCOMPARE(elided, path);
        return;
    }
    // Where the cut falls depends on the font; that it falls before what must stay does not.
    const qsizetype cut = elided.indexOf(u'\u2026');
    QVERIFY2(cut >= 0, qPrintable(elided));
    QVERIFY2(elided.endsWith(end) && cut < elided.size() - end.size(), qPrintable(elided));
    const QString name = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    QVERIFY2(path.startsWith(elided.left(cut)) || name.startsWith(elided.left(cut)), qPrintable(elided));
}

void TestMainWindow::listReadsLikeAReport()
{
    ListFixture f;
    QCOMPARE(f.model->rowCount(), 4);
    // The columns, the code page one hidden until asked for.
    QHeaderView *header = f.table->horizontalHeader();
    QStringList shownHeaders;
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            shownHeaders << f.model->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
    QCOMPARE(shownHeaders,
        (QStringList { u"File"_s, u"Line"_s, u"Prompt"_s, u"Buttons"_s, u"Title"_s, u"Rule"_s, u"Findings"_s }));
    QVERIFY(header->isSectionHidden(f.model->columnOf(CallColumn::CodePage)));

    const int question = f.rowOfLine(2);
    QVERIFY(question >= 0);
    QCOMPARE(f.cell(question, CallColumn::File), u"Module1.bas"_s);
    QCOMPARE(f.cell(question, CallColumn::File, Qt::ToolTipRole), QFileInfo(f.module).absoluteFilePath());
    QCOMPARE(f.cell(question, CallColumn::Prompt), u"Café"_s);
    QCOMPARE(f.cell(question, CallColumn::Buttons), u"vbQuestion + vbYesNo + vbDefaultButton2"_s);
    QCOMPARE(f.cell(question, CallColumn::Buttons, Qt::ToolTipRole),
        u"vbQuestion + vbYesNo + vbDefaultButton2 + vbApplicationModal"_s);
    QCOMPARE(f.cell(question, CallColumn::CodePage), codePageName(1252));
    const int alarm = f.rowOfLine(3);
    QCOMPARE(f.cell(alarm, CallColumn::Rule), u"unknown-constant"_s);
    QVERIFY(f.cell(alarm, CallColumn::Findings).startsWith(u"vbAlarm is no VBA constant"_s));
    // Calls, the ones that cannot be read and files, each counted apart.
    QCOMPARE(f.list->findChild<QLabel *>(QLatin1StringView(CallsWindow::kProgressName))->text(),
        u"2 files, 4 calls (1 cannot be read), 2 with findings"_s);

    // The File column's cells cut the folders, never the name of the file.
    // Room for the name and a few characters more, in any font: the folders give way to "…".
    const QFontMetrics metrics = f.table->fontMetrics();
    f.table->setColumnWidth(f.model->columnOf(CallColumn::File),
        metrics.horizontalAdvance(u"a/r\u2026/Orders.bas"_s)
            + 2 * (f.table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 2);
    int deep = -1;
    for (int r = 0; r < f.model->rowCount(); ++r)
        if (f.cell(r, CallColumn::Prompt) == u"Sure?"_s)
            deep = r;
    QStyleOptionViewItem option;
    option.initFrom(f.table);
    option.rect = f.table->visualRect(f.model->index(deep, f.model->columnOf(CallColumn::File)));
    auto *delegate = qobject_cast<PathDelegate *>(f.table->itemDelegateForColumn(f.model->columnOf(CallColumn::File)));
    QVERIFY(delegate);
    delegate->initStyleOption(&option, f.model->index(deep, f.model->columnOf(CallColumn::File)));
    QVERIFY2(option.text.endsWith(u"Orders.bas"_s) && option.text.contains(u'\u2026'), qPrintable(option.text));

    // Read from the list, the main window says which call it holds; Reset lets it go.
    f.rowOfLine(2);
    QTest::keyClick(f.table, Qt::Key_Return);
    QCOMPARE(f.line(Control::Text1)->text(), u"Café"_s);
    QCOMPARE(f.window.windowTitle(), u"Tarnwell v." TARNWELL_VERSION u" \u2014 Module1.bas:2"_s);
    f.click(Control::CmdClear);
    QCOMPARE(f.window.windowTitle(), u"Tarnwell v." TARNWELL_VERSION ""_s);
}

void TestMainWindow::listOpensTheCallInTheEditor()
{
    ListFixture f;
    const QString path = QFileInfo(f.module).absoluteFilePath();
    auto *open = f.table->findChild<QAction *>(QLatin1StringView(CallsWindow::kOpenActionName));
    QVERIFY(open);
    QVERIFY(f.table->actions().contains(open)); // in the table's menu
    const auto ctrlEnter = [&](int line) {
        f.rowOfLine(line);
        f.table->setFocus();
        f.services.calls.clear();
        QTest::keyClick(f.table, Qt::Key_Return, Qt::ControlModifier);
    };
    const QByteArray visual = qgetenv("VISUAL"), editor = qgetenv("EDITOR");
    qputenv("VISUAL", "");
    qputenv("EDITOR", "\"my editor\" --wait"); // split as a shell splits it
    ctrlEnter(3);
    QCOMPARE(f.services.calls, QStringList { u"start(my editor|--wait|+3|"_s + path + u")"_s });
    // VISUAL first; an editor that cannot start says so.
    qputenv("VISUAL", "gone-editor");
    f.services.programsStart = false;
    ctrlEnter(2);
    QCOMPARE(f.services.calls,
        (QStringList { u"start(gone-editor|+2|"_s + path + u")"_s,
            u"notice(The editor gone-editor (from VISUAL) cannot be started.)"_s }));
    // Neither: the desktop's handler for the file.
    qunsetenv("VISUAL");
    qunsetenv("EDITOR");
    ctrlEnter(2);
    QCOMPARE(f.services.calls, QStringList { u"run(|"_s + QUrl::fromLocalFile(path).toString() + u")"_s });

#if !defined(Q_OS_WIN)
    // The real desktop starts the real editor: a script that writes down its arguments.
    QTemporaryDir bin;
    const QString script = bin.filePath(u"fake-editor"_s), said = bin.filePath(u"said"_s);
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" + said.toUtf8() + "\"\n");
    QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VISUAL", script.toUtf8());
    {
        MainWindow real;
        real.start();
        real.openPaths({ f.root });
        CallsWindow *list = nullptr;
        for (CallsWindow *w : real.findChildren<CallsWindow *>())
            list = w;
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowActive(list));
        QTRY_VERIFY(list->allListed());
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->lineAt(r) == 3 && list->model()->pathAt(r) == path)
                list->table()->setCurrentIndex(list->model()->index(r, 0));
        QTest::keyClick(list->table(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QTRY_VERIFY(QFile::exists(said));
        QFile arguments(said);
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(arguments.readAll()), u"+3\n"_s + path + u'\n');
    }
#endif
    qputenv("VISUAL", visual);
    qputenv("EDITOR", editor);
    if (visual.isEmpty())
        qunsetenv("VISUAL");
    if (editor.isEmpty())
        qunsetenv("EDITOR");

    // The clipboard's calls are in no file: nothing to open.
    f.list->close();
    QTRY_VERIFY(!openList());
    QApplication::setActiveWindow(&f.window);
    f.services.clipboard = u"MsgBox \"a\"\r\nMsgBox \"b\""_s;
    QTest::keyClick(&f.window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(openList());
    QVERIFY(!openList()->table()->findChild<QAction *>(QLatin1StringView(CallsWindow::kOpenActionName)));
}

void TestMainWindow::listKeepsItsLayout()
{
    QHeaderView *header = nullptr;
    int promptWidth = 0;
    {
        ListFixture f;
        header = f.table->horizontalHeader();
        const int prompt = f.model->columnOf(CallColumn::Prompt);
        // The columns share the width by what they show: none is cut to nothing, none wider than the table.
        for (int c = 0; c < f.model->columnCount(); ++c)
            if (!header->isSectionHidden(c))
                QVERIFY2(header->sectionSize(c) > 20 && header->sectionSize(c) <= f.table->viewport()->width(),
                    qPrintable(f.model->headerData(c, Qt::Horizontal).toString()));
        header->resizeSection(prompt, 333);
        header->moveSection(header->visualIndex(prompt), 0);
        header->setSectionHidden(f.model->columnOf(CallColumn::CodePage), false);
        QTest::keyClick(f.table, Qt::Key_1, Qt::ControlModifier); // the first column shown now: Prompt
        QTest::keyClick(f.table, Qt::Key_1, Qt::ControlModifier); // the other way round
        QCOMPARE(header->sortIndicatorSection(), prompt);
        promptWidth = header->sectionSize(prompt);
        f.list->close();
        QTRY_VERIFY(!openList());
    }
    // The next list of files comes as the user left the last.
    ListFixture again;
    header = again.table->horizontalHeader();
    const int prompt = again.model->columnOf(CallColumn::Prompt);
    QCOMPARE(header->sectionSize(prompt), promptWidth);
    QCOMPARE(header->visualIndex(prompt), 0);
    QVERIFY(!header->isSectionHidden(again.model->columnOf(CallColumn::CodePage)));
    QCOMPARE(header->sortIndicatorSection(), prompt);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(again.cell(0, CallColumn::Prompt), u"x"_s); // sorted so, too
}

TARNWELL_TEST_MAIN(TestMainWindow)
#include "tst_form1.moc"
