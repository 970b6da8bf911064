#include "source/characters.h"
#include "source/codepages.h"
#include "source/sourcefile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwell {

namespace {

struct Bom {
    QByteArrayView bytes;
    int codePage;
};
const Bom boms[] = {
    { "\xEF\xBB\xBF", 65001 },
    { "\xFF\xFE", 1200 },
    { "\xFE\xFF", 1201 },
};

// A BOM is recorded only for 65001, 1200 and 1201, so any page but UTF-8 means a two-byte mark.
qsizetype bomLength(const SourceText &source)
{
    if (!source.bom)
        return 0;
    return source.codePage == 65001 ? 3 : 2;
}

int unitSize(int codePage) { return codePage == 1200 || codePage == 1201 ? 2 : 1; }

bool isLineEnd(QChar c) { return c == u'\n' || c == u'\r'; }

// Where the text's line ends are in it and in the bytes. In every code page here a line end is one
// ASCII byte (or one UTF-16 unit) that is never part of another character, so the two lists pair up.
struct LineEnds {
    QList<qsizetype> inText;
    QList<qsizetype> inBytes;
};

LineEnds lineEndsOf(const SourceText &source)
{
    LineEnds ends;
    for (qsizetype i = 0; i < source.text.size(); ++i)
        if (isLineEnd(source.text[i]))
            ends.inText.append(i);
    const int unit = unitSize(source.codePage);
    const bool bigEndian = source.codePage == 1201;
    // Offsets count from the start of the file, BOM included. In UTF-16 both bytes of the unit are
    // tested: U+010A has the low byte of a LF, but its high byte is 1. An odd last byte is left
    // out.
    for (qsizetype i = bomLength(source); i + unit <= source.bytes.size(); i += unit) {
        const char low = unit == 2 ? source.bytes[bigEndian ? i + 1 : i] : source.bytes[i];
        const bool highZero = unit == 1 || source.bytes[bigEndian ? i : i + 1] == 0;
        if (highZero && (low == '\n' || low == '\r'))
            ends.inBytes.append(i);
    }
    return ends;
}

// The first line (from 1) that the code page cannot read, for the error; 0 when every line reads.
qsizetype firstUnreadableLine(QByteArrayView bytes, int codePage)
{
    qsizetype line = 1;
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (!codepages::decode(bytes.sliced(start, end - start), codePage))
            return line;
        ++line;
        start = end + 1;
    }
    return 0;
}

void decodeIn(SourceText &source, int codePage, QString how, QString whose = {})
{
    // Set before decoding, so that a failed result still tells which page was tried and how it was
    // chosen.
    source.codePage = codePage;
    source.how = std::move(how);
    std::optional<QString> text = codepages::decode(source.bytes, codePage);
    if (text) {
        source.text = std::move(*text);
        return;
    }
    if (!codepages::find(codePage)) {
        source.error = u"code page %1 is not one this program reads"_s.arg(codePage);
        return;
    }
    source.error = u"the file is not valid "_s + codePageName(codePage) + whose;
    if (unitSize(codePage) == 1)
        if (const qsizetype line = firstUnreadableLine(source.bytes, codePage))
            source.error += u" (line %1)"_s.arg(line);
}

} // namespace

SourceText decodeSource(QByteArray bytes, std::optional<int> givenCodePage)
{
    SourceText source;
    source.bytes = std::move(bytes);
    for (const Bom &bom : boms) {
        if (!source.bytes.startsWith(bom.bytes))
            continue;
        // A BOM settles the matter even when the rest does not decode: the result is then an
        // error, not a try with another page.
        source.bom = true;
        source.codePage = bom.codePage;
        source.how = u"bom"_s;
        std::optional<QString> text
            = codepages::decode(QByteArrayView(source.bytes).sliced(bom.bytes.size()), bom.codePage);
        if (text)
            source.text = std::move(*text);
        else
            source.error = u"the file begins as "_s + codePageName(bom.codePage) + u" but is not valid "_s
                + codePageName(bom.codePage);
        return source;
    }
    if (std::optional<QString> text = codepages::decode(source.bytes, 65001)) {
        source.how = u"utf-8"_s;
        source.text = std::move(*text);
        return source;
    }
    if (givenCodePage) {
        decodeIn(source, *givenCodePage, u"given"_s);
        return source;
    }
#ifdef Q_OS_WIN
    decodeIn(source, codepages::systemCodePage(), u"system"_s, u", the system's code page"_s);
#else
    const QList<int> candidates = codepages::detectedCodePages(source.bytes);
    for (int codePage : candidates) {
        if (std::optional<QString> text = codepages::decode(source.bytes, codePage)) {
            source.codePage = codePage;
            source.how = u"detected"_s;
            source.text = std::move(*text);
            return source;
        }
    }
    // No candidate decoded the bytes; the last is tried again only to fill in the error. The list
    // must not be empty.
    decodeIn(source, candidates.last(), u"detected"_s);
#endif
    return source;
}

