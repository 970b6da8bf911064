/*
 * Follows a VB source file through the program: bytes become text and a code page in decodeSource,
 * text becomes code with its offsets kept in codeOf, and edits go back into the bytes through
 * replaceSpans. The character searches, code page names, language choice and folder walk are
 * tested beside them. Expected values often come from a slower second way of computing them or
 * from UTF-8 twins of the fixtures. Bytes that are not Unicode are detected on Linux but read in
 * the system's code page on Windows, so some tests carry two sets of expectations.
 */
#include "source/characters.h"
#include "source/codepages.h"
#include "source/language.h"
#include "source/sourcefile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unicode/ucnv.h>
#include <unistd.h>
#endif

using namespace tarnwell;
using namespace Qt::StringLiterals;

// QTest::addColumn needs the list as a metatype for the table of refused edits; the macro has to
// stand outside any namespace and before that use.
Q_DECLARE_METATYPE(QList<TextEdit>)

namespace {

// The fixtures are built into the test (so that it finds them under Wine as well): NAME.CP.bas in
// code page CP with CR LF, NAME.CP.txt the same text in UTF-8 with LF (see fixtures/codepages/README).
QByteArray fixture(const QString &name)
{
    QFile file(u":/codepages/"_s + name);
    // A missing fixture ends the whole run at once. QVERIFY could not be used here, as it returns
    // without a value and this function has to return bytes.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

QString fixtureText(const QString &name)
{
    // The twin has bare LFs while the .bas file has CR LF, so the ends are converted before the
    // two can be compared. A twin saved with CR LF would come out with CR CR LF and fail.
    return QString::fromUtf8(fixture(name + u".txt"_s)).replace(u"\n"_s, u"\r\n"_s);
}

// Writes the code units as they are, without a BOM, which the callers put in front. A character
// beyond U+FFFF goes out as its two surrogates, each in the byte order asked for: U+20AC is AC 20
// in little-endian and 20 AC in big-endian.
QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xff);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

#ifdef Q_OS_WIN
// The active code page, the one decodeSource is expected to use on Windows for bytes that are not
// Unicode when none is given.
int systemCodePage() { return int(GetACP()); }
#endif

// The shortest prefix of the bytes that reads as the text's first `length` units: where a text
// offset falls in the file, found by reading alone.
qsizetype byteOffsetOf(const QByteArray &bytes, int codePage, const QString &text, qsizetype length)
{
    const QString wanted = text.left(length);
    // Counting up from the empty prefix makes the first match the shortest one. A prefix that cuts
    // a two-byte character in half fails to decode or gives other text, and is passed over. For
    // length 0 the answer is 0 even in a file with a BOM, since no bytes already read as no text.
    // The cost grows with the square of the file's size, so this suits small fixtures only.
    for (qsizetype k = 0; k <= bytes.size(); ++k) {
        const SourceText prefix = decodeSource(bytes.left(k), codePage);
        if (prefix.error.isEmpty() && prefix.text == wanted)
            return k;
    }
    return -1;
}

// What a stretch of text looks like once blanked: as many UTF-16 units as before, with CR and LF
// left in place, so that offsets and line numbers stay the same.
QString spaces(QStringView line)
{
    QString s;
    for (QChar c : line)
        s += c == u'\r' || c == u'\n' ? c : u' ';
    return s;
}

// codeOf keeps every offset: it may only blank. Each line comes out as it was or as blanks.
void checkOnlyBlanked(const QString &text, const QString &code)
{
    // Equal sizes come first because the loop indexes both strings with one counter. A failure in
    // here returns from this helper only: the calling test is marked as failed but goes on to its
    // next statement.
    QCOMPARE(code.size(), text.size());
    // A changed unit is allowed in one case only: it is now a space and was no line end before.
    // Blanking a CR or LF would join two lines and shift the line numbers after it.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (code[i] != text[i] && !(code[i] == u' ' && text[i] != u'\r' && text[i] != u'\n'))
            QFAIL(qPrintable(u"offset %1 changed to %2"_s.arg(i).arg(code[i])));
}

// Each with the code page detection finds on Linux. Most are out of reach of ICU's detector alone:
// too short for it (the "-short" ones, Bulgarian, the Arabic ones), diluted by the code around
// them (Czech and Polish), or in a code page it does not know (Thai); the Portuguese ones are
// what real projects hold and the two-byte and Thai checks must leave alone.
const struct {
    // The part after the dot is the page the file is really written in; detection_data takes the
    // number from it. Where detected differs from that number, detection() requires the text to
    // come out wrong, so a row has to be updated once detection learns to read its file.
    const char *name;
    int detected;
} fixtures[] = {
    { "italian.1252", 1252 },
    { "german.1252", 1252 },
    { "portuguese-caps.1252", 1252 },    // "ÇÃ" between capitals is no Korean character
    { "portuguese-comment.1252", 1252 }, // nor "ÓR" and "ÇÃ" Thai
    { "czech-polish.1250", 1250 },
    { "czech-short.1250", 1250 }, // "ujistěte" read as Windows-1252 is "ujistìte"
    { "polish.1250", 1250 },
    { "polish-short.1250", 1250 }, // "ąć" is two letters, not one Korean or Chinese character
    { "croatian.1250", 1252 },     // missed: "đ" reads as "ð", a letter too; --codepage 1250 reads it
    { "russian.1251", 1251 },
    { "bulgarian.1251", 1251 },
    { "greek.1253", 1253 },
    { "arabic.1256", 1256 },
    { "arabic-short.1256", 1256 },  // whose even words read as Chinese characters
    { "arabic-word.1256", 1256 },   // read as Cyrillic, "дЗЭРЙ"
    { "arabic-points.1256", 1256 }, // read as Hebrew, vowel points on no letter
    { "thai.874", 874 },
    { "thai-lines.874", 874 }, // which ICU's detector takes for Chinese, sure of it
    { "japanese.932", 932 },
    { "japanese-short.932", 932 },
    { "chinese.936", 936 },
    { "chinese-short.936", 936 },
    { "chinese-words.936", 936 }, // whose every character makes a Korean syllable: "保存成功" is "괏닸냥묘"
    { "korean.949", 949 },
    { "korean-short.949", 949 },
    { "chinese.950", 950 },
    { "chinese-short.950", 950 },
};

} // namespace

