// Which Windows code page a file that is not UTF-8 is in, from its bytes alone.
//
// ICU's detector scores the bytes against the letter statistics of languages in each code page. A
// VB file is mostly ASCII code, which dilutes every score alike, so the detector is shown only the
// lines that hold bytes beyond ASCII (a MsgBox line, a comment). Its ISO-8859 answers stand for the
// Windows code pages that the editors wrote (ISO-8859-1 is read as Windows-1252, as browsers do, so
// that € and … come out right); answers outside the code pages a VB editor uses are passed over.
// Two checks of our own follow, where the detector falls short on short text:
// - it knows no Thai: Thai text in code page 874 is told by its letters' order (a vowel or tone
//   mark above or below follows a consonant, a leading vowel precedes one);
// - among single-byte pages, one that turns bytes inside words into signs (Polish "Błąd" read in
//   Windows-1252 is "B³¹d") or into undefined codes gives way to one that reads them as letters.
// When nothing fits, Windows-1252, the most common of them, is tried last.

#include "source/codepages.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <limits>

namespace tarnwell::codepages {

namespace {

struct DetectorName {
    const char *name;
    int codePage;
};
const DetectorName detectorNames[] = {
    { "ISO-8859-1", 1252 },
    { "windows-1252", 1252 },
    { "ISO-8859-2", 1250 },
    { "windows-1250", 1250 },
    { "windows-1251", 1251 },
    { "ISO-8859-7", 1253 },
    { "windows-1253", 1253 },
    { "ISO-8859-9", 1254 },
    { "windows-1254", 1254 },
    { "ISO-8859-8", 1255 },
    { "ISO-8859-8-I", 1255 },
    { "windows-1255", 1255 },
    { "windows-1256", 1256 },
    { "Shift_JIS", 932 },
    { "GB18030", 936 },
    { "EUC-KR", 949 },
    { "Big5", 950 },
};

int codePageOfDetectorName(const char *name)
{
    for (const DetectorName &row : detectorNames)
        if (qstrcmp(row.name, name) == 0)
            return row.codePage;
    return 0;
}

bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The lines that hold a byte beyond ASCII, each with its line end; at most about 256 KB of them.
QByteArray linesBeyondAscii(QByteArrayView bytes)
{
    constexpr qsizetype enough = 256 * 1024;
    QByteArray sample;
    qsizetype start = 0;
    while (start < bytes.size() && sample.size() < enough) {
        qsizetype end = start;
        bool high = false;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            high |= isHigh(bytes[end++]);
        while (end < bytes.size() && (bytes[end] == '\n' || bytes[end] == '\r'))
            ++end;
        if (high)
            sample.append(bytes.sliced(start, end - start));
        start = end;
    }
    return sample;
}

class Detector {
public:
    Detector()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_detector = ucsdet_open(&status);
        if (U_FAILURE(status))
            m_detector = nullptr;
    }
    ~Detector()
    {
        if (m_detector)
            ucsdet_close(m_detector);
    }
    Detector(const Detector &) = delete;
    Detector &operator=(const Detector &) = delete;

