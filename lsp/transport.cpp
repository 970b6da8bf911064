/*
 * Cuts standard input into messages by their Content-Length headers, and writes messages to
 * standard output in the same form. A reading thread feeds each chunk to a Framing and calls
 * next() until it returns nothing, since a chunk may hold several messages or a piece of one.
 * Between calls the Framing remembers the length of a body it still awaits, or how much of an
 * oversized one is left to drop. A refusal is returned as a Frame with a reason, and reading goes
 * on.
 */
#include "lsp/transport.h"

#include <cerrno>
#include <cstdio>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace tarnwell::lsp {

std::optional<Framing::Frame> Framing::next()
{
    // An oversized body is dropped as it arrives, not gathered first: with 100 bytes to skip and
    // 60 buffered, 40 remain for later calls.
    if (m_skipping > 0) {
        const qint64 n = std::min<qint64>(m_skipping, m_buffer.size());
        m_buffer.remove(0, n);
        m_skipping -= n;
        if (m_skipping > 0)
            return std::nullopt;
    }
    if (m_length < 0) {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // A header never ends in this many bytes: what came is no header, and is dropped.
            if (m_buffer.size() > 64 * 1024) {
                m_buffer.clear();
                return Frame { {}, u"a header of more than 64 KB"_s };
            }
            return std::nullopt;
        }
        const QByteArray header = m_buffer.first(end);
        m_buffer.remove(0, end + 4);
        qint64 length = -1;
        // Splitting at LF leaves a CR on the lines, which trimmed() takes off. Other fields are
        // passed over, and of repeated lengths the last counts.
        for (const QByteArray &line : header.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0 || line.first(colon).trimmed().toLower() != "content-length")
                continue;
            bool ok = false;
            length = line.sliced(colon + 1).trimmed().toLongLong(&ok);
            if (!ok || length < 0)
                length = -1;
        }
        if (length < 0)
            return Frame { {}, u"a header without a valid Content-Length"_s };
        if (length > kMostMessageBytes) {
            m_skipping = length;
            const QString why
                = u"a message of %1 bytes, over the %2 MB limit"_s.arg(length).arg(kMostMessageBytes >> 20);
            next(); // what of it has come already is passed over now
            return Frame { {}, why };
        }
        m_length = length;
    }
    // The header is already out of the buffer; m_length keeps its value until the body is
    // complete.
    if (m_buffer.size() < m_length)
        return std::nullopt;
    Frame frame { m_buffer.first(m_length), {} };
    m_buffer.remove(0, m_length);
    m_length = -1;
    return frame;
}

StdinReader::StdinReader() = default;

StdinReader::~StdinReader()
{
    // The thread may be blocked in read(); the process ends without waiting for it.
    if (m_thread.joinable())
        m_thread.detach();
}

void StdinReader::start()
{
    m_thread = std::thread([this] {
        Framing framing;
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        for (;;) {
#if defined(Q_OS_WIN)
            const int n = ::_read(0, chunk.data(), unsigned(chunk.size()));
#else
            const ssize_t n = ::read(0, chunk.data(), std::size_t(chunk.size()));
            if (n < 0 && errno == EINTR)
                continue;
#endif
            // Zero is the end of input and a negative count an error; both end the loop and emit
            // closed().
            if (n <= 0)
                break;
            framing.feed(QByteArrayView(chunk.constData(), n));
            while (std::optional<Framing::Frame> frame = framing.next())
                Q_EMIT received(*frame);
        }
        Q_EMIT closed();
    });
}

bool writeMessage(const QByteArray &json)
{
    const QByteArray header = "Content-Length: " + QByteArray::number(json.size()) + "\r\n\r\n";
    // Header and body are separate writes with no lock here, so calls must not overlap; Server
    // brings its workers' results back to its own thread before writing.
    bool ok = std::fwrite(header.constData(), 1, std::size_t(header.size()), stdout) == std::size_t(header.size());
    ok = ok && std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout) == std::size_t(json.size());
    return std::fflush(stdout) == 0 && ok;
}

// Windows text mode would write each LF as CR LF, which breaks the byte counts, so this has to run
// before any message is read or written.
void useBinaryStdio()
{
#if defined(Q_OS_WIN)
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
}

} // namespace tarnwell::lsp
