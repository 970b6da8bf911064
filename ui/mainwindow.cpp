#include "ui/mainwindow.h"

#include "ui/artwork.h"
#include "ui/callswindow.h"
#include "ui/layout.h"
#include "ui/qtdesktopservices.h"
#include "ui/style.h"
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
#include <QStyle>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

QFont fontOf(const layout::Font &f)
{
    QFont font = artwork::sansFont(f.pixelSize, f.bold, f.italic);
    font.setUnderline(f.underline);
    return font;
}

std::function<QPixmap(qreal)> drawerOf(layout::Art art, QWidget *owner)
{
    using layout::Art;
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
    return [](qreal) { return QPixmap(); };
}

// The pictures of our own drawing, as images any thread may draw; none for the symbols of an icon
// theme.
std::function<QImage(qreal)> imageOf(layout::Art art)
{
    using artwork::Symbol;
    using layout::Art;
    const auto symbol = [](Symbol which) -> std::function<QImage(qreal)> {
        if (!ownSymbols())
            return {};
        return [which](qreal dpr) { return artwork::symbolImage(which, 32, dpr); };
    };
    switch (art) {
    case Art::ProgramIcon: return [](qreal dpr) { return artwork::programIconImage(32, dpr); };
    case Art::LogoStrip: return artwork::logoStripImage;
    case Art::NameStrip: return artwork::nameStripImage;
    case Art::Critical: return symbol(Symbol::Critical);
    case Art::Question: return symbol(Symbol::Question);
    case Art::Exclamation: return symbol(Symbol::Exclamation);
    case Art::Information: return symbol(Symbol::Information);
    case Art::None: break;
    }
    return {};
}

bool takesFocus(layout::Kind kind)
{
    using layout::Kind;
    return kind == Kind::OptionButton || kind == Kind::PictureButton || kind == Kind::TextBox
        || kind == Kind::PictureBox;
}

void setBack(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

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
    default: return FocusArrival::CameBack;
    }
}

} // namespace

