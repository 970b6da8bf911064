#pragma once

// The list of calls: a table of the calls of the clipboard or of files, one row a call, sorted by
// any column and filtered to the calls with findings, with the keyboard alone as well as the
// pointer. Enter or a double click on a row hands its call to the main window, and the list stays
// open for the next one.

#include "mainwindow/calltable.h"
#include "mainwindow/filecalls.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QTableView;

namespace tarnwell {

class CallsWindow : public QWidget {
    Q_OBJECT
public:
    // Its parts' object names, for tests and assistive technology.
    static constexpr const char *kTableName = "CallsTable";
    static constexpr const char *kFilterName = "OnlyWithFindings";
    static constexpr const char *kProgressName = "CallsProgress";

    CallsWindow(const QString &name, bool showsFiles, QWidget *owner);

    // The calls already read (the clipboard's).
    void show(const QList<CallRow> &rows);
    // The calls of files and folders, read off this thread; the rows come in as they are read.
    void showFiles(const QStringList &paths);

    QTableView *table() const { return m_table; }
    const FileCalls *reading() const { return m_reading; }

signals:
    void callChosen(const tarnwell::CallRow &row);

private:
    void open();
    void add(const QList<CallRow> &rows);
    void sortBy(int column);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void chooseCurrent();
    void updateProgress();

    CallTableModel *m_model;
    CallFilter *m_filter;
    QTableView *m_table;
    QCheckBox *m_onlyWithFindings;
    QLabel *m_progress;
    FileCalls *m_reading = nullptr;
};

} // namespace tarnwell
