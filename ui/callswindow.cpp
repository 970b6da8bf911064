#include "ui/callswindow.h"

#include "mainwindow/editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <span>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>

using namespace Qt::StringLiterals;

namespace tarnwell {
namespace {

// The locale is fixed, so 12345 reads 12,345 whatever the system is set to.
QString number(qsizetype n) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(n); }

// Zero takes the plural: 0 gives "0 files", 1 gives "1 file", 2 gives "2 files".
QString counted(qsizetype n, const char *one, const char *many)
{
    return number(n) + u' ' + QLatin1StringView(n == 1 ? one : many);
}

// The most of the rows read that one turn of the event loop puts in the table, and how long it
// goes on taking more: a project read faster than the table takes it catches up over many short
// turns, a file of 50,000 calls among them.
constexpr qsizetype kRowsAtOnce = 500;
constexpr qint64 kTurnMs = 12;

} // namespace

QString elidedPath(const QString &path, const QFontMetrics &metrics, int width)
{
    if (width <= 0 || metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
    const QString name = path.mid(cut);
    const int room = width - metrics.horizontalAdvance(name);
    const QString folders = path.left(cut);
    if (folders.isEmpty() || room < metrics.horizontalAdvance(u"\u2026"_s))
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    return metrics.elidedText(folders, Qt::ElideMiddle, room) + name;
}

void PathDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The style draws the text inside these margins, and cuts it at the right where it is wider.
    const QStyle *style = option->widget ? option->widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
    option->text = elidedPath(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
}

CallsWindow::CallsWindow(const QString &name, CallList of, DesktopServices &services, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_of(of)
    , m_services(services)
    , m_model(new CallTableModel(of, this))
    , m_table(new QTableView(this))
    , m_onlyWithFindings(new QCheckBox(QStringLiteral("&Only calls with findings"), this))
    , m_progress(new QLabel(this))
{
    setObjectName(QStringLiteral("CallsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Calls \u2014 ") + name);

    m_table->setObjectName(QLatin1StringView(kTableName));
    m_table->setAccessibleName(QStringLiteral("Calls"));
    m_table->setAccessibleDescription(of == CallList::Clipboard
            ? QStringLiteral("Enter reads the call into the main window; Ctrl and a column's number sort by it")
            : QStringLiteral("Enter reads the call into the main window, Ctrl+Enter opens it in the editor; Ctrl "
                             "and a column's number sort by it"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // Tab leaves the table for the check box, as in any dialog
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView *header = m_table->horizontalHeader();
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &CallsWindow::showColumnMenu);
    if (const int file = m_model->columnOf(CallColumn::File); file >= 0)
        m_table->setItemDelegateForColumn(file, new PathDelegate(m_table));
    // What the code page a file was read in is matters when a text looks wrong; shown on demand.
    if (const int page = m_model->columnOf(CallColumn::CodePage); page >= 0)
        header->setSectionHidden(page, true);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(
        m_model->columnOf(of == CallList::Files ? CallColumn::File : CallColumn::Line), Qt::AscendingOrder);
    restoreLayout();
    const auto userChanged = [this] {
        if (!m_autoSizing)
            m_userLayout = true;
    };
    connect(header, &QHeaderView::sectionResized, this, userChanged);
    connect(header, &QHeaderView::sectionMoved, this, userChanged);
    connect(header, &QHeaderView::sortIndicatorChanged, this, userChanged);
    connect(m_model, &CallTableModel::sorted, this, [this] {
        if (m_table->currentIndex().isValid())
            m_table->scrollTo(m_table->currentIndex());
    });

    // The table's menu (the Menu key or Shift+F10) names its keys: Enter, Ctrl+Enter, and Ctrl and
    // a column's number to sort by it.
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *read = new QAction(QStringLiteral("Read into the main window"), m_table);
    read->setShortcut(QKeySequence(Qt::Key_Return));
    read->setShortcutContext(Qt::WidgetShortcut); // shown in the menu; Enter itself reaches activated
    connect(read, &QAction::triggered, this, &CallsWindow::chooseCurrent);
    m_table->addAction(read);
    if (of != CallList::Clipboard) {
        m_openAction = new QAction(QStringLiteral("Open at the call in the editor"), m_table);
        m_openAction->setObjectName(QLatin1StringView(kOpenActionName));
        m_openAction->setShortcuts({ QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter) });
        m_openAction->setShortcutContext(Qt::WidgetShortcut);
        m_openAction->setEnabled(false);
        connect(m_openAction, &QAction::triggered, this, &CallsWindow::openCurrent);
        m_table->addAction(m_openAction);
        connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &at) {
            m_openAction->setEnabled(at.isValid() && at.data(CallTableModel::OpensInEditorRole).toBool());
        });
    }
    auto *separator = new QAction(m_table);
    separator->setSeparator(true);
    m_table->addAction(separator);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        // The keys themselves are the table's (see eventFilter); the menu shows them.
        auto *sort = new QAction(m_table);
        connect(sort, &QAction::triggered, this, [this, column] { sortBy(column); });
        m_table->addAction(sort);
    }
    const auto renumber = [this, header] {
        // Numbered as the columns stand on the screen, the hidden ones passed over.
        const QList<QAction *> actions = m_table->actions();
        QList<QAction *> sorts = actions.mid(actions.size() - m_model->columnCount());
        int shown = 0;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            QAction *sort = sorts.at(column);
            sort->setVisible(!header->isSectionHidden(column));
            if (sort->isVisible())
                sort->setText(
                    QStringLiteral("Sort by %1\tCtrl+%2").arg(columnName(m_model->columnAt(column))).arg(++shown));
        }
    };
    renumber();
    connect(header, &QHeaderView::sectionMoved, this, renumber);
    connect(header, &QHeaderView::geometriesChanged, this, renumber);
    connect(m_table, &QAbstractItemView::activated, this, &CallsWindow::chooseCurrent);
    m_table->installEventFilter(this);

    connect(m_onlyWithFindings, &QCheckBox::toggled, this, [this](bool on) {
        m_model->setOnlyWithFindings(on);
        if (!m_table->currentIndex().isValid() && m_model->rowCount() > 0)
            m_table->setCurrentIndex(m_model->index(0, m_model->columnOf(CallColumn::Line)));
        if (m_table->currentIndex().isValid())
            m_table->scrollTo(m_table->currentIndex());
        updateProgress();
    });
    m_onlyWithFindings->setObjectName(QLatin1StringView(kFilterName));
    m_progress->setObjectName(QLatin1StringView(kProgressName));
    m_progress->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *close = new QAction(QStringLiteral("Close"), this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_onlyWithFindings);
    bottom->addStretch();
    bottom->addWidget(m_progress);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(bottom);
    setTabOrder(m_table, m_onlyWithFindings);
    const int character = m_table->fontMetrics().averageCharWidth();
    resize((of == CallList::Files ? 170 : 150) * character, 360);
}

