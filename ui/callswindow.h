#pragma once

// The list of calls: a table of the calls of the clipboard or of files, one row a call, sorted by
// any column and filtered to the calls with findings, with the keyboard alone as well as the
// pointer. Enter or a double click on a row hands its call to the main window, and the list stays
// open for the next one; Ctrl+Enter opens the file at the call in the user's editor. The columns'
// widths, order and sort are kept between runs, one layout for each kind of list.

#include "mainwindow/calltable.h"
#include "mainwindow/desktopservices.h"
#include "mainwindow/filecalls.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QAction;
class QCheckBox;
class QFontMetrics;
class QLabel;
class QTimer;
class QTableView;

namespace tarnwell {

// A path cut to the width in its middle, among its folders: the file's name (and a document's
// module after it) always shown whole where it fits at all.
QString elidedPath(const QString &path, const QFontMetrics &metrics, int width);

// Draws the File column's cells with elidedPath.
class PathDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Public: what a cell shows, for tests and the view alike.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

class CallsWindow : public QWidget {
    Q_OBJECT
public:
    // Its parts' object names, for tests and assistive technology.
    static constexpr const char *kTableName = "CallsTable";
    static constexpr const char *kFilterName = "OnlyWithFindings";
    static constexpr const char *kProgressName = "CallsProgress";
    static constexpr const char *kOpenActionName = "OpenInEditor";

    CallsWindow(const QString &name, CallList of, DesktopServices &services, QWidget *owner);
    ~CallsWindow() override;

    // The calls already read (the clipboard's).
    void show(const QList<CallRow> &rows);
    // The calls of files and folders, read off this thread; the rows come in as they are read.
    void showFiles(const QStringList &paths);

    QTableView *table() const { return m_table; }
    CallTableModel *model() const { return m_model; }
    const FileCalls *reading() const { return m_reading; }
    // Every row read has reached the table.
    bool allListed() const;
    // The settings key of the layout of this kind of list.
    QString layoutKey() const;

signals:
    void callChosen(const tarnwell::CallRow &row);
    void allRowsListed();

private:
    void open();
    void add(const QList<CallRow> &rows);
    void takeSome(); // of the rows read, as many as a short turn of the event loop takes
    void shown();    // rows have come into the table
    void sortBy(int column);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void chooseCurrent();
    void openCurrent();
    void updateProgress();
    void shareWidths();
    void restoreLayout();
    void showColumnMenu(const QPoint &at);

    CallList m_of;
    DesktopServices &m_services;
    CallTableModel *m_model;
    QTableView *m_table;
    QCheckBox *m_onlyWithFindings;
    QLabel *m_progress;
    QAction *m_openAction = nullptr;
    FileCalls *m_reading = nullptr;
    QList<QList<CallRow>> m_incoming; // rows read, not yet in the table
    qsizetype m_incomingTaken = 0;    // of the first of them
    bool m_taking = false;            // rows are waiting for the timer below
    QTimer *m_taker = nullptr;        // takes some of them at the next turn
    bool m_widthsShared = false;      // by the content of the first rows, or as the user left them
    bool m_autoSizing = false;
    bool m_userLayout = false; // the user changed a width, the order or the sort
};

} // namespace tarnwell
