#pragma once

// Writing a mended file over itself, and nowhere else. Only a regular file with one name, reached
// from the path the user named without a symbolic link below it, is written, and never through a
// link swapped in meanwhile: every folder below the path named and the file itself are opened
// without following links. The new bytes go to a temporary file in the same folder, with the old
// file's mode, owner and group, which then takes the file's name. Another program's edit that
// arrives while this runs wins: the file is left as that program made it, and the caller is told.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tarnwell {

// Points where a test lets another program act.
struct ReplaceHooks {
    std::function<void()> written; // the temporary file is complete; the file is looked at once more next
    std::function<void()> renamed; // the new file has just taken the name
    bool swapNames = true;         // false: a plain rename, as where the file system cannot swap two names
};

// Replaces the file at path, found under givenPath (the file or folder the user named), with bytes,
// if it still holds was. False, with why (for "PATH: not mended: WHY"), when it is left as it is or
// as another program left it.
bool replaceFileSafely(const QString &givenPath, const QString &path, const QByteArray &was, const QByteArray &bytes,
    QString *why, const ReplaceHooks &hooks = {});

// Why a path named for writing in place is not written: a symbolic link to a file (standard input's
// /dev/stdin among them), a pipe, a device or a socket; nothing for a folder, a regular file or a
// path that is not there. It only looks: a pipe is not opened.
std::optional<QString> notWritableInPlace(const QString &givenPath);

} // namespace tarnwell
