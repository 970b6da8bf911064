#pragma once

// The calls of a piece of code or of files, one row a call, as the list of calls shows them: the
// rows made from what the reader finds (on any thread: they are plain values), and the table model
// over them, which keeps them sorted by any column and, when asked, to the calls with findings.
// QtCore alone, so that all of it runs in a test without a display.
//
// The model is made for a whole project at once (hundreds of thousands of calls): a row keeps its
// texts shared with every other row that shows the same (the Buttons words, a title, a file's
// name, the findings), not the call itself, which is read again from its code when a row is
// chosen; a sort makes each row's key once, off the window's thread when there are many; rows that
// come in later go straight to their place.

#include "project/checker.h"
#include "reader/call.h"
#include "reader/rules.h"

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tarnwell {

// The code a call was read from: kept once for all its calls, so that a row read into the window
// says where in that code something stands.
struct CallSource {
    QString file;      // as the list names it: relative to the folder opened; empty for the clipboard
    QString code;      // the code the calls were found in (what is not code blanked, at the same offsets)
    QString path {};   // the file on disk, whole; empty for the clipboard
    QString module {}; // a document's module the code is (Book.xlsm!Module1); empty for a file of code
};

// The file as the list names it, a document's module after it: "sub/Book.xlsm!Module1".
QString listedName(const CallSource &source);
// The same without the folders: "Book.xlsm!Module1", "Module1.bas".
QString shownName(const CallSource &source);

struct CallRow {
    std::shared_ptr<const CallSource> source;
    MsgBoxCall call; // default (offset -1) for a file that cannot be read
    int line = 0, column = 0;
    QString prompt, buttons, title; // in words: the value, or why it is not known
    QStringList findings;           // in words
    QStringList rules;              // the rule of each finding, in the same order
    QString codePage;               // the code page the file was read in ("Windows-1252"); empty for the clipboard
    bool aboutFile = false;         // a finding of the file as a whole (its encoding), at no call
};

// The Buttons of a row as the list shows them: what is not a default ("vbQuestion + vbYesNo"), or
// why the value is not known. The whole value, defaults included, is the row's buttons.
QString buttonsShown(const MsgBoxCall &call);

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
// The rule ids stand before the findings, whose long words take the rest of the width.
enum class CallColumn { File, Line, Prompt, Buttons, Title, Rule, Findings, CodePage };
inline constexpr CallColumn kCallColumns[] = { CallColumn::File, CallColumn::Line, CallColumn::Prompt,
    CallColumn::Buttons, CallColumn::Title, CallColumn::Rule, CallColumn::Findings, CallColumn::CodePage };
QString columnName(CallColumn column);

// A text's place in the order a person reads it (Ä beside A, 10 after 9, case aside), made once
// for comparing many times: ICU's sort key; on Windows, whose sort keys Wine does not make, the text
// itself, compared by the system's collator.
class TextKey {
public:
    explicit TextKey(const QString &text);
    int compare(const TextKey &other) const;

private:
#if defined(Q_OS_WIN)
    QString m_text;
#else
    QCollatorSortKey m_key;
#endif
};

// What the list is of: the clipboard's code (no file, no code page), one file (no File column), or
// files and folders. A column that would say nothing is left out altogether, for the eye and for a
// screen reader.
enum class CallList { Clipboard, OneFile, Files };

class CallTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The roles beyond the toolkit's: the row's whole path (the File column's tooltip says it), and
    // whether the call can be opened in an editor (a file of code, not a document's module).
    enum Role { PathRole = Qt::UserRole + 1, OpensInEditorRole };

    explicit CallTableModel(CallList of = CallList::Files, QObject *parent = nullptr);
    ~CallTableModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Stable: equal rows stay in the order of where their calls stand. With many rows whose keys
    // are not made yet, the sort runs off this thread and the rows take their places when it ends
    // (sorted() says so); meanwhile the order shown stays, and rows that come in join at the end.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool sorting() const { return m_pendingSort != nullptr; }

    // The column of this model that shows the column; -1 for one left out.
    int columnOf(CallColumn column) const;
    CallColumn columnAt(int section) const { return m_columns.at(section); }

    void append(const QList<CallRow> &rows) { append({ std::span(rows.constData(), rows.size()) }); }
    // The rows of several files, or of parts of them, as one change of the table: a change costs
    // the view a pass over all its rows, however few come.
    void append(std::initializer_list<std::span<const CallRow>> parts)
    {
        append(std::span(parts.begin(), parts.size()));
    }
    void append(std::span<const std::span<const CallRow>> parts);
    void setOnlyWithFindings(bool on);
    bool onlyWithFindings() const { return m_onlyWithFindings; }

    // The row shown at this place, its call read again from its code.
    CallRow row(int at) const;
    // Where the call of the row shown there stands, on disk: the path and the line; no path for
    // the clipboard's calls and for a document's.
    QString pathAt(int at) const;
    int lineAt(int at) const;
    // The place the row once appended as the n-th is shown at now; -1 when the filter hides it.
    int placeOf(int appended) const;
    int appendedAt(int at) const { return m_view.at(at); }

    qsizetype calls() const { return m_calls; } // unreadable ones included
    qsizetype unreadableCalls() const { return m_unreadableCalls; }
    qsizetype unreadableFiles() const { return m_unreadableFiles; }
    qsizetype withFindings() const { return m_withFindings; }     // calls only
    qsizetype files() const { return qsizetype(m_files.size()); } // files with a row

signals:
    void sorted(); // an off-thread sort has put the rows in their places

private:
    struct File;
    struct Shared;
    struct Stored;
    struct SortJob;
    const Stored &stored(int at) const;
    QString textOf(const Stored &row, CallColumn column) const;
    static bool textColumn(CallColumn column);
    bool less(int a, int b) const; // appended indices, by the sort in force
    void makeKeys();               // the keys of the rows that have none yet, on this thread
    void placeNewRows(qsizetype from);
    void rebuildView(const std::vector<int> &order);
    void finishSort(const std::shared_ptr<SortJob> &job);
    void relayout(const std::function<void()> &change);
    QString shared(const QString &text);
    const Shared *sharedOf(const CallRow &row);

    CallList m_of;
    QList<CallColumn> m_columns;
    std::vector<std::unique_ptr<File>> m_files;
    QHash<const CallSource *, File *> m_fileOf;
    std::deque<Stored> m_rows; // in the order appended; a deque, so that growing moves none
    std::vector<int> m_order;  // every row, sorted
    std::vector<int> m_view;   // the rows shown: m_order, filtered
    bool m_onlyWithFindings = false;
    QHash<QString, QString> m_texts; // one copy of each text many rows show
    std::deque<Shared> m_shared;
    QHash<QString, const Shared *> m_sharedOf;

    CallColumn m_sortColumn = CallColumn::Line;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sorted = false;
    std::vector<TextKey> m_keys; // of the text column sorted by, for each row with one
    QHash<QString, TextKey> m_keyOf;
    std::shared_ptr<SortJob> m_pendingSort;
    QThreadPool m_sorter;

    qsizetype m_calls = 0, m_unreadableCalls = 0, m_unreadableFiles = 0, m_withFindings = 0;
};

} // namespace tarnwell
