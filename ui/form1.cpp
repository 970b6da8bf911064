/*
 * Builds the main window's controls from the rows of a layout table, connects them to command
 * functions, and shows on them what those commands leave in m_state. A signal that changes more
 * than typed text or a selection goes through run(), which calls one command on the state and then
 * has render() copy the state to the controls. The constructor's order matters: the settings go
 * into the state first, and build() fills m_controls, through which bind(), setTabOrder() and
 * render() find their widgets. Files, folders and several calls at once open a separate
 * CallsWindow, whose chosen row comes back through run() like a button's command.
 */
#include "ui/form1.h"

#include "ui/artwork.h"
#include "ui/callswindow.h"
#include "ui/layout.h"
#include "ui/qtdesktopservices.h"
#include "ui/widgets.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace tarnwell {
namespace {

QFont fontOf(const layout::Font &f)
{
    QFont font = artwork::sansFont(f.pixelSize, f.bold, f.italic);
    font.setUnderline(f.underline);
    return font;
}

// Returns a function instead of a pixmap, so that the picture can be drawn for whatever device
// pixel ratio it is asked for. The symbols keep the owner's pointer, so the function must not be
// called once the owner is gone; build() passes the window itself.
std::function<QPixmap(qreal)> drawerOf(layout::Art art, QWidget *owner)
{
    using layout::Art;
    // The style is asked at each call, not once here, so the icon follows the style the owner has
    // then. The size is in logical pixels: at a ratio of 2 the pixmap has up to 64 by 64 device
    // pixels.
    const auto symbol = [owner](QStyle::StandardPixmap which) {
        return [owner, which](qreal dpr) {
            return owner->style()->standardIcon(which, nullptr, owner).pixmap(QSize(32, 32), dpr);
        };
    };
    switch (art) {
    case Art::ProgramIcon: return [](qreal dpr) { return artwork::programIcon(32, dpr); };
    case Art::LogoStrip: return artwork::logoStrip;
    case Art::NameStrip: return artwork::nameStrip;
    case Art::Critical: return symbol(QStyle::SP_MessageBoxCritical);
    case Art::Question: return symbol(QStyle::SP_MessageBoxQuestion);
    case Art::Exclamation: return symbol(QStyle::SP_MessageBoxWarning);
    case Art::Information: return symbol(QStyle::SP_MessageBoxInformation);
    case Art::None: break;
    }
    // A row without art gets a function too, one that gives a null pixmap, so the caller need not
    // test for an empty one.
    return [](qreal) { return QPixmap(); };
}

bool takesFocus(layout::Kind kind)
{
    using layout::Kind;
    return kind == Kind::OptionButton || kind == Kind::PictureButton || kind == Kind::TextBox
        || kind == Kind::PictureBox;
}

// Sets Window, the role a plain widget fills itself with, and Button, the role button faces are
// drawn from. Without autoFillBackground a child widget would let its parent's surface show
// through.
void setBack(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Used both by the shortcuts made in bind() and by the entries of showCodeMenu(), so the keys the
// menu shows are the keys that work.
const QKeySequence kReadCallKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
const QKeySequence kOpenCodeKeys(Qt::CTRL | Qt::Key_O);
const QKeySequence kOpenFolderKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_O);

// The local files and folders of a drag; none when anything else is dragged.
QStringList droppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // One address that is not a local file refuses the whole drag: two files and a web address
        // together give an empty list, not the two files.
        if (!url.isLocalFile())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

// The toolkit gives the focus back, with these reasons, to the control that had it when a box
// or a menu closes or the window is activated again; the moves the user makes come with the others.
FocusArrival arrivalOf(Qt::FocusReason why)
{
    switch (why) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason: return FocusArrival::ByUser;
    // Qt::OtherFocusReason, which a plain setFocus() sends, falls here as well. Code that moves
    // the focus on the user's behalf therefore has to name one of the reasons above, as
    // stepStyleOption() does.
    default: return FocusArrival::CameBack;
    }
}

} // namespace

