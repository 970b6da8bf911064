// In-process figures for the list of calls: from Ctrl+O on a folder of 5,000 calls (500 files of
// ten, generated here) to the first row in the list and to the last, and the longest the window's
// event loop went without turning meanwhile (a stall the user would feel). Prints milliseconds;
// run on any display (offscreen works).
#include "ui/callswindow.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace tarnwell;

namespace {

// The desktop, but for the dialog: it names the folder at once.
class FolderGiven : public DesktopServices {
public:
    QString folder;
    MessageBoxResult showMessageBox(const QString &, std::uint32_t, const std::optional<QString> &) override
    {
        return MessageBoxResult::Ok;
    }
    void beep() override { }
    void setClipboardText(const QString &) override { }
    QString clipboardText() override { return {}; }
    void runCommand(const QString &, const QStringList &, std::function<void()>) override { }
    bool startProgram(const QString &, const QStringList &) override { return true; }
    void showNotice(const QString &) override { }
    void setFocus(Control) override { }
    QStringList chooseCode(CodeChoice) override { return { folder }; }
    void endProgram() override { }
    std::optional<bool> storedFlag(const QString &) override { return std::nullopt; }
    void storeFlag(const QString &, bool) override { }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int files = 500, callsEach = 10;
    for (int f = 0; f < files; ++f) {
        const QString path = dir.filePath(QStringLiteral("Project/Module%1/Module%2.bas").arg(f % 20).arg(f));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        QByteArray code = "Attribute VB_Name = \"Module\"\r\nPublic Sub Work()\r\n";
        for (int c = 0; c < callsEach; ++c)
            code += "    total = total + " + QByteArray::number(c) + "\r\n    If MsgBox(\"Save order "
                + QByteArray::number(c) + "?\", vbQuestion + vbYesNo, \"Orders\") = vbYes Then SaveOrder\r\n";
        code += "End Sub\r\n";
        file.write(code);
    }

    FolderGiven services;
    services.folder = dir.filePath(QStringLiteral("Project"));
    MainWindow window(&services);
    window.start();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);

    QElapsedTimer clock, sinceTurn;
    qint64 firstRow = -1, lastRow = -1, longestTurn = 0;
    int listed = 0;
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, [&] { longestTurn = std::max(longestTurn, sinceTurn.restart()); });
    clock.start();
    sinceTurn.start();
    turns.start(5);
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    CallsWindow *list = window.findChild<CallsWindow *>();
    if (!list)
        return 1;
    QAbstractItemModel *rows = list->table()->model();
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, [&] {
        if (firstRow < 0)
            firstRow = clock.elapsed();
    });
    QObject::connect(list->reading(), &FileCalls::finished, [&] {
        lastRow = clock.elapsed();
        listed = rows->rowCount();
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    app.exec();
    std::printf("list of calls (%d calls in %d files): Ctrl+O to the first row %lld ms, to the last %lld ms; the "
                "window's longest turn meanwhile %lld ms\n",
        listed, files, static_cast<long long>(firstRow), static_cast<long long>(lastRow),
        static_cast<long long>(longestTurn));
    return listed == files * callsEach ? 0 : 1;
}
