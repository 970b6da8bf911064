#include "mainwindow/calltable.h"

#include "reader/meaning.h"
#include "source/sourcefile.h"

#include <QCollator>

#include <QFile>
#include <QFileInfo>
#include <limits>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace tarnwell {
namespace {

// A cell is one line: the line breaks of a prompt show as the symbol for them, a tab as a blank.
QString oneLine(QString text)
{
    // The pair goes first: replaced one by one, its CR and LF would show as two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\u21b5"));
    text.replace(u'\n', u'\u21b5');
    text.replace(u'\r', u'\u21b5');
    text.replace(u'\t', u' ');
    return text;
}

// A value the reader could not work out shows the reader's words for it instead.
QString inWords(const ReadValue<QString> &value) { return value.value ? oneLine(*value.value) : value.unknown; }

QString buttonsInWords(const MsgBoxCall &call)
{
    if (!call.buttons.value)
        return call.buttons.unknown;
    const ButtonsMeaning meaning = meaningOf(*call.buttons.value);
    QStringList said { meaning.parts.join(QStringLiteral(" + ")) };
    said << meaning.odd;
    // Either side may be empty; without this the cell could begin or end with a stray "; ".
    said.removeAll(QString());
    return said.join(QStringLiteral("; "));
}

// The findings of a call in words, and the rule of each: the rules' messages; a call the reader
// cannot read is one too, of no rule.
std::pair<QStringList, QStringList> findingsInWords(
    const MsgBoxCall &call, QStringView code, const RuleContext &context)
{
    if (!call.error.isEmpty())
        return { { QStringLiteral("the call cannot be read: ") + call.error.message }, { QString() } };
    QStringList words, rules;
    for (const Finding &finding : findingsOf(call, code, context)) {
        words << finding.message;
        rules << finding.rule;
    }
    return { words, rules };
}

} // namespace

QString listedName(const CallSource &source)
{
    return source.module.isEmpty() ? source.file : source.file + u'!' + source.module;
}

QString shownName(const CallSource &source)
{
    const QString name = QFileInfo(source.file).fileName();
    return source.module.isEmpty() ? name : name + u'!' + source.module;
}

QString buttonsShown(const MsgBoxCall &call)
{
    if (!call.buttons.value)
        return call.buttons.unknown;
    const ButtonsMeaning meaning = meaningOf(*call.buttons.value);
    QStringList said { constantsOf(meaning) };
    said << meaning.odd;
    said.removeAll(QString());
    return said.join(QStringLiteral("; "));
}

QList<CallRow> rowsOf(
    const std::shared_ptr<const CallSource> &source, const QList<MsgBoxCall> &calls, const RuleContext &context)
{
    QList<CallRow> rows;
    rows.reserve(calls.size());
    const LineIndex lines(source->code);
    for (const MsgBoxCall &call : calls) {
        CallRow row;
        row.source = source;
        row.call = call;
        const LineColumn at = lines.at(call.offset);
        row.line = at.line;
        row.column = at.column;
        if (call.error.isEmpty()) {
            row.prompt = inWords(call.prompt);
            row.buttons = buttonsInWords(call);
            row.title = call.titleGiven ? inWords(call.title) : QStringLiteral("(none: the application's name)");
        }
        std::tie(row.findings, row.rules) = findingsInWords(call, source->code, context);
        rows.append(row);
    }
    return rows;
}

QList<CallRow> unreadableRow(const QString &shownAs, const QString &why)
{
    CallRow row;
    row.source = std::make_shared<const CallSource>(CallSource { shownAs, QString(), QString(), QString() });
    row.call.error = { -1, shownAs + QStringLiteral(" cannot be read: ") + why };
    row.findings << QStringLiteral("cannot be read: ") + why;
    row.rules << QString();
    return { row };
}