// With no services given, the window makes and owns a QtDesktopServices. Services passed in stay
// the caller's and must outlive the window, since the commands connected in bind() keep using
// them. Qt::CustomizeWindowHint makes the listed hints the whole title bar: it has no maximize
// button, in keeping with the fixed size.
Form1::Form1(DesktopServices *services, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_services(services)
{
    if (!m_services) {
        // Both callbacks need the controls in place, and build() makes those further down; until
        // then neither may be called.
        m_ownServices = std::make_unique<QtDesktopServices>(
            this, [this](Control c) { return control(c); }, [this] { render(); });
        m_services = m_ownServices.get();
    }
    setObjectName(controlName(Control::Form1));
    setWindowTitle(QStringLiteral("Tarnwell v." TARNWELL_VERSION));
    setWindowIcon(artwork::programIcon());
    setFont(fontOf(layout::kSmall));
    setGeometry(layout::pixels(layout::kWindowLeft, layout::kWindowTop, layout::kClientWidth, layout::kClientHeight));
    setFixedSize(size());
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent() could not
    // put the link's colour back as the pointer leaves it.
    setMouseTracking(true);
    // Set before build(), so that control() can answer for the window itself when a row names it
    // as its parent.
    m_controls[static_cast<std::size_t>(Control::Form1)] = this;
    // Works on the state alone, as there are no controls yet; render() at the end carries the
    // restored values over to them.
    restoreSettingsCommand(m_state, *m_services);
    build();
    bind();
    setTabOrder();
    render();
}

Form1::~Form1()
{
    // Destroying the controls moves the focus; by then this is no longer a whole Form1.
    disconnect(qApp, nullptr, this, nullptr);
}

void Form1::build()
{
    const auto &rows = layout::table();
    // Bottom-most first: a control created later lies above those created before it.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // The parent's widget must already exist. As the table is walked from its end, the row of
        // a container has to stand after the rows of the controls it holds.
        QWidget *parent = control(row->parent);
        QWidget *w = nullptr;
        switch (row->kind) {
        case layout::Kind::OptionButton: {
            auto *option = new OptionButton(row->text, parent);
            // The state keeps the group exclusive, and render() gives Tab its stops as a VB option
            // group has them: the selected option alone, or each option while none is selected.
            option->setAutoExclusive(false);
            w = option;
            break;
        }
        case layout::Kind::PictureButton: {
            // The colours are optional in a row, but this kind must give both, and a Label or a
            // Shape must give its fore. A TextBox may leave out either one.
            auto *button = new PictureButton(row->text, layout::colour(*row->fore), parent);
            button->setBackColour(layout::colour(*row->back));
            w = button;
            break;
        }
        case layout::Kind::TextBox: {
            auto *box = new QLineEdit(row->text, parent);
            // A line edit cuts its text at 32767 characters unless told otherwise; these take any length.
            box->setMaxLength(std::numeric_limits<int>::max());
            // Its text is worked out by m_state.TxtCodice() and set by render(), so nothing typed
            // may change it. Selecting and copying still work in a read-only box.
            if (row->control == Control::TxtCodice)
                box->setReadOnly(true);
            // A line edit draws its field with Base and its text with Text, so its colours go into
            // those roles and setBack() below passes it by.
            if (row->back || row->fore) {
                QPalette p = box->palette();
                if (row->back)
                    p.setColor(QPalette::Base, layout::colour(*row->back));
                if (row->fore)
                    p.setColor(QPalette::Text, layout::colour(*row->fore));
                box->setPalette(p);
            }
            w = box;
            break;
        }
        case layout::Kind::Label: {
            auto *label = new CaptionLabel(row->text, row->control != Control::Label3, parent);
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, layout::colour(*row->fore));
            label->setPalette(p);
            w = label;
            break;
        }
        case layout::Kind::Picture:
            w = new ArtWidget(drawerOf(row->art, this), row->control == Control::Image6, parent);
            break;
        case layout::Kind::PictureBox:
            w = new PictureBox(parent);
            w->setFocusPolicy(Qt::StrongFocus);
            break;
        case layout::Kind::Shape: w = new ShapeOutline(layout::colour(*row->fore), parent); break;
        case layout::Kind::Frame: {
            auto *frame = new QFrame(parent);
            frame->setFrameShape(QFrame::NoFrame);
            w = frame;
            break;
        }
        }
        w->setObjectName(controlName(row->control));
        w->setFont(fontOf(row->font));
        w->setGeometry(layout::pixels(row->left, row->top, row->width, row->height));
        if (row->back && row->kind != layout::Kind::TextBox && row->kind != layout::Kind::PictureButton)
            setBack(w, layout::colour(*row->back));
        // A caption takes the size of its text instead of the table's. This has to follow
        // setFont(), since sizeHint() measures with the current font. Label3 keeps the table's
        // width, from which fitWholeText() starts after the loop.
        if (auto *label = qobject_cast<CaptionLabel *>(w); label && row->control != Control::Label3)
            label->resize(label->sizeHint());
        if (row->handCursor)
            w->setCursor(Qt::PointingHandCursor);
        if (!takesFocus(row->kind))
            w->setFocusPolicy(Qt::NoFocus);
        w->setVisible(row->visible);
        m_controls[static_cast<std::size_t>(row->control)] = w;
    }
    // What assistive technology reads out: an option by the caption beside it, a text box by the
    // caption above it.
    for (StyleOption o : kStyleOptions) {
        auto *caption = control<CaptionLabel>(captionFor(o));
        auto *option = control<OptionButton>(controlFor(o));
        option->setAccessibleName(caption->text());
        // The caption shows the focus of the option beside it, but a focus change repaints only
        // the option, so the two connections below have the caption repainted too.
        caption->setFocusShownFor(option);
        connect(option, &OptionButton::focusArrived, caption, [caption] { caption->update(); });
        connect(option, &OptionButton::focusLeft, caption, [caption] { caption->update(); });
        caption->makeActivatable(QAccessible::Button, QStringLiteral("Shows a tip about the option beside it"));
    }
    const auto captionOf = [this](Control c) { return control<QLabel>(c)->text(); };
    control(Control::Text3)->setAccessibleName(captionOf(Control::Label1_1));
    control(Control::Text1)->setAccessibleName(captionOf(Control::Label1_0));
    // Read from the state, as the label itself is given this text only by render(), which runs
    // after build().
    control(Control::TxtCodice)->setAccessibleName(m_state.LblInfo);
    control(Control::Picture1)->setAccessibleName(iconOptionCaption(IconStyle::NoIcon));
    auto *link = control<CaptionLabel>(Control::Label3);
    // The address is a setting: a longer one than the table made room for grows to the right.
    fitWholeText(link, link->width(), width() - 2);
    link->makeActivatable(QAccessible::Link, QStringLiteral("Link: writes a new e-mail to ") + contactAddress());
    // Needed for pointerMoved while no button is held; otherwise the link would not light up as
    // the pointer passes over it.
    link->setMouseTracking(true);
}

