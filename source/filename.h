#pragma once

// File names as the system keeps them: bytes, which on Linux need not be UTF-8. A name's valid
// UTF-8 is read as text; each byte that is not is kept as the lone surrogate U+DC80 + its value
// less 0x80 (as Python's surrogateescape does), and written back as that byte, so that every file a
// folder holds can be named, opened and written again, whatever its name.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringView>

#include <optional>

namespace tarnwell {

QString fileNameFromBytes(QByteArrayView bytes);
QByteArray fileNameBytes(QStringView name);
// Whether the name holds bytes that are not UTF-8 (kept as above).
bool holdsForeignBytes(QStringView name);

// Opens the file of that name for reading, by its bytes.
bool openForReading(QFile &file, const QString &path);
// A regular file of at most `limit` bytes, read whole by the system's calls alone (Linux); nullopt
// where that cannot be done, or fails: then openForReading reads it and says why it cannot.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit);

} // namespace tarnwell
