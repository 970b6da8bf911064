#include "source/inplace.h"

#include "source/filename.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#if !defined(Q_OS_WIN)
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnwell {

#if defined(Q_OS_WIN)

// Windows has no openat: QSaveFile writes beside the file and renames over it, and the file gets
// its permissions back.
bool replaceFileSafely(const QString &givenPath, const QString &path, const QByteArray &was, const QByteArray &bytes,
    QString *why, const ReplaceHooks &hooks)
{
    Q_UNUSED(givenPath);
    QFile now(path);
    if (!now.open(QIODevice::ReadOnly)) {
        *why = u"cannot be read again: %1"_s.arg(now.errorString());
        return false;
    }
    if (now.readAll() != was) {
        *why = u"changed since it was read: left as it is"_s;
        return false;
    }
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    const QFile::Permissions mode = now.permissions() & ~userBits;
    now.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        *why = u"cannot be written: %1"_s.arg(file.errorString());
        return false;
    }
    if (hooks.written)
        hooks.written();
    if (!file.commit()) {
        *why = u"cannot be written: %1"_s.arg(file.errorString());
        return false;
    }
    if (hooks.renamed)
        hooks.renamed();
    if ((QFile::permissions(path) & ~userBits) != mode && !QFile::setPermissions(path, mode)) {
        *why = u"written, but its mode could not be set back"_s;
        return false;
    }
    return true;
}

std::optional<QString> notWritableInPlace(const QString &givenPath)
{
    Q_UNUSED(givenPath);
    return std::nullopt;
}

#else

namespace {

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const QString linkRefusal = u"a symbolic link: --in-place writes no file through one; name the file it points to"_s;
const QString specialRefusal = u"not a regular file (a pipe, a device or a socket): --in-place writes only files"_s;
const QString changedRefusal = u"changed since it was read: left as it is"_s;

class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Fd &operator=(Fd &&other) noexcept
    {
        reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes it, saying whether the last writes reached the disk (NFS reports a full one here).
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int m_fd;
};

// The whole file from its start, whatever was read of it before.
std::optional<QByteArray> readAll(int fd)
{
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, off_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        bytes.append(buffer, qsizetype(n));
    }
}