void Form1::bind()
{
    // Wraps a button's command in run(), so that it is dropped while another one is going on and
    // is followed by render().
    const auto clicked = [this](Control c, std::function<void()> command) {
        connect(control<QAbstractButton>(c), &QAbstractButton::clicked, this, [this, command] { run(command); });
    };
    // The lambdas below keep these two references long after bind() returns, so m_services must go
    // on pointing to the same object while the window stands.
    MainWindowState &s = m_state;
    DesktopServices &d = *m_services;

    for (ButtonSet b : kButtonSets) {
        if (b == ButtonSet::Ok)
            clicked(buttonFor(b), [&s, &d] { okCommand(s, d); });
        else
            clicked(buttonFor(b), [&s, &d, b] { buttonSetCommand(s, d, b); });
    }
    clicked(Control::CmdTesta, [&s, &d] { testCommand(s, d); });
    clicked(Control::CmdClear, [&s] { clearCommand(s); });
    clicked(Control::Command2, [&s, &d] { newTextCommand(s, d); });
    clicked(Control::CmdCopia, [&s, &d] { copyCommand(s, d); });
    clicked(Control::Command1, [&d] { exitCommand(d); });

    for (StyleOption o : kStyleOptions) {
        auto *option = control<OptionButton>(controlFor(o));
        // A mouse click on an option that lacks the focus leads to two commands: the press brings
        // the focus, with Qt::MouseFocusReason, and clicked follows at the release. Whatever check
        // mark the click leaves on the button, render() then sets the one the state holds.
        connect(
            option, &QAbstractButton::clicked, this, [this, o] { run([this, o] { styleOptionClicked(m_state, o); }); });
        connect(option, &OptionButton::focusArrived, this, [this, o](Qt::FocusReason why) {
            run([this, o, why] { styleOptionFocused(m_state, o, arrivalOf(why)); });
        });
        connect(option, &OptionButton::arrowPressed, this, [this, o](bool forward) { stepStyleOption(o, forward); });
    }
    auto *option3 = control<OptionButton>(Control::Option3);
    connect(option3, &OptionButton::focusArrived, this, [this](Qt::FocusReason why) {
        // Read before the command, which may change it. The arrival that selects the option keeps
        // the focus there; one that finds it already selected passes the focus on.
        const bool selectedBefore = m_state.Option3;
        run([this] { option3Focused(m_state, *m_services); });
        // Once selected it is only in the way: nobody can see it under CHIUDI, so the keyboard
        // passes over it in the direction it was going.
        if (selectedBefore)
            focusNextPrevChild(why != Qt::BacktabFocusReason);
    });

    for (StyleOption o : kStyleOptions)
        connect(control<CaptionLabel>(captionFor(o)), &CaptionLabel::clicked, this,
            [this] { run([this] { tipCommand(*m_services); }); });
    auto *link = control<CaptionLabel>(Control::Label3);
    connect(link, &CaptionLabel::clicked, this, [this] { run([this] { contactCommand(*m_services); }); });
    connect(link, &CaptionLabel::pointerMoved, this, [this] {
        // The signal comes for each small move over the link; the test spares a command and a full
        // render() once the link is highlighted.
        if (m_state.Label3ForeColor != kLinkHighlight)
            run([this] { linkHighlightCommand(m_state); });
    });

    // textEdited comes from the user's changes and not from setText(), so render() does not write
    // back into the state here. These edits bypass run(), so typing causes no render.
    connect(control<QLineEdit>(Control::Text1), &QLineEdit::textEdited, this,
        [this](const QString &text) { m_state.Text1 = text; });
    connect(control<QLineEdit>(Control::Text3), &QLineEdit::textEdited, this,
        [this](const QString &text) { m_state.Text3 = text; });
    auto *code = control<QLineEdit>(Control::TxtCodice);
    const auto selectionMoved = [this, code] {
        // A line edit drops its selection when it loses the focus; the code box keeps it, so that
        // clicking Copia copies what was selected.
        if (!code->hasFocus())
            return;
        // selectionStart() is -1 while nothing is selected, so the cursor's position stands in for
        // it: a cursor after the fifth character is kept as start 5, length 0. render() reads the
        // pair the same way.
        m_state.TxtCodiceSelStart = code->hasSelectedText() ? code->selectionStart() : code->cursorPosition();
        m_state.TxtCodiceSelLength = code->selectionLength();
    };
    connect(code, &QLineEdit::selectionChanged, this, selectionMoved);
    connect(code, &QLineEdit::cursorPositionChanged, this, selectionMoved);
    // Right click and the Menu key ask for the menu through the toolkit; Shift+F10 through the filter.
    code->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(code, &QWidget::customContextMenuRequested, this, &Form1::showCodeMenu);
    code->installEventFilter(this);
#if defined(Q_OS_WIN)
    control(Control::Text1)->installEventFilter(this);
    control(Control::Text3)->installEventFilter(this);
#endif

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { userFocused(now); });

    // Anywhere in the window or in a list of calls, as the code box's menu offers it.
    auto *readKeys = new QShortcut(kReadCallKeys, this);
    readKeys->setContext(Qt::ApplicationShortcut);
    connect(readKeys, &QShortcut::activated, this, &Form1::readCall);
    for (const auto &[keys, what] :
        { std::pair { kOpenCodeKeys, CodeChoice::Files }, std::pair { kOpenFolderKeys, CodeChoice::Folder } }) {
        auto *open = new QShortcut(keys, this);
        open->setContext(Qt::ApplicationShortcut);
        // Each shortcut keeps its own copy of the choice, since the loop's variable is gone by the
        // time the keys are pressed.
        connect(open, &QShortcut::activated, this, [this, choice = what] { openCode(choice); });
    }
    // Files and folders dropped anywhere on the window, the text boxes included, which would
    // otherwise take a file's name as text.
    setAcceptDrops(true);
    // The code box has this filter already. Installing the same filter again moves it to the front
    // and does not make it run twice.
    for (Control box : { Control::Text1, Control::Text3, Control::TxtCodice })
        control(box)->installEventFilter(this);
}