class TestSourceFile : public QObject {
    Q_OBJECT

private slots:
    // 27 is three blocks of eight and a tail of three. With the character at every place and the
    // search begun at every place before it, each position within a block is met, as are ranges
    // that begin in the middle of one.
    void charactersFoundEightAtATime()
    {
        // What each search finds in texts up to three blocks and a tail long, the character put at
        // every place, looked for from every place before it, against a look at one character at a
        // time. The rest are characters close to it: other letters, the control characters between
        // CR and LF, DEL, and characters whose low byte is an x, a # or a line end.
        const auto reference = [](const QString &text, qsizetype from, auto hit) {
            // The plain scan that the block searches are measured against: the first index at or
            // after from that satisfies hit, or -1, also when from equals the size and nothing is
            // left to look at.
            for (qsizetype i = from; i < text.size(); ++i)
                if (hit(text[i].unicode()))
                    return i;
            return qsizetype(-1);
        };
        // The first seven of these thirteen are ASCII, which the byte text below relies on; the
        // other six carry a sought value in one of their two bytes, such as U+0178 with the 78 of
        // an x, or U+0A00 with 0A on top. A search that compared single bytes of a UTF-16 text
        // would stop at them. As 13 and 8 have no common factor, each drifts through the places of
        // a block. A hexadecimal digit typed straight after an \x escape would become part of it.
        const std::u16string_view nearby = u"ay\x0b\x0cZ;\x7f\u0178\u0a00\u0d23\u2358\uff4f\u8078";
        for (qsizetype size = 0; size <= 27; ++size)
            for (qsizetype at = 0; at <= size; ++at) // at == size: none in it
                for (const char16_t c :
                    { u'\n', u'\r', u'x', u'X', u'#', u'w', u'V', u'b', u'\x03', u'\x80', u'\xFF', u'\u3042' }) {
                    // Two texts with the same character at the same place: text has the wide
                    // neighbours and is searched as UTF-16, while ascii can be turned into bytes
                    // for the one-byte overloads.
                    QString text, ascii;
                    for (qsizetype i = 0; i < size; ++i) {
                        text.append(QChar(i == at ? c : nearby[std::size_t(i) % nearby.size()]));
                        // Modulo 7 keeps to the ASCII neighbours, so only the character put in can
                        // lie beyond ASCII.
                        ascii.append(QChar(i == at ? c : nearby[std::size_t(i) % 7]));
                    }
                    // Points into text itself, so text must stay unchanged while the searches run;
                    // the pair test below alters a copy.
                    const char16_t *p = QStringView(text).utf16();
                    for (qsizetype from = 0; from <= std::min(at, size); ++from) {
                        QCOMPARE(findLineEnd(p, from, size),
                            reference(text, from, [](char16_t u) { return u == u'\n' || u == u'\r'; }));
                        QCOMPARE(
                            findBeyondAscii(p, from, size), reference(text, from, [](char16_t u) { return u > 0x7F; }));
                        const QByteArray bytes = ascii.toLatin1(); // U+3042 a ?
                        // Read back from the bytes, since U+3042 has become a question mark there:
                        // the byte search must not find it beyond ASCII, though the search of the
                        // UTF-16 text must.
                        const QString latin1 = QString::fromLatin1(bytes);
                        QCOMPARE(findLineEnd(bytes.constData(), from, size),
                            reference(latin1, from, [](char16_t u) { return u == u'\n' || u == u'\r'; }));
                        QCOMPARE(findBeyondAscii(bytes.constData(), from, size),
                            reference(latin1, from, [](char16_t u) { return u > 0x7F; }));
                        // MsgBox's ox, a vb… name's vb, and # alone, in a text that has each letter of them
                        // all around (the character put in turns makes the pairs).
                        static constexpr CharacterPair kPairs[3] = { { 'o', 'x' }, { 'v', 'b' }, { '#', 0 } };
                        QString around = text;
                        // Every third unit is overwritten, with o at 0, V at 3, v at 6, O at 9 and
                        // so on. An x put in at place 1 then makes the pair ox at 0, and a b at
                        // place 4 makes Vb at 3. A character put at a multiple of three is itself
                        // overwritten.
                        for (qsizetype i = 0; i < around.size(); i += 3)
                            around[i] = QLatin1Char("oOvV"[i % 4]);
                        const char16_t *q = QStringView(around).utf16();
                        // Setting bit 0x20 folds the letters' case and leaves # as it is, but it
                        // also turns U+0003 into #. That character is among those put in, so
                        // findPairs is expected to stop at it as well. Beyond the last unit the
                        // next letter counts as 0, so a lone o or v at the end makes no pair.
                        const auto pairAt = [&](qsizetype i) {
                            const auto l
                                = [&](qsizetype j) { return j < around.size() ? around[j].unicode() | 0x20 : 0; };
                            return (l(i) == u'o' && l(i + 1) == u'x') || (l(i) == u'v' && l(i + 1) == u'b')
                                || (around[i].unicode() | 0x20) == u'#';
                        };
                        qsizetype expected = -1;
                        for (qsizetype i = from; i < size && expected < 0; ++i)
                            if (pairAt(i))
                                expected = i;
                        QCOMPARE(findPairs(q, from, size, kPairs), expected);
                        const QByteArray aroundBytes = around.toLatin1();
                        // Latin-1 has no place for the wide neighbours. The byte search is
                        // compared only when the bytes still say the same text, as otherwise the
                        // expected index would belong to another one.
                        if (QString::fromLatin1(aroundBytes) == around)
                            QCOMPARE(findPairs(aroundBytes.constData(), from, size, kPairs), expected);
                        // The backward search takes the range from from up to, but not including,
                        // to; when the two are equal it is empty and the answer is -1.
                        for (qsizetype to = from; to <= size; ++to) { // the last one before `to`
                            qsizetype last = -1;
                            for (qsizetype i = from; i < to; ++i)
                                if (text[i] == u'\n' || text[i] == u'\r')
                                    last = i;
                            QCOMPARE(findLastLineEnd(p, from, to), last);
                            // The index worked out on the UTF-16 text holds for the bytes too:
                            // both have the same character at the same place, and none of the
                            // neighbours is a CR or LF.
                            QCOMPARE(findLastLineEnd(bytes.constData(), from, to), last);
                        }
                    }
                }
    }

    void linesBeyondAsciiAreWholeLines()
    {
        // Random lines of a few bytes to a few blocks, some with a byte beyond ASCII at any place,
        // ended in every way (a CR, an LF, CR LF, runs of them, none at the end), against taking the
        // text line by line; with room for all of it and for a few lines only.
        const auto lineByLine = [](QByteArrayView bytes, qsizetype most) {
            QByteArray sample;
            // The limit is looked at only before a line is taken, so a line once begun goes in
            // whole and the sample may exceed it. With a limit of 1 this gives the first line that
            // has a byte beyond ASCII, whatever its length.
            for (qsizetype start = 0; start < bytes.size() && sample.size() < most;) {
                qsizetype end = start;
                bool high = false;
                while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
                    high |= static_cast<unsigned char>(bytes[end++]) >= 0x80;
                // A whole run of line ends belongs to the line before it. From "a", LF, CR, LF,
                // "\xE9", LF the sample takes the byte E9 with its LF and nothing of the run. Line
                // ends at the very start form a line without content, which is left out.
                while (end < bytes.size() && (bytes[end] == '\n' || bytes[end] == '\r'))
                    ++end;
                if (high)
                    sample.append(bytes.sliced(start, end - start));
                start = end;
            }
            return sample;
        };
        const char *const ends[] = { "\n", "\r", "\r\n", "\r\n\r\n", "\n\r", "\r\r\n", "" };
        // The fixed seed gives the same texts in each run, so a failure can be repeated.
        QRandomGenerator random(20270103);
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes;
            // bounded(6) gives 0 to 5 and the loop counts down through 0, so a text has one to six
            // lines.
            for (int line = random.bounded(6); line >= 0; --line) {
                QByteArray text(random.bounded(40), 'a');
                // The check for an empty line has to come first, as there is no place to choose in
                // it. About a third of the others get one byte from 80 to FF.
                if (!text.isEmpty() && random.bounded(3) == 0)
                    text[random.bounded(text.size())] = char(0x80 + random.bounded(0x80));
                // The 7 is the number of entries in ends and has to change with it. The empty
                // entry lets two lines run together and lets the text stop without a line end.
                bytes += text + ends[random.bounded(7)];
            }
            // The first limit exceeds the longest text made here, so nothing is cut off; the other
            // two stop within or just after the first few lines.
            for (const qsizetype most : { qsizetype(1 << 20), qsizetype(1), qsizetype(30) }) {
                QCOMPARE(linesBeyondAscii(bytes, most), lineByLine(bytes, most));
                QCOMPARE(beyondAscii(bytes), std::any_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; }));
            }
        }
    }

