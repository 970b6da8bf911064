#pragma once

#include "mainwindow/desktopservices.h"

#include <QMessageBox>

#include <memory>

namespace tarnwell {

class Form1;

// A message box as Win32's MessageBox shows one: Win32's buttons in Win32's order with its
// accelerators, the first one default, Escape and the close box only where Win32 allows them,
// and a Help button that does not close the box.
std::unique_ptr<QMessageBox> makeMessageBox(
    QWidget *parent, const QString &prompt, std::uint32_t style, const std::optional<QString> &title);
MessageBoxResult resultOf(const QMessageBox &box);

class QtDesktopServices : public DesktopServices {
public:
    explicit QtDesktopServices(Form1 &window);

    MessageBoxResult showMessageBox(
        const QString &prompt, std::uint32_t style, const std::optional<QString> &title = std::nullopt) override;
    void beep() override;
    void setClipboardText(const QString &text) override;
    void runCommand(const QString &program, const QStringList &arguments) override;
    void setFocus(Control control) override;
    void endProgram() override;

private:
    Form1 &m_window;
};

} // namespace tarnwell