#if defined(Q_OS_WIN)
namespace {
// Text on the Windows clipboard has CR LF line ends; the toolkit makes them LF as it reads it. The
// text boxes take a pasted text as the clipboard held it, so that the statement says vbCrLf.
void pasteAsTheClipboardHoldsIt(QLineEdit *box) { box->insert(withCrLf(QGuiApplication::clipboard()->text())); }

// Returns true when it has dealt with the event, which keeps the box's own paste or menu from
// running as well. In a read-only box the paste keys are swallowed and nothing is inserted.
bool pasteWithCrLf(QLineEdit *box, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        if (!box->isReadOnly())
            pasteAsTheClipboardHoldsIt(box);
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        // The caller owns the menu that createStandardContextMenu() returns, so it is deleted here
        // once exec() is done.
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        // The toolkit's paste entry is found by its object name. Its own connection has to go
        // first, or one choice would paste the text twice; if no entry has that name, the menu
        // keeps its standard behaviour.
        if (QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"))) {
            QObject::disconnect(paste, &QAction::triggered, nullptr, nullptr);
            QObject::connect(paste, &QAction::triggered, box, [box] { pasteAsTheClipboardHoldsIt(box); });
        }
        menu->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return false;
}
} // namespace
#endif

void Form1::readCall()
{
    // Filling a local by reference works because run() calls the command before it returns. While
    // another command is running the command is skipped, the list stays empty and no window opens.
    QList<CallRow> several;
    run([this, &several] { several = readCallCommand(m_state, *m_services); });
    if (!several.isEmpty())
        listOfCalls(QStringLiteral("clipboard"), false)->show(several);
}

