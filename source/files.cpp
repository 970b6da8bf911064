/*
 * Turns paths into one list of files to read, in the order given; problems met on the way become
 * entries with a reason, and the walk goes on. filesToRead tells files from folders and passes
 * both to a single Walk, whose sets last across all the paths, so that a file reached twice is
 * listed once, under the path met first. The name filter applies only inside folders.
 */
#include "source/sourcefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

// Deeper than any project; on a system that hides its links from us, a loop ends here.
constexpr int deepest = 64;

class Walk {
public:
    QList<FoundFile> found;

    void take(const QString &path, const QFileInfo &info)
    {
        // The key has links resolved, so two names of one file share it. It is empty when the path
        // cannot be resolved; such paths are listed every time, not taken for duplicates of each
        // other.
        const QString key = info.canonicalFilePath();
        if (key.isEmpty() || !m_files.contains(key)) {
            m_files.insert(key);
            found.append({ path, {} });
        }
    }

    void folder(const QString &path, const QFileInfo &info, int depth)
    {
        const QString key = info.canonicalFilePath();
        // Must come before the m_folders test: an ancestor is in both sets, and the other order
        // would skip a loop silently. With a/b/up linking to a, the key of a is found here.
        if (m_ancestors.contains(key)) {
            found.append({ path, u"a loop of symbolic links: this folder is inside itself"_s });
            return;
        }
        if (m_folders.contains(key))
            return; // reached before by another way: its files are listed already
        if (depth > deepest) {
            found.append({ path, u"folders nested deeper than %1 levels"_s.arg(deepest) });
            return;
        }
        if (!info.isReadable() || !info.isExecutable()) {
            found.append({ path, u"the folder cannot be read"_s });
            return;
        }
        m_folders.insert(key);
        m_ancestors.insert(key);
        QFileInfoList entries = QDir(path).entryInfoList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
        // Sorted by UTF-16 code unit, so the result does not hang on the file system's order:
        // B.bas comes before a.bas.
        std::sort(entries.begin(), entries.end(),
            [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
        const QString prefix = path.endsWith(u'/') || path.endsWith(separator(path)) ? path : path + separator(path);
        for (const QFileInfo &entry : std::as_const(entries)) {
            const QString entryPath = prefix + entry.fileName();
            if (entry.isDir()) {
                folder(entryPath, entry, depth + 1);
                continue;
            }
            if (!isVbFileName(entry.fileName()))
                continue;
            if (entry.isSymLink() && !entry.exists())
                found.append({ entryPath, u"a symbolic link to nothing, or to a loop of links"_s });
            else if (!entry.isFile())
                found.append({ entryPath, u"not a regular file"_s });
            else if (!entry.isReadable())
                found.append({ entryPath, u"the file cannot be read"_s });
            else
                take(entryPath, entry);
        }
        // Left in, a link to a finished sibling would be reported as a loop instead of skipped.
        m_ancestors.remove(key);
    }

private:
    // Paths written with backslashes go on with them.
    static QChar separator(const QString &path)
    {
#ifdef Q_OS_WIN
        if (path.contains(u'\\') && !path.contains(u'/'))
            return u'\\';
#else
        Q_UNUSED(path);
#endif
        return u'/';
    }

    QSet<QString> m_files;
    QSet<QString> m_folders;
    QSet<QString> m_ancestors;
};

} // namespace

QList<FoundFile> filesToRead(const QStringList &paths)
{
    Walk walk;
    for (const QString &path : paths) {
        if (path == u"-") {
            walk.found.append({ path, {} });
            continue;
        }
        const QFileInfo info(path);
        // Tested first because exists() follows links and is false for a dangling one too.
        if (info.isSymLink() && !info.exists())
            walk.found.append({ path, u"a symbolic link to nothing, or to a loop of links"_s });
        else if (!info.exists())
            walk.found.append({ path, u"no such file or folder"_s });
        else if (info.isDir())
            walk.folder(path, info, 0);
        else
            walk.take(path, info); // named, so read whatever it is: a pipe as well as a file
    }
    return walk.found;
}

} // namespace tarnwell