QList<CallRow> rowsOfChecked(const CheckedFile &file, const QString &shownAs)
{
    if (!file.error.isEmpty())
        return unreadableRow(shownAs, file.error);
    auto source = std::make_shared<CallSource>();
    source->file = shownAs;
    // A document's module as Excel names a workbook's macros: Book.xlsm!Module1 (listedName).
    source->module = file.module;
    source->path = QFileInfo(file.path).absoluteFilePath();
    source->code = file.code;
    const QString readIn = codePageName(file.source.codePage);
    QList<CallRow> rows;
    rows.reserve(file.calls.size() + file.fileFindings.size());
    // What is said of the file as a whole stands at its place among the calls, as --check says it.
    qsizetype nextFileFinding = 0;
    const auto fileFindingsBefore = [&](const LineColumn *at) {
        for (; nextFileFinding < file.fileFindings.size(); ++nextFileFinding) {
            const PlacedFinding &f = file.fileFindings[nextFileFinding];
            if (at && (f.at.line > at->line || (f.at.line == at->line && f.at.column > at->column)))
                return;
            CallRow row;
            row.source = source;
            row.call.error = { -1, f.finding.message };
            row.aboutFile = true;
            row.line = f.at.line;
            row.column = f.at.column;
            row.findings << f.finding.message;
            row.rules << f.finding.rule;
            row.codePage = readIn;
            rows.append(row);
        }
    };
    for (const CheckedCall &c : file.calls) {
        fileFindingsBefore(&c.at);
        CallRow row;
        row.source = source;
        row.call = c.call;
        row.line = c.at.line;
        row.column = c.at.column;
        if (c.call.error.isEmpty()) {
            row.prompt = inWords(c.call.prompt);
            row.buttons = buttonsInWords(c.call);
            row.title = c.call.titleGiven ? inWords(c.call.title) : QStringLiteral("(none: the application's name)");
        }
        for (const Finding &f : c.findings) {
            row.findings << f.message;
            row.rules << f.rule;
        }
        row.codePage = readIn;
        rows.append(row);
    }
    fileFindingsBefore(nullptr);
    return rows;
}

QList<CallRow> rowsOfFile(const QString &path, const QString &shownAs, std::optional<int> codePage)
{
    CheckRequest request;
    request.paths = QStringList { path };
    request.codePage = codePage;
    const CheckReport report = checkPaths(request);
    QList<CallRow> rows;
    for (const CheckedFile &file : report.files)
        rows << rowsOfChecked(file, report.files.size() == 1 ? shownAs : file.path);
    return rows;
}

QString columnName(CallColumn column)
{
    switch (column) {
    case CallColumn::File: return QStringLiteral("File");
    case CallColumn::Line: return QStringLiteral("Line");
    case CallColumn::Prompt: return QStringLiteral("Prompt");
    case CallColumn::Buttons: return QStringLiteral("Buttons");
    case CallColumn::Title: return QStringLiteral("Title");
    case CallColumn::Findings: return QStringLiteral("Findings");
    case CallColumn::Rule: return QStringLiteral("Rule");
    case CallColumn::CodePage: return QStringLiteral("Code page");
    }
    Q_UNREACHABLE();
}

