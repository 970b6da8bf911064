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

// Writes the bytes over the file, through a temporary file in the same folder and a rename, so that
// the file is either as it was or wholly new, with its permissions; only if it still holds `was`
// (what was read and mended). False, with why, when it is left as it is.
bool replaceFile(const QString &path, const QByteArray &was, const QByteArray &bytes, QString *why);

} // namespace tarnwell
