#pragma once

// The fixes of a checked file made in its own bytes, for a diff to review or for the file itself.
// Every byte outside the mended spans stays as it was (the code page, the line ends, what the
// fixes do not touch), but for a file whose finding is its encoding: that one is written whole in
// its project's code page, line ends kept.

#include "project/checker.h"
#include "reader/fixes.h"
#include "source/sourcefile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tarnwell {

struct CallNote {
    qsizetype offset = 0; // of the call's MsgBox; -1 for a note about the file as a whole
    FixNote note;
    LineColumn at {}; // where a note about the file as a whole stands
};

struct FileFix {
    QByteArray fixed; // the file's bytes with every fix made; the bytes as read when none
    qsizetype mendedCalls = 0;
    int reencodedIn = 0; // the code page the file is written in anew, or 0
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
// Every fix of a file the checker read: its calls', and its encoding's.
FileFix fixCheckedFile(const CheckedFile &file, const FixOptions &options);

} // namespace tarnwell
