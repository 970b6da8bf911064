// Which Windows code page a file that is not UTF-8 is in, from its bytes alone.
//
// ICU's detector scores the bytes against the letter statistics of languages in each code page. A
// VB file is mostly ASCII code, which dilutes every score alike, so the detector is shown only the
// lines that hold bytes beyond ASCII (a MsgBox line, a comment). Its ISO-8859 answers stand for the
// Windows code pages that the editors wrote (ISO-8859-1 is read as Windows-1252, as browsers do, so
// that € and … come out right); answers outside the code pages a VB editor uses are passed over.
//
// The detector needs more text than a MsgBox line or two holds, and knows no Thai. Our own checks,
// in the order they rank the candidates:
// - a Cyrillic, Greek, Hebrew or Arabic page that reads every character beyond ASCII as its own
//   script, and nothing unlikely (below): short Arabic words make Chinese characters too, but
//   Chinese never reads as clean Arabic;
// - two-byte pages (932, 936, 949, 950), unless the detector is sure of one: each reading is scored
//   by what its characters are. Kana are Japanese, Hangul syllables of the common set Korean, the
//   common Chinese characters in their simplified or traditional forms Chinese (a Chinese reading
//   needs one of them, a Korean reading one of the commonest syllables); rare characters,
//   private-use codes and characters between ASCII letters (Portuguese "RECEPÇÃO" holds "ÇÃ", a
//   Korean syllable) count against. The best reading wins when it averages at least a point a
//   character over two characters or more;
// - Thai (874), told by its letters' order: a vowel or tone mark above or below follows a
//   consonant, a leading vowel precedes one; and no Thai inside an ASCII word;
// - the single-byte pages in the detector's order, except that a reading with unlikely characters
//   gives way to one without: signs inside words (Polish "Błąd" read as Windows-1252 is "B³¹d"),
//   undefined codes, capitals inside a word, vowel points on no letter, three accented letters in a
//   row for a Latin page (Bulgarian read as Windows-1252 is "Ôàéëúò"), a letter of another script
//   touching an ASCII one ("Lцschen"), a grave ì or ù before a letter in Windows-1252 (Czech
//   "ujistěte" is "ujistìte").
// Windows-1252 and the other single-byte pages the detector knows are always among the candidates,
// so that some reading is always found.
//
// These rules come from short lines of our own in every code page and from public VB projects in
// Arabic, Chinese and Portuguese; the tests hold a fixture for what each mends, but for the one common
// character a Chinese reading needs (a Portuguese project's "GR´s" and "NÃO" read as Big5 without).

#include "source/codepages.h"
#include "source/sourcefile.h"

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

// The single-byte pages the detector has statistics for, each a candidate even when it is not named.
// Arabic comes before Greek and Hebrew, being the more common in VB projects.
const int detectableSingleByte[] = { 1252, 1250, 1251, 1256, 1253, 1254, 1255 };

int codePageOfDetectorName(const char *name)
{
    for (const DetectorName &row : detectorNames)
        if (qstrcmp(row.name, name) == 0)
            return row.codePage;
    return 0;
}

bool isHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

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
// Korean and Chinese ones often keep them, which is why the two-byte pages are scored first.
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
        // Thai words do not sit inside ASCII ones: "HISTÓRICO" is Portuguese.
        if (i > 0 && isAsciiLetter(sample[i - 1])) {
            qsizetype end = i;
            while (end < sample.size() && isHigh(sample[end]))
                ++end;
            if (end < sample.size() && isAsciiLetter(sample[end]))
                return false;
        }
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

// Common characters of messages and of the language at large, in simplified and in traditional
// forms, sorted: a reading of Chinese bytes in the right code page meets many of them.
const char16_t commonSimplified[] = u"一七万三上下不与世业东两个中为主么义之九也书了事二于五些交产京亲人什今从他代令以"
                                    u"们件任众会传但位住体何作你使便保信候做儿元先光入全八公六共关其内再写军决几出分删"
                                    u"利别到制前力办功加务动化北区十半华南即却原去又及反发取受变口只叫可台司吃各合同名"
                                    u"后向否听告员呢周命和品四回因国在地场城基士声处外多大天太夫失头女她好如子字存学它"
                                    u"安完定实家密对将小少就展山工己已市师带常干平年并应度建开式张强当录往径很得心必快"
                                    u"怎思性总息情想意感成我或战户所手才打找技把报择指据接提改放政教数文新方无日时明是"
                                    u"更最月有服望期本术机权李条来极林果查样检次正此步武死每比毛民气水求江没治法活派流"
                                    u"海消深清满点然爱父物特王现理甚生用由电界留白百的目直相看真眼着知码确示社神种科称"
                                    u"程空立笑第等算管类系红经结给统美老者而联能自至色花英行表被西要见觉解言警计认让记"
                                    u"许论识试话该语误说请象败资走起跟路身车转轻输边达过运近还这进远连退选通道那部都里"
                                    u"重量金错长门闭问间队院除难青非面革领题风马高黑";
