#include "ui/windowmain.h"

#include "statement/version.h"
#include "ui/mainwindow.h"
#include "ui/style.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <ctime>

#if defined(Q_OS_UNIX)
#include "ui/clipboardkeeper.h"

#include <QRegularExpression>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

bool g_started = false;
QStringList g_complaints;    // what the toolkit said before giving up, one line each
int g_stderr = -1;           // the real standard error while the toolkit starts
std::FILE *g_held = nullptr; // what the display libraries wrote to it meanwhile

// While the toolkit starts, the display libraries' own lines (libwayland writes straight to the
// standard error) are held back: on success they are passed on, on failure our one line says it all.
void holdStandardError()
{
    g_held = std::tmpfile();
    if (!g_held)
        return;
    std::fflush(stderr);
    g_stderr = ::dup(2);
    ::dup2(::fileno(g_held), 2);
}

void releaseStandardError(bool passOn)
{
    if (g_stderr < 0)
        return;
    std::fflush(stderr);
    ::dup2(g_stderr, 2);
    ::close(g_stderr);
    g_stderr = -1;
    if (passOn) {
        std::rewind(g_held);
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, g_held)) > 0;)
            std::fwrite(chunk, 1, n, stderr);
    }
    std::fclose(g_held);
    g_held = nullptr;
}

QStringList captured(const QRegularExpression &pattern)
{
    QStringList found;
    for (const QString &line : std::as_const(g_complaints))
        for (const QRegularExpressionMatch &m : pattern.globalMatch(line))
            found << m.captured(1);
    return found;
}

