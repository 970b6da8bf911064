#include "source/filename.h"

#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnwell {

namespace {

// The code point of the valid UTF-8 sequence at bytes[i] and its length; a length of 0 where the
// bytes are not one (a stray byte, an overlong form, a surrogate, beyond Unicode).
std::pair<char32_t, qsizetype> sequenceAt(QByteArrayView bytes, qsizetype i)
{
    const auto b = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80)
        return { lead, 1 };
    const qsizetype n = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > bytes.size())
        return { 0, 0 };
    char32_t c = lead & (0x7F >> n);
    for (qsizetype k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return { 0, 0 };
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    static constexpr char32_t least[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return { 0, 0 };
    return { c, n };
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        const auto [c, n] = sequenceAt(bytes, i);
        if (n == 0) {
            name += QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        if (c < 0x10000) {
            name += QChar(char16_t(c));
        } else {
            name += QChar(QChar::highSurrogate(c));
            name += QChar(QChar::lowSurrogate(c));
        }
        i += n;
    }
    return name;
}

QByteArray fileNameBytes(QStringView name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        // A kept byte: a lone low surrogate of the range, not the second half of a pair.
        const bool kept = c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && name[i - 1].isHighSurrogate());
        if (!kept)
            continue;
        bytes += name.sliced(from, i - from).toUtf8();
        bytes += char(c - 0xDC00);
        from = i + 1;
    }
    bytes += name.sliced(from).toUtf8();
    return bytes;
}

bool holdsForeignBytes(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && name[i - 1].isHighSurrogate()))
            return true;
    }
    return false;
}

bool openForReading(QFile &file, const QString &path)
{
    // Read whole, straight into the caller's buffer: no buffer of the device's own between.
    constexpr QIODevice::OpenMode kMode = QIODevice::ReadOnly | QIODevice::Unbuffered;
#ifdef Q_OS_WIN
    file.setFileName(path);
    return file.open(kMode);
#else
    if (!holdsForeignBytes(path)) {
        file.setFileName(path);
        return file.open(kMode);
    }
    const int fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.setFileName(path);
        return file.open(kMode); // for its error's words
    }
    return file.open(fd, kMode, QFileDevice::AutoCloseHandle);
#endif
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    Q_UNUSED(limit);
    return std::nullopt;
#else
    // One open, one fstat and the reads: the toolkit's file adds a stat of its own and a buffer.
    const int fd = ::open(fileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= limit) {
        // Asked for one byte more than its size: a regular file's read gives less than asked only
        // at its end, so that no read is needed to see the end.
        const qsizetype size = qsizetype(status.st_size);
        QByteArray read(size + 1, Qt::Uninitialized);
        qsizetype have = 0;
        bool failed = false;
        for (;;) {
            const ssize_t got = ::read(fd, read.data() + have, std::size_t(read.size() - have));
            if (got < 0 && errno == EINTR)
                continue;
            failed = got < 0;
            if (got <= 0)
                break; // an error, or its end
            have += got;
            if (have >= size)
                break; // its end where the size said, or it has grown since
        }
        // Shorter or longer than the size said: the toolkit's reading says what it is now.
        if (!failed && have == size) {
            read.truncate(size);
            bytes = std::move(read);
        }
    }
    ::close(fd);
    return bytes;
#endif
}

} // namespace tarnwell
