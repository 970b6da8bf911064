#pragma once

// Unified diffs of a file's bytes, as diff -u and git diff write them, for `patch -p1` and
// `git apply` run in the folder the diff was made in. Lines are the file's own: a line ends after
// each LF, so that a CR before it stays on the line as a byte, and the text is never decoded: the
// diff of a file in Windows-1252 or Shift-JIS is in Windows-1252 or Shift-JIS.

#include <QByteArray>
#include <QString>

namespace tarnwell {

// The name of a file in a diff's headers: relative to the current folder when the file is in it,
// else its absolute path without the leading slash (as git diff --no-index names such files), in
// the file system's bytes.
QByteArray diffPath(const QString &path);

// A header's name, prefix ("a/", "b/") included: quoted in C's manner, as git does, when it holds a
// quote, a backslash or a control character; followed by a tab, as git and diff -u write it, when
// it holds a blank, which is where patch would otherwise end it.
QByteArray headerName(const QByteArray &prefixed);

// The unified diff that turns old into new (nothing when they are the same), with `context` lines
// of context around each change; "\ No newline at end of file" where a last line has no LF.
QByteArray unifiedDiff(const QByteArray &oldBytes, const QByteArray &newBytes, const QByteArray &path, int context = 3);

} // namespace tarnwell
