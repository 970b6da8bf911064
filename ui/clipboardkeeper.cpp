#include "ui/clipboardkeeper.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <qguiapplication_platform.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <xcb/xcb.h>

namespace tarnwell {
namespace {

// Whether some program holds the CLIPBOARD_MANAGER selection; the toolkit then hands it the
// clipboard at exit, as the freedesktop clipboard manager convention has it.
bool clipboardManagerRuns(xcb_connection_t *connection)
{
    static constexpr char name[] = "CLIPBOARD_MANAGER";
    xcb_intern_atom_reply_t *atom
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t manager = atom->atom;
    std::free(atom);
    if (manager == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, manager), nullptr);
    const bool runs = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return runs;
}

// On Wayland the selection is offered by a client; wl-copy (wl-clipboard) is such a client, which
// serves the text it reads until another program copies. Started with no shell, the text through a
// pipe; it forks to serve, so the start returns at once.
void keepOnWayland(const QString &text)
{
    const QString wlCopy = QStandardPaths::findExecutable(QStringLiteral("wl-copy"));
    if (wlCopy.isEmpty()) {
        std::fputs("tarnwell: the copied code goes with the window: wl-copy is not installed (package wl-clipboard)\n",
            stderr);
        return;
    }
    QProcess copier;
    copier.setProgram(wlCopy);
    copier.setArguments({ QStringLiteral("--type"), QStringLiteral("text/plain;charset=utf-8") });
    copier.setStandardOutputFile(QProcess::nullDevice());
    copier.setStandardErrorFile(QProcess::nullDevice());
    copier.start(QIODevice::WriteOnly);
    if (!copier.waitForStarted(2000))
        return;
    copier.write(text.toUtf8());
    copier.closeWriteChannel();
    copier.waitForFinished(5000);
}

} // namespace

void keepClipboardAfterExit()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard())
        return;
    const QString text = clipboard->text(QClipboard::Clipboard);
    if (text.isEmpty())
        return;
    if (QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"))) {
        keepOnWayland(text);
        return;
    }
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || clipboardManagerRuns(x11->connection()))
        return;

    // Never destroyed: destroying a QProcess ends its process, and this one is to outlive us.
    static QProcess *keeper = new QProcess;
    keeper->setProgram(QCoreApplication::applicationFilePath());
    keeper->setArguments({ QString::fromLatin1(kKeepClipboardArgument) });
    keeper->setStandardOutputFile(QProcess::nullDevice());
    keeper->setStandardErrorFile(QProcess::nullDevice());
    // Its own session: closing the terminal we were started from does not end it.
    keeper->setChildProcessModifier([] { ::setsid(); });

    QEventLoop loop;
    QObject::connect(clipboard, &QClipboard::dataChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    keeper->start(QIODevice::WriteOnly);
    if (!keeper->waitForStarted(1000))
        return;
    keeper->write(text.toUtf8());
    keeper->closeWriteChannel();
    keeper->waitForBytesWritten(1000);
    // Until the keeper holds the clipboard, and not a moment longer than a second.
    if (clipboard->ownsClipboard())
        loop.exec();
}

int serveClipboard()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(input.readAll());
    if (text.isEmpty())
        return 1;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    if (!clipboard->ownsClipboard())
        return 1;
    // Another program copied something: ours is no longer the clipboard, and nothing is left to do.
    QObject::connect(clipboard, &QClipboard::dataChanged, qGuiApp, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    return QGuiApplication::exec();
}

} // namespace tarnwell