QString inWords(qint64 bytes)
{
    if (bytes % (qint64(1) << 30) == 0)
        return QString::number(bytes >> 30) + u" GB"_s;
    if (bytes % (qint64(1) << 20) == 0)
        return QString::number(bytes >> 20) + u" MB"_s;
    if (bytes % 1024 == 0)
        return QString::number(bytes >> 10) + u" KB"_s;
    return QString::number(bytes) + u" bytes"_s;
}

std::optional<QByteArray> readAtMost(QIODevice &device, qint64 limit, QString *why)
{
    QByteArray bytes;
    // A regular file says its size: read at once, or refused before a byte is read.
    if (!device.isSequential()) {
        if (device.size() > limit) {
            *why = u"it is larger than "_s + inWords(limit) + u", the most an input may be (--max-size raises it)"_s;
            return std::nullopt;
        }
        // Its bytes straight into the array; then whatever it has grown by since.
        const qint64 size = device.size();
        bytes.resize(qsizetype(size));
        qint64 have = 0;
        while (have < size) {
            const qint64 got = device.read(bytes.data() + have, size - have);
            if (got < 0) {
                *why = device.errorString();
                return std::nullopt;
            }
            if (got == 0)
                break;
            have += got;
        }
        bytes.resize(qsizetype(have));
        if (have < size)
            return bytes;
    }
    char chunk[65536];
    for (;;) {
        const qint64 got = device.read(chunk, sizeof chunk);
        if (got < 0) {
            *why = device.errorString();
            return std::nullopt;
        }
        if (got == 0)
            break; // the end: reads block until there is more, or there is none
        if (bytes.size() + got > limit) {
            *why = u"it is larger than "_s + inWords(limit) + u", the most an input may be (--max-size raises it)"_s;
            return std::nullopt;
        }
        bytes.append(chunk, qsizetype(got));
    }
    return bytes;
}

QByteArray linesBeyondAscii(QByteArrayView bytes, qsizetype most)
{
    // From each byte beyond ASCII, the line around it: back to the line end before it, on to the
    // line ends after it (every one up to the next line's first byte).
    QByteArray sample;
    const char *const p = bytes.data();
    const qsizetype size = bytes.size();
    const auto lineEnd = [p](qsizetype i) { return p[i] == '\n' || p[i] == '\r'; };
    for (qsizetype high = findBeyondAscii(p, 0, size); high >= 0 && sample.size() < most;) {
        qsizetype start = high, end = high;
        while (start > 0 && !lineEnd(start - 1))
            --start;
        while (end < size && !lineEnd(end))
            ++end;
        while (end < size && lineEnd(end))
            ++end;
        sample.append(bytes.sliced(start, end - start));
        high = findBeyondAscii(p, end, size);
    }
    return sample;
}

bool beyondAscii(QByteArrayView bytes) { return findBeyondAscii(bytes.data(), 0, bytes.size()) >= 0; }

qsizetype codePageShare(qsizetype files)
{
    constexpr qsizetype kEachFile = 4 * 1024, kPool = 256 * 1024;
    return std::max<qsizetype>(1, std::min(kEachFile, kPool / std::max<qsizetype>(files, 1)));
}

int projectCodePage(const QList<QByteArrayView> &files)
{
    if (std::none_of(files.begin(), files.end(), [](QByteArrayView f) { return beyondAscii(f); }))
        return 0;
#ifdef Q_OS_WIN
    return codepages::systemCodePage();
#else
    // Each file gives a share of its lines beyond ASCII, so that one long file, or the first few
    // of the walk, do not speak for all; the pool is judged whole.
    constexpr qsizetype kPool = 256 * 1024;
    const qsizetype share = codePageShare(files.size());
    QByteArray pool;
    QList<std::pair<qsizetype, qsizetype>> given; // where each file's lines start in the pool, and their size
    for (QByteArrayView bytes : files) {
        const qsizetype from = pool.size();
        if (pool.size() >= kPool)
            break;
        const QByteArray lines = linesBeyondAscii(bytes, share);
        pool.append(lines);
        const qsizetype taken = lines.size();
        if (taken)
            given.append({ from, taken });
    }
    const QList<int> candidates = codepages::detectedCodePagesOfLines(pool);
    // A file or two that the project's page cannot read (a © or a Danish menu of a control taken
    // from elsewhere, in a Korean project) is read in its own page; they do not choose the
    // project's. The first page that reads the lines of the files that gave three quarters of the
    // pool.
    for (int codePage : candidates) {
        qsizetype read = 0;
        for (const auto &[from, taken] : std::as_const(given))
            read += codepages::decode(QByteArrayView(pool).sliced(from, taken), codePage) ? taken : 0;
        if (4 * read >= 3 * pool.size())
            return codePage;
    }
    return candidates.first();
#endif
}