#ifndef Q_OS_WIN
    void singleBytePagesReadAsTheirConverters()
    {
        // Each byte of each single-byte page after ASCII runs that end at every place of a block
        // and in a tail, read as ICU's converter reads the whole of it (nothing where it stops).
        int pages = 0;
        // The table is asked through find(), so every possible number is tried; Unicode pages and
        // those without a name in ICU are passed over.
        for (int number = 1; number < 65536; ++number) {
            const codepages::CodePage *page = codepages::find(number);
            if (!page || !page->legacy || !page->icuName)
                continue;
            UErrorCode status = U_ZERO_ERROR;
            UConverter *converter = ucnv_open(page->icuName, &status);
            QVERIFY(U_SUCCESS(status));
            // ICU by default puts a replacement character where a byte has no meaning. Made to
            // stop, it reports an error instead, which is what a decodeLegacy without a result is
            // compared with.
            ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
            ucnv_setFallback(converter, false);
            // Converters of two-byte pages are opened as well, but the loop below is skipped for
            // them and they are only closed again.
            const bool single = ucnv_getType(converter) == UCNV_SBCS;
            // The runs put the byte on both sides of a 16-byte edge: after 15 letters it is the
            // last of the first block, after 16 the first of the second. Its complement, 255 - b,
            // closes the text, so that the tail is tried with bytes beyond ASCII too.
            for (int b = 0; single && b < 256; ++b)
                for (const int run : { 0, 1, 15, 16, 17, 31 }) {
                    const QByteArray bytes = QByteArray(run, 'a') + char(b) + QByteArray(18, 'b') + char(255 - b);
                    // One unit for each byte and one more for the terminating zero that ICU
                    // writes; truncate() then takes the length down to what was converted.
                    QString expected(bytes.size() + 1, Qt::Uninitialized);
                    // Has to be cleared for each text: ICU functions do nothing when handed a
                    // status that already holds an error, so one undefined byte would spoil all
                    // the comparisons after it.
                    status = U_ZERO_ERROR;
                    ucnv_resetToUnicode(converter);
                    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar *>(expected.data()),
                        int32_t(expected.size()), bytes.constData(), int32_t(bytes.size()), &status);
                    expected.truncate(length);
                    const std::optional<QString> read = codepages::decodeLegacy(bytes, *page);
                    QCOMPARE(read.has_value(), bool(U_SUCCESS(status)));
                    if (read)
                        QCOMPARE(*read, expected);
                }
            pages += single;
            ucnv_close(converter);
        }
        // Shows that the loop compared something. If the filters above skipped every page, the
        // test would otherwise pass without having read a byte.
        QVERIFY(pages >= 9); // 874 and 1250 to 1258
    }