bool writeAll(int fd, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t n = ::write(fd, bytes.data(), std::size_t(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        bytes = bytes.sliced(qsizetype(n));
    }
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether no process holds the file open for writing, whose next write would go to a file that no
// longer has the name. A read lease is granted only then; where leases cannot be had (another
// owner's file, a file system without them) the bytes compared must do.
bool noWriterHolds(int fd)
{
#if defined(F_SETLEASE)
    // Someone opening the file for writing in the moment the lease is held breaks it, which sends
    // SIGIO, whose default is to end the program; it is held for two calls, and ignored meanwhile.
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGIO, &ignore, &before);
    const bool leased = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    const int error = errno;
    if (leased)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::sigaction(SIGIO, &before, nullptr);
    return leased || error != EAGAIN;
#else
    Q_UNUSED(fd);
    return true;
#endif
}

// Swaps two names of a folder in one step, so that the old file keeps a name until it is known that
// nobody else's edit is in it. False, errno set, where the file system cannot.
bool exchangeNames(int folder, const char *a, const char *b)
{
#if defined(RENAME_EXCHANGE)
    return ::renameat2(folder, a, folder, b, RENAME_EXCHANGE) == 0;
#else
    Q_UNUSED(folder);
    Q_UNUSED(a);
    Q_UNUSED(b);
    errno = ENOSYS;
    return false;
#endif
}

// The folder that holds the file, opened from the path named without following a link below it,
// and the file's name in it.
struct Place {
    Fd folder;
    QString folderPath; // as the user wrote it, for messages
    QByteArray name;
    QString error;
};

Place placeOf(const QString &givenPath, const QString &path)
{
    Place place;
    struct stat given;
    QString start, below;
    if (::stat(fileNameBytes(givenPath).constData(), &given) == 0 && S_ISDIR(given.st_mode)) {
        const QString prefix = givenPath.endsWith(u'/') ? givenPath : givenPath + u'/';
        if (!path.startsWith(prefix)) {
            place.error = u"is not inside %1: left as it is"_s.arg(givenPath);
            return place;
        }
        start = givenPath;
        below = path.sliced(prefix.size());
        place.folderPath = prefix;
    } else {
        if (path != givenPath) {
            place.error = u"is not the file named: left as it is"_s;
            return place;
        }
        const qsizetype slash = path.lastIndexOf(u'/');
        start = slash < 0 ? u"."_s : slash == 0 ? u"/"_s : path.first(slash);
        below = path.sliced(slash + 1);
        place.folderPath = path.first(slash + 1);
    }
    place.folder.reset(::open(fileNameBytes(start).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!place.folder.valid()) {
        place.error = u"cannot be read again: %1"_s.arg(errorText(errno));
        return place;
    }
    const QStringList parts = below.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        place.error = specialRefusal;
        return place;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i] == u"." || parts[i] == u"..") {
            place.error = u"goes through '%1': left as it is"_s.arg(parts[i]);
            return place;
        }
        if (i == parts.size() - 1)
            break;
        const QByteArray part = fileNameBytes(parts[i]);
        Fd next(::openat(place.folder.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            const int error = errno;
            struct stat st;
            if (::fstatat(place.folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                place.error = u"%1 is a symbolic link: --in-place writes no file reached through one"_s.arg(
                    place.folderPath + parts[i]);
            else
                place.error = u"cannot be read again: %1"_s.arg(errorText(error));
            return place;
        }
        place.folder = std::move(next);
        place.folderPath += parts[i] + u'/';
    }
    place.name = fileNameBytes(parts.last());
    return place;
}

// A new file in the folder holding the bytes, with the mode, owner and group of the file it
// replaces: its name, and a read-only descriptor of it in *readBack. Nothing is left on failure.
std::optional<QByteArray> writeTemporary(
    int folder, const struct stat &old, QByteArrayView bytes, Fd *readBack, QString *why)
{
    QByteArray name;
    Fd file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        name = ".tarnwell-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        file.reset(::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.valid() && errno != EEXIST)
            break;
    }
    if (!file.valid()) {
        *why = u"cannot be written: %1"_s.arg(errorText(errno));
        return std::nullopt;
    }
    const auto fail = [&](const QString &text) {
        ::unlinkat(folder, name.constData(), 0);
        *why = text;
        return std::nullopt;
    };
    // Opened before the mode is set, which may give the owner no right to read.
    readBack->reset(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!readBack->valid() || !writeAll(file.get(), bytes) || ::fsync(file.get()) != 0)
        return fail(u"cannot be written: %1"_s.arg(errorText(errno)));
    // The owner first: a change of owner clears the set-user-ID and set-group-ID bits.
    if (::fchown(file.get(), old.st_uid, old.st_gid) != 0)
        return fail(u"its owner and group (%1:%2) cannot be kept (%3): left as it is"_s.arg(old.st_uid)
                        .arg(old.st_gid)
                        .arg(errorText(errno)));
    if (::fchmod(file.get(), old.st_mode & 07777) != 0)
        return fail(u"its mode cannot be kept (%1): left as it is"_s.arg(errorText(errno)));
    if (!file.close())
        return fail(u"cannot be written: %1"_s.arg(errorText(errno)));
    return name;
}

} // namespace

std::optional<QString> notWritableInPlace(const QString &givenPath)
{
    const QByteArray path = fileNameBytes(givenPath);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return std::nullopt;
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (::stat(path.constData(), &target) == 0 && S_ISDIR(target.st_mode))
            return std::nullopt; // a folder named through a link is the user's choice
        return linkRefusal;
    }
    return specialRefusal;
}