    struct Match {
        int codePage;
        int confidence; // 0 to 100
    };
    // The detector's answers among our code pages, the likeliest first, each once.
    QList<Match> codePages(QByteArrayView sample)
    {
        QList<Match> found;
        if (!m_detector || sample.size() > std::numeric_limits<int32_t>::max())
            return found;
        UErrorCode status = U_ZERO_ERROR;
        ucsdet_setText(m_detector, sample.data(), int32_t(sample.size()), &status);
        int32_t count = 0;
        const UCharsetMatch **matches = ucsdet_detectAll(m_detector, &count, &status);
        if (U_FAILURE(status))
            return found;
        for (int32_t i = 0; i < count; ++i) {
            const int codePage = codePageOfDetectorName(ucsdet_getName(matches[i], &status));
            const int confidence = ucsdet_getConfidence(matches[i], &status);
            if (U_SUCCESS(status) && codePage
                && std::none_of(found.begin(), found.end(), [&](const Match &m) { return m.codePage == codePage; }))
                found.append({ codePage, confidence });
        }
        return found;
    }

private:
    UCharsetDetector *m_detector = nullptr;
};

// Code page 874 (TIS-620 with Microsoft's additions). Thai is written consonant first: a vowel
// above or below (U+0E31, U+0E34-0E3A, U+0E47) sits on a consonant (U+0E01-0E2E), a tone mark or
// the silencer (U+0E48-0E4E) on a consonant or on such a vowel, and a leading vowel (U+0E40-0E44)
// comes before a consonant. Latin bytes in the same range break these rules within a few letters;
// Korean and Chinese ones often keep them, which is why the detector's word on those comes first.
bool looksThai(QByteArrayView sample)
{
    const auto consonant = [](unsigned char b) { return b >= 0xa1 && b <= 0xce; };
    const auto vowelMark = [](unsigned char b) { return b == 0xd1 || (b >= 0xd4 && b <= 0xda) || b == 0xe7; };
    const auto toneMark = [](unsigned char b) { return b >= 0xe8 && b <= 0xee; };
    const auto leading = [](unsigned char b) { return b >= 0xe0 && b <= 0xe4; };
    const auto thai = [](unsigned char b) { return b >= 0xa1 && b <= 0xfb && !(b >= 0xdb && b <= 0xde); };
    // Code page 874's few signs beyond ASCII besides the Thai letters: €, …, quotes, dashes, NBSP.
    const auto sign = [](unsigned char b) { return b == 0x80 || b == 0x85 || (b >= 0x91 && b <= 0x97) || b == 0xa0; };
    qsizetype letters = 0;
    qsizetype vowelsAndMarks = 0;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        const auto b = static_cast<unsigned char>(sample[i]);
        if (b < 0x80 || sign(b))
            continue;
        if (!thai(b))
            return false;
        ++letters;
        const auto before = i > 0 ? static_cast<unsigned char>(sample[i - 1]) : 0;
        const auto after = i + 1 < sample.size() ? static_cast<unsigned char>(sample[i + 1]) : 0;
        if (vowelMark(b) && !consonant(before))
            return false;
        if (toneMark(b) && !consonant(before) && !vowelMark(before))
            return false;
        if (leading(b) && !consonant(after))
            return false;
        if (vowelMark(b) || toneMark(b) || leading(b) || (b >= 0xd0 && b <= 0xd3))
            ++vowelsAndMarks;
    }
    // Thai text without a single vowel is not Thai text.
    return letters >= 3 && vowelsAndMarks > 0;
}

bool isSignInsideWord(const QString &text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isLetterOrNumber() || c.isMark())
        return false;
    switch (c.unicode()) {
    case u'\u2019': // apostrophes and hyphens join words of their own right
    case u'\u2018':
    case u'\u00b4':
    case u'\u00b7':
    case u'\u2010':
    case u'\u2011':
    case u'\u2013':
    case u'\u2014': return false;
    }
    return i > 0 && i + 1 < text.size() && text[i - 1].isLetter() && text[i + 1].isLetter();
}

// How many of the bytes beyond ASCII a single-byte code page reads as something no word holds;
// -1 when it cannot read them at all.
qsizetype unlikelyCharacters(QByteArrayView sample, int codePage)
{
    const CodePage *row = find(codePage);
    std::optional<QString> text = row ? decodeLegacy(sample, *row) : std::nullopt;
    if (!text || text->size() != sample.size())
        return -1;
    qsizetype count = 0;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (!isHigh(sample[i]))
            continue;
        const char16_t u = text->at(i).unicode();
        const bool undefined = (u >= 0x80 && u <= 0x9f) || (u >= 0xe000 && u <= 0xf8ff);
        count += undefined || isSignInsideWord(*text, i);
    }
    return count;
}

} // namespace

QList<int> detectedCodePages(QByteArrayView bytes)
{
    const QByteArray sample = linesBeyondAscii(bytes);
    thread_local Detector detector;
    const QList<Detector::Match> matches = detector.codePages(sample);
    QList<int> found;
    for (const Detector::Match &match : matches)
        found.append(match.codePage);
    // The detector is sure of CJK text when it is (it scores the most common characters); Thai it
    // does not know.
    const bool sureOfDoubleByte
        = !matches.isEmpty() && isDoubleByte(matches.first().codePage) && matches.first().confidence >= 50;
    if (!sureOfDoubleByte && looksThai(sample)) {
        found.removeAll(874);
        found.prepend(874);
    }
    if (!found.contains(1252))
        found.append(1252);
    // The detector's order stands among the single-byte pages that read every byte as a likely
    // character; those that do not move behind them, fewest unlikely characters first, in the places
    // the single-byte pages held.
    QList<qsizetype> places;
    QList<std::pair<qsizetype, int>> singleByte;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (isDoubleByte(found[i]) || found[i] == 874)
            continue;
        const qsizetype unlikely = unlikelyCharacters(sample, found[i]);
        places.append(i);
        singleByte.append({ unlikely < 0 ? std::numeric_limits<qsizetype>::max() : unlikely, found[i] });
    }
    std::stable_sort(
        singleByte.begin(), singleByte.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype i = 0; i < places.size(); ++i)
        found[places[i]] = singleByte[i].second;
    return found;
}

} // namespace tarnwell::codepages
