// In-process figures for the list of calls: from Ctrl+O on a generated folder (FILES files of
// CALLS calls each) to the first row in the list and to the last, the longest the window's event
// loop went without turning meanwhile (a stall the user would feel), the heap the rows hold, and
// then a click on each of two headers (the sort's wait and its longest turn), on every header
// shown, both ways (the worst of them), and the filter turned on and off. Prints milliseconds;
// run on any display (offscreen works).
//   bench-calllist [FILES [CALLS]]     default 500 files of 10 calls
#include "ui/callswindow.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <malloc.h>
#include <optional>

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

// The longest the event loop went without turning since the last reset, seen from a timer.
struct Turns {
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer timer;
    Turns()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { longest = std::max(longest, since.restart()); });
        since.start();
        timer.start(2);
    }
    void reset()
    {
        longest = 0;
        since.restart();
    }
};

// Waits, turning the event loop, until done says so or a minute passes.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 500;
    const int callsEach = argc > 2 ? std::atoi(argv[2]) : 10;
    QTemporaryDir dir;
    QTemporaryDir settings; // no layout kept from another run
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    for (int f = 0; f < files; ++f) {
        const QString path = dir.filePath(QStringLiteral("Project/Module%1/Module%2.bas").arg(f % 20).arg(f));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        QByteArray code = "Attribute VB_Name = \"Module\"\r\nPublic Sub Work()\r\n";
        for (int c = 0; c < callsEach; ++c)
            code += "    total = total + " + QByteArray::number(c) + "\r\n    If MsgBox(\"Save order "
                + QByteArray::number(f * callsEach + c)
                + "?\", vbQuestion + vbYesNo, \"Orders\") = vbYes Then SaveOrder\r\n";
        code += "End Sub\r\n";
        file.write(code);
    }

    FolderGiven services;
    services.folder = dir.filePath(QStringLiteral("Project"));
    MainWindow window(&services);
    window.start();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);

    const std::size_t heapBefore = mallinfo2().uordblks;
    QElapsedTimer clock;
    qint64 firstRow = -1, lastRow = -1;
    Turns turns;
    clock.start();
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    CallsWindow *list = window.findChild<CallsWindow *>();
    if (!list)
        return 1;
    CallTableModel *rows = list->model();
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, [&] {
        if (firstRow < 0)
            firstRow = clock.elapsed();
    });
    QObject::connect(list, &CallsWindow::allRowsListed, [&] { lastRow = clock.elapsed(); });
    if (!waitFor([&] { return lastRow >= 0; }))
        return 1;
    const qint64 listingTurn = turns.longest;
    const int listed = rows->rowCount();
    QThreadPool::globalInstance()->waitForDone();
    malloc_trim(0);
    const double perRow = double(mallinfo2().uordblks - heapBefore) / std::max(listed, 1);

    std::printf("list of calls (%d calls in %d files): Ctrl+O to the first row %lld ms, to the last %lld ms; the "
                "window's longest turn meanwhile %lld ms; %.0f bytes of heap a row\n",
        listed, files, static_cast<long long>(firstRow), static_cast<long long>(lastRow),
        static_cast<long long>(listingTurn), perRow);

    QHeaderView *header = list->table()->horizontalHeader();
    struct Click {
        qint64 back, sorted, turn;
    };
    const auto click = [&](int section) -> std::optional<Click> {
        const QPoint at(
            header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        turns.reset();
        clock.restart();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        const qint64 clicked = clock.elapsed();
        if (!waitFor([&] { return !rows->sorting(); }))
            return std::nullopt;
        return Click { clicked, clock.elapsed(), std::max(turns.longest, clicked) };
    };
    for (CallColumn column : { CallColumn::Prompt, CallColumn::Buttons }) {
        const std::optional<Click> c = click(rows->columnOf(column));
        if (!c)
            return 1;
        std::printf("  click on the %s header: the window back after %lld ms, the rows sorted after %lld ms, its "
                    "longest turn %lld ms\n",
            qPrintable(columnName(column)), static_cast<long long>(c->back), static_cast<long long>(c->sorted),
            static_cast<long long>(c->turn));
    }
    // Then every column shown, each clicked twice (ascending, then the other way round): the worst.
    Click worst { 0, 0, 0 };
    QString worstAt;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (header->isSectionHidden(section))
            continue;
        for (int twice = 0; twice < 2; ++twice) {
            const std::optional<Click> c = click(section);
            if (!c)
                return 1;
            if (c->turn > worst.turn)
                worstAt = columnName(rows->columnAt(section));
            worst = { std::max(worst.back, c->back), std::max(worst.sorted, c->sorted), std::max(worst.turn, c->turn) };
        }
    }
    std::printf("  a click on any header, either way: the window back after at most %lld ms, the rows sorted after "
                "at most %lld ms, the longest turn %lld ms (%s)\n",
        static_cast<long long>(worst.back), static_cast<long long>(worst.sorted), static_cast<long long>(worst.turn),
        qPrintable(worstAt));
    auto *only = list->findChild<QCheckBox *>(QLatin1StringView(CallsWindow::kFilterName));
    clock.restart();
    only->setChecked(true);
    const qint64 on = clock.elapsed();
    clock.restart();
    only->setChecked(false);
    std::printf("  only calls with findings: on %lld ms, all rows again %lld ms\n", static_cast<long long>(on),
        static_cast<long long>(clock.elapsed()));
    return listed == files * callsEach ? 0 : 1;
}
