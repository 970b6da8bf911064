#pragma once

#include "mainwindow/controls.h"
#include "statement/statement.h"
#include "statement/version.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <cstdint>
#include <optional>

namespace tarnwell {

// What a message box without a title shows in its title bar.
inline const QString kApplicationTitle = QStringLiteral("Tarnwell " TARNWELL_VERSION);

// What the user opens to read its calls.
enum class CodeChoice { Files, Folder };

// Everything the commands ask of the desktop. The program hands them the real one; tests hand
// them a recorder.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Modal; returns once the user has dismissed the box. No title: the box shows kApplicationTitle.
    virtual MessageBoxResult showMessageBox(
        const QString &prompt, std::uint32_t style, const std::optional<QString> &title = std::nullopt)
        = 0;
    virtual void beep() = 0;
    virtual void setClipboardText(const QString &text) = 0;
    virtual QString clipboardText() = 0;
    // Starts the program with exactly these arguments, never through a shell, and does not wait for
    // it. No program: the one argument is a link for the desktop's own URL handler. When the program
    // cannot start or ends in failure (no program takes the link), noTaker runs, later, from the
    // event loop.
    virtual void runCommand(const QString &program, const QStringList &arguments, std::function<void()> noTaker = {})
        = 0;
    // Starts the program with exactly these arguments, never through a shell, to run on its own
    // (an editor stays open after Tarnwell ends); false when it cannot start.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    // Tarnwell's own box, whose text can be selected and copied.
    virtual void showNotice(const QString &text) = 0;
    virtual void setFocus(Control control) = 0;
    // The system's own dialog for choosing VB files, or a folder of them; nothing when the user cancels.
    virtual QStringList chooseCode(CodeChoice what) = 0;
    virtual void endProgram() = 0;
    // Settings kept between runs. A store that cannot be read gives nothing; one that cannot be
    // written keeps nothing, and that is all.
    virtual std::optional<bool> storedFlag(const QString &key) = 0;
    virtual void storeFlag(const QString &key, bool value) = 0;
};

} // namespace tarnwell
