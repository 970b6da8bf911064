#pragma once

// JSON as the command line writes it, for --read and --check alike: one writer of strings, so
// that every output escapes what is not seen the same way.

#include <QString>
#include <QStringList>

namespace tarnwell {

// A text as a JSON string: exactly its UTF-16 content, a lone surrogate escaped, and nothing that is
// not seen raw (controls, and the characters the statement writes as ChrW, as \uXXXX).
QString jsonString(const QString &text);
QString jsonList(const QStringList &items);

} // namespace tarnwell