bool replaceFileSafely(const QString &givenPath, const QString &path, const QByteArray &was, const QByteArray &bytes,
    QString *why, const ReplaceHooks &hooks)
{
    const Place place = placeOf(givenPath, path);
    if (!place.error.isEmpty()) {
        *why = place.error;
        return false;
    }
    const int folder = place.folder.get();
    const char *name = place.name.constData();
    // Not blocking on a pipe, not taking a terminal, not following a link.
    Fd old(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!old.valid()) {
        *why = errno == ELOOP ? linkRefusal : u"cannot be read again: %1"_s.arg(errorText(errno));
        return false;
    }
    struct stat st;
    if (::fstat(old.get(), &st) != 0) {
        *why = u"cannot be read again: %1"_s.arg(errorText(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = specialRefusal;
        return false;
    }
    if (st.st_nlink != 1) {
        *why = u"the file has %1 names (hard links): written under one, the others would keep the old bytes"_s.arg(
            qulonglong(st.st_nlink));
        return false;
    }
    if (!noWriterHolds(old.get())) {
        *why = u"open for writing in another program: left as it is"_s;
        return false;
    }
    const std::optional<QByteArray> first = readAll(old.get());
    if (!first) {
        *why = u"cannot be read again: %1"_s.arg(errorText(errno));
        return false;
    }
    if (*first != was) {
        *why = changedRefusal;
        return false;
    }

    Fd mended;
    const std::optional<QByteArray> temporary = writeTemporary(folder, st, bytes, &mended, why);
    if (!temporary)
        return false;
    const char *temp = temporary->constData();
    if (hooks.written)
        hooks.written();

    // The last look: the same file under the name, with the same bytes.
    struct stat there;
    const std::optional<QByteArray> last = readAll(old.get());
    if (::fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(there, st) || !last || *last != was) {
        ::unlinkat(folder, temp, 0);
        *why = changedRefusal;
        return false;
    }
    const bool exchanged = hooks.swapNames && exchangeNames(folder, temp, name);
    if (!exchanged && ::renameat(folder, temp, folder, name) != 0) {
        const int error = errno;
        ::unlinkat(folder, temp, 0);
        *why = u"cannot be written: %1"_s.arg(errorText(error));
        return false;
    }
    if (hooks.renamed)
        hooks.renamed();

    struct stat displaced;
    if (exchanged && (::fstatat(folder, temp, &displaced, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(displaced, st))) {
        // Another program put a file of its own under the name just before: it gets the name back.
        *why = u"replaced by another program while it was written: left as that program made it"_s;
        if (exchangeNames(folder, temp, name))
            ::unlinkat(folder, temp, 0);
        else
            *why += u"; theirs is in %1"_s.arg(place.folderPath + fileNameFromBytes(*temporary));
        return false;
    }
    const std::optional<QByteArray> after = readAll(old.get());
    const bool unchanged = after && *after == was;
    if (unchanged && noWriterHolds(old.get())) {
        if (exchanged)
            ::unlinkat(folder, temp, 0);
        ::fsync(folder);
        return true;
    }

    // Another program's edit went into the old file between the last look and the rename, or may
    // still: theirs wins. What was appended meanwhile to the new file goes at the end of theirs.
    *why = unchanged ? u"opened for writing by another program while it was written: left as it is"_s
                     : u"edited by another program while it was written: left as that program made it"_s;
    QString keptIn;
    if (exchanged) {
        if (!exchangeNames(folder, temp, name)) {
            *why += u"; their bytes are in %1"_s.arg(place.folderPath + fileNameFromBytes(*temporary));
            return false;
        }
        // No longer under the name, the new file can be let go once no other program writes it.
        const std::optional<QByteArray> ours = readAll(mended.get());
        const bool quiet = noWriterHolds(mended.get());
        bool merged = quiet && ours && *ours == bytes;
        if (!merged && quiet && ours && ours->startsWith(bytes)) {
            Fd theirs(::openat(folder, name, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
            merged = theirs.valid() && writeAll(theirs.get(), QByteArrayView(*ours).sliced(bytes.size()))
                && theirs.close();
        }
        if (merged)
            ::unlinkat(folder, temp, 0);
        else
            keptIn = place.folderPath + fileNameFromBytes(*temporary);
    } else {
        // The old file has no name left: their bytes go back through another temporary file.
        QByteArray theirs = after.value_or(QByteArray());
        const std::optional<QByteArray> ours = readAll(mended.get());
        if (ours && ours->startsWith(bytes))
            theirs += QByteArrayView(*ours).sliced(bytes.size());
        Fd unused;
        QString failed;
        const std::optional<QByteArray> back = writeTemporary(folder, st, theirs, &unused, &failed);
        if (!after || !back || ::renameat(folder, back->constData(), folder, name) != 0) {
            if (back)
                ::unlinkat(folder, back->constData(), 0);
            *why = u"edited by another program while it was written, and their edit could not be put back: %1"_s.arg(
                failed.isEmpty() ? errorText(errno) : failed);
            return false;
        }
    }
    ::fsync(folder);
    if (!keptIn.isEmpty())
        *why += u"; what was written meanwhile into the mended file is kept in %1"_s.arg(keptIn);
    return false;
}

#endif

} // namespace tarnwell
