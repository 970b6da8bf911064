#include "mainwindow/filecalls.h"

#include "source/sourcefile.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>

namespace tarnwell {

QString shownInList(const QString &found, const QStringList &paths)
{
    // Named below the path given that holds it; a folder's own name first when there are several.
    const QString path = QDir::fromNativeSeparators(found);
    for (const QString &given : paths) {
        const QString root = QDir::fromNativeSeparators(given);
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        if (path != root && path.startsWith(prefix)) {
            const QString below = QDir::toNativeSeparators(path.mid(prefix.size()));
            return paths.size() > 1 ? QDir::toNativeSeparators(QFileInfo(root).fileName() + u'/') + below : below;
        }
    }
    return QFileInfo(found).fileName();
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
    // The reading thread ends with its work: none is left idle to outlive the list at the
    // program's end (Windows' exit waited on one under Wine).
    m_pool.setExpiryTimeout(0);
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
        const auto handOver = [this](std::optional<QList<CallRow>> file, qsizetype files) {
            QMutexLocker lock(&m_mutex);
            if (m_walkedFiles < 0)
                m_walkedFiles = files;
            if (file)
                m_pending.append(std::move(*file));
            if (!m_delivering) {
                m_delivering = true;
                QMetaObject::invokeMethod(this, &FileCalls::deliver, Qt::QueuedConnection);
            }
        };
        // The core's checker reads the files into their projects; each file's rows are handed over
        // as soon as it is checked.
        CheckRequest request;
        request.paths = paths;
        request.cancel = &m_stopping;
        // One core is left to the window, whose turns would wait on a reading thread otherwise.
        request.threads = std::max(1, QThread::idealThreadCount() - 1);
        const CheckReport report
            = checkPaths(request, [&](const CheckReport &report, const CheckedFile &file, qsizetype) {
                  if (!m_stopping)
                      handOver(rowsOfChecked(file, shownInList(file.path, paths)), report.fileCount);
              });
        handOver(std::nullopt, report.fileCount);
    });
}

void FileCalls::deliver()
{
    // All that was read since the last turn: the list takes of it as much as a turn has room for.
    QList<QList<CallRow>> files;
    {
        QMutexLocker lock(&m_mutex);
        files.swap(m_pending);
        m_filesFound = m_walkedFiles;
        m_delivering = false;
    }
    m_filesRead += files.size();
    const bool nowDone = !m_done && m_filesFound >= 0 && m_filesRead == m_filesFound;
    m_done = m_done || nowDone;
    if (!files.isEmpty())
        emit rowsRead(files);
    emit progressed();
    if (nowDone)
        emit finished();
}

} // namespace tarnwell