namespace {

// Texts as a person orders them (Ä beside A, 10 after 9), the same on every thread.
QCollator textCollator()
{
    // The C locale's collator orders by code points alone, numbers and case included.
    const QLocale locale
        = QLocale().language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale();
    QCollator c(locale);
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

const QCollator &threadCollator()
{
    static thread_local const QCollator collator = textCollator();
    return collator;
}

// Above so many rows without keys, a sort goes off the window's thread: a sort of 10,000 rows and
// the making of their keys take a few milliseconds. Not on Windows, where the keys are the texts
// compared by a collator of each thread's own, and a pool thread's own collator crashed the
// heap as the thread ended (under Wine, in mingw's thread-local storage).
#if defined(Q_OS_WIN)
constexpr qsizetype kSortedHere = std::numeric_limits<qsizetype>::max();
#else
constexpr qsizetype kSortedHere = 10000;
#endif

} // namespace

#if defined(Q_OS_WIN)
TextKey::TextKey(const QString &text)
    : m_text(text)
{
}

int TextKey::compare(const TextKey &other) const { return threadCollator().compare(m_text, other.m_text); }
#else
TextKey::TextKey(const QString &text)
    : m_key(threadCollator().sortKey(text))
{
}

int TextKey::compare(const TextKey &other) const { return m_key.compare(other.m_key); }
#endif

struct CallTableModel::File {
    std::shared_ptr<const CallSource> source;
    QString listed;     // as the File column shows it
    QString codePage;   // shared among the files read in it
    QString unreadable; // the error a read of a file that cannot be read gives
    TextKey key;
    int index = 0; // in the order the files came
    int calls = 0; // rows appended so far: the next row's place among the file's calls
};

// What many rows show alike, kept once for all of them.
struct CallTableModel::Shared {
    QString buttons, value; // value: the whole Buttons value in words
    QStringList findings, rules;
};

struct CallTableModel::Stored {
    File *file;
    const Shared *shared;
    QString prompt, title;
    int line, column;
    int ordinal;      // the call's place among the file's calls, as callsIn finds them
    qsizetype offset; // where the call stands, to find it again
    bool fileRow;     // a file that cannot be read
    bool aboutFile;   // a finding of the file as a whole, at no call
    bool unreadableCall;
};

// What an off-thread sort takes along: a copy of what it compares, the rows as they stood.
struct CallTableModel::SortJob {
    CallColumn column;
    Qt::SortOrder order;
    struct Row {
        const File *file;
        int line, column;
    };
    std::vector<Row> rows;
    std::vector<QString> texts; // of a text column
    std::atomic<bool> cancelled = false;
    // The answer:
    std::vector<TextKey> keys;
    QHash<QString, TextKey> keyOf;
    std::vector<int> sorted;
};

namespace {

// The order of two rows of a sort, a and b their places among the rows appended; equal keys are
// ordered by file, line and column, then by when they came, so that no two rows are equal.
template <class Row>
int compareRows(CallColumn column, const Row &x, const Row &y, const TextKey *kx, const TextKey *ky, int a, int b)
{
    if (column == CallColumn::Line && x.line != y.line)
        return x.line < y.line ? -1 : 1;
    if (kx && ky)
        if (const int byText = kx->compare(*ky); byText != 0)
            return byText;
    if (x.file != y.file) {
        if (const int byFile = x.file->key.compare(y.file->key); byFile != 0)
            return byFile;
        return x.file->index < y.file->index ? -1 : 1;
    }
    if (x.line != y.line)
        return x.line < y.line ? -1 : 1;
    if (x.column != y.column)
        return x.column < y.column ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
}

TextKey keyFor(QHash<QString, TextKey> &keyOf, const QString &text)
{
    auto found = keyOf.constFind(text);
    if (found == keyOf.cend())
        found = keyOf.insert(text, TextKey(text));
    return *found;
}

} // namespace

CallTableModel::CallTableModel(CallList of, QObject *parent)
    : QAbstractTableModel(parent)
    , m_of(of)
{
    for (CallColumn c : kCallColumns) {
        if (c == CallColumn::File && of != CallList::Files)
            continue;
        if (c == CallColumn::CodePage && of == CallList::Clipboard)
            continue;
        m_columns << c;
    }
    m_sorter.setMaxThreadCount(1);
}

CallTableModel::~CallTableModel()
{
    if (m_pendingSort)
        m_pendingSort->cancelled = true;
    m_sorter.waitForDone();
}

int CallTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_view.size()); }

int CallTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int CallTableModel::columnOf(CallColumn column) const { return int(m_columns.indexOf(column)); }

const CallTableModel::Stored &CallTableModel::stored(int at) const { return m_rows[std::size_t(m_view.at(at))]; }

bool CallTableModel::textColumn(CallColumn column) { return column != CallColumn::File && column != CallColumn::Line; }

QString CallTableModel::textOf(const Stored &r, CallColumn column) const
{
    switch (column) {
    case CallColumn::File: return r.file->listed;
    case CallColumn::Line: return r.line > 0 ? QString::number(r.line) : QString();
    case CallColumn::Prompt: return r.prompt;
    case CallColumn::Buttons: return r.shared->buttons;
    case CallColumn::Title: return r.title;
    case CallColumn::Findings: return r.shared->findings.join(QStringLiteral("; "));
    case CallColumn::Rule: {
        QStringList named = r.shared->rules;
        named.removeAll(QString());
        return named.join(QStringLiteral("; "));
    }
    case CallColumn::CodePage: return r.file->codePage;
    }
    return {};
}

