#include "cli/streams.h"

#include "source/sourcefile.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarnwell {
namespace {

// The standard streams the program was started without: input, output, error.
bool g_closed[3] = {};

bool closed(std::FILE *stream)
{
    const int fd = stream == stdin ? 0 : stream == stdout ? 1 : stream == stderr ? 2 : -1;
    return fd >= 0 && g_closed[fd];
}

// Writes all of the bytes and flushes them: 0, or the errno of what failed.
int writeAll(std::FILE *to, QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return 0;
    if (closed(to))
        return EBADF;
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), to) == std::size_t(bytes.size());
    const bool flushed = std::fflush(to) == 0;
    // A stream that failed before leaves errno as it was: say at least that it failed.
    return written && flushed ? 0 : errno != 0 ? errno : EIO;
}

bool printed(int error)
{
    if (error == 0)
        return true;
    refuse(QStringLiteral("cannot write to standard output: ") + systemError(error));
    return false;
}

} // namespace

void prepareStreams()
{
#if defined(Q_OS_WIN)
    // A window program has no standard streams of its own unless its caller handed it some (a
    // pipe or a file). Started from a console, it writes to that console.
    const auto missing = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    const bool noOut = missing(STD_OUTPUT_HANDLE), noErr = missing(STD_ERROR_HANDLE);
    if ((noOut || noErr) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (noOut)
            std::freopen("CONOUT$", "w", stdout);
        if (noErr)
            std::freopen("CONOUT$", "w", stderr);
        SetConsoleOutputCP(CP_UTF8);
    }
#else
    // Started with a standard stream closed, the first file the program opens would take its
    // place: what is printed would go into it, or the input come from it (the event loop's own
    // descriptor, as it happens). The place is held by /dev/null, in order, and using the
    // stream fails.
    for (int fd = 0; fd < 3; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            g_closed[fd] = true;
            ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        }
    }
#endif
}

bool printOut(const QString &text) { return printed(writeAll(stdout, text.toUtf8())); }

bool printOutUtf8(QByteArrayView utf8) { return printed(writeAll(stdout, utf8)); }

bool printOutBytes(QByteArrayView bytes)
{
#if defined(Q_OS_WIN)
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY); // the bytes as they are, line ends and all
#endif
    return printed(writeAll(stdout, bytes));
}

bool tell(const QString &text) { return writeAll(stderr, text.toUtf8()) == 0; }

int refuse(const QString &why)
{
    tell(QStringLiteral("tarnwell: ") + why + u'\n');
    return kFailed;
}

std::variant<QByteArray, QString> readStandardInput(qint64 limit)
{
#if defined(Q_OS_WIN)
    _setmode(_fileno(stdin), _O_BINARY); // the bytes as they are, line ends and all
#endif
    if (closed(stdin))
        return QStringLiteral("cannot read standard input: ") + systemError(EBADF);
    QByteArray input;
    char chunk[65536];
    // Until the stream says it ended: asking again would wait for a second end of file on a
    // terminal, and a pipe may hand over less than was asked for before its end.
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
        if (std::ferror(stdin))
            return QStringLiteral("cannot read standard input: ") + systemError(errno);
        if (input.size() + qsizetype(got) > limit)
            return QStringLiteral("cannot read standard input: it is larger than ") + inWords(limit)
                + QStringLiteral(", the most an input may be (--max-size raises it)");
        input.append(chunk, qsizetype(got));
        if (got == 0 || std::feof(stdin))
            return input;
    }
}

QString shownPath(const QString &path)
{
    const auto control = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); };
    // A byte of the name that is not UTF-8 (kept as U+DC80 and up) is said in octal too.
    const auto kept = [](QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; };
    if (std::none_of(path.begin(), path.end(), [&](QChar c) { return control(c) || kept(c); }))
        return path;
    QString out = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (kept(c))
            out += u'\\' + QString::number(c.unicode() - 0xDC00, 8);
        else if (control(c))
            for (const char byte : QString(c).toUtf8())
                out += u'\\' + QString::number(static_cast<unsigned char>(byte), 8).rightJustified(3, u'0');
        else
            out += c;
    }
    return out + u'"';
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString grouped(qsizetype n) { return QLocale(QLocale::English, QLocale::UnitedStates).toString(n); }

QString counted(qsizetype n, const char *one, const char *many)
{
    return grouped(n) + u' ' + QLatin1StringView(n == 1 ? one : many);
}

QString dashed(const QCommandLineOption &option)
{
    for (const QString &name : option.names())
        if (name.size() > 1)
            return QStringLiteral("--") + name;
    Q_UNREACHABLE();
}

} // namespace tarnwell
