/*
 * Turns offsets in a text into lines and columns counted from 1. LineIndex finds the line starts
 * once and looks each offset up by binary search, while LineCursor counts on from its last place
 * and keeps no index. Code builds its LineIndex at the first question and keeps it for later ones.
 */
#include "reader/position.h"

#include "source/characters.h"

#include <algorithm>

namespace tarnwell {

LineIndex::LineIndex(QStringView text)
{
    m_size = text.size();
    m_starts.append(0);
    const char16_t *const p = text.utf16();
    for (qsizetype i = findLineEnd(p, 0, m_size); i >= 0; i = findLineEnd(p, i + 1, m_size)) {
        if (p[i] == u'\r' && i + 1 < m_size && p[i + 1] == u'\n')
            ++i;
        m_starts.append(i + 1);
    }
}

LineColumn LineIndex::at(qsizetype offset) const
{
    const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset);
    const qsizetype line = std::max<qsizetype>(after - m_starts.cbegin(), 1);
    return { int(line), int(offset - m_starts[line - 1] + 1) };
}

LineColumn LineCursor::at(qsizetype offset)
{
    if (offset < m_at) {
        m_at = m_lineStart = 0;
        m_line = 1;
    }
    const char16_t *const p = m_text.utf16();
    qsizetype i = m_at;
    while ((i = findLineEnd(p, i, offset)) >= 0) {
        qsizetype next = i + 1;
        if (p[i] == u'\r' && next < m_text.size() && p[next] == u'\n') {
            if (next >= offset)
                break; // the place is the LF of this CR LF: still this line
            ++next;
        }
        ++m_line;
        m_lineStart = i = next;
    }
    // After the break above, i is a CR not yet counted, so the next call starts on it and takes
    // the pair as one line end.
    m_at = i < 0 ? offset : i;
    return { m_line, int(offset - m_lineStart + 1) };
}

bool LineIndex::severalLines() const { return m_starts.size() > 2 || (m_starts.size() == 2 && m_starts[1] < m_size); }

QString where(const LineIndex &lines, qsizetype offset)
{
    const LineColumn at = lines.at(offset);
    if (!lines.severalLines())
        return QStringLiteral("column %1").arg(at.column);
    return QStringLiteral("line %1, column %2").arg(at.line).arg(at.column);
}

const LineIndex &Code::lines() const
{
    if (!m_lines)
        m_lines.emplace(m_text);
    return *m_lines;
}

QString Code::where(qsizetype offset) const { return tarnwell::where(lines(), offset); }

} // namespace tarnwell
