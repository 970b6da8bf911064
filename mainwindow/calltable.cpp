#include "mainwindow/calltable.h"

#include "reader/meaning.h"
#include "source/sourcefile.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>

namespace tarnwell {
namespace {

// A cell is one line: the line breaks of a prompt show as the symbol for them, a tab as a blank.
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\u21b5"));
    text.replace(u'\n', u'\u21b5');
    text.replace(u'\r', u'\u21b5');
    text.replace(u'\t', u' ');
    return text;
}

QString inWords(const ReadValue<QString> &value) { return value.value ? oneLine(*value.value) : value.unknown; }

QString buttonsInWords(const MsgBoxCall &call)
{
    if (!call.buttons.value)
        return call.buttons.unknown;
    const ButtonsMeaning meaning = meaningOf(*call.buttons.value);
    QStringList said { meaning.parts.join(QStringLiteral(" + ")) };
    said << meaning.odd;
    said.removeAll(QString());
    return said.join(QStringLiteral("; "));
}

// The findings of a call in words: the rules' messages; a call the reader cannot read is one too.
QStringList findingsInWords(const MsgBoxCall &call, QStringView code, const RuleContext &context)
{
    if (!call.error.isEmpty())
        return { QStringLiteral("the call cannot be read: ") + call.error.message };
    QStringList words;
    for (const Finding &finding : findingsOf(call, code, context))
        words << finding.message;
    return words;
}

} // namespace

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
        row.findings = findingsInWords(call, source->code, context);
        rows.append(row);
    }
    return rows;
}

QList<CallRow> unreadableRow(const QString &shownAs, const QString &why)
{
    CallRow row;
    row.source = std::make_shared<const CallSource>(CallSource { shownAs, QString() });
    row.call.error = { -1, shownAs + QStringLiteral(" cannot be read: ") + why };
    row.findings << QStringLiteral("cannot be read: ") + why;
    return { row };
}

QList<CallRow> rowsOfChecked(const CheckedFile &file, const QString &shownAs)
{
    if (!file.error.isEmpty())
        return unreadableRow(shownAs, file.error);
    auto source = std::make_shared<CallSource>();
    // A document's module as Excel names a workbook's macros: Book.xlsm!Module1.
    source->file = file.module.isEmpty() ? shownAs : shownAs + u'!' + file.module;
    source->code = file.code;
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
            row.line = f.at.line;
            row.column = f.at.column;
            row.findings << f.finding.message;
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
        for (const Finding &f : c.findings)
            row.findings << f.message;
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
    }
    Q_UNREACHABLE();
}

int CallTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int CallTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::size(kCallColumns));
}

QVariant CallTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CallRow &r = m_rows.at(index.row());
    const CallColumn column = kCallColumns[index.column()];
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case CallColumn::File: return r.source->file;
    case CallColumn::Line: return r.line > 0 ? QVariant(r.line) : QVariant(QString());
    case CallColumn::Prompt: return r.prompt;
    case CallColumn::Buttons: return r.buttons;
    case CallColumn::Title: return r.title;
    case CallColumn::Findings: return r.findings.join(QStringLiteral("; "));
    }
    return {};
}

QVariant CallTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < int(std::size(kCallColumns)) ? columnName(kCallColumns[section]) : QVariant();
    // A row is named by where its call stands, as a screen reader says it before the cells.
    if (section < 0 || section >= m_rows.size())
        return {};
    const CallRow &r = m_rows.at(section);
    const QString line = r.line > 0 ? QStringLiteral("line %1").arg(r.line) : QString();
    return r.source->file.isEmpty() ? line
        : line.isEmpty()            ? r.source->file
                                    : r.source->file + QStringLiteral(", ") + line;
}

void CallTableModel::append(const QList<CallRow> &rows)
{
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(rows);
    for (const CallRow &r : rows)
        if (!r.findings.isEmpty())
            ++m_withFindings;
    endInsertRows();
}

CallFilter::CallFilter(bool showsFiles, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_showsFiles(showsFiles)
{
    setDynamicSortFilter(true);
}

void CallFilter::setOnlyWithFindings(bool on)
{
    if (on == m_onlyWithFindings)
        return;
    m_onlyWithFindings = on;
    invalidateFilter();
}

int CallFilter::columnOf(CallColumn column) const
{
    if (m_showsFiles)
        return int(column);
    return column == CallColumn::File ? -1 : int(column) - 1;
}

bool CallFilter::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return m_showsFiles || kCallColumns[sourceColumn] != CallColumn::File;
}

bool CallFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    if (!m_onlyWithFindings)
        return true;
    const auto *model = static_cast<const CallTableModel *>(sourceModel());
    return !model->row(sourceRow).findings.isEmpty();
}

bool CallFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = static_cast<const CallTableModel *>(sourceModel());
    const CallRow &a = model->row(left.row());
    const CallRow &b = model->row(right.row());
    const CallColumn column = kCallColumns[left.column()];
    // Texts as a person orders them (Ä beside A, 10 after 9); ties by where the calls stand, so that
    // the order never depends on which file was read first.
    static thread_local const QCollator collator = [] {
        // The C locale's collator orders by code points alone, numbers and case included.
        const QLocale locale
            = QLocale().language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale();
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    if (column != CallColumn::File && column != CallColumn::Line) {
        const int byText = collator.compare(
            model->data(left, Qt::DisplayRole).toString(), model->data(right, Qt::DisplayRole).toString());
        if (byText != 0)
            return byText < 0;
    }
    if (column == CallColumn::Line && a.line != b.line)
        return a.line < b.line;
    // Rows of one file share its source: no need to compare its name with itself.
    if (a.source != b.source)
        if (const int byFile = collator.compare(a.source->file, b.source->file); byFile != 0)
            return byFile < 0;
    if (a.line != b.line)
        return a.line < b.line;
    return a.column < b.column;
}

} // namespace tarnwell
