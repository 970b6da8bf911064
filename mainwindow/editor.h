#pragma once

// Opening a call where it stands, in the user's own editor: $VISUAL, else $EDITOR, given +LINE and
// the file, as editors from vi to Emacs and VS Code's `code -g` wrappers take it; with neither set,
// the program the desktop opens the file with.

#include "mainwindow/desktopservices.h"

#include <QString>
#include <QStringList>

namespace tarnwell {

struct EditorCommand {
    QString program; // empty: the desktop's own handler for the one argument, a file: link
    QStringList arguments;
};
// editor: the variable's value, a program and its own arguments as a shell would split them.
EditorCommand editorCommand(const QString &editor, const QString &path, int line);

// Opens the file at the line; when nothing opens it, a notice says so.
void openInEditorCommand(DesktopServices &services, const QString &path, int line);

} // namespace tarnwell