CallsWindow::~CallsWindow()
{
    // The header's signals as its window closes reach no CallsWindow any more.
    disconnect(m_table->horizontalHeader(), nullptr, this, nullptr);
    if (!m_userLayout)
        return;
    QSettings settings(QSettings::defaultFormat(), QSettings::UserScope, u"tarnwell"_s, u"tarnwell"_s);
    settings.setValue(layoutKey(), m_table->horizontalHeader()->saveState());
    settings.setValue(layoutKey() + u"Columns"_s, m_model->columnCount());
}

QString CallsWindow::layoutKey() const
{
    switch (m_of) {
    case CallList::Clipboard: return u"calls/clipboardLayout"_s;
    case CallList::OneFile: return u"calls/fileLayout"_s;
    case CallList::Files: return u"calls/filesLayout"_s;
    }
    Q_UNREACHABLE();
}

void CallsWindow::restoreLayout()
{
    // The program's own store (the registry on Windows); tests name another format and place.
    const QSettings settings(QSettings::defaultFormat(), QSettings::UserScope, u"tarnwell"_s, u"tarnwell"_s);
    const QByteArray state = settings.value(layoutKey()).toByteArray();
    // A layout of another set of columns (another version's) is left aside.
    if (state.isEmpty() || settings.value(layoutKey() + u"Columns"_s).toInt() != m_model->columnCount())
        return;
    QHeaderView *header = m_table->horizontalHeader();
    if (!header->restoreState(state))
        return;
    m_widthsShared = true;
    m_userLayout = true; // kept as it came, for the next list
    m_table->sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void CallsWindow::open()
{
    // Beside the main window, or else below it, where the screen has room, so that both show what
    // a read does; on a screen too small for either, as far right as it goes.
    if (const QWidget *owner = parentWidget()) {
        const QRect main = owner->window()->frameGeometry();
        const QRect screen = owner->screen() ? owner->screen()->availableGeometry() : QRect();
        if (!screen.isEmpty() && width() > screen.width() - 16)
            resize(screen.width() - 16, height());
        const QSize size = frameGeometry().size();
        const QPoint beside(main.right() + 8, main.top()), below(main.left(), main.bottom() + 8);
        QPoint at = beside;
        if (!screen.isEmpty() && !screen.contains(QRect(beside, size))) {
            at = screen.contains(QRect(below, size))
                ? below
                : QPoint(std::max(screen.left(), screen.right() - size.width()), main.top());
        }
        move(at);
    }
    QWidget::show();
    raise();
    activateWindow();
    m_table->setFocus(Qt::OtherFocusReason);
}

void CallsWindow::show(const QList<CallRow> &rows)
{
    open();
    add(rows);
}

void CallsWindow::showFiles(const QStringList &paths)
{
#if defined(__GLIBC__)
    // As for --check: the reading threads' heaps grown 64 MB at a time (address space, not memory),
    // else each growth by a few pages takes the process's memory map, and the window waits on it
    // for as long as 100 ms at a time while it handles a page of its own.
    mallopt(M_TOP_PAD, 64 << 20);
#endif
    m_reading = new FileCalls(this);
    // The next rows are taken on a timer, not by an event posted: the posted events of one turn
    // (the table drawn again, a key pressed) come first, and no turn takes rows twice.
    m_taker = new QTimer(this);
    m_taker->setSingleShot(true);
    m_taker->setInterval(0);
    connect(m_taker, &QTimer::timeout, this, &CallsWindow::takeSome);
    connect(m_reading, &FileCalls::rowsRead, this, [this](const QList<QList<CallRow>> &files) {
        m_incoming.append(files);
        if (!m_taking) {
            m_taking = true;
            m_taker->start();
        }
    });
    connect(m_reading, &FileCalls::progressed, this, &CallsWindow::updateProgress);
    connect(m_reading, &FileCalls::finished, this, [this] {
        if (allListed())
            emit allRowsListed();
    });
    updateProgress();
    open();
    m_reading->start(paths);
}

bool CallsWindow::allListed() const { return (!m_reading || m_reading->done()) && m_incoming.isEmpty(); }

void CallsWindow::takeSome()
{
    QElapsedTimer clock;
    clock.start();
    // The files whose rows are all in the table: their rows hold each call whole, and take a while
    // to let go of, which a thread of the pool does.
    QList<QList<CallRow>> taken;
    while (!m_incoming.isEmpty() && clock.elapsed() < kTurnMs) {
        // Up to so many rows at once, of as many files as they come from: one change of the table.
        std::vector<std::span<const CallRow>> parts;
        qsizetype rows = 0, files = 0, from = m_incomingTaken;
        while (files < m_incoming.size() && rows < kRowsAtOnce) {
            const QList<CallRow> &file = m_incoming.at(files);
            const qsizetype n = std::min(kRowsAtOnce - rows, file.size() - from);
            parts.emplace_back(file.constData() + from, n);
            rows += n;
            if (from + n < file.size()) {
                from += n;
                break;
            }
            from = 0;
            ++files;
        }
        m_model->append(parts);
        taken.append(m_incoming.mid(0, files));
        m_incoming.remove(0, files);
        m_incomingTaken = from;
        shown();
    }
    if (!taken.isEmpty())
        QThreadPool::globalInstance()->start([taken = std::move(taken)] {});
    m_taking = !m_incoming.isEmpty();
    if (m_taking)
        m_taker->start();
    else if (allListed())
        emit allRowsListed();
    updateProgress();
}

void CallsWindow::add(const QList<CallRow> &rows)
{
    m_model->append(rows);
    shown();
    if (!m_taking)
        updateProgress();
}

void CallsWindow::shown()
{
    if (!m_table->currentIndex().isValid() && m_model->rowCount() > 0)
        m_table->setCurrentIndex(m_model->index(0, m_model->columnOf(CallColumn::Line)));
    if (!m_widthsShared && m_model->rowCount() > 0)
        shareWidths();
}

void CallsWindow::shareWidths()
{
    // Each column as wide as the first rows need, the sort mark included; where that is more than
    // the table has, the widest give up the most, down to what the others need.
    m_widthsShared = true;
    m_autoSizing = true;
    QHeaderView *header = m_table->horizontalHeader();
    const QFontMetrics metrics = m_table->fontMetrics();
    const int pad = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + 6;
    const int mark = style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 16;
    const int sample = std::min(m_model->rowCount(), 200);
    std::vector<int> shown, want;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        int width = metrics.horizontalAdvance(columnName(m_model->columnAt(column))) + mark;
        for (int row = 0; row < sample; ++row)
            width = std::max(width, metrics.horizontalAdvance(m_model->index(row, column).data().toString()) + pad);
        shown.push_back(column);
        want.push_back(std::min(width, 60 * metrics.averageCharWidth()));
    }
    // Room for the scroll bar that the rows to come will need.
    int room = m_table->viewport()->width()
        - (m_table->verticalScrollBar()->isVisible() ? 0 : m_table->verticalScrollBar()->sizeHint().width());
    int total = 0;
    for (int w : want)
        total += w;
    // A window that has room to grow on its screen grows first, as far as 90% of it.
    if (const QScreen *screen = this->screen(); total > room && screen && isVisible()) {
        const int grow = std::min(total - room, screen->availableGeometry().width() * 9 / 10 - frameGeometry().width());
        if (grow > 0) {
            resize(width() + grow, height());
            if (frameGeometry().right() > screen->availableGeometry().right())
                move(std::max(screen->availableGeometry().left(),
                         screen->availableGeometry().right() - frameGeometry().width()),
                    y());
            room += grow;
        }
    }
    if (total > room && !want.empty()) {
        // The level above which every column is cut so that all fit.
        std::vector<int> sorted = want;
        std::sort(sorted.begin(), sorted.end());
        int level = sorted.back(), below = 0;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const int rest = int(sorted.size() - i);
            if (below + sorted[i] * rest >= room) {
                level = std::max((room - below) / rest, 6 * metrics.averageCharWidth());
                break;
            }
            below += sorted[i];
        }
        for (int &w : want)
            w = std::min(w, level);
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        header->resizeSection(shown[i], want[i]);
    m_autoSizing = false;
}

