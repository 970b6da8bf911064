#pragma once

// A stand-in for the desktop: keeps every call in order as one readable line and answers
// message boxes from a queue (Ok when the queue is empty).

#include "mainwindow/desktopservices.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>

namespace tarnwell::testing {

class RecordingServices : public DesktopServices {
public:
    QStringList calls;
    QList<MessageBoxResult> answers;
    // Runs while a box is "open", so a test can look at what the window shows behind it.
    std::function<void()> whileBoxOpen;
    std::function<void(Control)> onSetFocus;
    QString clipboard;            // what clipboardText() finds
    QMap<QString, bool> settings; // the store behind storedFlag and storeFlag
    bool settingsUnreadable = false;

    MessageBoxResult showMessageBox(
        const QString &prompt, std::uint32_t style, const std::optional<QString> &title = std::nullopt) override
    {
        calls << QStringLiteral("box(%1|%2|%3)").arg(prompt).arg(style).arg(title ? *title : QStringLiteral("<none>"));
        if (whileBoxOpen)
            whileBoxOpen();
        return answers.isEmpty() ? MessageBoxResult::Ok : answers.takeFirst();
    }
    void beep() override { calls << QStringLiteral("beep"); }
    void setClipboardText(const QString &text) override { calls << QStringLiteral("clipboard(%1)").arg(text); }
    bool noProgramTakesLinks = false; // runCommand's failure then reaches the command at once
    void runCommand(const QString &program, const QStringList &arguments, std::function<void()> noTaker) override
    {
        calls << QStringLiteral("run(%1|%2)").arg(program, arguments.join(QLatin1Char('|')));
        if (noProgramTakesLinks && noTaker)
            noTaker();
    }
    bool programsStart = true;
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        calls << QStringLiteral("start(%1|%2)").arg(program, arguments.join(QLatin1Char('|')));
        return programsStart;
    }
    void showNotice(const QString &text) override { calls << QStringLiteral("notice(%1)").arg(text); }
    void setFocus(Control control) override
    {
        calls << QStringLiteral("focus(%1)").arg(controlName(control));
        if (onSetFocus)
            onSetFocus(control);
    }
    QList<QStringList> chosen; // what each code dialog gives, in turn (nothing when empty)
    QStringList chooseCode(CodeChoice what) override
    {
        calls << QStringLiteral("choose(%1)").arg(what == CodeChoice::Files ? u"files" : u"folder");
        return chosen.isEmpty() ? QStringList() : chosen.takeFirst();
    }
    void endProgram() override { calls << QStringLiteral("end"); }
    QString clipboardText() override
    {
        calls << QStringLiteral("read clipboard");
        return clipboard;
    }
    std::optional<bool> storedFlag(const QString &key) override
    {
        if (settingsUnreadable || !settings.contains(key))
            return std::nullopt;
        return settings.value(key);
    }
    void storeFlag(const QString &key, bool value) override
    {
        calls << QStringLiteral("store(%1|%2)").arg(key).arg(value);
        settings.insert(key, value);
    }
};

} // namespace tarnwell::testing
