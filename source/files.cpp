#include "source/sourcefile.h"

#include "source/filename.h"
#include "source/officedocument.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

// Deeper than any project; on a system that hides its links from us, a loop ends here.
constexpr int deepest = 64;

// What a file or a folder is, whatever way it was reached: the device and the inode where the
// system has them, else its canonical path.
struct FileId {
    quint64 device = 0, inode = 0;
    QString key;
    bool operator==(const FileId &o) const = default;
};
size_t qHash(const FileId &id, size_t seed = 0) { return qHashMulti(seed, id.device, id.inode, id.key); }

// One entry of a folder's listing.
struct Entry {
    enum Type { Folder, File, NoTarget, Other };
    QString name;
    Type type = Other;
    FileId id;         // of a file
    bool link = false; // a symbolic link to it
};

struct Listing {
    bool readable = false;
    FileId id; // of the folder
    QList<Entry> entries;
};

bool isRepositoryMarker(QStringView name) { return name == u".git" || name == u".hg" || name == u".svn"; }

#ifndef Q_OS_WIN

FileId idOf(const struct stat &st) { return { quint64(st.st_dev), quint64(st.st_ino), {} }; }

Entry::Type typeOf(const struct stat &st)
{
    return S_ISDIR(st.st_mode) ? Entry::Folder : S_ISREG(st.st_mode) ? Entry::File : Entry::Other;
}

// The folder's entries from one readdir pass: the type and inode come with each name, so that only
// links (and file systems that do not say the type) cost a stat.
Listing listFolder(const QString &path)
{
    Listing listing;
    const QByteArray encoded = fileNameBytes(path);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return listing;
    struct stat folder;
    DIR *dir = ::fstat(fd, &folder) == 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        ::close(fd);
        return listing;
    }
    listing.readable = true;
    listing.id = idOf(folder);
    while (const dirent *d = ::readdir(dir)) {
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        Entry entry;
        entry.name = fileNameFromBytes(name);
        const bool wanted = d->d_type == DT_DIR || isCodeFileName(entry.name) || isProjectFileName(entry.name)
            || isRepositoryMarker(entry.name);
        if (!wanted && d->d_type != DT_LNK && d->d_type != DT_UNKNOWN)
            continue;
        unsigned char type = d->d_type;
        struct stat st;
        if (type == DT_UNKNOWN) {
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : 0;
            entry.id = idOf(st);
        }
        if (type == DT_DIR) {
            entry.type = Entry::Folder;
        } else if (type == DT_REG) {
            entry.type = Entry::File;
            if (entry.id.inode == 0)
                entry.id = { quint64(folder.st_dev), quint64(d->d_ino), {} };
        } else if (type == DT_LNK) {
            entry.link = true;
            if (::fstatat(fd, name, &st, 0) != 0) {
                entry.type = Entry::NoTarget;
            } else {
                entry.type = typeOf(st);
                entry.id = idOf(st);
            }
        } else {
            entry.type = Entry::Other;
        }
        if (entry.type != Entry::Folder && !wanted)
            continue;
        listing.entries.append(std::move(entry));
    }
    ::closedir(dir);
    return listing;
}

std::optional<std::pair<Entry::Type, FileId>> statPath(const QString &path)
{
    struct stat st;
    if (::stat(fileNameBytes(path).constData(), &st) != 0)
        return std::nullopt;
    return std::pair { typeOf(st), idOf(st) };
}

#else

Listing listFolder(const QString &path)
{
    Listing listing;
    const QFileInfo info(path);
    if (!info.isReadable() || !info.isExecutable())
        return listing;
    listing.readable = true;
    listing.id.key = info.canonicalFilePath();
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &e : entries) {
        Entry entry;
        entry.name = e.fileName();
        entry.link = e.isSymLink();
        if (e.isDir()) {
            entry.type = Entry::Folder;
        } else if (!isCodeFileName(entry.name) && !isProjectFileName(entry.name) && !isRepositoryMarker(entry.name)) {
            continue;
        } else if (e.isSymLink() && !e.exists()) {
            entry.type = Entry::NoTarget;
        } else {
            entry.type = e.isFile() ? Entry::File : Entry::Other;
            entry.id.key = e.isSymLink() ? e.canonicalFilePath() : e.absoluteFilePath();
        }
        listing.entries.append(std::move(entry));
    }
    return listing;
}