SourceText decodeInProject(QByteArray bytes, int codePage, const QString &how, QString *ownReason)
{
    SourceText source;
    source.bytes = std::move(bytes);
    if (std::optional<QString> text = codepages::decode(source.bytes, codePage)) {
        source.codePage = codePage;
        source.how = how;
        source.text = std::move(*text);
        return source;
    }
    SourceText probe;
    probe.bytes = source.bytes;
    decodeIn(probe, codePage, how);
    *ownReason = probe.error;
    return decodeSource(std::move(source.bytes), std::nullopt);
}

std::optional<QByteArray> replaceSpans(const SourceText &source, const QList<TextEdit> &edits, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<QByteArray> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!source.error.isEmpty())
        return refuse(u"the file could not be read: "_s + source.error);
    qsizetype previousEnd = 0;
    for (const TextEdit &edit : edits) {
        // Edits may touch, and an empty span inserts: only a start before the previous end is
        // refused as overlap.
        if (edit.start < previousEnd || edit.end < edit.start || edit.end > source.text.size())
            return refuse(u"the edits are out of order, overlap or reach beyond the text"_s);
        previousEnd = edit.end;
    }

    const LineEnds ends = lineEndsOf(source);
    // byteOffset uses one index for both lists, so lists of unequal length would pair the wrong
    // line ends.
    if (ends.inText.size() != ends.inBytes.size())
        return refuse(u"the text does not have the file's line ends"_s);
    const int unit = unitSize(source.codePage);
    // Where the text offset falls in the bytes: the line's start is known from the line ends, and the
    // line up to the offset, written again, must be the very bytes that follow it there.
    const auto byteOffset = [&](qsizetype offset) -> std::optional<qsizetype> {
        // Counts the line ends before the offset. In "ab\r\ncd" they stand at 2 and 3; offset 5
        // has two before it, so the line starts at 4 in the text and, in a one-byte page without a
        // BOM, at 4 in the bytes. "c" written again is one byte, which gives 5.
        const auto line = std::lower_bound(ends.inText.begin(), ends.inText.end(), offset) - ends.inText.begin();
        const qsizetype textStart = line == 0 ? 0 : ends.inText[line - 1] + 1;
        const qsizetype byteStart = line == 0 ? bomLength(source) : ends.inBytes[line - 1] + unit;
        std::optional<QByteArray> written
            = codepages::encode(QStringView(source.text).sliced(textStart, offset - textStart), source.codePage);
        // A character may have several codes in a page. If the file holds another one than encode
        // writes, the offset cannot be computed this way and the edit is refused.
        if (!written || !QByteArrayView(source.bytes).sliced(byteStart).startsWith(*written))
            return std::nullopt;
        return byteStart + written->size();
    };

    QByteArray out;
    out.reserve(source.bytes.size());
    // The edited text is built alongside the bytes, as the standard for the check at the end.
    QString expected;
    qsizetype bytesDone = 0;
    qsizetype textDone = 0;
    for (const TextEdit &edit : edits) {
        const std::optional<qsizetype> start = byteOffset(edit.start);
        const std::optional<qsizetype> end = byteOffset(edit.end);
        if (!start || !end)
            return refuse(
                u"the text at offset %1 cannot be found in the file's bytes"_s.arg(start ? edit.end : edit.start));
        std::optional<QByteArray> replacement = codepages::encode(edit.replacement, source.codePage);
        if (!replacement)
            return refuse(u"\""_s + edit.replacement + u"\" cannot be written in "_s + codePageName(source.codePage));
        out.append(QByteArrayView(source.bytes).sliced(bytesDone, *start - bytesDone));
        out.append(*replacement);
        expected.append(QStringView(source.text).sliced(textDone, edit.start - textDone));
        expected.append(edit.replacement);
        bytesDone = *end;
        textDone = edit.end;
    }
    out.append(QByteArrayView(source.bytes).sliced(bytesDone));
    expected.append(QStringView(source.text).sliced(textDone));

    // The edited file must read back as the edited text, in the same code page.
    const std::optional<QString> readBack
        = codepages::decode(QByteArrayView(out).sliced(bomLength(source)), source.codePage);
    // readBack is empty when out does not decode, and an empty optional differs from any text, so
    // that case is refused here too.
    if (readBack != expected)
        return refuse(u"the edited file would not read back as the edited text"_s);
    return out;
}

} // namespace tarnwell
