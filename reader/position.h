#pragma once

// Where a piece of code stands. Everything the reader keeps is an offset into the code as it was
// written (continuations, CR LF and all); line and column are worked out only when something is
// said about a place, by one function.

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tarnwell {

// A piece of the code: [start, end) in offsets into the code as written.
struct Span {
    qsizetype start = 0, end = 0;
};

// Something said about one place of the code: "the string that starts at column 8 has no closing
// quote". The words name the place as where() names it; the offset is the same place as data.
struct Diagnostic {
    qsizetype offset = -1;
    QString message;
    bool isEmpty() const { return message.isEmpty(); }
};

struct LineColumn {
    int line = 1;   // from 1
    int column = 1; // from 1, in UTF-16 units of the line as written; a tab is one
};

// The starts of the lines of a text, found once, so that any number of offsets turn into lines
// and columns in logarithmic time. A line ends at CR LF, LF or CR.
class LineIndex {
public:
    explicit LineIndex(QStringView text);
    LineColumn at(qsizetype offset) const;
    // More than one line, a line end after the last line not counting as one more.
    bool severalLines() const;

private:
    QList<qsizetype> m_starts;
    qsizetype m_size = 0;
};

// The lines and columns of places asked for in order, each line end counted once and none past the
// last place: for a few places of a long text, no index of all its lines. A place before the last
// one asked for starts the count over.
class LineCursor {
public:
    explicit LineCursor(QStringView text)
        : m_text(text)
    {
    }
    LineColumn at(qsizetype offset);

private:
    QStringView m_text;
    qsizetype m_at = 0, m_lineStart = 0;
    int m_line = 1;
};

// The code being read, with its lines found only once something is said about a place in it.
class Code {
public:
    explicit Code(QStringView text)
        : m_text(text)
    {
    }
    QStringView text() const { return m_text; }
    const LineIndex &lines() const;
    QString where(qsizetype offset) const;

private:
    QStringView m_text;
    mutable std::optional<LineIndex> m_lines;
};

// The place as the reader's words name it: "column 7" in code of one line, "line 2, column 7" in
// code of several.
QString where(const LineIndex &lines, qsizetype offset);

} // namespace tarnwell
