/*
 * Walks the given paths and reads the calls of the files found on a thread pool, then hands the
 * rows to the owning object's thread in batches. The task queued by start records the file count
 * and calls readAll, whose workers share one index and append each file's rows to m_pending under
 * m_mutex. An append that finds no delivery under way queues deliver, which queues itself again
 * while rows remain. The end is recognised by counting, so a file must hand over exactly one
 * entry, even when it is unreadable.
 */
#include "mainwindow/filecalls.h"

#include "source/sourcefile.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace tarnwell {

QList<ListedFile> filesToList(const QStringList &paths)
{
    QList<ListedFile> listed;
    for (const FoundFile &found : filesToRead(paths)) {
        ListedFile file { found.path, QFileInfo(found.path).fileName(), found.error };
        // Named below the path given that holds it; a folder's own name first when there are several.
        for (const QString &given : paths) {
            const QString root = QDir::fromNativeSeparators(given);
            const QString path = QDir::fromNativeSeparators(found.path);
            const QString prefix = root.endsWith(u'/') ? root : root + u'/';
            // The slash added to the root keeps siblings apart: given /src, the path /src/a.bas is
            // shown as a.bas, while /src2/a.bas does not match.
            if (path != root && path.startsWith(prefix)) {
                const QString below = QDir::toNativeSeparators(path.mid(prefix.size()));
                file.shownAs
                    = paths.size() > 1 ? QDir::toNativeSeparators(QFileInfo(root).fileName() + u'/') + below : below;
                break;
            }
        }
        listed.append(file);
    }
    return listed;
}

QString listName(const QStringList &paths)
{
    if (paths.isEmpty())
        return {};
    const QFileInfo first(paths.first());
    const QString name
        = first.fileName().isEmpty() ? QDir::toNativeSeparators(first.absoluteFilePath()) : first.fileName();
    return paths.size() == 1 ? name : QStringLiteral("%1 and %L2 more").arg(name).arg(paths.size() - 1);
}

bool listShowsFiles(const QStringList &paths)
{
    return paths.size() > 1 || (paths.size() == 1 && QFileInfo(paths.first()).isDir());
}

FileCalls::FileCalls(QObject *parent)
    : QObject(parent)
{
}

FileCalls::~FileCalls()
{
    // Set before the wait so that workers claim no further file; the tasks use this object's
    // members and must end before those go.
    m_stopping = true;
    m_pool.waitForDone();
}

void FileCalls::start(const QStringList &paths)
{
    m_pool.start([this, paths] {
        const QList<ListedFile> files = filesToList(paths);
        {
            QMutexLocker lock(&m_mutex);
            // Recorded before any file is read, so a delivery holding the last rows also sees the
            // total to compare them with.
            m_walkedFiles = files.size();
        }
        readAll(files);
    });
}

void FileCalls::readAll(const QList<ListedFile> &files)
{
    const auto shared = std::make_shared<const QList<ListedFile>>(files);
    const auto next = std::make_shared<std::atomic<qsizetype>>(0);
    const auto handOver = [this](std::optional<QList<CallRow>> file) {
        QMutexLocker lock(&m_mutex);
        if (file)
            m_pending.append(std::move(*file));
        if (!m_delivering) {
            m_delivering = true;
            QMetaObject::invokeMethod(this, &FileCalls::deliver, Qt::QueuedConnection);
        }
    };
    if (files.isEmpty()) {
        // An empty hand-over still queues one delivery, which finds 0 files read of 0 and emits
        // finished.
        handOver(std::nullopt);
        return;
    }
    const int workers = std::max(1, std::min(QThread::idealThreadCount(), int(files.size())));
    m_pool.setMaxThreadCount(workers);
    for (int w = 0; w < workers; ++w) {
        m_pool.start([this, shared, next, handOver] {
            // The atomic increment gives each index to one worker, so a slow file holds up no
            // other worker.
            for (qsizetype i; !m_stopping && (i = (*next)++) < shared->size();) {
                const ListedFile &file = shared->at(i);
                handOver(file.error.isEmpty() ? rowsOfFile(file.path, file.shownAs)
                                              : unreadableRow(file.shownAs, file.error));
            }
        });
    }
}

void FileCalls::deliver()
{
    // A turn of the window's event loop takes so many rows at most: a list that has fallen behind
    // catches up over several turns, each short, instead of stalling the window in one.
    constexpr qsizetype kMostRowsATurn = 2000;
    QList<CallRow> rows;
    qsizetype files = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The limit is tested between files and a file is never split: with 1990 rows taken, a
        // file of 50 still goes in.
        while (files < m_pending.size() && rows.size() < kMostRowsATurn)
            rows.append(std::move(m_pending[files++]));
        m_pending.remove(0, files);
        m_filesFound = m_walkedFiles;
        // Decided under the lock, so a worker appending afterwards either finds a delivery queued
        // or queues one itself.
        m_delivering = !m_pending.isEmpty();
        if (m_delivering)
            QMetaObject::invokeMethod(this, &FileCalls::deliver, Qt::QueuedConnection);
    }
    m_filesRead += files;
    const bool nowDone = !m_done && m_filesFound >= 0 && m_filesRead == m_filesFound;
    m_done = m_done || nowDone;
    if (!rows.isEmpty())
        emit rowsRead(rows);
    emit progressed();
    if (nowDone)
        emit finished();
}

} // namespace tarnwell