;
const char16_t commonTraditional[] = u"一七三上下不世並中主之九也了事二五些交京人什今他代令以件任但位住何作你使來便保信"
                                     u"個們候做傳儲元先光兒入內全兩八公六共其再出分別利刪到制前力功加動務化北區十半南即"
                                     u"卻原去又及反取受口只叫可台司吃各合同名向否告呢周命和品員問啟四回因國在地城基報場"
                                     u"士外多大天太夫失女她好如子字存學它安完定家實寫將對小少就展山工己已市師帶常干平年"
                                     u"幾度建式張強往很後徑得從心必快怎思性息情想意愛感應成我或戰所手才打找技把指接提擇"
                                     u"改放政敗教數文料新方於日明是時更書最會月有服望期本李東林果查案條業極樣機檔檢權次"
                                     u"正此步武死每比毛民氣水求江決沒治法活派流海消深清滿為無然父物特王現理甚生產用由界"
                                     u"留當發白百的目直相看真眼眾知確碼示社神科程種稱空立笑第等算管系紅結給統經總美義老"
                                     u"者而聯聲聽能自至與色花英華萬著處行術表被裡西要見親覺解言計訊記許試話該認語誤說請"
                                     u"論識警變讓象資走起跟路身車軍輕輸轉辦近這通連進運過道達遠選還邊那部都重量金錄錯長"
                                     u"門閉開間關院除隊離難電青非面革領頭題類風馬體高麼黑點";
;

// Common syllables of Korean messages, sorted: a Korean reading of Korean bytes meets some of them,
// one of Chinese bytes (whose first level of characters takes the same codes as the Hangul of the
// common set: "保存成功" reads as "괏닸냥묘") seldom does.
const char16_t commonHangul[] = u"가각간값개거검것게겠결경계고공과관구국군그근금기까께꾸끝나날내넣네는능니다닫대더"
                                u"데도동되된됨됩드들때라램량려력로록료류르를름리림마만말메며면명모목못무문물미민밀"
                                u"바발방버번법베변보복부분불붙비사삭상새색생서선설성세션소속쇄수스습시식신실십아안"
                                u"않알액야어업없었에여연열예오올옵와완요용우운움웃원위유으은을음의이인일임입있자작"
                                u"잘장재저적전접정제조존종죠주중지진질집짜창찾체총추출취치코크택터통트파패편폴표프"
                                u"필하학한할함합항해했행허형호화확환회후";

bool among(QStringView sorted, QChar c) { return std::binary_search(sorted.begin(), sorted.end(), c); }

bool isHan(char16_t u)
{
    return (u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3400 && u <= 0x4dbf) || (u >= 0xf900 && u <= 0xfaff);
}
bool isKana(char16_t u) { return u >= 0x3041 && u <= 0x30ff; }
bool isHangul(char16_t u) { return u >= 0xac00 && u <= 0xd7a3; }
bool isWidePunctuation(char16_t u)
{
    return (u >= 0x3000 && u <= 0x303f) || (u >= 0xff01 && u <= 0xff5e) || (u >= 0x2010 && u <= 0x203b);
}
bool isPrivateUse(char16_t u) { return u >= 0xe000 && u <= 0xf8ff; }

bool isLead(int codePage, unsigned char b)
{
    if (codePage == 932)
        return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
    return b >= 0x81 && b <= 0xfe;
}

// Points a character of a two-byte reading earns (see the top of the file); lead and trail are its
// bytes, trail 0 for a single byte.
int points(int codePage, char16_t u, unsigned char lead, unsigned char trail)
{
    if (isPrivateUse(u))
        return -2;
    if (isWidePunctuation(u))
        return 1;
    switch (codePage) {
    case 932:
        if (trail == 0)
            return u >= 0xff61 && u <= 0xff9f ? 1 : -1; // half-width katakana, as older programs wrote
        if (isKana(u))
            return 2;
        if (isHan(u))
            return lead >= 0x88 && lead <= 0x98 ? 1 : 0; // the first level of kanji, the common ones
        return -1;
    case 936:
        if (trail == 0 || !isHan(u) || trail < 0xa1)
            return -1;
        return (lead >= 0xb0 && lead <= 0xd7 ? 1 : 0) + among(QStringView(commonSimplified), QChar(u));
    case 949:
        if (isHangul(u))
            return lead >= 0xb0 && lead <= 0xc8 && trail >= 0xa1 ? 2 : -1;
        return isHan(u) ? 0 : -1;
    case 950:
        if (trail == 0 || !isHan(u))
            return -1;
        return (lead >= 0xa4 && lead <= 0xc6 ? 1 : 0) + among(QStringView(commonTraditional), QChar(u));
    }
    return -1;
}