void CallsWindow::showColumnMenu(const QPoint &at)
{
    QHeaderView *header = m_table->horizontalHeader();
    QMenu menu(this);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        QAction *shown = menu.addAction(columnName(m_model->columnAt(column)));
        shown->setCheckable(true);
        shown->setChecked(!header->isSectionHidden(column));
        connect(shown, &QAction::toggled, this, [this, header, column](bool on) {
            header->setSectionHidden(column, !on);
            m_userLayout = true;
        });
    }
    menu.exec(header->mapToGlobal(at));
}

bool CallsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int nth = key->key() - Qt::Key_1;
        if (key->modifiers() == Qt::ControlModifier && nth >= 0 && nth < 9) {
            // The n-th column shown, as the table stands on the screen.
            QHeaderView *header = m_table->horizontalHeader();
            for (int visual = 0, shown = 0; visual < header->count(); ++visual) {
                const int column = header->logicalIndex(visual);
                if (!header->isSectionHidden(column) && shown++ == nth) {
                    sortBy(column);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CallsWindow::sortBy(int column)
{
    QHeaderView *header = m_table->horizontalHeader();
    // A new column starts ascending; the same column again turns ascending into descending, and
    // descending back.
    const Qt::SortOrder order
        = header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder
        ? Qt::DescendingOrder
        : Qt::AscendingOrder;
    m_table->sortByColumn(column, order);
    // Sorting moves the current row elsewhere, so it is brought back into view.
    if (m_table->currentIndex().isValid())
        m_table->scrollTo(m_table->currentIndex());
}

void CallsWindow::chooseCurrent()
{
    const QModelIndex at = m_table->currentIndex();
    if (at.isValid())
        emit callChosen(m_model->row(at.row()));
}

void CallsWindow::openCurrent()
{
    const QModelIndex at = m_table->currentIndex();
    if (!at.isValid() || !at.data(CallTableModel::OpensInEditorRole).toBool())
        return;
    openInEditorCommand(m_services, m_model->pathAt(at.row()), m_model->lineAt(at.row()));
}

void CallsWindow::updateProgress()
{
    QStringList said;
    const auto withUnreadable = [](const QString &count, qsizetype unreadable) {
        return unreadable == 0 ? count : QStringLiteral("%1 (%2 cannot be read)").arg(count, number(unreadable));
    };
    if (m_reading && !allListed()) {
        said << (m_reading->filesFound() < 0
                ? QStringLiteral("Looking for VB files\u2026")
                : QStringLiteral("Reading %1 of %2\u2026")
                      .arg(number(m_reading->filesRead()), counted(m_reading->filesFound(), "file", "files")));
    } else if (m_reading) {
        said << withUnreadable(counted(m_reading->filesRead(), "file", "files"), m_model->unreadableFiles());
    }
    said << withUnreadable(counted(m_model->calls(), "call", "calls"), m_model->unreadableCalls());
    said << QStringLiteral("%1 with findings").arg(number(m_model->withFindings()));
    if (m_model->onlyWithFindings())
        said << QStringLiteral("%1 shown").arg(number(m_model->rowCount()));
    m_progress->setText(said.join(QStringLiteral(", ")));
}

} // namespace tarnwell
