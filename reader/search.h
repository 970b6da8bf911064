#pragma once

// Words found in code or in its bytes without reading it token by token: the places of a few
// pairs of letters, in either case, are found many characters at a time, and the word is checked
// around each. MsgBox's ox is rare in code, as are tarnwell's nw and a vb… name's vb.

#include "source/characters.h"

#include <QByteArrayView>
#include <QStringView>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <type_traits>

namespace tarnwell {

template <class Char> char16_t lowerAscii(Char c)
{
    return char16_t(static_cast<std::make_unsigned_t<Char>>(c) | 0x20);
}

// Whether the word (lower case ASCII) stands at p, in any case.
template <class Char> bool wordAt(const Char *p, const Char *end, std::u16string_view word)
{
    if (std::size_t(end - p) < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (lowerAscii(p[k]) != word[k])
            return false;
    return true;
}

// Whether the word stands anywhere in [from, to), in any case.
template <class Char> bool wordIn(const Char *from, const Char *to, std::u16string_view word)
{
    for (const Char *p = from; p + word.size() <= to; ++p)
        if (wordAt(p, to, word))
            return true;
    return false;
}

// Where the line that holds `at` starts: after the CR or LF before it.
template <class Char> qsizetype lineStartOf(const Char *text, qsizetype at) { return findLastLineEnd(text, 0, at) + 1; }

// Where the line of each place starts (after the CR or LF before it), the places asked for in
// order: each character is looked at once, however long the line.
template <class Char> class LineStarts {
public:
    // from: a line start, before every place asked for.
    explicit LineStarts(const Char *text, qsizetype from = 0)
        : m_text(text)
        , m_scanned(from)
        , m_start(from)
    {
    }
    qsizetype of(qsizetype at)
    {
        if (at > m_scanned) {
            if (const qsizetype end = findLastLineEnd(m_text, m_scanned, at); end >= 0)
                m_start = end + 1;
            m_scanned = at;
        }
        return m_start;
    }

private:
    const Char *m_text;
    qsizetype m_scanned, m_start;
};

// What the code names, in any case: MsgBox, tarnwell (for its ignore comments), and, read on its
// bytes before they are decoded, what may make it matter to its project: a line that may define a
// MsgBox (Function, Sub or Declare before the name) or declare a vb… name. Said of bytes in an
// ASCII-based code page, each is true wherever it is of the text (a double-byte page's second
// bytes may make it true where it is not), so that a file with none of them needs no decoding for
// its project's facts.

struct Mentions {
    bool msgBox = false, tarnwell = false, definesMsgBox = false, declaresVbName = false;
};

template <class Char> Mentions mentionsIn(const Char *text, qsizetype size)
{
    Mentions found;
    const Char *const end = text + size;
    // A vb… name first on its line, followed by nothing, = or As (an Enum member, a Const in a
    // list), or on a line whose first word declares. A character beyond ASCII where it decides
    // counts as a yes.
    static constexpr std::u16string_view kDeclaring[]
        = { u"const", u"dim", u"public", u"private", u"global", u"static", u"friend" };
    const auto blankAt = [&](const Char *p) { return p < end && (*p == Char(' ') || *p == Char('\t')); };
    const auto ascii = [](Char c) { return static_cast<std::make_unsigned_t<Char>>(c) < 0x80; };
    LineStarts<Char> lines(text), vbLines(text);
    qsizetype lookedFrom = 0; // a word before an earlier MsgBox of the line was looked for then
    // MsgBox's ox, tarnwell's nw and a vb… name's vb, in one look at the text.
    static constexpr CharacterPair kPairs[3] = { { 'o', 'x' }, { 'n', 'w' }, { 'v', 'b' } };
    for (qsizetype at = findPairs(text, 0, size, kPairs);
         at >= 0 && !(found.definesMsgBox && found.tarnwell && found.declaresVbName);
         at = findPairs(text, at + 1, size, kPairs)) {
        switch (lowerAscii(text[at])) {
        case u'o':
            if (!found.definesMsgBox && at >= 4 && wordAt(text + at - 4, end, u"msgbox")) {
                const qsizetype msgBox = at - 4;
                found.msgBox = true;
                const Char *from = text + std::max(lines.of(msgBox), lookedFrom);
                found.definesMsgBox = wordIn(from, text + msgBox, u"function") || wordIn(from, text + msgBox, u"sub")
                    || wordIn(from, text + msgBox, u"declare");
                lookedFrom = msgBox;
            }
            break;
        case u'n':
            if (!found.tarnwell && at >= 3)
                found.tarnwell = wordAt(text + at - 3, end, u"tarnwell");
            break;
        default: { // vb
            if (found.declaresVbName)
                break;
            const Char *first = text + vbLines.of(at);
            while (blankAt(first))
                ++first;
            if (first == text + at) {
                const Char *p = first + 2;
                while (p < end && ascii(*p) && (std::isalnum(static_cast<unsigned char>(*p)) || *p == Char('_')))
                    ++p;
                while (p < end && (blankAt(p) || *p == Char('\v') || *p == Char('\f')))
                    ++p;
                found.declaresVbName = p == end || !ascii(*p) || *p == Char('\r') || *p == Char('\n') || *p == Char('=')
                    || (wordAt(p, end, u"as") && (p + 2 == end || blankAt(p + 2)));
                break;
            }
            const Char *wordEnd = first;
            while (wordEnd < end && !blankAt(wordEnd) && *wordEnd != Char('\r') && *wordEnd != Char('\n'))
                ++wordEnd;
            for (std::u16string_view d : kDeclaring)
                found.declaresVbName
                    = found.declaresVbName || (std::size_t(wordEnd - first) == d.size() && wordAt(first, end, d));
        }
        }
    }
    return found;
}

inline Mentions mentionsIn(QStringView code) { return mentionsIn(code.utf16(), code.size()); }
inline Mentions mentionsIn(QByteArrayView bytes) { return mentionsIn(bytes.data(), bytes.size()); }

} // namespace tarnwell
