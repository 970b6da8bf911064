/*
 * Turns line-and-character positions into UTF-16 offsets and back by means of a sorted list of
 * line starts, whose first entry is 0. The constructor fills the list by scanning the whole text,
 * and edited() then brings it up to date after each replacement. The list keeps no text, so
 * offset() and position() must be given the text it was last built or edited for.
 */
#include "lsp/text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarnwell::lsp {

Lines::Lines(QStringView text)
    : m_size(text.size())
{
    m_starts.reserve(text.size() / 40 + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // CR LF is one break: in "a\r\nb" the scan steps on to the LF, giving starts 0 and 3.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\n' || text[i] == u'\r')
            m_starts.append(i + 1);
    }
}

void Lines::edited(QStringView text, qsizetype start, qsizetype removed, qsizetype inserted)
{
    // A start is where a line break ends: a start two characters or more past the edit depends on
    // nothing the edit touched, and one before the edit neither; those between are found in the text.
    QList<qsizetype> starts;
    starts.reserve(m_starts.size() + 16);
    for (qsizetype s : std::as_const(m_starts))
        if (s < start || s == 0)
            starts.append(s);
    // The scan begins one character before the edit because a CR there may have gained or lost its
    // LF: "\n" put in at 2 of "a\rb" moves the second start from 2 to 3.
    const qsizetype last = std::min(text.size() - 1, start + inserted);
    for (qsizetype i = std::max<qsizetype>(0, start - 1); i <= last; ++i) {
        const bool lineEnd = text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n'));
        if (lineEnd && i + 1 >= start && i + 1 > 0)
            starts.append(i + 1);
    }
    const qsizetype delta = inserted - removed;
    // The scan covered starts up to start + inserted + 1, and the first one moved here lands at
    // start + inserted + 2 or later, so none is listed twice.
    for (qsizetype s : std::as_const(m_starts))
        if (s >= start + removed + 2)
            starts.append(s + delta);
    m_starts = std::move(starts);
    m_size = text.size();
}

namespace {

// The width of the character at i in the encoding, and how many UTF-16 units it takes.
int width(QStringView text, qsizetype i, Encoding encoding, int *units)
{
    const char16_t c = text[i].unicode();
    const bool pair = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    *units = pair ? 2 : 1;
    switch (encoding) {
    case Encoding::Utf16: return *units;
    case Encoding::Utf32: return 1;
    // A surrogate pair takes four bytes in UTF-8, and a lone surrogate is counted as three.
    case Encoding::Utf8: return pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    return 1;
}

} // namespace

qsizetype Lines::offset(QStringView text, Position at, Encoding encoding) const
{
    if (at.line < 0)
        return 0;
    if (at.line >= m_starts.size())
        return m_size;
    qsizetype i = m_starts[at.line];
    qsizetype end = at.line + 1 < m_starts.size() ? m_starts[at.line + 1] : m_size;
    while (end > i && (text[end - 1] == u'\n' || text[end - 1] == u'\r'))
        --end;
    if (encoding == Encoding::Utf16)
        return std::min(end, i + std::max(0, at.character));
    // A position inside a character's bytes moves past it: character 1 before a two-byte "é" gives
    // the offset after it.
    for (int counted = 0; i < end && counted < at.character;) {
        int units = 1;
        counted += width(text, i, encoding, &units);
        i += units;
    }
    return std::min(i, end);
}

Position Lines::position(QStringView text, qsizetype offset, Encoding encoding) const
{
    offset = std::clamp<qsizetype>(offset, 0, m_size);
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    const int line = int(it - m_starts.begin()) - 1;
    const qsizetype start = m_starts[line];
    if (encoding == Encoding::Utf16)
        return { line, int(offset - start) };
    int character = 0;
    for (qsizetype i = start; i < offset;) {
        int units = 1;
        character += width(text, i, encoding, &units);
        i += units;
    }
    return { line, character };
}

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16: return u"utf-16"_s;
    case Encoding::Utf8: return u"utf-8"_s;
    case Encoding::Utf32: return u"utf-32"_s;
    }
    return u"utf-16"_s;
}

} // namespace tarnwell::lsp