std::optional<std::pair<Entry::Type, FileId>> statPath(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return std::pair { info.isDir() ? Entry::Folder
            : info.isFile()         ? Entry::File
                                    : Entry::Other,
        FileId { 0, 0, info.canonicalFilePath() } };
}

#endif

// Paths written with backslashes go on with them.
QChar separatorOf(const QString &path)
{
#ifdef Q_OS_WIN
    if (path.contains(u'\\') && !path.contains(u'/'))
        return u'\\';
#else
    Q_UNUSED(path);
#endif
    return u'/';
}

// A folder of the walk: listed by whichever thread takes it, its subfolders becoming folders of
// their own. The names are kept, not the paths: the same folder reached by two ways is listed
// once, and written under the way the walk's order meets first.
struct Folder {
    const Folder *parent = nullptr;
    int depth = 0;
    FileId id;
    bool readable = false, loop = false, tooDeep = false;
    const Folder *sameAs = nullptr; // another way to a folder listed there
    struct Item {
        QString name;
        Entry::Type type;
        FileId id;
        bool link;
        Folder *folder = nullptr; // for a subfolder
    };
    QList<Item> items; // in name order
    std::vector<std::unique_ptr<Folder>> subfolders;
};

class ParallelWalk {
public:
    // Lists the folder and everything below it, on all cores.
    void run(Folder *root, const QString &path)
    {
        push(root, path);
        // One thread on Windows, whose program under Wine hung at its exit after standard threads.
#ifdef Q_OS_WIN
        const int threads = 1;
#else
        const int threads = std::max(1, QThread::idealThreadCount());
#endif
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back([this] { work(); });
        work();
        for (std::thread &w : workers)
            w.join();
    }

private:
    struct Task {
        Folder *folder;
        QString path;
    };