// How well a two-byte page reads the sample: points per character beyond ASCII, or lowest when it
// cannot read it.
double doubleByteScore(QByteArrayView sample, int codePage)
{
    constexpr double unreadable = std::numeric_limits<double>::lowest();
    const CodePage *row = find(codePage);
    const std::optional<QString> text = row ? decodeLegacy(sample, *row) : std::nullopt;
    if (!text)
        return unreadable;
    qsizetype total = 0;
    qsizetype characters = 0;
    qsizetype doubleBytes = 0;
    qsizetype common = 0;
    bool afterAsciiLetter = false;
    qsizetype at = 0; // in the text, one unit for each character the bytes make
    for (qsizetype i = 0; i < sample.size(); ++at) {
        if (at >= text->size())
            return unreadable;
        const auto b = static_cast<unsigned char>(sample[i]);
        if (b < 0x80) {
            afterAsciiLetter = isAsciiLetter(sample[i++]);
            continue;
        }
        const bool pair = isLead(codePage, b) && i + 1 < sample.size();
        const auto trail = pair ? static_cast<unsigned char>(sample[i + 1]) : 0;
        const char16_t u = text->at(at).unicode();
        int p = points(codePage, u, b, trail);
        common += (codePage == 936 && among(QStringView(commonSimplified), QChar(u)))
            || (codePage == 950 && among(QStringView(commonTraditional), QChar(u)))
            || (codePage == 949 && among(QStringView(commonHangul), QChar(u)));
        i += pair ? 2 : 1;
        // A character between ASCII letters is an accented letter of a Latin word ("CARDÁPIO", whose
        // "ÁP" Big5 reads as one character).
        if (afterAsciiLetter && i < sample.size() && isAsciiLetter(sample[i]))
            p -= 3;
        afterAsciiLetter = false;
        total += p;
        ++characters;
        doubleBytes += pair;
    }
    // One character is no evidence: two accented letters in a row read as one more often than not.
    // Chinese and Korean text hold some of their commonest characters.
    if (at != text->size() || doubleBytes < 2 || (common == 0 && codePage != 932))
        return unreadable;
    return double(total) / double(characters);
}

bool isLatinPage(int codePage)
{
    return codePage == 1250 || codePage == 1252 || codePage == 1254 || codePage == 1257 || codePage == 1258;
}

// Letters for the purpose of telling words: the ordinal indicators and the micro sign are signs.
bool isWordLetter(QChar c) { return c.isLetter() && c != u'\u00aa' && c != u'\u00ba' && c != u'\u00b5'; }

bool isSignInsideWord(const QString &text, qsizetype i)
{
    const QChar c = text[i];
    if (isWordLetter(c) || c.isMark())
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
    return i > 0 && i + 1 < text.size() && isWordLetter(text[i - 1]) && isWordLetter(text[i + 1]);
}

// How many characters of a single-byte reading no text would hold; -1 when it cannot be read.
qsizetype unlikelyCharacters(QByteArrayView sample, int codePage)
{
    const CodePage *row = find(codePage);
    std::optional<QString> text = row ? decodeLegacy(sample, *row) : std::nullopt;
    if (!text || text->size() != sample.size())
        return -1;
    const bool latin = isLatinPage(codePage);
    qsizetype count = 0;
    qsizetype run = 0; // accented letters in a row
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (!isHigh(sample[i])) {
            run = 0;
            continue;
        }
        const QChar c = text->at(i);
        const char16_t u = c.unicode();
        const bool undefined = (u >= 0x80 && u <= 0x9f) || isPrivateUse(u);
        // Nor does a word turn to capitals in its middle ("дЗЭРЙ" is Arabic read as Cyrillic), nor
        // does a vowel point stand on no letter (Arabic read as Hebrew).
        const bool capitalInside = c.isUpper() && i > 0 && isHigh(sample[i - 1]) && text->at(i - 1).isLower();
        const bool markAlone = c.isMark() && (i == 0 || !(text->at(i - 1).isLetter() || text->at(i - 1).isMark()));
        // The languages of Windows-1252 put a grave ì or ù at the end of a word ("così", "où"), never
        // before a letter: "ujistìte" and "mùže" are Czech's ě and ů.
        const bool graveInside = codePage == 1252 && (u == u'\u00ec' || u == u'\u00f9') && i + 1 < text->size()
            && isWordLetter(text->at(i + 1));
        count += undefined || capitalInside || markAlone || graveInside || isSignInsideWord(*text, i);
        run = isWordLetter(c) ? run + 1 : 0;
        if (latin && run >= 3)
            ++count;
        // A Cyrillic, Greek, Hebrew or Arabic letter does not touch an ASCII one: "Lцschen" is
        // German read as Cyrillic.
        if (!latin && isWordLetter(c)
            && ((i > 0 && isAsciiLetter(sample[i - 1])) || (i + 1 < sample.size() && isAsciiLetter(sample[i + 1]))))
            ++count;
    }
    return count;
}

