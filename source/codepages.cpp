/*
 * Converts between bytes and UTF-16 text by code page number, and answers by the same number for
 * names and for what can be encoded. A constant table drives it: find() gives the row, and a
 * number without one makes decode() and encode() return nullopt. UTF-8 and both UTF-16 orders are
 * converted here, before the table is asked; the Windows pages go on to decodeLegacy() and
 * encodeLegacy() with their row. Encoded Windows text is decoded again and compared, so success
 * there means that the bytes read back as the same text.
 */
#include "source/codepages.h"
#include "source/sourcefile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <iterator>

namespace tarnwell {

namespace codepages {

namespace {

// One row a code page: every name and number the rest of the program uses comes from here.
const CodePage table[] = {
    { 65001, u"UTF-8", nullptr, false, "UTF-8" },
    { 1200, u"UTF-16LE", nullptr, false, "UTF-16LE" },
    { 1201, u"UTF-16BE", nullptr, false, "UTF-16BE" },
    { 1250, u"Windows-1250", "windows-1250", true, "windows-1250" },
    { 1251, u"Windows-1251", "windows-1251", true, "windows-1251" },
    { 1252, u"Windows-1252", "windows-1252", true, "windows-1252" },
    { 1253, u"Windows-1253", "windows-1253", true, "windows-1253" },
    { 1254, u"Windows-1254", "windows-1254", true, "windows-1254" },
    { 1255, u"Windows-1255", "windows-1255", true, "windows-1255" },
    { 1256, u"Windows-1256", "windows-1256", true, "windows-1256" },
    { 1257, u"Windows-1257", "windows-1257", true, "windows-1257" },
    { 1258, u"Windows-1258", "windows-1258", true, "windows-1258" },
    { 874, u"Thai (874)", "windows-874", true, "windows-874" },
    { 932, u"Shift_JIS (932)", "windows-932", true, "Shift_JIS" },
    { 936, u"GBK (936)", "windows-936", true, "GBK" },
    { 949, u"Korean (949)", "windows-949", true, "EUC-KR" },
    { 950, u"Big5 (950)", "windows-950", true, "Big5" },
};

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // The BOM, if any, is already gone: one more is a character of the text.
    QStringDecoder decoder(
        QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    // decode() hands back a proxy that converts only when it becomes a QString, so this assignment
    // must come before hasError(). Being stateless, the decoder counts a sequence cut off at the
    // end as an error instead of waiting for more bytes.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> encodeUtf8(QStringView text)
{
    QStringEncoder encoder(
        QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    // An unpaired surrogate has no UTF-8 form and fails the whole text.
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

// UTF-16 unit by unit, so that any sequence of units (even an unpaired surrogate) comes back as it was.
std::optional<QString> decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text(bytes.size() / 2, Qt::Uninitialized);
    auto *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        // Through unsigned char, as a signed char of 0x80 or more would spread its sign over the
        // high byte. The bytes 41 00 give U+0041 little-endian and U+4100 big-endian.
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        *out++ = QChar(bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first));
    }
    return text;
}

// Cannot fail: each unit becomes two bytes whatever it is, even half of a surrogate pair.
QByteArray encodeUtf16(QStringView text, bool bigEndian)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char *out = bytes.data();
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        *out++ = bigEndian ? high : low;
        *out++ = bigEndian ? low : high;
    }
    return bytes;
}

} // namespace

const CodePage *find(int codePage)
{
    for (const CodePage &row : table)
        if (row.number == codePage)
            return &row;
    return nullptr;
}

bool isDoubleByte(int codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

std::optional<QString> decode(QByteArrayView bytes, int codePage)
{
    // These rows have no ICU name, so they must be dealt with before decodeLegacy() could get
    // them.
    switch (codePage) {
    case 65001: return decodeUtf8(bytes);
    case 1200: return decodeUtf16(bytes, false);
    case 1201: return decodeUtf16(bytes, true);
    }
    const CodePage *row = find(codePage);
    if (!row)
        return std::nullopt;
    // Asked after the table, so that an unknown number fails even for no bytes.
    if (bytes.isEmpty())
        return QString();
    return decodeLegacy(bytes, *row);
}

std::optional<QByteArray> encode(QStringView text, int codePage)
{
    switch (codePage) {
    case 65001: return encodeUtf8(text);
    case 1200: return encodeUtf16(text, false);
    case 1201: return encodeUtf16(text, true);
    }
    const CodePage *row = find(codePage);
    if (!row)
        return std::nullopt;
    if (text.isEmpty())
        return QByteArray();
    std::optional<QByteArray> bytes = encodeLegacy(text, *row);
    // Whatever the platform's tables do, only a code that reads back as the same text counts.
    if (!bytes || decodeLegacy(*bytes, *row) != text)
        return std::nullopt;
    return bytes;
}

} // namespace codepages

QString codePageName(int codePage)
{
    if (const codepages::CodePage *row = codepages::find(codePage))
        return QString::fromUtf16(row->name);
    return QStringLiteral("code page %1").arg(codePage);
}

QString ianaName(int codePage)
{
    if (const codepages::CodePage *row = codepages::find(codePage))
        return QString::fromLatin1(row->ianaName);
    return {};
}

bool isSupportedCodePage(int codePage)
{
    const codepages::CodePage *row = codepages::find(codePage);
    // The Unicode rows are in the table but not legacy: 1252 gives true, 65001 false.
    return row && row->legacy;
}

bool canEncode(QStringView text, int codePage)
{
    // UTF-16 can hold whatever units the text has, so no trial is needed; for other pages the text
    // is encoded in full and the bytes dropped.
    switch (codePage) {
    case 1200:
    case 1201: return true;
    }
    return codepages::encode(text, codePage).has_value();
}

} // namespace tarnwell