QVariant CallTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_view.size()) || index.column() >= m_columns.size())
        return {};
    const Stored &r = stored(index.row());
    const CallColumn column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (column == CallColumn::Line)
            return r.line > 0 ? QVariant(r.line) : QVariant(QString());
        return textOf(r, column);
    case Qt::ToolTipRole:
        // What a cell cuts short, whole: the path, every constant of the value, a long text.
        switch (column) {
        case CallColumn::File: {
            const CallSource &source = *r.file->source;
            if (source.path.isEmpty())
                return r.file->listed;
            return source.module.isEmpty() ? source.path : source.path + u'!' + source.module;
        }
        case CallColumn::Buttons: return r.shared->value;
        default: return textOf(r, column);
        }
    case Qt::TextAlignmentRole:
        if (column == CallColumn::Line)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case PathRole: return r.file->source->path;
    case OpensInEditorRole: return !r.fileRow && !r.file->source->path.isEmpty() && r.file->source->module.isEmpty();
    default: return {};
    }
}

QVariant CallTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? columnName(m_columns.at(section)) : QVariant();
    // A row is named by where its call stands, as a screen reader says it before the cells.
    if (section < 0 || section >= int(m_view.size()))
        return {};
    const Stored &r = stored(section);
    const QString line = r.line > 0 ? QStringLiteral("line %1").arg(r.line) : QString();
    const QString &file = r.file->listed;
    return file.isEmpty() ? line : line.isEmpty() ? file : file + QStringLiteral(", ") + line;
}

QString CallTableModel::shared(const QString &text)
{
    if (text.isEmpty())
        return {};
    auto found = m_texts.constFind(text);
    if (found == m_texts.cend())
        found = m_texts.insert(text, text);
    return *found;
}

const CallTableModel::Shared *CallTableModel::sharedOf(const CallRow &row)
{
    QString key = row.buttons;
    for (const QStringList *list : { &row.findings, &row.rules }) {
        key += u'\x1e';
        key += list->join(u'\x1f');
    }
    if (const Shared *found = m_sharedOf.value(key))
        return found;
    QStringList findings, rules;
    for (const QString &finding : row.findings)
        findings << shared(finding);
    for (const QString &rule : row.rules)
        rules << shared(rule);
    const Shared *made
        = &m_shared.emplace_back(Shared { shared(buttonsShown(row.call)), shared(row.buttons), findings, rules });
    m_sharedOf.insert(key, made);
    return made;
}

void CallTableModel::append(std::span<const std::span<const CallRow>> parts)
{
    const qsizetype from = qsizetype(m_rows.size());
    for (const std::span<const CallRow> &rows : parts)
        for (const CallRow &row : rows) {
            File *&file = m_fileOf[row.source.get()];
            if (!file) {
                auto made = std::make_unique<File>(File { row.source, shared(listedName(*row.source)),
                    shared(row.codePage), QString(), TextKey(listedName(*row.source)), int(m_files.size()), 0 });
                file = made.get();
                m_files.push_back(std::move(made));
            }
            const bool fileRow = row.call.offset < 0 && !row.aboutFile;
            if (fileRow) {
                file->unreadable = row.call.error.message;
                ++m_unreadableFiles;
            } else if (!row.aboutFile) {
                ++m_calls;
                if (!row.call.error.isEmpty())
                    ++m_unreadableCalls;
                if (!row.findings.isEmpty())
                    ++m_withFindings;
            }
            const bool call = !fileRow && !row.aboutFile;
            m_rows.push_back(Stored { file, sharedOf(row), row.prompt, shared(row.title), row.line, row.column,
                call ? file->calls++ : -1, row.call.offset, fileRow, row.aboutFile,
                call && !row.call.error.isEmpty() });
        }
    if (qsizetype(m_rows.size()) == from)
        return;

    // Shown at the end first, as they came; then, when the rows are sorted, each put in its place.
    std::vector<int> shownNow;
    for (qsizetype i = from; i < qsizetype(m_rows.size()); ++i)
        if (!m_onlyWithFindings || !m_rows[std::size_t(i)].shared->findings.isEmpty())
            shownNow.push_back(int(i));
    if (!shownNow.empty()) {
        beginInsertRows({}, int(m_view.size()), int(m_view.size() + shownNow.size() - 1));
        m_view.insert(m_view.end(), shownNow.begin(), shownNow.end());
    }
    if (!m_sorted || m_pendingSort) {
        for (qsizetype i = from; i < qsizetype(m_rows.size()); ++i)
            m_order.push_back(int(i));
        if (!shownNow.empty())
            endInsertRows();
        return;
    }
    if (!shownNow.empty())
        endInsertRows();
    relayout([this, from] {
        makeKeys();
        placeNewRows(from);
    });
}

