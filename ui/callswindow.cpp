/*
 * Keeps a list of calls in a table that sorts and filters, and sends out the one chosen with
 * callChosen. Rows enter through add(), once from show() or batch by batch from the reader that
 * showFiles() starts. The table sees the model only through the filter, so an index taken from the
 * table has to be mapped back before it names a row of the model. The header, the menu and the
 * keys share the table's own sort indicator, which is the one record of the present order. The
 * progress line is worked out anew from model, filter and reader, so no counts are stored here.
 */
#include "ui/callswindow.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <numeric>

namespace tarnwell {
namespace {

// The locale is fixed, so 12345 reads 12,345 whatever the system is set to.
QString number(qsizetype n) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(n); }

// Zero takes the plural: 0 gives "0 files", 1 gives "1 file", 2 gives "2 files".
QString counted(qsizetype n, const char *one, const char *many)
{
    return number(n) + u' ' + QLatin1StringView(n == 1 ? one : many);
}

} // namespace

CallsWindow::CallsWindow(const QString &name, bool showsFiles, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_model(new CallTableModel(this))
    , m_filter(new CallFilter(showsFiles, this))
    , m_table(new QTableView(this))
    , m_onlyWithFindings(new QCheckBox(QStringLiteral("&Only calls with findings"), this))
    , m_progress(new QLabel(this))
{
    setObjectName(QStringLiteral("CallsWindow"));
    // Closing deletes the window and with it its children, the reader included; a pointer to the
    // window must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Calls \u2014 ") + name);

    m_filter->setSourceModel(m_model);
    m_table->setObjectName(QLatin1StringView(kTableName));
    m_table->setAccessibleName(QStringLiteral("Calls"));
    m_table->setAccessibleDescription(
        QStringLiteral("Enter reads the call into the main window; Ctrl and a column's number sort by it"));
    m_table->setModel(m_filter);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // Tab leaves the table for the check box, as in any dialog
    m_table->setWordWrap(false);
    m_table->setSortingEnabled(true);
    // Files are sorted by file at first, a single source by line. columnOf() turns the column's
    // name into its place in the table, which is negative for a column this list does not show.
    m_table->sortByColumn(m_filter->columnOf(showsFiles ? CallColumn::File : CallColumn::Line), Qt::AscendingOrder);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    const int character = m_table->fontMetrics().averageCharWidth();
    // Widths in average characters, indexed by the value of CallColumn: an entry is needed for
    // each value, in the order of the enumeration.
    const int widths[] = { 22, 6, 30, 40, 18, 30 };
    for (CallColumn c : kCallColumns)
        if (m_filter->columnOf(c) >= 0)
            m_table->setColumnWidth(m_filter->columnOf(c), widths[int(c)] * character);

    // Sorting from the keyboard: Ctrl and the column's number, again for the other way round; the
    // same items in the table's menu (the Menu key or Shift+F10), where a user finds them.
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *read = new QAction(QStringLiteral("Read into the main window"), m_table);
    read->setShortcut(QKeySequence(Qt::Key_Return));
    read->setShortcutContext(Qt::WidgetShortcut); // shown in the menu; Enter itself reaches activated
    connect(read, &QAction::triggered, this, &CallsWindow::chooseCurrent);
    m_table->addAction(read);
    for (CallColumn c : kCallColumns) {
        // The place in the table, not the value of the enumeration, gives the key: place 0 is
        // shown as Ctrl+1, which eventFilter() turns back into 0.
        const int column = m_filter->columnOf(c);
        if (column < 0)
            continue;
        // The keys themselves are the table's (see eventFilter); the menu shows them.
        auto *sort = new QAction(QStringLiteral("Sort by %1\tCtrl+%2").arg(columnName(c)).arg(column + 1), m_table);
        connect(sort, &QAction::triggered, this, [this, column] { sortBy(column); });
        m_table->addAction(sort);
    }
    connect(m_table, &QAbstractItemView::activated, this, &CallsWindow::chooseCurrent);
    m_table->installEventFilter(this);

    // A filter that hides all the rows leaves none current. Once there are rows again the first
    // becomes current, so that Enter and the arrow keys have a row to start from.
    connect(m_onlyWithFindings, &QCheckBox::toggled, this, [this](bool on) {
        m_filter->setOnlyWithFindings(on);
        if (!m_table->currentIndex().isValid() && m_filter->rowCount() > 0)
            m_table->setCurrentIndex(m_filter->index(0, m_filter->columnOf(CallColumn::Line)));
        updateProgress();
    });
    m_onlyWithFindings->setObjectName(QLatin1StringView(kFilterName));
    m_progress->setObjectName(QLatin1StringView(kProgressName));
    m_progress->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_onlyWithFindings);
    bottom->addStretch();
    bottom->addWidget(m_progress);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(bottom);
    setTabOrder(m_table, m_onlyWithFindings);
    // The widths add up to 146, so the window opens 150 characters wide with files and 126
    // without.
    resize(std::accumulate(std::begin(widths), std::end(widths), showsFiles ? 4 : -20) * character, 320);
}