    void push(Folder *folder, QString path)
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back({ folder, std::move(path) });
        ++m_pending;
        m_ready.notify_one();
    }

    void work()
    {
        for (;;) {
            Task task;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_tasks.empty() || m_pending == 0; });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.back());
                m_tasks.pop_back();
            }
            list(task.folder, task.path);
            std::lock_guard lock(m_mutex);
            if (--m_pending == 0)
                m_ready.notify_all();
        }
    }

    void list(Folder *folder, const QString &path)
    {
        if (folder->depth > deepest) {
            folder->tooDeep = true;
            return;
        }
        Listing listing = listFolder(path);
        folder->readable = listing.readable;
        if (!listing.readable)
            return;
        folder->id = listing.id;
        for (const Folder *up = folder->parent; up; up = up->parent)
            if (up->id == folder->id) {
                folder->loop = true;
                return;
            }
        {
            std::lock_guard lock(m_mutex);
            if (Folder *first = m_claimed.value(folder->id)) {
                folder->sameAs = first;
                return;
            }
            m_claimed.insert(folder->id, folder);
        }
        std::sort(listing.entries.begin(), listing.entries.end(),
            [](const Entry &a, const Entry &b) { return a.name < b.name; });
        const QString prefix
            = path.endsWith(u'/') || path.endsWith(separatorOf(path)) ? path : path + separatorOf(path);
        for (Entry &entry : listing.entries) {
            Folder::Item item { entry.name, entry.type, entry.id, entry.link };
            if (entry.type == Entry::Folder) {
                if (isRepositoryMarker(entry.name)) {
                    item.type = Entry::Other; // said below; its insides are the tool's, not code
                } else {
                    auto sub = std::make_unique<Folder>();
                    sub->parent = folder;
                    sub->depth = folder->depth + 1;
                    item.folder = sub.get();
                    folder->subfolders.push_back(std::move(sub));
                    push(item.folder, prefix + entry.name);
                }
            }
            folder->items.append(std::move(item));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<Task> m_tasks;
    qsizetype m_pending = 0;
    QHash<FileId, Folder *> m_claimed;
};

// The walk's findings written out in order: each folder's entries in name order, depth first.
class Writer {
public:
    WalkedPaths out;

    // A file reached both through a symbolic link and without one is listed under the path without,
    // the one --in-place may write, in the place where it was first reached.
    void file(const QString &path, const FileId &id, bool throughLink)
    {
        const auto known = m_files.constFind(id);
        if (id == FileId {} || known == m_files.cend()) {
            m_files.insert(id, { out.files.size(), throughLink });
            out.files.append({ path, {} });
        } else if (known->throughLink && !throughLink) {
            out.files[known->index].path = path;
            m_files[id].throughLink = false;
        }
    }

    void folder(const Folder &given, const QString &path, bool throughLink = false)
    {
        const Folder *f = &given;
        if (f->tooDeep) {
            out.files.append({ path, u"folders nested deeper than %1 levels"_s.arg(deepest) });
            return;
        }
        if (!f->readable) {
            out.files.append({ path, u"the folder cannot be read"_s });
            return;
        }
        if (f->loop) {
            out.files.append({ path, u"a loop of symbolic links: this folder is inside itself"_s });
            return;
        }
        if (f->sameAs)
            f = f->sameAs; // listed under another way, which may come later in the order
        const bool again = m_written.contains(f);
        if (again && (throughLink || !m_writtenThroughLink.contains(f)))
            return; // reached before by another way: its files are listed already
        m_written.insert(f);
        if (throughLink)
            m_writtenThroughLink.insert(f);
        else
            m_writtenThroughLink.remove(f);
        const QString prefix
            = path.endsWith(u'/') || path.endsWith(separatorOf(path)) ? path : path + separatorOf(path);
        for (const Folder::Item &item : f->items) {
            const QString entryPath = prefix + item.name;
            if (item.folder) {
                folder(*item.folder, entryPath, throughLink || item.link);
                continue;
            }
            if (again) {
                // Listed before through a link: only the files' paths change.
                if (item.type == Entry::File && !item.link && isVbFileName(item.name))
                    file(entryPath, item.id, false);
                continue;
            }
            if (isRepositoryMarker(item.name)) {
                if (!m_repositories.contains(path)) {
                    m_repositories.insert(path);
                    out.repositories.append(path);
                }
                continue;
            }
            if (isProjectFileName(item.name)) {
                if (item.type == Entry::File)
                    out.projectFiles.append(entryPath);
                if (!isCodeFileName(item.name))
                    continue;
            }
            if (item.type == Entry::NoTarget)
                out.files.append({ entryPath, u"a symbolic link to nothing, or to a loop of links"_s });
            else if (item.type != Entry::File)
                out.files.append({ entryPath, u"not a regular file"_s });
            else
                file(entryPath, item.id, throughLink || item.link);
        }
    }

private:
    struct Listed {
        qsizetype index;
        bool throughLink;
    };
    QHash<FileId, Listed> m_files;
    QSet<const Folder *> m_written;
    QSet<const Folder *> m_writtenThroughLink; // so far only through a link
    QSet<QString> m_repositories;
};

} // namespace

bool isCodeFileName(QStringView fileName) { return isVbFileName(fileName) || isOfficeDocumentName(fileName); }

bool isProjectFileName(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = fileName.sliced(dot + 1);
    for (QStringView e : { u"vbp", u"vbg", u"mak", u"vbproj" })
        if (extension.compare(e, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

WalkedPaths walkPaths(const QStringList &paths)
{
    Writer writer;
    std::vector<std::unique_ptr<Folder>> roots;
    for (const QString &path : paths) {
        if (path == u"-") {
            writer.out.files.append({ path, {} });
            continue;
        }
        const QFileInfo info(path);
        const auto stat = statPath(path);
        if (!stat) {
            writer.out.files.append({ path,
                info.isSymLink() ? u"a symbolic link to nothing, or to a loop of links"_s
                                 : u"no such file or folder"_s });
        } else if (stat->first == Entry::Folder) {
            auto root = std::make_unique<Folder>();
            ParallelWalk().run(root.get(), path);
            writer.folder(*root, path);
            roots.push_back(std::move(root));
        } else {
            writer.file(path, stat->second, false); // named, so read whatever it is: a pipe as well as a file
        }
    }
    return writer.out;
}

QList<FoundFile> filesToRead(const QStringList &paths) { return walkPaths(paths).files; }

} // namespace tarnwell