void CallTableModel::relayout(const std::function<void()> &change)
{
    // The rows the view holds on to (the current one, the selection) follow their calls.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> ids;
    for (const QModelIndex &index : before)
        ids.push_back(m_view.at(std::size_t(index.row())));
    change();
    rebuildView(m_order);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int at = placeOf(ids[std::size_t(i)]);
        after << (at < 0 ? QModelIndex() : index(at, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool CallTableModel::less(int a, int b) const
{
    const bool keyed = textColumn(m_sortColumn);
    const auto ka = keyed ? &m_keys[std::size_t(a)] : nullptr, kb = keyed ? &m_keys[std::size_t(b)] : nullptr;
    const int c = compareRows(m_sortColumn, m_rows[std::size_t(a)], m_rows[std::size_t(b)], ka, kb, a, b);
    return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
}

void CallTableModel::makeKeys()
{
    if (!textColumn(m_sortColumn))
        return;
    for (qsizetype i = qsizetype(m_keys.size()); i < qsizetype(m_rows.size()); ++i)
        m_keys.push_back(keyFor(m_keyOf, textOf(m_rows[std::size_t(i)], m_sortColumn)));
}

void CallTableModel::placeNewRows(qsizetype from)
{
    // The new rows sorted among themselves, then each one found its place among the others by a
    // binary search: a few comparisons a row, and one pass to copy.
    std::vector<int> fresh;
    for (qsizetype i = from; i < qsizetype(m_rows.size()); ++i)
        fresh.push_back(int(i));
    const auto before = [this](int a, int b) { return less(a, b); };
    std::sort(fresh.begin(), fresh.end(), before);
    std::vector<int> merged;
    merged.reserve(m_order.size() + fresh.size());
    auto at = m_order.begin();
    for (int r : fresh) {
        const auto place = std::upper_bound(at, m_order.end(), r, before);
        merged.insert(merged.end(), at, place);
        merged.push_back(r);
        at = place;
    }
    merged.insert(merged.end(), at, m_order.end());
    m_order = std::move(merged);
}

void CallTableModel::rebuildView(const std::vector<int> &order)
{
    if (!m_onlyWithFindings) {
        m_view = order;
        return;
    }
    m_view.clear();
    for (int r : order)
        if (!m_rows[std::size_t(r)].shared->findings.isEmpty())
            m_view.push_back(r);
}

int CallTableModel::placeOf(int appended) const
{
    const auto found = std::find(m_view.begin(), m_view.end(), appended);
    return found == m_view.end() ? -1 : int(found - m_view.begin());
}

void CallTableModel::setOnlyWithFindings(bool on)
{
    if (on == m_onlyWithFindings)
        return;
    relayout([this, on] { m_onlyWithFindings = on; });
}

void CallTableModel::sort(int section, Qt::SortOrder order)
{
    if (section < 0 || section >= m_columns.size())
        return;
    const CallColumn column = m_columns.at(section);
    if (m_sorted && !m_pendingSort && column == m_sortColumn && order == m_sortOrder)
        return;
    if (m_sorted && !m_pendingSort && column == m_sortColumn) {
        // No two rows are equal: the other way round is the same order reversed.
        m_sortOrder = order;
        relayout([this] { std::reverse(m_order.begin(), m_order.end()); });
        return;
    }
    if (m_pendingSort)
        m_pendingSort->cancelled = true;
    m_pendingSort = nullptr;
    if (column != m_sortColumn) {
        // Letting go of a key a row takes a while: the sorter does it.
        m_sorter.start([keys = std::move(m_keys), keyOf = std::move(m_keyOf)] {});
        m_keys = {};
        m_keyOf = {};
    }
    m_sortColumn = column;
    m_sortOrder = order;
    m_sorted = true;

    if (qsizetype(m_rows.size()) > kSortedHere) {
        // The rows and what they are compared by, copied as they stand (the texts are shared, so
        // this is a count each); the rows that come meanwhile join at the end until it is done.
        auto job = std::make_shared<SortJob>();
        job->column = column;
        job->order = order;
        job->rows.reserve(m_rows.size());
        for (const Stored &r : m_rows)
            job->rows.push_back({ r.file, r.line, r.column });
        if (textColumn(column)) {
            job->texts.reserve(m_rows.size());
            for (const Stored &r : m_rows)
                job->texts.push_back(textOf(r, column));
        }
        m_pendingSort = job;
        // The model waits for the sorter as it goes, so the sorter may call it back.
        m_sorter.start([this, job] {
            const bool keyed = job->column != CallColumn::File && job->column != CallColumn::Line;
            if (keyed) {
                job->keys.reserve(job->texts.size());
                for (const QString &text : job->texts) {
                    if (job->cancelled)
                        return;
                    job->keys.push_back(keyFor(job->keyOf, text));
                }
            }
            job->sorted.resize(job->rows.size());
            std::iota(job->sorted.begin(), job->sorted.end(), 0);
            std::sort(job->sorted.begin(), job->sorted.end(), [&job, keyed](int a, int b) {
                const auto ka = keyed ? &job->keys[std::size_t(a)] : nullptr;
                const auto kb = keyed ? &job->keys[std::size_t(b)] : nullptr;
                const int c
                    = compareRows(job->column, job->rows[std::size_t(a)], job->rows[std::size_t(b)], ka, kb, a, b);
                return job->order == Qt::AscendingOrder ? c < 0 : c > 0;
            });
            if (!job->cancelled)
                QMetaObject::invokeMethod(
                    this, [this, job] { finishSort(job); }, Qt::QueuedConnection);
        });
        return;
    }
    relayout([this] {
        makeKeys();
        m_order.clear();
        placeNewRows(0);
    });
}

void CallTableModel::finishSort(const std::shared_ptr<SortJob> &job)
{
    if (job != m_pendingSort)
        return;
    m_pendingSort = nullptr;
    relayout([this, job] {
        // The rows that came while it ran take their places as any new row does.
        const qsizetype sortedRows = qsizetype(job->rows.size());
        m_keys = std::move(job->keys);
        m_keyOf = std::move(job->keyOf);
        m_order = std::move(job->sorted);
        makeKeys();
        placeNewRows(sortedRows);
    });
    emit sorted();
}

CallRow CallTableModel::row(int at) const
{
    const Stored &s = stored(at);
    CallRow row;
    row.source = s.file->source;
    row.line = s.line;
    row.column = s.column;
    row.prompt = s.prompt;
    row.buttons = s.shared->value;
    row.title = s.title;
    row.findings = s.shared->findings;
    row.rules = s.shared->rules;
    row.codePage = s.file->codePage;
    if (s.fileRow) {
        row.call.error = { -1, s.file->unreadable };
        return row;
    }
    if (s.aboutFile) {
        row.aboutFile = true;
        row.call.error = { -1, row.findings.value(0) };
        return row;
    }
    // The call read again from the same code, as the reader found it the first time: the n-th.
    const QString &code = s.file->source->code;
    QList<MsgBoxCall> calls = callsIn(code, s.ordinal + 1).calls;
    if (calls.size() <= s.ordinal || calls.at(s.ordinal).offset != s.offset)
        calls = callsIn(code).calls;
    for (qsizetype i = calls.size() > s.ordinal ? s.ordinal : 0; i < calls.size(); ++i)
        if (calls.at(i).offset == s.offset) {
            row.call = calls.at(i);
            return row;
        }
    for (const MsgBoxCall &call : std::as_const(calls))
        if (call.offset == s.offset)
            row.call = call;
    return row;
}

QString CallTableModel::pathAt(int at) const
{
    const Stored &s = stored(at);
    return s.fileRow || !s.file->source->module.isEmpty() ? QString() : s.file->source->path;
}

int CallTableModel::lineAt(int at) const { return stored(at).line; }

} // namespace tarnwell