// What failed, in one line, from what the toolkit said and the display variables.
QString whyNoWindow()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString x = qEnvironmentVariable("DISPLAY");
    const QStringList missing
        = captured(QRegularExpression(QStringLiteral(R"re(Could not find the Qt platform plugin "([^"]*)")re")));
    const QStringList failed = captured(QRegularExpression(
        QStringLiteral(R"re(Could not load the Qt platform plugin "([^"]*)" in .*? even though it was found)re")));
    const QStringList available
        = captured(QRegularExpression(QStringLiteral(R"re(Available platform plugins are: ([^.]*))re")));
    const QString installed = available.isEmpty() ? QStringLiteral("none") : available.first();

    if (!platform.isEmpty() && !missing.isEmpty() && failed.isEmpty()) {
        QString why = QStringLiteral("QT_QPA_PLATFORM asks for '%1', which is not installed (installed: %2)")
                          .arg(platform, installed);
        if (missing.contains(QStringLiteral("wayland")))
            why += QStringLiteral("; for Wayland, install qt6-wayland");
        return why;
    }
    if (x.isEmpty() && wayland.isEmpty())
        return QStringLiteral("no display (DISPLAY and WAYLAND_DISPLAY are not set)");
    // Wayland is tried where it is named or asked for; its client library then looks for wayland-0.
    const bool triedWayland = !wayland.isEmpty() || failed.contains(QStringLiteral("wayland"));
    const QString waylandName = wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland;
    QString waylandSaid, xSaid;
    if (triedWayland) {
        const bool plugin = QRegularExpression(QStringLiteral(R"re(\bwayland\b)re")).match(installed).hasMatch();
        if (!plugin || missing.contains(QStringLiteral("wayland")))
            waylandSaid = QStringLiteral("the Wayland display %1 needs the toolkit's Wayland plugin, which is not "
                                         "installed (install qt6-wayland)")
                              .arg(waylandName);
        else if (failed.contains(QStringLiteral("wayland")))
            waylandSaid = QStringLiteral("the Wayland display %1 does not answer%2")
                              .arg(waylandName,
                                  !waylandName.startsWith(u'/') && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
                                      ? QStringLiteral(" (XDG_RUNTIME_DIR is not set)")
                                      : QString());
    }
    if (!x.isEmpty() && failed.contains(QStringLiteral("xcb")))
        xSaid = QStringLiteral("the X display %1 does not answer").arg(x);
    QStringList said;
    if (!waylandSaid.isEmpty() && !xSaid.isEmpty())
        said << waylandSaid << QStringLiteral("nor does the X display %1").arg(x);
    else if (!waylandSaid.isEmpty())
        said << waylandSaid << (x.isEmpty() ? QStringLiteral("and no X display is set") : QString());
    else if (!xSaid.isEmpty())
        said << xSaid;
    said.removeAll(QString());
    if (!said.isEmpty())
        return said.join(QStringLiteral(", "));
    // Something else: the toolkit's first word on it, without its advice to reinstall.
    for (const QString &line : std::as_const(g_complaints))
        if (!line.contains(QStringLiteral("Reinstalling")))
            return line;
    return QStringLiteral("the display platform could not start");
}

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
    releaseStandardError(false);
    std::fprintf(stderr, "tarnwell: cannot open its window: %s\n", whyNoWindow().toLocal8Bit().constData());
    std::fflush(stderr);
    _exit(1);
}

// Where no session bus runs, the toolkit's accessibility bridge asking for one as the window is
// built would have libdbus start dbus-launch and wait for it (6 to 8 ms of every start). Told the
// address the bus would have, it finds none there at once; the variable goes again once the window
// stands, so that what Tarnwell starts later (an editor, a link's program) finds the environment
// it was given.
bool noSessionBusToStart()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    const QByteArray runtime = qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
        ? "/run/user/" + QByteArray::number(::getuid())
        : qgetenv("XDG_RUNTIME_DIR");
    const QByteArray socket = runtime + "/bus";
    if (::access(socket.constData(), F_OK) == 0)
        return false; // libdbus finds it there by itself
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket);
    return true;
}

// Fontconfig reads its configuration and caches the first time a text is measured, 6 to 9 ms the
// window would wait for while it builds its first label. Read on a thread of its own while the
// application connects to the display, it is done by then; the window waits for what is left, if
// anything, before its first text (begun twice, fontconfig would read it all twice). It begins a
// millisecond after the application, once the toolkit has looked through its display plugins:
// alongside that look, both went slower, and the connection to the display took 4 ms longer.
// (The toolkit has fontconfig loaded already; without it there is nothing to begin.)
class Fontconfig {
public:
    Fontconfig()
    {
        using Init = int (*)();
        if (auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit")))
            m_reading = std::thread([init] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                init();
            });
    }
    ~Fontconfig() { ready(); }
    void ready()
    {
        if (m_reading.joinable())
            m_reading.join();
    }

private:
    std::thread m_reading;
};

// Starts the application object of type App, with the complaints folded as above.
template <class App> std::unique_ptr<App> startApplication(int &argc, char *argv[])
{
    QtMessageHandler previous = qInstallMessageHandler(startupMessages);
    holdStandardError();
    auto app = std::make_unique<App>(argc, argv);
    releaseStandardError(true);
    g_started = true;
    qInstallMessageHandler(previous);
    return app;
}

} // namespace
#endif

namespace {

// Where a start goes, for bench/run: started by its watcher, which puts the time of the exec in
// TARNWELL_BENCH_EXEC_MS, the window says on standard error when each stage ended after it.
class StartMarks : public QObject {
public:
    StartMarks()
        : m_exec(qEnvironmentVariable("TARNWELL_BENCH_EXEC_MS").toDouble())
    {
    }
    bool on() const { return m_exec > 0; }
    void mark(const char *stage)
    {
        if (!on())
            return;
#if defined(Q_OS_UNIX)
        timespec t {};
        clock_gettime(CLOCK_MONOTONIC, &t);
        const double now = double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
        m_said += QStringLiteral(" %1=%2").arg(QLatin1StringView(stage)).arg(now - m_exec, 0, 'f', 1);
#else
        Q_UNUSED(stage);
#endif
    }
    // The end of the first frame: when the event loop next turns after the window's first update.
    void watchFirstFrame(QWidget *window)
    {
        if (on())
            window->installEventFilter(this);
    }

private:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                mark("frame");
                std::fprintf(stderr, "start:%s\n", m_said.toLocal8Bit().constData());
            });
        }
        return false;
    }

    double m_exec;
    QString m_said;
};

} // namespace

int tarnwellWindowMain(int argc, char *argv[])
{
    StartMarks marks;
    marks.mark("module");
#if defined(Q_OS_UNIX)
    const bool busAddressSet = noSessionBusToStart();
    Fontconfig fontconfig;
    if (argc == 2 && std::strcmp(argv[1], tarnwell::kKeepClipboardArgument) == 0) {
        const auto keeper = startApplication<QGuiApplication>(argc, argv);
        return tarnwell::serveClipboard();
    }
    // Windows always has its desktop; on X or Wayland there may be none to open a window on.
    const auto application = startApplication<QApplication>(argc, argv);
    QApplication &app = *application;
#else
    QApplication app(argc, argv);
#endif

    marks.mark("application");
#if defined(Q_OS_UNIX)
    fontconfig.ready();
#endif
    QApplication::setApplicationName(QStringLiteral("tarnwell"));
    QApplication::setApplicationVersion(QStringLiteral(TARNWELL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TARNWELL_APP_ID));

    tarnwell::prepareApplication();
    tarnwell::MainWindow window;
    marks.mark("built");
    marks.watchFirstFrame(&window);
    window.start();
    marks.mark("shown");
#if defined(Q_OS_UNIX)
    if (busAddressSet)
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
#endif
    const int status = app.exec();
#if defined(Q_OS_UNIX)
    tarnwell::keepClipboardAfterExit();
#endif
    return status;
}
