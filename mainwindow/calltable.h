#pragma once

// The calls of a piece of code or of files, one row a call, as the list of calls shows them: the
// rows made from what the reader finds (on any thread: they are plain values), the table model
// over them, and the filter that keeps the calls with findings. QtCore alone, so that all of it
// runs in a test without a display.

#include "project/checker.h"
#include "reader/call.h"
#include "reader/rules.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tarnwell {

// The code a call was read from: kept once for all its calls, so that a row read into the window
// says where in that code something stands.
struct CallSource {
    QString file; // as the list names it: relative to the folder opened; empty for the clipboard
    QString code; // the code the calls were found in (what is not code blanked, at the same offsets)
};

struct CallRow {
    std::shared_ptr<const CallSource> source;
    MsgBoxCall call; // default (offset -1) for a file that cannot be read
    int line = 0, column = 0;
    QString prompt, buttons, title; // in words: the value, or why it is not known
    QStringList findings;           // in words
};

// The rows of the calls found in the code, in order, with the findings of --check's rules in the
// context given (by default: code in Unicode, as the clipboard holds it).
QList<CallRow> rowsOf(
    const std::shared_ptr<const CallSource> &source, const QList<MsgBoxCall> &calls, const RuleContext &context = {});

// The one row of a file or folder that cannot be read: it says why, as its finding and as the
// error a read of it gives.
QList<CallRow> unreadableRow(const QString &shownAs, const QString &why);
// The rows of a file the checker read, its findings among them; a file that cannot be read gives
// one row that says why.
QList<CallRow> rowsOfChecked(const CheckedFile &file, const QString &shownAs);
// A file or a project file checked as --check checks it (in its project, its code page found or
// given) and its rows. Safe on any thread.
QList<CallRow> rowsOfFile(const QString &path, const QString &shownAs, std::optional<int> codePage = std::nullopt);

// What a row shows in a cell of each column.
enum class CallColumn { File, Line, Prompt, Buttons, Title, Findings };
inline constexpr CallColumn kCallColumns[] = { CallColumn::File, CallColumn::Line, CallColumn::Prompt,
    CallColumn::Buttons, CallColumn::Title, CallColumn::Findings };
QString columnName(CallColumn column);

class CallTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void append(const QList<CallRow> &rows);
    const CallRow &row(int at) const { return m_rows.at(at); }
    qsizetype withFindings() const { return m_withFindings; }

private:
    QList<CallRow> m_rows;
    qsizetype m_withFindings = 0;
};

// The model sorted by any column and, when asked, filtered to the calls with findings. Calls of
// one piece of code (the clipboard's, one file's) leave the File column out altogether, so that
// neither the eye nor a screen reader meets a column that says nothing.
class CallFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit CallFilter(bool showsFiles, QObject *parent = nullptr);
    void setOnlyWithFindings(bool on);
    bool onlyWithFindings() const { return m_onlyWithFindings; }
    // The column of this model that shows the column; -1 for the File column left out.
    int columnOf(CallColumn column) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool m_showsFiles;
    bool m_onlyWithFindings = false;
};

} // namespace tarnwell
