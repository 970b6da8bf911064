#pragma once

// An open document's text and the protocol's positions in it. The text is a QString, so offsets are
// UTF-16 code units; a position's character counts in the encoding agreed at initialize (UTF-16,
// UTF-8 bytes or code points). Lines end at CR LF, LF or CR, as the protocol says.

#include <QList>
#include <QString>
#include <QStringView>

namespace tarnwell::lsp {

enum class Encoding { Utf16, Utf8, Utf32 };

struct Position {
    int line = 0, character = 0;
};

class Lines {
public:
    Lines() = default;
    explicit Lines(QStringView text);
    // The offset of a position; a character past the line's end is its end, a line past the last
    // the text's end.
    qsizetype offset(QStringView text, Position at, Encoding encoding) const;
    Position position(QStringView text, qsizetype offset, Encoding encoding) const;
    // The lines again after [start, start + removed) of the text was replaced by `inserted`
    // characters (text: as it is now): only the starts about the edit are found again.
    void edited(QStringView text, qsizetype start, qsizetype removed, qsizetype inserted);

private:
    QList<qsizetype> m_starts { 0 };
    qsizetype m_size = 0;
};

QString encodingName(Encoding encoding);

} // namespace tarnwell::lsp
