#pragma once

// --fix: the fixes of a file's calls made in the file's own bytes, for a diff to review or, with
// --in-place, for the file itself. Every byte outside the mended spans stays as it was: the code
// page, the line ends, what the fixes do not touch.

#include "reader/fixes.h"
#include "source/sourcefile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnwell {

struct CallNote {
    qsizetype offset = 0; // of the call's MsgBox
    FixNote note;
};

struct FileFix {
    QByteArray fixed; // the file's bytes with every fix made; the bytes as read when none
    qsizetype mendedCalls = 0;
    QList<CallNote> notes;
    QString error; // why the fixes cannot be written in the file's code page (then nothing is mended)
};

// The fixes of a file's calls (code: its text with what is not code blanked, as callsIn read the
// calls; rules[i]: the rules found on calls[i]), read back and written in the file's bytes.
FileFix fixFile(const SourceText &source, QStringView code, const QList<MsgBoxCall> &calls,
    const QList<QStringList> &rules, const FixOptions &options);
// The same from the findings of each call, as the checker found them, with the fixes they carry.
FileFix fixFile(const SourceText &source, QStringView code, const QList<MsgBoxCall> &calls,
    const QList<QList<Finding>> &findings, const FixOptions &options);

// Writes the bytes over the file, through a temporary file in the same folder and a rename, so that
// the file is either as it was or wholly new, with its permissions; only if it still holds `was`
// (what was read and mended). False, with why, when it is left as it is.
bool replaceFile(const QString &path, const QByteArray &was, const QByteArray &bytes, QString *why);

} // namespace tarnwell
