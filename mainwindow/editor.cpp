/*
 * Turns the user's editor setting into a program with arguments and starts it, or hands the file's
 * link to the desktop. A failure ends in a notice, at once for the editor, later for the link.
 */
#include "mainwindow/editor.h"

#include <QProcess>
#include <QUrl>

namespace tarnwell {

EditorCommand editorCommand(const QString &editor, const QString &path, int line)
{
    QStringList words = QProcess::splitCommand(editor);
    if (words.isEmpty())
        return { QString(), { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) } };
    // Braces evaluate left to right, so the program is gone from words before the rest is copied:
    // "emacs -nw" gives emacs and -nw.
    EditorCommand command { words.takeFirst(), words };
    if (line > 0)
        command.arguments << QStringLiteral("+%1").arg(line);
    command.arguments << path;
    return command;
}

void openInEditorCommand(DesktopServices &services, const QString &path, int line)
{
    const char *variable = "VISUAL";
    QString editor = qEnvironmentVariable(variable);
    if (editor.trimmed().isEmpty())
        editor = qEnvironmentVariable(variable = "EDITOR");
    const EditorCommand command = editorCommand(editor, path, line);
    if (command.program.isEmpty()) {
        // The callback runs after this returns: path is copied, services must still exist.
        services.runCommand(QString(), command.arguments, [&services, path] {
            services.showNotice(QStringLiteral("No program of this desktop opens %1.").arg(path));
        });
        return;
    }
    if (!services.startProgram(command.program, command.arguments))
        services.showNotice(QStringLiteral("The editor %1 (from %2) cannot be started.")
                                .arg(command.program, QLatin1StringView(variable)));
}

} // namespace tarnwell
