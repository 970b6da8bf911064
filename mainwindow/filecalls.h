#pragma once

// The calls of files and folders, read off the window's thread: the walk and the files on a pool
// of threads of its own, the rows of each file handed back on this object's thread in batches as
// they come, so that the list shows its first rows at once and the window never stalls.

#include "mainwindow/calltable.h"

#include <QMutex>
#include <QObject>
#include <QThreadPool>

#include <atomic>

namespace tarnwell {

// A file of the list as it names it: the file's name for a file given, its path below the folder
// for a file found in one (and below the folder's own name when several paths were given).
QString shownInList(const QString &found, const QStringList &paths);
// The NAME of "Calls — NAME": the file's or the folder's name, or the first and how many more.
QString listName(const QStringList &paths);
// Whether the list needs its File column: a folder, or more than one file.
bool listShowsFiles(const QStringList &paths);

class FileCalls : public QObject {
    Q_OBJECT
public:
    explicit FileCalls(QObject *parent = nullptr);
    // The files not yet begun are left; those being read are waited for.
    ~FileCalls() override;

    void start(const QStringList &paths);
    qsizetype filesFound() const { return m_filesFound; } // -1 while the folders are walked
    qsizetype filesRead() const { return m_filesRead; }
    bool done() const { return m_done; }

signals:
    // The rows of each file read since the last, as the reading made them: handed on whole, not
    // copied into one list on the window's thread.
    void rowsRead(const QList<QList<tarnwell::CallRow>> &files);
    void progressed(); // the counts above changed
    void finished();

private:
    void deliver();

    QThreadPool m_pool;
    std::atomic<bool> m_stopping = false;
    QMutex m_mutex;                  // guards the three below
    QList<QList<CallRow>> m_pending; // the rows of each file read and not yet handed back
    bool m_delivering = false;
    qsizetype m_walkedFiles = -1;
    // On this object's thread:
    qsizetype m_filesFound = -1, m_filesRead = 0;
    bool m_done = false;
};

} // namespace tarnwell
