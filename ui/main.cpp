#include "ui/form1.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace {

bool g_started = false;

// Until the application object stands, the toolkit's complaints about a missing display are
// folded into one line of ours, and its fatal error into a plain exit instead of an abort.
void startupMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_started) {
        qInstallMessageHandler(nullptr);
        qt_message_output(type, context, message);
        return;
    }
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            std::fputs("tarnwell: cannot open its window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n", stderr);
        else
            std::fprintf(stderr, "tarnwell: cannot open its window: the display %s does not answer\n",
                display.isEmpty() ? qgetenv("WAYLAND_DISPLAY").constData() : display.constData());
        std::fflush(stderr);
        _exit(1);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    g_started = true;
    qInstallMessageHandler(previous);

    QApplication::setApplicationName(QStringLiteral("tarnwell"));
    QApplication::setApplicationVersion(QStringLiteral("1.3"));
    QGuiApplication::setDesktopFileName(QStringLiteral(TARNWELL_APP_ID));

    tarnwell::Form1 window;
    window.start();
    return app.exec();
}