void Form1::openCode(CodeChoice what)
{
    // The choice of files touches no state and so stays outside run(), but the flag is still
    // tested, so that no file dialog opens over a command waiting on its message box. A cancelled
    // choice gives no paths and opens nothing.
    if (m_running)
        return;
    const QStringList paths = m_services->chooseCode(what);
    if (!paths.isEmpty())
        openPaths(paths);
}

void Form1::openPaths(const QStringList &paths)
{
    listOfCalls(listName(paths), listShowsFiles(paths))->showFiles(paths);
}

// Makes a new list at each call, so several can be open side by side. It comes back empty; the
// caller fills it with show() or showFiles().
CallsWindow *Form1::listOfCalls(const QString &name, bool showsFiles)
{
    auto *list = new CallsWindow(name, showsFiles, this);
    connect(list, &CallsWindow::callChosen, this, [this, list](const CallRow &row) {
        // The row is borrowed from the signal. That is enough, as run() has finished with it
        // before the slot returns.
        run([this, &row] { readCallCommand(m_state, *m_services, row.source->code, row.call); });
        // Back to the list for the next call, the main window showing what this one read.
        if (list->isVisible()) {
            list->raise();
            list->activateWindow();
        }
    });
    return list;
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    // A drop is delivered only if the drag was accepted on entering, so a drag with no local
    // files, or with other addresses among them, is refused here.
    if (!droppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    openPaths(paths);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
#if defined(Q_OS_WIN)
    if ((watched == control(Control::Text1) || watched == control(Control::Text3))
        && pasteWithCrLf(static_cast<QLineEdit *>(watched), event))
        return true;
#endif
    // The three events share QDropEvent as a base, so one cast serves them once the type is known.
    // Returning true keeps the text box from handling the drag itself; a drag of plain text has no
    // paths and goes on to the box as usual.
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)
        && !droppedPaths(static_cast<QDropEvent *>(event)->mimeData()).isEmpty()) {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            openPaths(droppedPaths(drop->mimeData()));
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == control(Control::TxtCodice)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            // The middle of the text cursor's rectangle, in the box's own coordinates, so from the
            // keyboard the menu opens where the cursor stands.
            showCodeMenu(control(Control::TxtCodice)->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Takes a point in the code box's coordinates. What is enabled and checked is read from the state
// once, as the menu opens. The menu lives on the stack, which is enough because exec() returns
// only after it has closed.
void Form1::showCodeMenu(const QPoint &at)
{
    auto *code = control<QLineEdit>(Control::TxtCodice);
    const CodeMenu now = codeMenu(m_state);
    QMenu menu(code);
    menu.setObjectName(QLatin1StringView(kCodeMenuName));
    const auto copy = [&](const QString &text, bool enabled, CodeForm form) {
        QAction *action = menu.addAction(text);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this,
            [this, form] { run([this, form] { copyCodeCommand(m_state, *m_services, form); }); });
    };
    copy(QStringLiteral("Copy statement"), now.copyStatement, CodeForm::Statement);
    copy(QStringLiteral("Copy as If \u2026 Then"), now.copyIfThen, CodeForm::IfThen);
    copy(QStringLiteral("Copy as Select Case"), now.copySelectCase, CodeForm::SelectCase);
    menu.addSeparator();
    QAction *chrW = menu.addAction(QStringLiteral("Write non-ASCII as ChrW"));
    chrW->setCheckable(true);
    chrW->setChecked(now.writeChrW);
    // Connected after setChecked(), which would otherwise emit toggled and run the command merely
    // because the menu was opened.
    connect(chrW, &QAction::toggled, this,
        [this](bool on) { run([this, on] { writeChrWCommand(m_state, *m_services, on); }); });
    QMenu *defaults = menu.addMenu(QStringLiteral("Default button"));
    auto *oneDefault = new QActionGroup(defaults);
    const QString ordinals[]
        = { QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third"), QStringLiteral("Fourth") };
    // n counts from 1, as now.defaultButton does. With two possible buttons and the first as
    // default, First is checked, First and Second can be chosen, and Third and Fourth are greyed.
    for (int n = 1; n <= int(std::size(ordinals)); ++n) {
        QAction *item = defaults->addAction(ordinals[n - 1]);
        item->setCheckable(true);
        item->setChecked(n == now.defaultButton);
        item->setEnabled(n <= now.defaultButtons);
        oneDefault->addAction(item);
        // Uses triggered, not toggled: in an exclusive group a new choice toggles two items, the
        // one left and the one taken, and the command is meant for the taken one.
        connect(item, &QAction::triggered, this, [this, n] { run([this, n] { defaultButtonCommand(m_state, n); }); });
    }
    QAction *systemModal = menu.addAction(QStringLiteral("System modal"));
    systemModal->setCheckable(true);
    systemModal->setChecked(now.systemModal);
    connect(systemModal, &QAction::toggled, this,
        [this](bool on) { run([this, on] { systemModalCommand(m_state, on); }); });
    menu.addSeparator();
    QAction *all = menu.addAction(QStringLiteral("Select All"));
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!m_state.TxtCodice().isEmpty());
    connect(all, &QAction::triggered, this, [this] { run([this] { selectAllCodeCommand(m_state); }); });
    menu.addSeparator();
    QAction *read = menu.addAction(QStringLiteral("Read MsgBox call from clipboard"));
    read->setShortcut(kReadCallKeys);
    // Not wrapped in run(), because readCall() calls it itself and a run() inside another does
    // nothing. The same goes for openCode() below, which returns at once while a command is
    // running.
    connect(read, &QAction::triggered, this, &Form1::readCall);
    QAction *openFiles = menu.addAction(QStringLiteral("Open VB code\u2026"));
    openFiles->setShortcut(kOpenCodeKeys);
    connect(openFiles, &QAction::triggered, this, [this] { openCode(CodeChoice::Files); });
    QAction *openFolder = menu.addAction(QStringLiteral("Open VB folder\u2026"));
    openFolder->setShortcut(kOpenFolderKeys);
    connect(openFolder, &QAction::triggered, this, [this] { openCode(CodeChoice::Folder); });
    menu.exec(code->mapToGlobal(at));
}

void Form1::setTabOrder()
{
    // The Tab column of the table; the captions that run a command take their place in it too.
    std::vector<const layout::ControlLayout *> order;
    // Must run before render(), which gives the unselected options Qt::ClickFocus while one is
    // selected; they would then fail this test and be left out of the order. A negative tab number
    // keeps a control out as well.
    for (const auto &row : layout::table())
        if (row.tab >= 0 && (control(row.control)->focusPolicy() & Qt::TabFocus))
            order.push_back(&row);
    // std::sort does not keep the order of equal elements, so two rows with the same tab number
    // could come out either way round.
    std::sort(order.begin(), order.end(), [](auto *a, auto *b) { return a->tab < b->tab; });
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(control(order[i - 1]->control), control(order[i]->control));
}

void Form1::stepStyleOption(StyleOption from, bool forward)
{
    // kStyleOptions lists the group in tab order; the arrows go round it, over the options that are
    // off limits.
    const std::ptrdiff_t n = std::ssize(kStyleOptions);
    const std::ptrdiff_t at
        = std::find(std::begin(kStyleOptions), std::end(kStyleOptions), from) - std::begin(kStyleOptions);
    // Stops short of n, so the search does not come back to the starting option; if the others are
    // all disabled, the focus stays where it is.
    for (std::ptrdiff_t step = 1; step < n; ++step) {
        // The remainder in C++ takes the sign of the dividend, hence the added n. With six
        // options, one step back from index 0 gives -1 % 6 = -1, then 5, the last option.
        const StyleOption next = kStyleOptions[((at + (forward ? step : -step)) % n + n) % n];
        if (m_state.enabled(next)) {
            // The focus arriving selects it, as for Tab.
            control(controlFor(next))->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void Form1::userFocused(QWidget *now)
{
    // A widget of a list or a message box is in no slot of m_controls, so m_state.focus keeps the
    // last control of this window that had the focus. The index is the Control value, as build()
    // stored it.
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i] == now && now != this)
            m_state.focus = static_cast<Control>(i);
}

// A command that arrives while another runs is dropped, not queued. This covers signals raised
// from inside a command too, such as those coming in while its message box has an event loop
// going.
void Form1::run(const std::function<void()> &command)
{
    // One command at a time, each to its end; a command waiting on its message box holds the window.
    if (m_running)
        return;
    m_running = true;
    command();
    m_running = false;
    // The flag is already cleared, so a signal that render() causes, such as the focus moving off
    // a control it disables, can run a command of its own.
    render();
}

void Form1::start()
{
    show();
    // Arriving focus runs option3Focused() through bind(). It stays on Option3 if that was not
    // selected before; otherwise it moves on to the next control.
    control(Control::Option3)->setFocus(Qt::TabFocusReason);
}

void Form1::render()
{
    const auto line = [this](Control c, const QString &text) {
        auto *box = control<QLineEdit>(c);
        // setText() moves the cursor to the end and drops the selection and the undo history, so a
        // box that already shows the text is left alone.
        if (box->text() != text)
            box->setText(text);
        return box;
    };
    line(Control::Text1, m_state.Text1);
    line(Control::Text3, m_state.Text3);
    line(Control::Text2, m_state.Text2);
    QLineEdit *code = line(Control::TxtCodice, m_state.TxtCodice());
    // The state may still hold a selection made in an earlier, longer statement, hence the present
    // text's length.
    const auto [start, length]
        = clampedSelection(m_state.TxtCodiceSelStart, m_state.TxtCodiceSelLength, code->text().size());
    // Set only where it differs: setSelection() leaves the cursor at the selection's end, so
    // repeating it would turn round a selection the user is extending backwards.
    if (code->selectionLength() != length || (length ? code->selectionStart() : code->cursorPosition()) != start) {
        if (length)
            code->setSelection(int(start), int(length));
        else
            code->setCursorPosition(int(start));
    }

    // One group, as on a VB form: while one option is on, Tab stops at that one alone; while none
    // is, at each (and the focus arriving selects it).
    const bool noneOn = std::none_of(
        std::begin(kStyleOptions), std::end(kStyleOptions), [this](StyleOption o) { return m_state.value(o); });
    for (StyleOption o : kStyleOptions) {
        auto *option = control<OptionButton>(controlFor(o));
        // setChecked() does not emit clicked, so showing the state here does not run the option's
        // command again.
        option->setChecked(m_state.value(o));
        option->setEnabled(m_state.enabled(o));
        // Qt::ClickFocus takes an option out of the Tab order but lets a click reach it; the arrow
        // keys get there through stepStyleOption().
        option->setFocusPolicy(noneOn || m_state.value(o) ? Qt::StrongFocus : Qt::ClickFocus);
    }
    control<OptionButton>(Control::Option3)->setChecked(m_state.Option3);

    control<CaptionLabel>(Control::LblSel)->setCaption(m_state.LblSel);
    control<CaptionLabel>(Control::LblBut)->setCaption(m_state.LblBut);
    control<CaptionLabel>(Control::LblInfo)->setCaption(m_state.LblInfo);

    auto *copy = control<PictureButton>(Control::CmdCopia);
    copy->setEnabled(m_state.CmdCopiaEnabled);
    copy->setBackColour(layout::colour(m_state.CmdCopiaBackColor));
    control(Control::CmdTesta)->setVisible(m_state.CmdTestaVisible);
    control(Control::Image7)->setVisible(m_state.Image7Visible);

    auto *link = control(Control::Label3);
    QPalette p = link->palette();
    if (p.color(QPalette::WindowText) != layout::colour(m_state.Label3ForeColor)) {
        p.setColor(QPalette::WindowText, layout::colour(m_state.Label3ForeColor));
        link->setPalette(p);
    }
}

void Form1::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), layout::colour(layout::kFormBack));
    artwork::paintBackground(p, rect());
}

// A move over a child that ignores it is passed up to the window, which is why childAt() is asked.
// The colour is tested so that moving over the bare surface does not run a command and a render()
// each time.
void Form1::mouseMoveEvent(QMouseEvent *event)
{
    // Only the bare window surface puts the link back; other controls leave it as it is.
    if (!childAt(event->position().toPoint()) && m_state.Label3ForeColor != kLinkNormal)
        run([this] { linkNormalCommand(m_state); });
    QWidget::mouseMoveEvent(event);
}

} // namespace tarnwell
