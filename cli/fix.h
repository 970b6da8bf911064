#pragma once

// --fix: the core's fixes of each file as a diff to review or, with --in-place, written into the
// file itself.

#include "project/filefix.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnwell {

// Writes the bytes over the file found at path under givenPath (the file or folder named), through a
// temporary file in the same folder and a rename, so that the file is either as it was or wholly
// new, with its mode, owner and group; only if it still holds `was` (what was read and mended), and
// only a regular file of one name reached without a symbolic link (source/inplace.h). False, with
// why, when it is left as it is.
bool replaceFile(
    const QString &givenPath, const QString &path, const QByteArray &was, const QByteArray &bytes, QString *why);

// The paths --in-place is not to read: links to files, pipes, devices. Each is taken out of paths,
// and said on standard error as not mended; true if there was any.
bool dropUnwritablePaths(QStringList *paths);

} // namespace tarnwell
