#include "reader/lexer.h"

#include "statement/statement.h"

#include <array>
#include <limits>
#include <string_view>

namespace tarnwell {
namespace {

Token spanning(TokenKind kind, qsizetype start, qsizetype end)
{
    Token t;
    t.kind = kind;
    t.start = start;
    t.end = end;
    return t;
}

bool lineEnd(QChar c) { return c == u'\r' || c == u'\n'; }
bool blank(QChar c)
{
    return c == u' ' || c == u'\t'
        || (c.unicode() > 0x7F ? c.isSpace() : (c.unicode() >= 9 && c.unicode() <= 13 && !lineEnd(c)));
}
bool asciiLetter(char16_t c) { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; }
bool nameStart(QChar c) { return asciiLetter(c.unicode()) || c == u'_' || (c.unicode() > 0x7F && c.isLetter()); }
bool nameChar(QChar c)
{
    const char16_t u = c.unicode();
    return asciiLetter(u) || (u >= u'0' && u <= u'9') || u == u'_' || (u > 0x7F && c.isLetterOrNumber());
}

// A hex or octal literal without a type character is an Integer when it fits 16 bits, else a Long;
// both are two's complement, so &HFFFF is -1 and &H8000& is 32768.
std::optional<std::int64_t> typedLiteral(std::uint64_t raw, QChar type)
{
    if (type == u'%' || (type.isNull() && raw <= 0xFFFF)) {
        if (raw > 0xFFFF)
            return std::nullopt;
        return raw >= 0x8000 ? std::int64_t(raw) - 0x10000 : std::int64_t(raw);
    }
    if (raw > 0xFFFFFFFFu)
        return std::nullopt;
    return raw >= 0x80000000u ? std::int64_t(raw) - 0x100000000LL : std::int64_t(raw);
}

// Sorted by name, so that the keywords of one first letter stand together.
struct KeywordName {
    std::string_view name;
    Keyword keyword;
};
constexpr KeywordName kKeywords[] = {
    { "And", Keyword::And },
    { "Call", Keyword::Call },
    { "Case", Keyword::Case },
    { "Declare", Keyword::Declare },
    { "Else", Keyword::Else },
    { "ElseIf", Keyword::ElseIf },
    { "End", Keyword::End },
    { "EndIf", Keyword::EndIf },
    { "Exit", Keyword::Exit },
    { "False", Keyword::False },
    { "Friend", Keyword::Friend },
    { "Function", Keyword::Function },
    { "If", Keyword::If },
    { "Interaction", Keyword::Interaction },
    { "Is", Keyword::Is },
    { "Let", Keyword::Let },
    { "Microsoft", Keyword::Microsoft },
    { "Mod", Keyword::Mod },
    { "MsgBox", Keyword::MsgBox },
    { "Not", Keyword::Not },
    { "Or", Keyword::Or },
    { "Private", Keyword::Private },
    { "Property", Keyword::Property },
    { "Public", Keyword::Public },
    { "Rem", Keyword::Rem },
    { "Select", Keyword::Select },
    { "Sub", Keyword::Sub },
    { "Then", Keyword::Then },
    { "To", Keyword::To },
    { "VBA", Keyword::Vba },
    { "VisualBasic", Keyword::VisualBasic },
    { "Xor", Keyword::Xor },
};

constexpr char lowerAscii(char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// For each letter, where its keywords start in kKeywords; the next letter's start ends them.
constexpr std::array<std::uint8_t, 27> kFirstOf = [] {
    std::array<std::uint8_t, 27> first {};
    std::size_t k = 0;
    for (std::size_t letter = 0; letter <= 26; ++letter) {
        while (k < std::size(kKeywords) && std::size_t(lowerAscii(kKeywords[k].name[0]) - 'a') < letter)
            ++k;
        first[letter] = std::uint8_t(k);
    }
    return first;
}();

} // namespace

Keyword keywordOf(QStringView name)
{
    // Most names are no keyword: their length or first letter turns them away before a comparison.
    if (name.size() < 2 || name.size() > 11)
        return Keyword::None;
    const char16_t first = name[0].unicode() | 0x20;
    if (first < u'a' || first > u'z')
        return Keyword::None;
    const std::size_t letter = first - u'a';
    for (std::size_t k = kFirstOf[letter]; k < kFirstOf[letter + 1]; ++k) {
        const std::string_view keyword = kKeywords[k].name;
        if (qsizetype(keyword.size()) == name.size()
            && isName(name, QLatin1StringView(keyword.data(), qsizetype(keyword.size()))))
            return kKeywords[k].keyword;
    }
    return Keyword::None;
}

// Where the line end at i (CR LF, LF or CR) ends.
qsizetype Lexer::lineEndAfter(qsizetype i) const
{
    const QStringView code = m_code->text();
    if (code[i] == u'\r' && i + 1 < code.size() && code[i + 1] == u'\n')
        return i + 2;
    return i + 1;
}

// An underscore at i that continues the line: not the end of a name (a_ is a name), and followed by
// nothing but blanks up to a line end. VBScript takes it right after an operator or a closing quote
// as well as after a blank ("x = a &_", "MsgBox ""Sure?""_").
bool Lexer::continuationAt(qsizetype i) const
{
    const QStringView code = m_code->text();
    if (i > 0 && nameChar(code[i - 1]))
        return false;
    qsizetype j = i + 1;
    while (j < code.size() && blank(code[j]))
        ++j;
    return j < code.size() && lineEnd(code[j]);
}

QString Lexer::spanText(qsizetype from, qsizetype to) const
{
    const QStringView code = m_code->text();
    QString out;
    for (qsizetype i = from; i < to; ++i) {
        if (code[i] == u'_' && continuationAt(i)) {
            while (!out.isEmpty() && blank(out.back()))
                out.chop(1);
            out += u' ';
            while (i < to && !lineEnd(code[i]))
                ++i;
            if (i < to)
                i = lineEndAfter(i);
            while (i < to && blank(code[i]))
                ++i;
            --i;
            continue;
        }
        out += code[i];
    }
    return namedInvisibles(out);
}

void Lexer::skipBlanks()
{
    const QStringView code = m_code->text();
    while (m_at < code.size()) {
        const QChar c = code[m_at];
        if (blank(c)) {
            ++m_at;
        } else if (c == u'_' && continuationAt(m_at)) {
            while (!lineEnd(code[m_at]))
                ++m_at;
            m_at = lineEndAfter(m_at);
        } else {
            return;
        }
    }
}

void Lexer::skipLine()
{
    const QStringView code = m_code->text();
    while (m_at < code.size()) {
        const QChar c = code[m_at];
        if (lineEnd(c)) {
            // A comment, like code, goes on over a line that ends in " _".
            qsizetype k = m_at;
            while (k > 0 && blank(code[k - 1]))
                --k;
            const bool continued = k > 0 && code[k - 1] == u'_' && (k == 1 || blank(code[k - 2]));
            m_at = lineEndAfter(m_at);
            if (!continued)
                return;
        } else {
            ++m_at;
        }
    }
}

Token Lexer::fail(qsizetype at, QString message)
{
    m_error = { at, std::move(message) };
    Token t;
    t.kind = TokenKind::Error;
    t.start = at;
    t.end = m_at;
    return t;
}

Token Lexer::next()
{
    skipBlanks();
    const QStringView code = m_code->text();
    const qsizetype n = code.size();
    Token t;
    t.start = m_at;
    if (m_at >= n) {
        t.kind = TokenKind::End;
        t.end = m_at;
        return t;
    }
    const QChar c = code[m_at];
    const QChar after = m_at + 1 < n ? code[m_at + 1] : QChar();
    const auto symbol = [&](qsizetype length) {
        t.symbol[0] = c.unicode();
        t.symbol[1] = length == 2 ? after.unicode() : 0;
        m_at += length;
        t.kind = TokenKind::Symbol;
        t.end = m_at;
        return t;
    };
    switch (c.unicode()) {
    case u'\r':
    case u'\n':
        m_at = lineEndAfter(m_at);
        t.kind = TokenKind::LineEnd;
        t.end = m_at;
        return t;
    case u'\'':
        // A comment to the end of the line; the line end itself is the token.
        skipLine();
        t.kind = TokenKind::LineEnd;
        t.end = m_at;
        return t;
    case u'"': return scanString(m_at);
    case u'&':
        // &H1F is a number, but "a"&hikisu joins a name that starts with h.
        if ((after == u'H' || after == u'h' || after == u'O' || after == u'o') && !joinsName(m_at))
            return scanBasedNumber(m_at);
        return symbol(1);
    case u'.':
        if (after.isDigit())
            return scanDecimal(m_at);
        return symbol(1);
    case u':': return symbol(after == u'=' ? 2 : 1);
    case u'<': return symbol(after == u'=' || after == u'>' ? 2 : 1);
    case u'>': return symbol(after == u'=' ? 2 : 1);
    case u'(':
    case u')':
    case u',':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'\\':
    case u'^':
    case u'=':
    case u'!':
    case u'#': return symbol(1);
    case u'[': {
        // A name in brackets, as VB writes one that is a keyword or holds blanks: [Action Option].
        qsizetype j = m_at + 1;
        while (j < n && code[j] != u']' && !lineEnd(code[j]))
            ++j;
        if (j < n && code[j] == u']' && j > m_at + 1) {
            m_at = j + 1;
            return spanning(TokenKind::Name, t.start, m_at);
        }
        break;
    }
    default: break;
    }
    if (c.isDigit())
        return scanDecimal(m_at);
    if (nameStart(c))
        return scanName(m_at);
    const qsizetype at = m_at++;
    return fail(at,
        QStringLiteral("the character %1 at %2 is not Visual Basic")
            .arg(namedInvisibles(code.sliced(at, 1)), m_code->where(at)));
}

// Whether the & at i, before an H or an O, joins a name rather than starting a number: the letters
// after it make a name that is no number of that base.
bool Lexer::joinsName(qsizetype i) const
{
    const QStringView code = m_code->text();
    const bool hex = code[i + 1] == u'H' || code[i + 1] == u'h';
    qsizetype j = i + 2;
    const auto digit = [hex](QChar c) {
        const char16_t d = c.unicode();
        return (d >= u'0' && d <= (hex ? u'9' : u'7')) || (hex && (d | 0x20) >= u'a' && (d | 0x20) <= u'f');
    };
    while (j < code.size() && digit(code[j]))
        ++j;
    return j < code.size() && nameChar(code[j]) && !(j > i + 2 && (code[j] == u'&' || code[j] == u'%'));
}

Token Lexer::scanString(qsizetype start)
{
    const QStringView code = m_code->text();
    qsizetype j = start + 1;
    for (;;) {
        if (j >= code.size() || lineEnd(code[j])) {
            m_at = j;
            return fail(
                start, QStringLiteral("the string that starts at %1 has no closing quote").arg(m_code->where(start)));
        }
        if (code[j] == u'"') {
            if (j + 1 < code.size() && code[j + 1] == u'"') {
                j += 2;
                continue;
            }
            break;
        }
        ++j;
    }
    m_at = j + 1;
    return spanning(TokenKind::Text, start, m_at);
}

QString Lexer::literal(const Token &t) const
{
    const QStringView inside = m_code->text().sliced(t.start + 1, t.end - t.start - 2);
    // Most strings have no doubled quote: copied whole, or in pieces between the doubled ones.
    qsizetype quote = inside.indexOf(u'"');
    if (quote < 0)
        return inside.toString();
    QString value;
    value.reserve(inside.size());
    qsizetype from = 0;
    for (; quote >= 0; quote = inside.indexOf(u'"', from)) {
        value.append(inside.sliced(from, quote + 1 - from));
        from = quote + 2; // past the second of a doubled quote
        if (from >= inside.size())
            break;
    }
    if (from < inside.size())
        value.append(inside.sliced(from));
    return value;
}

Token Lexer::scanBasedNumber(qsizetype start)
{
    const QStringView code = m_code->text();
    const bool hex = code[start + 1] == u'H' || code[start + 1] == u'h';
    qsizetype j = start + 2;
    std::uint64_t raw = 0;
    bool tooBig = false;
    while (j < code.size()) {
        const char16_t d = code[j].unicode();
        const int digit = d >= u'0' && d <= u'9' ? d - u'0'
            : d >= u'a' && d <= u'f'             ? d - u'a' + 10
            : d >= u'A' && d <= u'F'             ? d - u'A' + 10
                                                 : -1;
        if (digit < 0 || digit >= (hex ? 16 : 8))
            break;
        if (raw > (std::numeric_limits<std::uint64_t>::max() >> 4))
            tooBig = true;
        else
            raw = raw * (hex ? 16 : 8) + std::uint64_t(digit);
        ++j;
    }
    if (j == start + 2) {
        m_at = j;
        return fail(start,
            QStringLiteral("the number at %1 has no digits after %2").arg(m_code->where(start), code.sliced(start, 2)));
    }
    QChar type;
    if (j < code.size() && (code[j] == u'&' || code[j] == u'%'))
        type = code[j++];
    m_at = j;
    const std::optional<std::int64_t> value = tooBig ? std::nullopt : typedLiteral(raw, type);
    if (!value)
        return fail(start,
            QStringLiteral("the number %1 at %2 is too large for VBA")
                .arg(code.sliced(start, j - start), m_code->where(start)));
    Token t = spanning(TokenKind::Number, start, j);
    t.whole = value;
    t.real = double(*value);
    return t;
}

Token Lexer::scanDecimal(qsizetype start)
{
    const QStringView code = m_code->text();
    const qsizetype n = code.size();
    qsizetype j = start;
    while (j < n && code[j].isDigit())
        ++j;
    bool fraction = false;
    if (j < n && code[j] == u'.') {
        fraction = true;
        ++j;
        while (j < n && code[j].isDigit())
            ++j;
    }
    if (j < n && (code[j] == u'E' || code[j] == u'e')) {
        qsizetype k = j + 1;
        if (k < n && (code[k] == u'+' || code[k] == u'-'))
            ++k;
        if (k < n && code[k].isDigit()) {
            fraction = true;
            j = k;
            while (j < n && code[j].isDigit())
                ++j;
        }
    }
    const QStringView digits = code.sliced(start, j - start);
    const char16_t type = j < n ? code[j].unicode() : 0;
    if (type == u'%' || type == u'&' || type == u'!' || type == u'#' || type == u'@') {
        fraction = fraction || type == u'!' || type == u'#' || type == u'@';
        ++j;
    }
    m_at = j;
    Token t = spanning(TokenKind::Number, start, j);
    bool ok = false;
    if (!fraction && digits.size() <= 15) {
        // The common case, without the general conversion.
        std::int64_t n = 0;
        for (QChar d : digits)
            n = n * 10 + (d.unicode() - u'0');
        t.real = double(n);
        ok = true;
    } else {
        t.real = digits.toDouble(&ok);
    }
    if (!ok)
        t.real = std::numeric_limits<double>::infinity();
    // Whole numbers VBA keeps as Integer or Long (and, past a Long, as a Double that is still whole).
    if (!fraction && ok && t.real <= 9.0e15)
        t.whole = std::int64_t(t.real);
    return t;
}

// Whether the & at i, right after a name, is the name's type character (n& is a Long) rather than a
// join ("Name& x" joins, as VBScript, which has no type characters, reads it): it is one only
// where no value follows it.
bool Lexer::typeCharacterAt(qsizetype i) const
{
    const QStringView code = m_code->text();
    qsizetype j = i + 1;
    while (j < code.size() && blank(code[j]))
        ++j;
    if (j >= code.size() || lineEnd(code[j]))
        return true;
    if (code[j] == u'_' && continuationAt(j))
        return false;
    return QStringView(u"),:'+-*/\\^=<>").contains(code[j]);
}

Token Lexer::scanName(qsizetype start)
{
    const QStringView code = m_code->text();
    const qsizetype n = code.size();
    qsizetype j = start + 1;
    while (j < n && nameChar(code[j]))
        ++j;
    // A type character belongs to the name: Chr$, x%, n& (but "a & b" is a join, and rs!Name is a
    // field of rs).
    const auto typeCharacter = [](char16_t c) { return c == u'$' || c == u'%' || c == u'!' || c == u'#' || c == u'@'; };
    if (j < n && typeCharacter(code[j].unicode()) && !(code[j] == u'!' && j + 1 < n && nameStart(code[j + 1])))
        ++j;
    else if (j < n && code[j] == u'&' && typeCharacterAt(j))
        ++j;
    m_at = j;
    Token t = spanning(TokenKind::Name, start, j);
    t.keyword = keywordOf(code.sliced(start, j - start));
    return t;
}

} // namespace tarnwell
