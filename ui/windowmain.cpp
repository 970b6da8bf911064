#include "ui/windowmain.h"

#include "ui/form1.h"
#include "ui/style.h"

#include <QApplication>

#if defined(Q_OS_UNIX)
#include "ui/clipboardkeeper.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

bool g_started = false;
QStringList g_complaints; // what the toolkit said before giving up, one line each

// Until the application object stands, the toolkit's complaints about a missing display are
// folded into one line of ours, and its fatal error into a plain exit instead of an abort.
void startupMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_started) {
        qInstallMessageHandler(nullptr);
        qt_message_output(type, context, message);
        return;
    }
    g_complaints << message.simplified();
    if (type != QtFatalMsg)
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("tarnwell: cannot open its window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n", stderr);
    } else {
        QString reason = g_complaints.join(QStringLiteral("; "));
        // Debian ships the Wayland plugin apart from the others.
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !message.contains(QStringLiteral("wayland")))
            reason += QStringLiteral(" (for Wayland, install qt6-wayland)");
        std::fprintf(stderr, "tarnwell: cannot open its window: %s\n", reason.toLocal8Bit().constData());
    }
    std::fflush(stderr);
    _exit(1);
}

} // namespace
#endif

int tarnwellWindowMain(int argc, char *argv[])
{
#if defined(Q_OS_UNIX)
    if (argc == 2 && std::strcmp(argv[1], tarnwell::kKeepClipboardArgument) == 0) {
        QGuiApplication keeper(argc, argv);
        return tarnwell::serveClipboard();
    }
    // Windows always has its desktop; on X or Wayland there may be none to open a window on.
    QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    g_started = true;
    qInstallMessageHandler(previous);
#else
    QApplication app(argc, argv);
#endif

    QApplication::setApplicationName(QStringLiteral("tarnwell"));
    QApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TARNWELL_APP_ID));

    tarnwell::prepareApplication();
    tarnwell::Form1 window;
    window.start();
    const int status = app.exec();
#if defined(Q_OS_UNIX)
    tarnwell::keepClipboardAfterExit();
#endif
    return status;
}