#endif

    void codePageTable()
    {
        const QList<std::pair<int, QString>> names = {
            { 65001, u"UTF-8"_s },
            { 1200, u"UTF-16LE"_s },
            { 1201, u"UTF-16BE"_s },
            { 1250, u"Windows-1250"_s },
            { 1252, u"Windows-1252"_s },
            { 1258, u"Windows-1258"_s },
            { 874, u"Thai (874)"_s },
            { 932, u"Shift_JIS (932)"_s },
            { 936, u"GBK (936)"_s },
            { 949, u"Korean (949)"_s },
            { 950, u"Big5 (950)"_s },
        };
        for (const auto &[codePage, name] : names)
            QCOMPARE(codePageName(codePage), name);
        // The pages that may stand for a file that is not Unicode. Their names have to differ from
        // one another, because detection() compares pages by name.
        const QList<int> supported = { 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950 };
        QStringList seen;
        for (int codePage : supported) {
            QVERIFY2(isSupportedCodePage(codePage), qPrintable(QString::number(codePage)));
            QVERIFY2(!seen.contains(codePageName(codePage)), qPrintable(codePageName(codePage)));
            seen.append(codePageName(codePage));
        }
        // The Unicode pages have names and yet are not supported in this sense; 1249 and 1259 are
        // the neighbours just outside the Windows range.
        for (int codePage : { 65001, 1200, 1201, 437, 1249, 1259, 28591, 0, -1 })
            QVERIFY2(!isSupportedCodePage(codePage), qPrintable(QString::number(codePage)));
    }

    void ianaNames_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("name");
        QTest::addRow("65001") << 65001 << u"UTF-8"_s;
        QTest::addRow("1200") << 1200 << u"UTF-16LE"_s;
        QTest::addRow("1201") << 1201 << u"UTF-16BE"_s;
        // The names of 1250 to 1258 follow from their numbers; the remaining pages are listed one
        // by one, as theirs do not.
        for (int codePage = 1250; codePage <= 1258; ++codePage)
            QTest::addRow("%d", codePage) << codePage << u"windows-%1"_s.arg(codePage);
        QTest::addRow("874") << 874 << u"windows-874"_s;
        QTest::addRow("932 is Shift_JIS, as browsers read it") << 932 << u"Shift_JIS"_s;
        QTest::addRow("936") << 936 << u"GBK"_s;
        QTest::addRow("949 is EUC-KR, as browsers read it") << 949 << u"EUC-KR"_s;
        QTest::addRow("950") << 950 << u"Big5"_s;
        QTest::addRow("a code page not in the table") << 437 << QString();
    }
    void ianaNames()
    {
        QFETCH(int, codePage);
        QFETCH(QString, name);
        QCOMPARE(ianaName(codePage), name);
    }

    void byteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        // ö and ß take two bytes in UTF-8, ✓ takes three and 𝄞 four, and 𝄞 is also a surrogate
        // pair in UTF-16, so each encoding is tried with characters of different widths.
        const QString text = u"Sub A()\r\n    MsgBox \"Größe ✓ 𝄞\"\r\nEnd Sub\r\n"_s;
        QTest::newRow("UTF-8") << QByteArray("\xEF\xBB\xBF" + text.toUtf8()) << 65001;
        QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE" + utf16(text, false)) << 1200;
        QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF" + utf16(text, true)) << 1201;
    }
    void byteOrderMarks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        // Has to be the same text as in byteOrderMarks_data, from which the bytes are made.
        const QString text = u"Sub A()\r\n    MsgBox \"Größe ✓ 𝄞\"\r\nEnd Sub\r\n"_s;
        // A code page given for files without a BOM does not overrule one.
        for (std::optional<int> given : { std::optional<int>(), std::optional<int>(1251) }) {
            const SourceText source = decodeSource(bytes, given);
            QCOMPARE(source.error, QString());
            QCOMPARE(source.codePage, codePage);
            QCOMPARE(source.how, u"bom"_s);
            QVERIFY(source.bom);
            QCOMPARE(source.text, text);
            // The bytes keep the BOM although the text has none, so an offset in one is not an
            // offset in the other; replaceSpans needs them whole to write the file back.
            QCOMPARE(source.bytes, bytes);
        }
        // After the BOM the rest must hold: half a UTF-16 unit, or a byte UTF-8 does not have.
        const SourceText broken = decodeSource(bytes + (codePage == 65001 ? "\xC0" : "A"), {});
        // C0 occurs nowhere in valid UTF-8, and a single A leaves UTF-16 with an odd number of
        // bytes. One bad byte at the end is enough to give up the whole text, while how still
        // tells that a BOM had settled the encoding.
        QVERIFY(!broken.error.isEmpty());
        QVERIFY(broken.text.isEmpty());
        QCOMPARE(broken.how, u"bom"_s);
    }

    void unicodeWithoutBom_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << QByteArray("Sub A()\r\n    MsgBox \"Hello\", vbInformation\r\nEnd Sub\r\n");
        QTest::newRow("UTF-8") << fixture(u"utf8.bas"_s);
        QTest::newRow("empty") << QByteArray();
    }
    void unicodeWithoutBom()
    {
        QFETCH(QByteArray, bytes);
        // A given code page is for bytes that are not valid UTF-8. Valid ones are read as UTF-8 in
        // spite of the 1252 given here, and that includes plain ASCII and an empty file.
        for (std::optional<int> given : { std::optional<int>(), std::optional<int>(1252) }) {
            const SourceText source = decodeSource(bytes, given);
            QCOMPARE(source.error, QString());
            QCOMPARE(source.codePage, 65001);
            QCOMPARE(source.how, u"utf-8"_s);
            QVERIFY(!source.bom);
            QCOMPARE(source.text, QString::fromUtf8(bytes));
        }
    }

    // What detection makes of a few realistic lines in each code page. Windows reads them in the
    // system's code page, as the VB editors there do.
    void detection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("detected");
        for (const auto &[name, detected] : fixtures) {
            const QString n = QString::fromLatin1(name);
            // section() returns what follows the first dot, so czech-polish.1250 gives 1250. A
            // fixture's name therefore may have no other dot.
            QTest::newRow(name) << n << n.section(u'.', 1).toInt() << detected;
        }
    }
    void detection()
    {
        QFETCH(QString, name);
        QFETCH(int, codePage);
        const SourceText source = decodeSource(fixture(name + u".bas"_s), {});
        QCOMPARE(source.error, QString());
        QVERIFY(!source.bom);
#ifdef Q_OS_WIN
        QCOMPARE(source.how, u"system"_s);
        QCOMPARE(source.codePage, systemCodePage());
        // The text can be right only for the fixture written in the page of the system the test
        // runs on; for the rest, only the choice of page is checked.
        if (codePage == systemCodePage())
            QCOMPARE(source.text, fixtureText(name));
#else
        QFETCH(int, detected);
        QCOMPARE(source.how, u"detected"_s);
        // Comparing names makes a failure readable, and loses nothing, as codePageTable checks
        // that the names are distinct.
        QCOMPARE(codePageName(source.codePage), codePageName(detected));
        // Where detection is known to miss, the text has to differ from the twin: a fixture that
        // both pages read alike would show nothing.
        if (detected == codePage)
            QCOMPARE(source.text, fixtureText(name));
        else
            QVERIFY(source.text != fixtureText(name));
#endif
    }

    // The code page given wins over detection, on every platform and whether right or wrong.
    void givenCodePage_data() { detection_data(); }
    void givenCodePage()
    {
        QFETCH(QString, name);
        QFETCH(int, codePage);
        const QByteArray bytes = fixture(name + u".bas"_s);
        const SourceText right = decodeSource(bytes, codePage);
        QCOMPARE(right.error, QString());
        QCOMPARE(right.how, u"given"_s);
        QCOMPARE(right.codePage, codePage);
        QCOMPARE(right.text, fixtureText(name));
        QCOMPARE(right.bytes, bytes);

        // Always a page other than the fixture's own: 1251 for all of them but the 1251 files,
        // which are read as 1253.
        const int wrong = codePage == 1251 ? 1253 : 1251;
        const SourceText misread = decodeSource(bytes, wrong);
        // No error is asked about, because some bytes may have no meaning in the wrong page. Text
        // that could not be decoded is empty and so differs from the fixture as well.
        QCOMPARE(misread.how, u"given"_s);
        QCOMPARE(misread.codePage, wrong);
        QVERIFY(misread.text != fixtureText(name));
    }

    void undecodable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("error");
        // 0x82 leads a two-byte character in Shift_JIS; a quote cannot follow it.
        QTest::newRow("932 lead byte before a quote") << QByteArray("Sub A()\r\n    MsgBox \"\x82\"\r\nEnd Sub\r\n")
                                                      << 932 << u"the file is not valid Shift_JIS (932) (line 2)"_s;
        QTest::newRow("949 lead byte at the end") << QByteArray("' \xC7\xD1\xB1\xB9\r\nMsgBox \"\xC7\"") << 949
                                                  << u"the file is not valid Korean (949) (line 2)"_s;
        // With E9 before a quote the bytes are not valid UTF-8, so the given page comes into play
        // and its number is found to be unknown.
        QTest::newRow("a code page not in the table")
            << QByteArray("MsgBox \"\xE9\"") << 12345 << u"code page 12345 is not one this program reads"_s;
    }
    void undecodable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(QString, error);
        const SourceText source = decodeSource(bytes, codePage);
        QCOMPARE(source.error, error);
        QCOMPARE(source.text, QString());
        QCOMPARE(source.how, u"given"_s);
        QCOMPARE(source.codePage, codePage);
        QString why;
        // The qualification is needed: this class has a slot named replaceSpans, which hides the
        // function under test. A source that failed to decode cannot be edited, and the reason has
        // to repeat its error even though no edits are given.
        QVERIFY(!tarnwell::replaceSpans(source, {}, &why));
        QVERIFY(why.contains(error));
    }

    void lineEndsKept_data()
    {
        QTest::addColumn<QString>("ends");
        QTest::newRow("CR LF") << u"\r\n"_s;
        QTest::newRow("LF") << u"\n"_s;
        QTest::newRow("CR") << u"\r"_s;
    }
    void lineEndsKept()
    {
        QFETCH(QString, ends);
        // Each bar stands for one line end, and the doubled one makes an empty line; the bars are
        // replaced with the row's kind of end before anything is encoded.
        QString text = u"Sub A()|    MsgBox \"100 € …\"|| End Sub|"_s;
        text.replace(u'|', ends);
        text.insert(text.indexOf(u"End"), u"\n\r\n"_s); // and mixed ends are kept as they are
        // The same text as UTF-8, as UTF-16 with a BOM, and in Windows-1252. The last is made by
        // swapping the UTF-8 bytes of € and … for 80 and 85, which is enough because the rest of
        // the text is ASCII.
        for (const auto &[bytes, codePage] : { std::pair(text.toUtf8(), std::optional<int>()),
                 std::pair(QByteArray("\xFF\xFE" + utf16(text, false)), std::optional<int>()),
                 std::pair(QByteArray(text.toUtf8()).replace("\xE2\x82\xAC", "\x80").replace("\xE2\x80\xA6", "\x85"),
                     std::optional<int>(1252)) }) {
            const SourceText source = decodeSource(bytes, codePage);
            QCOMPARE(source.error, QString());
            QCOMPARE(source.text, text);
        }
    }

    void canEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<bool>("encodable");
        QTest::newRow("ASCII in 1252") << u"MsgBox \"Hello?\""_s << 1252 << true;
        QTest::newRow("€ and … in 1252") << u"100 € …"_s << 1252 << true;
        // The euro sign is in both pages but at different codes, 80 in 1252 and 88 in 1251, so the
        // answer has to come from the page asked about.
        QTest::newRow("€ in 1251") << u"€"_s << 1251 << true;
        QTest::newRow("ž in 1252") << u"ž"_s << 1252 << true;
        QTest::newRow("ř in 1252") << u"před"_s << 1252 << false;
        QTest::newRow("ř in 1250") << u"před"_s << 1250 << true;
        QTest::newRow("ł in 1250") << u"Błąd"_s << 1250 << true;
        QTest::newRow("Cyrillic in 1252") << u"Ошибка"_s << 1252 << false;
        QTest::newRow("Cyrillic in 1251") << u"Ошибка"_s << 1251 << true;
        QTest::newRow("Greek in 1253") << u"Αποθήκευση"_s << 1253 << true;
        QTest::newRow("Arabic in 1256") << u"تنبيه؟"_s << 1256 << true;
        QTest::newRow("Thai in 874") << u"คำเตือน"_s << 874 << true;
        QTest::newRow("Thai in 1252") << u"คำเตือน"_s << 1252 << false;
        QTest::newRow("Japanese in 932") << u"エラー、日本語"_s << 932 << true;
        // GBK holds the Japanese kana as well, so what can be written depends on the page's table
        // and not on the language it is meant for.
        QTest::newRow("Japanese kana in 936") << u"エラー"_s << 936 << true;
        QTest::newRow("Hangul in 949") << u"오류"_s << 949 << true;
        QTest::newRow("Hangul in 932") << u"오류"_s << 932 << false;
        QTest::newRow("traditional Chinese in 950") << u"錯誤"_s << 950 << true;
        QTest::newRow("simplified 错 in 950") << u"错误"_s << 950 << false;
        // Windows would write look-alikes for these: they are no code of the page.
        QTest::newRow("ā in 1252 (best fit a)") << u"ā"_s << 1252 << false;
        QTest::newRow("∞ in 1252 (best fit 8)") << u"∞"_s << 1252 << false;
        QTest::newRow("full-width Ａ in 1252 (best fit A)") << u"Ａ"_s << 1252 << false;
        QTest::newRow("ﬁ in 1252") << u"ﬁ"_s << 1252 << false;
        QTest::newRow("emoji in 932") << u"😀"_s << 932 << false;
        QTest::newRow("emoji in UTF-8") << u"😀"_s << 65001 << true;
        QTest::newRow("emoji in UTF-16") << u"😀"_s << 1200 << true;
        // UTF-8 can hold any character, but half a surrogate pair is none and has no encoded form.
        QTest::newRow("lone surrogate in UTF-8") << QString(QChar(0xd800)) << 65001 << false;
        QTest::newRow("nothing") << QString() << 932 << true;
    }
    void canEncode()
    {
        QFETCH(QString, text);
        QFETCH(int, codePage);
        QFETCH(bool, encodable);
        QCOMPARE(tarnwell::canEncode(text, codePage), encodable);
    }

    // Edits are given as (what to replace, its replacement), found in the text. Every byte outside
    // the edited spans must be the original's, checked byte by byte against offsets found by reading.
    void replaceSpans_data()
    {
        // A code page of 0 stands for none given, which suits the rows whose bytes are recognized
        // as Unicode by themselves. The text to replace is looked up by its first occurrence, so a
        // row has to choose a piece that occurs first where the edit is meant.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QStringList>("edits"); // what, replacement, what, replacement, …
        QTest::newRow("1252: two edits, € and … kept")
            << fixture(u"italian.1252.bas"_s) << 1252
            << QStringList { u"Il totale è di 100 € … già pagato?"_s, u"Totale: 200 € … è già pagato?"_s,
                   u"vbQuestion + vbYesNo"_s, u"36"_s };
        QTest::newRow("1250: letters of the page in the replacement")
            << fixture(u"czech-polish.1250.bas"_s) << 1250 << QStringList { u"Błąd"_s, u"Chyba při ukládání"_s };
        QTest::newRow("1251: a span deleted") << fixture(u"russian.1251.bas"_s) << 1251
                                              << QStringList { u" Проверьте путь и повторите попытку."_s, QString() };
        QTest::newRow("874: Thai for Thai")
            << fixture(u"thai.874.bas"_s) << 874 << QStringList { u"คำเตือน"_s, u"ข้อผิดพลาด"_s };
        QTest::newRow("932: two-byte characters")
            << fixture(u"japanese.932.bas"_s) << 932
            << QStringList { u"もう一度"_s, u"再度"_s, u"vbCritical"_s, u"vbCritical + vbOKOnly"_s };
        QTest::newRow("936: next to two-byte characters")
            << fixture(u"chinese.936.bas"_s) << 936 << QStringList { u"错误"_s, u"错误 \" & ChrW(8230) & \""_s };
        QTest::newRow("949") << fixture(u"korean.949.bas"_s) << 949 << QStringList { u"오류"_s, u"경고"_s };
        QTest::newRow("950") << fixture(u"chinese.950.bas"_s) << 950 << QStringList { u"錯誤"_s, u"警告"_s };
        const QString text = u"Sub A()\r\n    MsgBox \"Größe ✓ 𝄞\"\r\nEnd Sub\r\n"_s;
        // Listed against the order of the text, so the test has to sort them first. Sub A() and
        // Sub B() are of one length, which the building of the expected text relies on.
        const QStringList unicodeEdits = { u"Größe ✓ 𝄞"_s, u"Maße — 𝄞 ✓"_s, u"Sub A()"_s, u"Sub B()"_s };
        QTest::newRow("UTF-16 LE with BOM") << QByteArray("\xFF\xFE" + utf16(text, false)) << 0 << unicodeEdits;
        QTest::newRow("UTF-16 BE with BOM") << QByteArray("\xFE\xFF" + utf16(text, true)) << 0 << unicodeEdits;
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF" + text.toUtf8()) << 0 << unicodeEdits;
        QTest::newRow("UTF-8") << fixture(u"utf8.bas"_s) << 0 << QStringList { u"こんにちは"_s, u"今日は"_s };
        QTest::newRow("LF only") << QByteArray("Sub A()\n    MsgBox \"caf\xE9\", 64\nEnd Sub\n") << 1252
                                 << QStringList { u"64"_s, u"vbInformation"_s };
    }
    void replaceSpans()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(QStringList, edits);
        const std::optional<int> given = codePage ? std::optional<int>(codePage) : std::nullopt;
        const SourceText source = decodeSource(bytes, given);
        QCOMPARE(source.error, QString());
        QList<TextEdit> spans;
        QString expected = source.text;
        // The pairs are applied from the last to the first, so that the offsets found in the
        // unedited text still hold in expected. Where a row lists a later place first, as
        // unicodeEdits does, the edit nearer the start is applied first and must not change the
        // length.
        for (qsizetype i = edits.size() - 2; i >= 0; i -= 2) {
            const qsizetype start = source.text.indexOf(edits[i]);
            QVERIFY2(start >= 0, qPrintable(edits[i]));
            spans.prepend({ start, start + edits[i].size(), edits[i + 1] });
            expected.replace(start, edits[i].size(), edits[i + 1]);
        }
        // replaceSpans takes edits in ascending order only and refuses others, as
        // replaceSpansRefuses checks.
        std::sort(spans.begin(), spans.end(), [](const TextEdit &a, const TextEdit &b) { return a.start < b.start; });
        QString why;
        const std::optional<QByteArray> edited = tarnwell::replaceSpans(source, spans, &why);
        QVERIFY2(edited, qPrintable(why));

        // Read with the same page as before, since bytes in an older code page do not tell which
        // one they are in.
        const SourceText reread = decodeSource(*edited, given);
        QCOMPARE(reread.error, QString());
        QCOMPARE(reread.codePage, source.codePage);
        QCOMPARE(reread.bom, source.bom);
        QCOMPARE(reread.text, expected);

        // The gaps between the edits, in the original and in the edited file, byte for byte.
        const QString &after = reread.text;
        // The two From offsets mark where the unedited stretch begins in each file, and shift is
        // how many UTF-16 units the edits so far have added or removed.
        qsizetype originalFrom = 0, editedFrom = 0, shift = 0;
        for (const TextEdit &edit : spans) {
            // The offsets are found by decoding prefixes, independently of how replaceSpans
            // locates them. At this point shift counts the earlier edits only, which is right for
            // the start of this one.
            const qsizetype originalTo = byteOffsetOf(bytes, source.codePage, source.text, edit.start);
            const qsizetype editedTo = byteOffsetOf(*edited, source.codePage, after, edit.start + shift);
            QVERIFY(originalTo >= 0 && editedTo >= 0);
            QCOMPARE(
                edited->mid(editedFrom, editedTo - editedFrom), bytes.mid(originalFrom, originalTo - originalFrom));
            // Updated between the start and the end of the edit: the end in the edited text
            // includes this replacement. Writing 36 for vbQuestion + vbYesNo turns 20 units into 2
            // and moves what follows by -18.
            shift += edit.replacement.size() - (edit.end - edit.start);
            originalFrom = byteOffsetOf(bytes, source.codePage, source.text, edit.end);
            editedFrom = byteOffsetOf(*edited, source.codePage, after, edit.end + shift);
            QVERIFY(originalFrom >= 0 && editedFrom >= 0);
        }
        // The stretch after the last edit, up to the end of both files.
        QCOMPARE(edited->mid(editedFrom), bytes.mid(originalFrom));
    }

    void replaceSpansAtTheEdges()
    {
        // An edit at offset 0 goes after the BOM; one at the end after the last byte.
        const SourceText source = decodeSource("\xEF\xBB\xBFMsgBox \"\xC3\xA9\"\r\n", {});
        // A span whose start equals its end inserts without removing. Offset 0 of the text lies
        // after the BOM, which has to remain the first three bytes of the file.
        const std::optional<QByteArray> edited = tarnwell::replaceSpans(
            source, { { 0, 0, u"' é\r\n"_s }, { source.text.size(), source.text.size(), u"MsgBox \"ü\"\r\n"_s } });
        QVERIFY(edited);
        QCOMPARE(*edited, QByteArray("\xEF\xBB\xBF' \xC3\xA9\r\nMsgBox \"\xC3\xA9\"\r\nMsgBox \"\xC3\xBC\"\r\n"));
        // Without edits the bytes come back as they were, BOM included.
        QCOMPARE(tarnwell::replaceSpans(source, {}), std::optional<QByteArray>(source.bytes));
    }

    void replaceSpansRefuses_data()
    {
        QTest::addColumn<QList<TextEdit>>("edits");
        QTest::addColumn<QString>("why");
        // In the text built below, offsets 8 to 12 are the word café, just after the opening
        // quote. The spans of this row and the next are valid, so only the replacement can be the
        // reason for refusal.
        QTest::newRow("Cyrillic into 1252")
            << QList<TextEdit> { { 8, 12, u"Ошибка"_s } } << u"\"Ошибка\" cannot be written in Windows-1252"_s;
        QTest::newRow("a best fit into 1252")
            << QList<TextEdit> { { 8, 12, u"∞"_s } } << u"\"∞\" cannot be written in Windows-1252"_s;
        QTest::newRow("overlapping") << QList<TextEdit> { { 0, 6, u"Call"_s }, { 4, 8, u"x"_s } }
                                     << u"the edits are out of order, overlap or reach beyond the text"_s;
        QTest::newRow("out of order") << QList<TextEdit> { { 8, 9, u"x"_s }, { 0, 1, u"y"_s } }
                                      << u"the edits are out of order, overlap or reach beyond the text"_s;
        // The text is 17 units long, so 99 lies past its end; the start is fine, which makes the
        // end what counts here.
        QTest::newRow("beyond the text") << QList<TextEdit> { { 8, 99, u"x"_s } }
                                         << u"the edits are out of order, overlap or reach beyond the text"_s;
    }
    void replaceSpansRefuses()
    {
        QFETCH(QList<TextEdit>, edits);
        QFETCH(QString, why);
        // E9 and 80 are é and € in Windows-1252, one byte each, and together they are not valid
        // UTF-8, so the given page is used.
        const SourceText source = decodeSource("MsgBox \"caf\xE9 \x80\"\r\n", 1252);
        QCOMPARE(source.text, u"MsgBox \"café €\"\r\n"_s);
        QString reason;
        QVERIFY(!tarnwell::replaceSpans(source, edits, &reason));
        QCOMPARE(reason, why);
    }

    void replaceSpansRefusesTextNotOfTheBytes()
    {
        // A text that is not what the bytes say: the edge cannot be located, nothing is written.
        SourceText source = decodeSource("MsgBox \"caf\xE9\"\r\nMsgBox 1\r\n", 1252);
        // The replacement keeps the length, so offsets look plausible while the text no longer
        // matches the bytes of its first line.
        source.text.replace(u"café"_s, u"cafe"_s);
        QString why;
        // Offset 12 is the closing quote, right after the altered letter, on the line where text
        // and bytes disagree.
        QVERIFY(!tarnwell::replaceSpans(source, { { 12, 13, u"x"_s } }, &why));
        QCOMPARE(why, u"the text at offset 12 cannot be found in the file's bytes"_s);
        // On a line of its own the edge is found, but the file would not read back as the text.
        const qsizetype one = source.text.indexOf(u'1');
        // The second line matches its bytes, so the edit can be placed; it is the reading back of
        // the whole edited file that then brings out the difference in the first line.
        QVERIFY(!tarnwell::replaceSpans(source, { { one, one + 1, u"2"_s } }, &why));
        QCOMPARE(why, u"the edited file would not read back as the edited text"_s);
        // Leaves single CRs where the bytes have CR LF, so the lines of the text and of the file
        // can no longer be matched, whichever place the edit is at.
        source.text.remove(u'\n');
        QVERIFY(!tarnwell::replaceSpans(source, { { 0, 1, u"x"_s } }, &why));
        QCOMPARE(why, u"the text does not have the file's line ends"_s);
    }

    void sourceKinds_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<bool>("vb");
        QTest::newRow(".bas") << u"proj/Module1.bas"_s << SourceKind::Code << true;
        QTest::newRow(".BAS") << u"MODULE1.BAS"_s << SourceKind::Code << true;
        QTest::newRow(".vbs") << u"C:\\scripts\\backup.vbs"_s << SourceKind::Code << true;
        QTest::newRow(".vba") << u"x.vba"_s << SourceKind::Code << true;
        QTest::newRow(".vb") << u"x.Vb"_s << SourceKind::Code << true;
        QTest::newRow(".cls") << u"Class1.cls"_s << SourceKind::Designer << true;
        QTest::newRow(".frm") << u"Form1.FRM"_s << SourceKind::Designer << true;
        QTest::newRow(".ctl") << u"a.ctl"_s << SourceKind::Designer << true;
        QTest::newRow(".dob") << u"a.dob"_s << SourceKind::Designer << true;
        QTest::newRow(".pag") << u"a.pag"_s << SourceKind::Designer << true;
        QTest::newRow(".dsr") << u"a.Dsr"_s << SourceKind::Designer << true;
        QTest::newRow(".dcm, a document module exported from Office")
            << u"ThisWorkbook.dcm"_s << SourceKind::Designer << true;
        QTest::newRow(".wsf") << u"job.wsf"_s << SourceKind::Script << true;
        QTest::newRow(".hta") << u"app.HTA"_s << SourceKind::Script << true;
        // Code is also what a name of no known kind gets, so the kind alone does not tell whether
        // a file is VB; isVbFileName does.
        QTest::newRow(".txt") << u"notes.txt"_s << SourceKind::Code << false;
        QTest::newRow(".frx") << u"Form1.frx"_s << SourceKind::Code << false;
        QTest::newRow(".vbp") << u"Project1.vbp"_s << SourceKind::Code << false;
        QTest::newRow("no extension") << u"Makefile"_s << SourceKind::Code << false;
        // Only the last extension of the file's own name counts: neither a dot in a folder's name
        // nor an inner .bas, as in the next row, makes it a VB file.
        QTest::newRow("dot in the folder") << u"v1.bas/README"_s << SourceKind::Code << false;
        QTest::newRow(".bas.bak") << u"Module1.bas.bak"_s << SourceKind::Code << false;
    }
    void sourceKinds()
    {
        QFETCH(QString, fileName);
        QFETCH(SourceKind, kind);
        QFETCH(bool, vb);
        QCOMPARE(sourceKindFor(fileName), kind);
        QCOMPARE(isVbFileName(fileName), vb);
    }

    void languages_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Language>("language");
        const QString netModule = u"Imports System.Windows.Forms\r\n\r\nModule Module1\r\n    Sub Main()\r\n"
                                  "        MsgBox(\"Hi\", MsgBoxStyle.YesNo)\r\n    End Sub\r\nEnd Module\r\n"_s;
        const QString vbaModule = u"Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n\r\nSub Main()\r\n"
                                  "    MsgBox \"Hi\", vbYesNo\r\nEnd Sub\r\n"_s;
        const QString script = u"Option Explicit\r\nDim fso, answer\r\n"
                               "Set fso = CreateObject(\"Scripting.FileSystemObject\")\r\n"
                               "answer = MsgBox(\"Delete the backup?\", vbYesNo)\r\n"_s;
        // The text is a VB.NET module and the answer is still VBA: for this extension the name
        // decides. The .wsf row does the same with a VBA text.
        QTest::newRow(".bas") << u"Module1.BAS"_s << netModule << Language::Vba;
        QTest::newRow(".cls") << u"Class1.cls"_s << QString() << Language::Vba;
        QTest::newRow(".frm") << u"Form1.frm"_s << QString() << Language::Vba;
        QTest::newRow(".dcm") << u"Sheet1.dcm"_s << QString() << Language::Vba;
        QTest::newRow(".wsf") << u"job.wsf"_s << vbaModule << Language::VbScript;
        QTest::newRow(".hta") << u"app.hta"_s << QString() << Language::VbScript;
        // For .vbs the text is looked at: typed declarations and Declare do not exist in VBScript,
        // so they make the file VBA. The word As in a string or a comment is no sign of them.
        QTest::newRow(".vbs: a script") << u"backup.vbs"_s << script << Language::VbScript;
        QTest::newRow(".vbs: Dim As")
            << u"backup.VBS"_s << u"Dim fso As Object\r\nSet fso = CreateObject(\"Scripting.FileSystemObject\")"_s
            << Language::Vba;
        QTest::newRow(".vbs: a typed parameter")
            << u"a.vbs"_s << u"Private Function Twice(ByVal n As Long)\n    Twice = 2 * n\nEnd Function\n"_s
            << Language::Vba;
        QTest::newRow(".vbs: a Declare") << u"a.vbs"_s << u"Private Declare Sub Sleep Lib \"kernel32\" (ByVal ms)\n"_s
                                         << Language::Vba;
        QTest::newRow(".vbs: As in a prompt")
            << u"a.vbs"_s << u"Dim r: r = MsgBox(\"Save As ...\", 4)"_s << Language::VbScript;
        QTest::newRow(".vbs: Dim As in a comment")
            << u"a.vbs"_s << u"Dim r ' As Integer\nRem Dim s As String\n"_s << Language::VbScript;
        QTest::newRow(".vb: a VB.NET module") << u"Module1.vb"_s << netModule << Language::VbNet;
        QTest::newRow(".vb: a VB.NET class")
            << u"Form1.vb"_s
            << u"Partial Public NotInheritable Class Form1\r\n    Private Sub Form1_Load()\r\n"
               "    End Sub\r\nEnd Class\r\n"_s
            << Language::VbNet;
        QTest::newRow(".vb: a namespace") << u"a.vb"_s << u"Namespace Tools\nEnd Namespace\n"_s << Language::VbNet;
        QTest::newRow(".vb: a structure")
            << u"a.vb"_s << u"Public Structure P\n  Dim X As Integer\nEnd Structure\n"_s << Language::VbNet;
        QTest::newRow(".vb: a VBA module saved as .vb") << u"Module1.vb"_s << vbaModule << Language::Vba;
        QTest::newRow(".vb: VBA procedures without the attribute")
            << u"a.vb"_s << u"Private Function Ask() As Integer\n    Ask = MsgBox(\"?\", vbYesNo)\nEnd Function\n"_s
            << Language::Vba;
        // With no sign either way a .vb file is taken for VB.NET. Only procedures outside a
        // module, class or other container, or a VBA attribute line, turn it into VBA.
        QTest::newRow(".vb: neither") << u"a.vb"_s << u"' a fragment\nMsgBox(\"Hi\")\n"_s << Language::VbNet;
        QTest::newRow(".vb: Module in a comment is none")
            << u"a.vb"_s << u"' Module Module1\nSub Main()\nEnd Sub\n"_s << Language::Vba;
        QTest::newRow("any other name") << u"notes.txt"_s << netModule << Language::Vba;
    }
    void languages()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, text);
        QFETCH(Language, language);
        QCOMPARE(languageOf(fileName, text), language);
    }

    void codeOfAForm()
    {
        // The designer part is full of traps: MsgBox inside quoted property values, a doubled
        // quote, a caption that reads End, and nested Begin blocks, so the first End line does not
        // close the form.
        const QString text = u"VERSION 5.00\r\n"
                             "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"\r\n"
                             "Begin VB.Form frmMain \r\n"
                             "   Caption         =   \"MsgBox \"\"designer\"\"\"\r\n"
                             "   ClientHeight    =   3195\r\n"
                             "   BeginProperty Font \r\n"
                             "      Name            =   \"MS Sans Serif\"\r\n"
                             "   EndProperty\r\n"
                             "   Begin VB.CommandButton cmdOK \r\n"
                             "      Caption         =   \"End\"\r\n"
                             "      Tag             =   \"MsgBox 1\"\r\n"
                             "   End\r\n"
                             "End\r\n"
                             "Attribute VB_Name = \"frmMain\"\r\n"
                             "Attribute VB_GlobalNameSpace = False\r\n"
                             "Option Explicit\r\n"
                             "\r\n"
                             "Private Sub cmdOK_Click()\r\n"
                             "    MsgBox \"Saved\", vbInformation\r\n"
                             "End Sub\r\n"
                             "Public Property Get Value() As Long\r\n"
                             "Attribute Value.VB_UserMemId = 0\r\n"
                             "    Value = 1\r\n"
                             "End Property\r\n"_s;
        const QString code = codeOf(text, sourceKindFor(u"frmMain.frm"));
        checkOnlyBlanked(text, code);
        const qsizetype codeStart = text.indexOf(u"Option Explicit");
        QCOMPARE(code.left(codeStart), spaces(text.left(codeStart)));
        const QString attribute = u"Attribute Value.VB_UserMemId = 0"_s;
        QString kept = text;
        // An Attribute line that belongs to a member stands among the code and is blanked too. It
        // is replaced by as many spaces, so that the offsets after it stay the same.
        kept.replace(text.indexOf(attribute), attribute.size(), QString(attribute.size(), u' '));
        QCOMPARE(code.mid(codeStart), kept.mid(codeStart));
        // The first MsgBox left must be the real call at its old offset; those in the designer's
        // strings come earlier in the text and have to be gone.
        QCOMPARE(code.indexOf(u"MsgBox"), text.indexOf(u"MsgBox \"Saved\""));
        // The same text taken as plain code comes back unchanged, header and attributes included:
        // blanking depends on the kind alone.
        QCOMPARE(codeOf(text, SourceKind::Code), text);
    }

    void attributeLinesAmongTheCode()
    {
        // Past the header, each Attribute line and only those is blanked, in any case and indent,
        // with every kind of line end, far from the header and near the end.
        const QList<std::pair<QString, bool>> lines = {
            { u"VERSION 1.0 CLASS"_s, true },
            { u"BEGIN"_s, true },
            { u"  MultiUse = -1"_s, true },
            { u"END"_s, true },
            { u"Attribute VB_Name = \"c\""_s, true },
            { u"Option Explicit"_s, false },
            { u"Public Function Value() As Long"_s, false },
            { u"\tattribute Value.VB_UserMemId = 0"_s, true },
            { u"\u00a0ATTRIBUTE Value.VB_Description = \"x\""_s, true },
            { u"    x = Attribute + 1"_s, false },
            { u"    Attributes = 2"_s, false },
            { u"    Attribute = 3"_s, false },
            { u"    ' Attribute VB_Name = \"no\""_s, false },
            { u"End Function"_s, false },
            { u"Attribute Last.VB_UserMemId = -4"_s, true },
        };
        for (const QString &end : { u"\r\n"_s, u"\n"_s, u"\r"_s }) {
            QString text, expected;
            for (const auto &[line, blanked] : lines) {
                text += line + end;
                expected += (blanked ? QString(line.size(), u' ') : line) + end;
            }
            QCOMPARE(codeOf(text, SourceKind::Designer), expected);
            // Without its line end the last Attribute line still has to be recognized, by the end
            // of the text instead.
            text.chop(end.size()); // no line end after the last line
            expected.chop(end.size());
            QCOMPARE(codeOf(text, SourceKind::Designer), expected);
        }
    }

    void codeOfAClass()
    {
        const QString text = u"VERSION 1.0 CLASS\n"
                             "BEGIN\n"
                             "  MultiUse = -1  'True\n"
                             "  Persistable = 0  'NotPersistable\n"
                             "END\n"
                             "Attribute VB_Name = \"clsLog\"\n"
                             "Attribute VB_Exposed = False\n"
                             "' Attribute lines inside a comment are comments\n"
                             "Public Sub Warn(ByVal Text As String)\n"
                             "    MsgBox Text, vbExclamation\n"
                             "End Sub\n"_s;
        const QString code = codeOf(text, sourceKindFor(u"clsLog.cls"));
        checkOnlyBlanked(text, code);
        // The first line to keep begins with an apostrophe. It names Attribute but is a comment,
        // so the blanked part has to stop before it.
        const qsizetype codeStart = text.indexOf(u"' Attribute");
        QCOMPARE(code.left(codeStart), spaces(text.left(codeStart)));
        QCOMPARE(code.mid(codeStart), text.mid(codeStart));
    }

    void codeOfAScriptFile()
    {
        // Just one of these blocks is VBScript to be read. One is inside an XML comment, one has
        // only a src and closes itself, so it must not swallow what follows, and one is JScript.
        const QString text = u"<?xml version=\"1.0\"?>\r\n"
                             "<package>\r\n"
                             "<job id=\"main\">\r\n"
                             "<!-- <script language=\"VBScript\">MsgBox \"commented out\"</script> -->\r\n"
                             "<script language=\"VBScript\" src=\"lib.vbs\"/>\r\n"
                             "<script language=\"JScript\">\r\n"
                             "WScript.Echo(\"MsgBox in JScript\");\r\n"
                             "</script>\r\n"
                             "<script language=\"VBScript\">\r\n"
                             "<![CDATA[\r\n"
                             "If MsgBox(\"Go on?\", vbYesNo) = vbYes Then WScript.Echo \"ok\"\r\n"
                             "]]>\r\n"
                             "</script>\r\n"
                             "</job>\r\n"
                             "</package>\r\n"_s;
        const QString code = codeOf(text, sourceKindFor(u"job.wsf"));
        checkOnlyBlanked(text, code);
        const QString vb = u"If MsgBox(\"Go on?\", vbYesNo) = vbYes Then WScript.Echo \"ok\""_s;
        // Trimming to exactly the statement shows that the tags and the CDATA marks around it were
        // blanked too; the next check shows that it kept its offset.
        QCOMPARE(code.trimmed(), vb);
        QCOMPARE(code.indexOf(vb), text.indexOf(vb));
        QCOMPARE(code.count(u'\n'), text.count(u'\n'));
    }

    void codeOfAnHta()
    {
        const QString text = u"<html><head><title>MsgBox</title>\n"
                             "<HTA:APPLICATION ID=\"app\"/>\n"
                             "<SCRIPT LANGUAGE=\"VBScript\"><!--\n"
                             "Sub Window_OnLoad : MsgBox \"Loaded\" : End Sub\n"
                             "'--></SCRIPT>\n"
                             "<script type=\"text/javascript\">alert('MsgBox');</script>\n"
                             "<script type='text/vbscript'>Sub Go() MsgBox \"Go\" End Sub</script>\n"
                             "</head><body onload=\"MsgBox 1\">MsgBox</body></html>\n"_s;
        const QString code = codeOf(text, sourceKindFor(u"app.hta"));
        checkOnlyBlanked(text, code);
        const QStringList lines = code.split(u'\n');
        QCOMPARE(lines[3], u"Sub Window_OnLoad : MsgBox \"Loaded\" : End Sub"_s);
        // The apostrophe that hides the end of the HTML comment from VBScript is part of the
        // script and stays; the --> after it is blanked with the tag.
        QCOMPARE(lines[4].trimmed(), u"'"_s);
        QCOMPARE(lines[6].trimmed(), u"Sub Go() MsgBox \"Go\" End Sub"_s);
        for (int i : { 0, 1, 2, 5, 7 })
            QCOMPARE(lines[i].trimmed(), QString());
    }

    void filesInFolders()
    {
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        QDir root(temporary.path());
        const QStringList files = { u"proj/Module1.BAS"_s, u"proj/Form1.frm"_s, u"proj/notes.txt"_s,
            u"proj/forms/Dialog.FRM"_s, u"proj/forms/Dialog.frx"_s, u"proj/scripts/b.vbs"_s, u"proj/scripts/a.wsf"_s,
            u"proj/scripts/c.hta"_s, u"other/Z.vb"_s, u"other/.hidden.bas"_s };
        for (const QString &file : files) {
            QVERIFY(root.mkpath(QFileInfo(file).path()));
            QFile f(root.filePath(file));
            // Opening for writing creates an empty file, which is enough, as only names are looked
            // at here.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList expected;
        const QString p = root.filePath(u"proj"_s);
        const QString o = root.filePath(u"other"_s);
        // Within a folder the entries come in the order of their character codes, capitals before
        // small letters, and a subfolder's files stand where its own name sorts: Form1, Module1,
        // then forms.
        expected << p + u"/Form1.frm"_s << p + u"/Module1.BAS"_s << p + u"/forms/Dialog.FRM"_s;
#ifndef Q_OS_WIN
        // A loop back to the project, a link to nothing, a pipe (which would block a reader; and
        // what root cannot read either), and a second way to a file listed once: where it was first
        // reached, under the path without the link, which --in-place may write.
        QVERIFY(QFile::link(u".."_s, root.filePath(u"proj/scripts/loop"_s)));
        QVERIFY(QFile::link(u"nowhere.cls"_s, root.filePath(u"proj/gone.cls"_s)));
        // A link with a .vbs name to a file in the other folder. It is reached before that folder
        // is, so the file is listed here under its real path and not again later.
        QVERIFY(QFile::link(u"../../other/Z.vb"_s, root.filePath(u"proj/scripts/z.vbs"_s)));
        QCOMPARE(mkfifo(QFile::encodeName(root.filePath(u"proj/pipe.bas"_s)).constData(), 0644), 0);
        // The mark after a path stands for an entry with an error: what cannot be read is reported
        // in its place in the order rather than left out.
        expected << p + u"/gone.cls !"_s << p + u"/pipe.bas !"_s;
#endif
        expected << p + u"/scripts/a.wsf"_s << p + u"/scripts/b.vbs"_s << p + u"/scripts/c.hta"_s;
#ifndef Q_OS_WIN
        expected << p + u"/scripts/loop !"_s << o + u"/Z.vb"_s;
#endif
        // What is named outright is taken as given: the dash, and a .txt file that a folder's
        // listing leaves out. A file whose name begins with a dot is found in a folder like any
        // other.
        expected << u"-"_s << p + u"/notes.txt"_s << o + u"/.hidden.bas"_s;
#ifdef Q_OS_WIN
        // Where no link has led to it before, the file is listed in its own folder's turn.
        expected << o + u"/Z.vb"_s;
#endif
        expected << root.filePath(u"missing"_s) + u" !"_s;

        QStringList got;
        // The results follow the order of the arguments. The slash after the second folder must
        // not show up doubled in the paths.
        for (const FoundFile &found :
            filesToRead({ p, u"-"_s, p + u"/notes.txt"_s, o + u"/"_s, root.filePath(u"missing"_s) }))
            got << found.path + (found.error.isEmpty() ? QString() : u" !"_s);
        QCOMPARE(got, expected);
    }

#ifndef Q_OS_WIN
    void unreadableFolder()
    {
        // Permissions do not stop root, so the folder would be readable and the test would fail
        // for no reason.
        if (geteuid() == 0)
            QSKIP("root reads every folder; the pipe and the links stand for unreadable entries there");
        QTemporaryDir temporary;
        QDir root(temporary.path());
        QVERIFY(root.mkpath(u"locked"_s));
        QFile(root.filePath(u"locked"_s)).setPermissions({});
        const QList<FoundFile> found = filesToRead({ temporary.path() });
        // Given back before the comparisons, since a failing one returns at once and would leave a
        // folder that the temporary directory might not be able to remove.
        QFile(root.filePath(u"locked"_s)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder above is readable and holds nothing else, so the locked one is the only
        // entry, listed by its own path with the reason.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].path, root.filePath(u"locked"_s));
        QCOMPARE(found[0].error, u"the folder cannot be read"_s);
    }
#endif
};

QTEST_GUILESS_MAIN(TestSourceFile)
#include "tst_sourcefile.moc"
