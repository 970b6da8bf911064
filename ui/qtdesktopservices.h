#pragma once

#include "mainwindow/desktopservices.h"

#include <QMessageBox>

#include <functional>
#include <memory>

namespace tarnwell {

// A message box as Win32's MessageBox shows one: Win32's buttons in Win32's order with its
// accelerators, the first one default, Escape and the close box only where Win32 allows them,
// and a Help button that does not close the box.
std::unique_ptr<QMessageBox> makeMessageBox(
    QWidget *parent, const QString &prompt, std::uint32_t style, const std::optional<QString> &title);
MessageBoxResult resultOf(const QMessageBox &box);
// The width a box needs to show its whole title in the window manager's bar.
int titleWidth(const QWidget &box);

// The desktop as the toolkit gives it. It knows the window only through three seams: the widget
// that owns the boxes (and is hidden at the end), a way to find a control's widget, and a hook run
// before a box opens (the window shows there what the command has done so far).
class QtDesktopServices : public DesktopServices {
public:
    QtDesktopServices(
        QWidget *owner, std::function<QWidget *(Control)> findControl, std::function<void()> beforeBox = {});

    MessageBoxResult showMessageBox(
        const QString &prompt, std::uint32_t style, const std::optional<QString> &title = std::nullopt) override;
    void beep() override;
    void setClipboardText(const QString &text) override;
    QString clipboardText() override;
    void runCommand(const QString &program, const QStringList &arguments, std::function<void()> noTaker) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    void showNotice(const QString &text) override;
    void setFocus(Control control) override;
    QStringList chooseCode(CodeChoice what) override;
    void endProgram() override;
    std::optional<bool> storedFlag(const QString &key) override;
    void storeFlag(const QString &key, bool value) override;

private:
    QWidget *m_owner;
    std::function<QWidget *(Control)> m_findControl;
    std::function<void()> m_beforeBox;
};

} // namespace tarnwell