MainWindow::MainWindow(DesktopServices *services, QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_services(services)
{
    if (!m_services) {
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
    setMouseTracking(true);
    m_controls[static_cast<std::size_t>(Control::Form1)] = this;
    restoreSettingsCommand(m_state, *m_services);
    build();
    makeActions();
    bind();
    setTabOrder();
    render();
}

MainWindow::~MainWindow()
{
    // Destroying the controls moves the focus; by then this is no longer a whole MainWindow.
    disconnect(qApp, nullptr, this, nullptr);
}

void MainWindow::build()
{
    const auto &rows = layout::table();
    // The pictures of our own are drawn off this thread while the rest is built.
    Predrawing predrawing;
    const qreal dpr = devicePixelRatioF();
    // Bottom-most first: a control created later lies above those created before it.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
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
            auto *button = new PictureButton(row->text, layout::colour(*row->fore), parent);
            button->setBackColour(layout::colour(*row->back));
            w = button;
            break;
        }
        case layout::Kind::TextBox: {
            auto *box = new QLineEdit(row->text, parent);
            // A line edit cuts its text at 32767 characters unless told otherwise; these take any length.
            box->setMaxLength(std::numeric_limits<int>::max());
            if (row->control == Control::TxtCodice)
                box->setReadOnly(true);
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
        if (auto *label = qobject_cast<CaptionLabel *>(w); label && row->control != Control::Label3)
            label->resize(label->sizeHint());
        if (row->handCursor)
            w->setCursor(Qt::PointingHandCursor);
        if (!takesFocus(row->kind))
            w->setFocusPolicy(Qt::NoFocus);
        w->setVisible(row->visible);
        m_controls[static_cast<std::size_t>(row->control)] = w;
        if (auto *button = qobject_cast<PictureButton *>(w))
            button->predrawFace(predrawing, dpr);
        if (auto *picture = qobject_cast<ArtWidget *>(w))
            if (auto image = imageOf(row->art))
                picture->predraw(predrawing, std::move(image), dpr);
    }
    predrawing.start();
    m_messageEdit = control<QLineEdit>(Control::Text1);
    m_titleEdit = control<QLineEdit>(Control::Text3);
    m_quoteEdit = control<QLineEdit>(Control::Text2);
    m_statementEdit = control<QLineEdit>(Control::TxtCodice);
    m_firstStop = control<OptionButton>(Control::Option3);
    m_contactLink = control<CaptionLabel>(Control::Label3);
    m_styleLabel = control<CaptionLabel>(Control::LblSel);
    m_buttonsLabel = control<CaptionLabel>(Control::LblBut);
    m_infoLabel = control<CaptionLabel>(Control::LblInfo);
    m_copyButton = control<PictureButton>(Control::CmdCopia);
    m_testButton = control(Control::CmdTesta);
    m_programPicture = control(Control::Image7);

    // What assistive technology reads out: an option by the caption beside it, a text box by the
    // caption above it.
    for (StyleOption o : kStyleOptions) {
        auto *caption = control<CaptionLabel>(captionFor(o));
        auto *option = control<OptionButton>(controlFor(o));
        option->setAccessibleName(caption->text());
        caption->setFocusShownFor(option);
        connect(option, &OptionButton::focusArrived, caption, [caption] { caption->update(); });
        connect(option, &OptionButton::focusLeft, caption, [caption] { caption->update(); });
        caption->makeActivatable(QAccessible::Button, QStringLiteral("Shows a tip about the option beside it"));
    }
    const auto captionOf = [this](Control c) { return control<QLabel>(c)->text(); };
    m_titleEdit->setAccessibleName(captionOf(Control::Label1_1));
    m_messageEdit->setAccessibleName(captionOf(Control::Label1_0));
    m_statementEdit->setAccessibleName(m_state.LblInfo);
    control(Control::Picture1)->setAccessibleName(iconOptionCaption(IconStyle::NoIcon));
    // The address is a setting: a longer one than the table made room for grows to the right.
    fitWholeText(m_contactLink, m_contactLink->width(), width() - 2);
    m_contactLink->makeActivatable(
        QAccessible::Link, QStringLiteral("Link: writes a new e-mail to ") + contactAddress());
    m_contactLink->setMouseTracking(true);
}

void MainWindow::bind()
{
    const auto clicked = [this](Control c, std::function<void()> command) {
        connect(control<QAbstractButton>(c), &QAbstractButton::clicked, this, [this, command] { run(command); });
    };
    MainWindowState &s = m_state;
    DesktopServices &d = *m_services;

    for (ButtonSet b : kButtonSets) {
        if (b == ButtonSet::Ok)
            clicked(buttonFor(b), [&s, &d] { okCommand(s, d); });
        else
            clicked(buttonFor(b), [&s, &d, b] { buttonSetCommand(s, d, b); });
    }
    clicked(Control::CmdTesta, [&s, &d] { testCommand(s, d); });
    // Reset and emptying the texts leave the window holding no call of a list.
    clicked(Control::CmdClear, [this, &s] {
        clearCommand(s);
        setHeldCall(QString());
    });
    clicked(Control::Command2, [this, &s, &d] {
        newTextCommand(s, d);
        setHeldCall(QString());
    });
    clicked(Control::CmdCopia, [&s, &d] { copyCommand(s, d); });
    clicked(Control::Command1, [&d] { exitCommand(d); });

    for (StyleOption o : kStyleOptions) {
        auto *option = control<OptionButton>(controlFor(o));
        connect(
            option, &QAbstractButton::clicked, this, [this, o] { run([this, o] { styleOptionClicked(m_state, o); }); });
        connect(option, &OptionButton::focusArrived, this, [this, o](Qt::FocusReason why) {
            run([this, o, why] { styleOptionFocused(m_state, o, arrivalOf(why)); });
        });
        connect(option, &OptionButton::arrowPressed, this, [this, o](bool forward) { stepStyleOption(o, forward); });
    }
    connect(m_firstStop, &OptionButton::focusArrived, this, [this](Qt::FocusReason why) {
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
    connect(m_contactLink, &CaptionLabel::clicked, this, [this] { run([this] { contactCommand(*m_services); }); });
    connect(m_contactLink, &CaptionLabel::pointerMoved, this, [this] {
        if (m_state.Label3ForeColor != kLinkHighlight)
            run([this] { linkHighlightCommand(m_state); });
    });

    connect(m_messageEdit, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.Text1 = text; });
    connect(m_titleEdit, &QLineEdit::textEdited, this, [this](const QString &text) { m_state.Text3 = text; });
    QLineEdit *code = m_statementEdit;
    const auto selectionMoved = [this, code] {
        // A line edit drops its selection when it loses the focus; the code box keeps it, so that
        // clicking Copia copies what was selected.
        if (!code->hasFocus())
            return;
        m_state.TxtCodiceSelStart = code->hasSelectedText() ? code->selectionStart() : code->cursorPosition();
        m_state.TxtCodiceSelLength = code->selectionLength();
    };
    connect(code, &QLineEdit::selectionChanged, this, selectionMoved);
    connect(code, &QLineEdit::cursorPositionChanged, this, selectionMoved);
    // Right click and the Menu key ask for the menu through the toolkit; Shift+F10 through the filter.
    code->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(code, &QWidget::customContextMenuRequested, this, &MainWindow::showCodeMenu);
    code->installEventFilter(this);
#if defined(Q_OS_WIN)
    m_messageEdit->installEventFilter(this);
    m_titleEdit->installEventFilter(this);
#endif

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { userFocused(now); });

    // Files and folders dropped anywhere on the window, the text boxes included, which would
    // otherwise take a file's name as text.
    setAcceptDrops(true);
    for (QLineEdit *box : { m_messageEdit, m_titleEdit, m_statementEdit })
        box->installEventFilter(this);
}

#if defined(Q_OS_WIN)
namespace {
// Text on the Windows clipboard has CR LF line ends; the toolkit makes them LF as it reads it. The
// text boxes take a pasted text as the clipboard held it, so that the statement says vbCrLf.
void pasteAsTheClipboardHoldsIt(QLineEdit *box) { box->insert(withCrLf(QGuiApplication::clipboard()->text())); }

bool pasteWithCrLf(QLineEdit *box, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        if (!box->isReadOnly())
            pasteAsTheClipboardHoldsIt(box);
        return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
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

void MainWindow::readCall()
{
    QList<CallRow> several;
    run([this, &several] { several = readCallCommand(m_state, *m_services); });
    setHeldCall(QString());
    if (!several.isEmpty())
        listOfCalls(QStringLiteral("clipboard"), false, false)->show(several);
}

void MainWindow::readListedCall(const CallRow &row, CallsWindow *list)
{
    run([this, &row] { readCallCommand(m_state, *m_services, row.source->code, row.call); });
    // A call that cannot be read changed nothing: the window holds what it held.
    if (row.call.error.isEmpty())
        setHeldCall(u"%1:%2"_s.arg(row.source->file.isEmpty() ? u"clipboard"_s : shownName(*row.source)).arg(row.line));
    // Back to the list for the next call, the main window showing what this one read.
    if (list->isVisible()) {
        list->raise();
        list->activateWindow();
    }
}

void MainWindow::setHeldCall(const QString &where)
{
    m_heldCall = where;
    const QString title = QStringLiteral("Tarnwell v." TARNWELL_VERSION);
    setWindowTitle(where.isEmpty() ? title : title + u" — "_s + where);
}

void MainWindow::openCode(CodeChoice what)
{
    if (m_running)
        return;
    const QStringList paths = m_services->chooseCode(what);
    if (!paths.isEmpty())
        openPaths(paths);
}

void MainWindow::openPaths(const QStringList &paths)
{
    listOfCalls(listName(paths), listShowsFiles(paths), true)->showFiles(paths);
}

CallsWindow *MainWindow::listOfCalls(const QString &name, bool showsFiles, bool fromFiles)
{
    auto *list = new CallsWindow(
        name, fromFiles ? (showsFiles ? CallList::Files : CallList::OneFile) : CallList::Clipboard, *m_services, this);
    connect(list, &CallsWindow::callChosen, this, [this, list](const CallRow &row) { readListedCall(row, list); });
    return list;
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    openPaths(paths);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
#if defined(Q_OS_WIN)
    if ((watched == m_messageEdit || watched == m_titleEdit) && pasteWithCrLf(static_cast<QLineEdit *>(watched), event))
        return true;
#endif
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)
        && !droppedPaths(static_cast<QDropEvent *>(event)->mimeData()).isEmpty()) {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            openPaths(droppedPaths(drop->mimeData()));
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == m_statementEdit) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            showCodeMenu(m_statementEdit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::makeActions()
{
    const auto action = [this](const QString &text, auto command) {
        auto *a = new QAction(text, this);
        connect(a, &QAction::triggered, this, command);
        return a;
    };
    const auto copy = [&](const QString &text, CodeForm form) {
        return action(text, [this, form] { run([this, form] { copyCodeCommand(m_state, *m_services, form); }); });
    };
    m_copyStatement = copy(u"Copy statement"_s, CodeForm::Statement);
    m_copyIfThen = copy(u"Copy as If \u2026 Then"_s, CodeForm::IfThen);
    m_copySelectCase = copy(u"Copy as Select Case"_s, CodeForm::SelectCase);
    // Triggered, not toggled: render() setting the check mark runs no command.
    m_writeChrW = action(u"Write non-ASCII as ChrW"_s,
        [this](bool on) { run([this, on] { writeChrWCommand(m_state, *m_services, on); }); });
    m_writeChrW->setCheckable(true);
    m_defaultButton = new QActionGroup(this);
    const QString ordinals[] = { u"First"_s, u"Second"_s, u"Third"_s, u"Fourth"_s };
    for (int n = 1; n <= int(std::size(ordinals)); ++n) {
        QAction *item = action(ordinals[n - 1], [this, n] { run([this, n] { defaultButtonCommand(m_state, n); }); });
        item->setCheckable(true);
        m_defaultButton->addAction(item);
    }
    m_systemModal
        = action(u"System modal"_s, [this](bool on) { run([this, on] { systemModalCommand(m_state, on); }); });
    m_systemModal->setCheckable(true);
    // Shown in the menu only: Ctrl+A in a text box selects that box's text.
    m_selectAll = action(u"Select All"_s, [this] { run([this] { selectAllCodeCommand(m_state); }); });
    m_selectAll->setShortcut(QKeySequence::SelectAll);
    m_selectAll->setShortcutContext(Qt::WidgetShortcut);

    // Anywhere in the window or in a list of calls, as the code box's menu offers them.
    const auto everywhere = [this](QAction *a, const QKeySequence &keys) {
        a->setShortcut(keys);
        a->setShortcutContext(Qt::ApplicationShortcut);
        addAction(a);
        return a;
    };
    m_readCall = everywhere(action(u"Read MsgBox call from clipboard"_s, [this] { readCall(); }), kReadCallKeys);
    m_openFiles = everywhere(action(u"Open VB code\u2026"_s, [this] { openCode(CodeChoice::Files); }), kOpenCodeKeys);
    m_openFolder
        = everywhere(action(u"Open VB folder\u2026"_s, [this] { openCode(CodeChoice::Folder); }), kOpenFolderKeys);

    m_codeMenu = new QMenu(m_statementEdit);
    m_codeMenu->setObjectName(QLatin1StringView(kCodeMenuName));
    m_codeMenu->addActions({ m_copyStatement, m_copyIfThen, m_copySelectCase });
    m_codeMenu->addSeparator();
    m_codeMenu->addAction(m_writeChrW);
    m_codeMenu->addMenu(u"Default button"_s)->addActions(m_defaultButton->actions());
    m_codeMenu->addAction(m_systemModal);
    m_codeMenu->addSeparator();
    m_codeMenu->addAction(m_selectAll);
    m_codeMenu->addSeparator();
    m_codeMenu->addActions({ m_readCall, m_openFiles, m_openFolder });
}

void MainWindow::showCodeMenu(const QPoint &at)
{
    const CodeMenu now = codeMenu(m_state);
    m_copyStatement->setEnabled(now.copyStatement);
    m_copyIfThen->setEnabled(now.copyIfThen);
    m_copySelectCase->setEnabled(now.copySelectCase);
    m_writeChrW->setChecked(now.writeChrW);
    const QList<QAction *> defaults = m_defaultButton->actions();
    for (int n = 1; n <= defaults.size(); ++n) {
        defaults[n - 1]->setChecked(n == now.defaultButton);
        defaults[n - 1]->setEnabled(n <= now.defaultButtons);
    }
    m_systemModal->setChecked(now.systemModal);
    m_selectAll->setEnabled(!m_state.TxtCodice().isEmpty());
    m_codeMenu->exec(m_statementEdit->mapToGlobal(at));
}

void MainWindow::setTabOrder()
{
    // The Tab column of the table; the captions that run a command take their place in it too.
    std::vector<const layout::ControlLayout *> order;
    for (const auto &row : layout::table())
        if (row.tab >= 0 && (control(row.control)->focusPolicy() & Qt::TabFocus))
            order.push_back(&row);
    std::sort(order.begin(), order.end(), [](auto *a, auto *b) { return a->tab < b->tab; });
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(control(order[i - 1]->control), control(order[i]->control));
}

void MainWindow::stepStyleOption(StyleOption from, bool forward)
{
    // kStyleOptions lists the group in tab order; the arrows go round it, over the options that are
    // off limits.
    const std::ptrdiff_t n = std::ssize(kStyleOptions);
    const std::ptrdiff_t at
        = std::find(std::begin(kStyleOptions), std::end(kStyleOptions), from) - std::begin(kStyleOptions);
    for (std::ptrdiff_t step = 1; step < n; ++step) {
        const StyleOption next = kStyleOptions[((at + (forward ? step : -step)) % n + n) % n];
        if (m_state.enabled(next)) {
            // The focus arriving selects it, as for Tab.
            control(controlFor(next))->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void MainWindow::userFocused(QWidget *now)
{
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i] == now && now != this)
            m_state.focus = static_cast<Control>(i);
}

void MainWindow::run(const std::function<void()> &command)
{
    // One command at a time, each to its end; a command waiting on its message box holds the window.
    if (m_running)
        return;
    m_running = true;
    command();
    m_running = false;
    render();
}

void MainWindow::start()
{
    show();
    m_firstStop->setFocus(Qt::TabFocusReason);
}

void MainWindow::render()
{
    const auto line = [](QLineEdit *box, const QString &text) {
        if (box->text() != text)
            box->setText(text);
    };
    line(m_messageEdit, m_state.Text1);
    line(m_titleEdit, m_state.Text3);
    line(m_quoteEdit, m_state.Text2);
    line(m_statementEdit, m_state.TxtCodice());
    QLineEdit *code = m_statementEdit;
    const auto [start, length]
        = clampedSelection(m_state.TxtCodiceSelStart, m_state.TxtCodiceSelLength, code->text().size());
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
        option->setChecked(m_state.value(o));
        option->setEnabled(m_state.enabled(o));
        option->setFocusPolicy(noneOn || m_state.value(o) ? Qt::StrongFocus : Qt::ClickFocus);
    }
    m_firstStop->setChecked(m_state.Option3);

    m_styleLabel->setCaption(m_state.LblSel);
    m_buttonsLabel->setCaption(m_state.LblBut);
    m_infoLabel->setCaption(m_state.LblInfo);

    m_copyButton->setEnabled(m_state.CmdCopiaEnabled);
    m_copyButton->setBackColour(layout::colour(m_state.CmdCopiaBackColor));
    m_testButton->setVisible(m_state.CmdTestaVisible);
    m_programPicture->setVisible(m_state.Image7Visible);

    QPalette p = m_contactLink->palette();
    if (p.color(QPalette::WindowText) != layout::colour(m_state.Label3ForeColor)) {
        p.setColor(QPalette::WindowText, layout::colour(m_state.Label3ForeColor));
        m_contactLink->setPalette(p);
    }
}

void MainWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), layout::colour(layout::kFormBack));
    artwork::paintBackground(p, rect());
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Only the bare window surface puts the link back; other controls leave it as it is.
    if (!childAt(event->position().toPoint()) && m_state.Label3ForeColor != kLinkNormal)
        run([this] { linkNormalCommand(m_state); });
    QWidget::mouseMoveEvent(event);
}

} // namespace tarnwell
