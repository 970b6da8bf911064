// On Windows the previews are the system's own MessageBoxW. A watcher thread finds the open box,
// reads what Win32 put in it and presses a button, while the test waits inside the real service as
// a command would. How Escape and the close box behave is the system's own affair, not checked here
// (Wine answers Escape with IDCANCEL even where Win32 ignores it or answers IDOK).
#include "boxowner.h"
#include "testmain.h"
#include "ui/qtdesktopservices.h"

#include <QTest>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace tarnwell;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(tarnwell::MessageBoxResult)

namespace {

// The standard dialog class of MessageBox, and the ids of its prompt and icon controls.
const wchar_t kDialogClass[] = L"#32770";
constexpr int kPromptId = 0xFFFF;
constexpr int kIconId = 0x0440;

struct Seen {
    bool found = false;
    HWND owner = nullptr;
    QString title, prompt;
    bool icon = false;
    QList<int> buttons; // control ids, left to right
    int defaultButton = 0;
};

QString textOf(HWND w)
{
    wchar_t buffer[512] = {};
    GetWindowTextW(w, buffer, int(std::size(buffer)));
    return QString::fromWCharArray(buffer);
}

HWND findBox(HWND owner)
{
    struct Search {
        HWND owner, box = nullptr;
    } search { owner };
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto *s = reinterpret_cast<Search *>(p);
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, int(std::size(cls)));
            if (IsWindowVisible(w) && wcscmp(cls, kDialogClass) == 0 && GetWindow(w, GW_OWNER) == s->owner) {
                s->box = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.box;
}

// Runs on its own thread: waits (ten seconds at most) for the box, looks, then presses `press`.
void watch(HWND owner, int press, Seen &seen)
{
    HWND box = nullptr;
    for (int i = 0; i < 200 && !box; ++i) {
        std::this_thread::sleep_for(50ms);
        box = findBox(owner);
    }
    if (!box)
        return;
    seen.found = true;
    seen.owner = GetWindow(box, GW_OWNER);
    seen.title = textOf(box);
    seen.prompt = textOf(GetDlgItem(box, kPromptId));
    seen.icon = SendMessageW(GetDlgItem(box, kIconId), STM_GETICON, 0, 0) != 0;
    QList<std::pair<LONG, int>> buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[32] = {};
        GetClassNameW(child, cls, int(std::size(cls)));
        RECT r;
        if (_wcsicmp(cls, L"Button") != 0 || !IsWindowVisible(child) || !GetWindowRect(child, &r))
            continue;
        buttons.append({ r.left, GetDlgCtrlID(child) });
        if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            seen.defaultButton = GetDlgCtrlID(child);
    }
    std::sort(buttons.begin(), buttons.end());
    for (const auto &b : buttons)
        seen.buttons << b.second;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(press, BN_CLICKED), LPARAM(GetDlgItem(box, press)));
}

// The window the boxes belong to, as Win32 knows it.
struct Owner : tarnwell::testing::BoxOwner {
    HWND hwnd() const { return reinterpret_cast<HWND>(widget.winId()); }
};

} // namespace

class TestWin32MessageBox : public QObject {
    Q_OBJECT
private slots:
    void systemBox_data();
    void systemBox();
    void noTitleNamesTheProgram();
};

void TestWin32MessageBox::systemBox_data()
{
    QTest::addColumn<std::uint32_t>("style");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<MessageBoxResult>("result"); // of pressing the last button but Help
    using R = MessageBoxResult;
    QTest::addRow("OK") << 0u << QList<int> { IDOK } << false << R::Ok;
    QTest::addRow("OK Cancel, critical") << 17u << QList<int> { IDOK, IDCANCEL } << true << R::Cancel;
    QTest::addRow("Abort Retry Ignore, question")
        << 34u << QList<int> { IDABORT, IDRETRY, IDIGNORE } << true << R::Ignore;
    QTest::addRow("Yes No Cancel, exclamation") << 51u << QList<int> { IDYES, IDNO, IDCANCEL } << true << R::Cancel;
    QTest::addRow("Yes No, information") << 68u << QList<int> { IDYES, IDNO } << true << R::No;
    QTest::addRow("Retry Cancel") << 5u << QList<int> { IDRETRY, IDCANCEL } << false << R::Cancel;
    QTest::addRow("Help comes last") << 16405u << QList<int> { IDRETRY, IDCANCEL, IDHELP } << true << R::Cancel;
}

void TestWin32MessageBox::systemBox()
{
    QFETCH(std::uint32_t, style);
    QFETCH(QList<int>, buttons);
    QFETCH(bool, icon);
    QFETCH(MessageBoxResult, result);

    Owner window;
    Seen seen;
    const int press = buttons.value(buttons.size() - 1 - (buttons.last() == IDHELP));
    std::thread watcher(watch, window.hwnd(), press, std::ref(seen));
    const MessageBoxResult pressed
        = window.services.showMessageBox(QStringLiteral("Prompt"), style, QStringLiteral("Title"));
    watcher.join();

    QVERIFY2(seen.found, "no message box owned by the window came up");
    QCOMPARE(pressed, result);
    QCOMPARE(seen.owner, window.hwnd());
    QCOMPARE(seen.title, u"Title"_s);
    QCOMPARE(seen.prompt, u"Prompt"_s);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.defaultButton, buttons.first());
}

void TestWin32MessageBox::noTitleNamesTheProgram()
{
    Owner window;
    Seen seen;
    std::thread watcher(watch, window.hwnd(), IDOK, std::ref(seen));
    QCOMPARE(window.services.showMessageBox(QStringLiteral("Selezionare il testo prima di copiarlo!"), 0),
        MessageBoxResult::Ok);
    watcher.join();
    QVERIFY(seen.found);
    QCOMPARE(seen.title, kApplicationTitle);
}

TARNWELL_TEST_MAIN(TestWin32MessageBox)
#include "tst_win32messagebox.moc"