// The script of a single-byte page that has one of its own, as a block of code points.
std::optional<std::pair<char16_t, char16_t>> scriptOf(int codePage)
{
    switch (codePage) {
    case 1251: return std::pair(u'\u0400', u'\u04ff');
    case 1253: return std::pair(u'\u0370', u'\u03ff');
    case 1255: return std::pair(u'\u0590', u'\u05ff');
    case 1256: return std::pair(u'\u0600', u'\u06ff');
    }
    return std::nullopt;
}

// Whether a Cyrillic, Greek, Hebrew or Arabic page reads every character beyond ASCII as one of its
// script (at least three letters) or as common punctuation: a reading no other kind of text gives.
bool readsAsItsScript(QByteArrayView sample, int codePage)
{
    const std::optional<std::pair<char16_t, char16_t>> script = scriptOf(codePage);
    const CodePage *row = find(codePage);
    const std::optional<QString> text = script && row ? decodeLegacy(sample, *row) : std::nullopt;
    if (!text)
        return false;
    qsizetype letters = 0;
    for (QChar c : *text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        if (u >= script->first && u <= script->second) {
            letters += c.isLetter();
            continue;
        }
        if (!QStringView(u"\u00a0\u00ab\u00bb\u2013\u2014\u2018\u2019\u201c\u201d\u201e\u2026\u20ac\u2116").contains(c))
            return false;
    }
    return letters >= 3;
}

} // namespace

QList<int> detectedCodePages(QByteArrayView bytes)
{
    return detectedCodePagesOfLines(tarnwell::linesBeyondAscii(bytes));
}

QList<int> detectedCodePagesOfLines(QByteArrayView sample)
{
    thread_local Detector detector;
    const QList<Detector::Match> matches = detector.codePages(sample);
    QList<int> found;
    // The detector is sure of CJK text when there is enough of it (it counts the most common
    // characters); then its order stands. It knows no Thai, whose few lines it takes for Chinese:
    // Thai text is weighed below with the rest.
    if (!matches.isEmpty() && isDoubleByte(matches.first().codePage) && matches.first().confidence >= 50
        && !looksThai(sample)) {
        for (const Detector::Match &match : matches)
            found.append(match.codePage);
        if (!found.contains(1252))
            found.append(1252);
        return found;
    }

    // The single-byte pages in the detector's order, then the others it knows; those with unlikely
    // characters move behind the rest, fewest first.
    QList<int> singleByte;
    for (const Detector::Match &match : matches)
        if (!isDoubleByte(match.codePage))
            singleByte.append(match.codePage);
    for (int codePage : detectableSingleByte)
        if (!singleByte.contains(codePage))
            singleByte.append(codePage);
    QList<std::pair<qsizetype, int>> ranked;
    for (int codePage : std::as_const(singleByte)) {
        const qsizetype unlikely = unlikelyCharacters(sample, codePage);
        ranked.append({ unlikely < 0 ? std::numeric_limits<qsizetype>::max() : unlikely, codePage });
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // A page that reads the bytes as words of its own script, and nothing unlikely, comes first:
    // Arabic or Russian words can make characters of a two-byte page, but not the other way round.
    for (const auto &[unlikely, codePage] : std::as_const(ranked))
        if (unlikely == 0 && readsAsItsScript(sample, codePage))
            found.append(codePage);
    int bestDoubleByte = 0;
    double bestScore = 1.0; // at least a point a character
    for (int codePage : { 932, 936, 949, 950 }) {
        const double score = doubleByteScore(sample, codePage);
        if (score >= bestScore) {
            bestScore = score;
            bestDoubleByte = codePage;
        }
    }
    if (bestDoubleByte)
        found.append(bestDoubleByte);
    if (looksThai(sample))
        found.append(874);
    for (const auto &[unlikely, codePage] : std::as_const(ranked))
        if (!found.contains(codePage))
            found.append(codePage);
    return found;
}

} // namespace tarnwell::codepages