void CallsWindow::open()
{
    // Beside the main window, or else below it, where the screen has room, so that both show what
    // a read does; on a screen too small for either, as far right as it goes.
    if (const QWidget *owner = parentWidget()) {
        const QRect main = owner->window()->frameGeometry();
        const QRect screen = owner->screen() ? owner->screen()->availableGeometry() : QRect();
        const QSize size = frameGeometry().size();
        const QPoint beside(main.right() + 8, main.top()), below(main.left(), main.bottom() + 8);
        QPoint at = beside;
        if (!screen.isEmpty() && !screen.contains(QRect(beside, size))) {
            // Say the main window spans x 200 to 861 and this one is 900 wide: beside starts at
            // 869 and fits a screen 1920 wide, but not one of 1366. If below does not fit either,
            // x becomes 1365 - 900 = 465. The max() keeps the left edge in sight when the list is
            // wider than the screen.
            at = screen.contains(QRect(below, size))
                ? below
                : QPoint(std::max(screen.left(), screen.right() - size.width()), main.top());
        }
        move(at);
    }
    // Named in full, because the show() that takes rows hides the inherited one.
    QWidget::show();
    raise();
    activateWindow();
    m_table->setFocus(Qt::OtherFocusReason);
}

void CallsWindow::show(const QList<CallRow> &rows)
{
    // The rows go in first, so that the window appears with its first row already current.
    add(rows);
    open();
}

void CallsWindow::showFiles(const QStringList &paths)
{
    m_reading = new FileCalls(this);
    // Connected before start(), so that no batch of rows or change of progress is missed.
    connect(m_reading, &FileCalls::rowsRead, this, &CallsWindow::add);
    connect(m_reading, &FileCalls::progressed, this, &CallsWindow::updateProgress);
    updateProgress();
    open();
    m_reading->start(paths);
}

void CallsWindow::add(const QList<CallRow> &rows)
{
    m_model->append(rows);
    // Only a list with no current row gets one here. Later batches leave the user's place alone.
    if (!m_table->currentIndex().isValid() && m_filter->rowCount() > 0) {
        m_table->setCurrentIndex(m_filter->index(0, m_filter->columnOf(CallColumn::Line)));
    }
    updateProgress();
}

bool CallsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+3 gives 2, the third column. Ctrl+0 gives -1 and falls through, as does a digit
        // beyond the last column, and the table then handles the key itself.
        const int column = key->key() - Qt::Key_1;
        if (key->modifiers() == Qt::ControlModifier && column >= 0 && column < m_filter->columnCount()) {
            sortBy(column);
            return true;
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
    // The table counts rows as sorted and filtered, the model as they were appended; without the
    // mapping another row's call would be sent. With no current row the index is invalid and
    // nothing is sent.
    const QModelIndex at = m_filter->mapToSource(m_table->currentIndex());
    if (at.isValid())
        emit callChosen(m_model->row(at.row()));
}

void CallsWindow::updateProgress()
{
    // While files are read the line runs like "Reading 3 of 1,200 files…, 45 calls, 6 with
    // findings". Afterwards the first part is the number of files read, and for the clipboard,
    // which has no reader, it is absent. A negative filesFound() means that the search for files
    // is still going on.
    QStringList said;
    const qsizetype calls = m_model->rowCount();
    if (m_reading && !m_reading->done()) {
        said << (m_reading->filesFound() < 0
                ? QStringLiteral("Looking for VB files\u2026")
                : QStringLiteral("Reading %1 of %2\u2026")
                      .arg(number(m_reading->filesRead()), counted(m_reading->filesFound(), "file", "files")));
    } else if (m_reading) {
        said << counted(m_reading->filesRead(), "file", "files");
    }
    said << counted(calls, "call", "calls");
    said << QStringLiteral("%1 with findings").arg(number(m_model->withFindings()));
    if (m_filter->onlyWithFindings())
        said << QStringLiteral("%1 shown").arg(number(m_filter->rowCount()));
    m_progress->setText(said.join(QStringLiteral(", ")));
}

} // namespace tarnwell
