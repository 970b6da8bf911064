#include "ui/qtdesktopservices.h"

#include "statement/codeforms.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace tarnwell {
namespace {

const char *const kResultProperty = "tarnwellResult";

struct ButtonText {
    const char *text;
    MessageBoxResult result;
};

const char *buttonText(MessageBoxResult answer)
{
    using R = MessageBoxResult;
    switch (answer) {
    case R::Ok: return "OK";
    case R::Cancel: return "Cancel";
    case R::Abort: return "&Abort";
    case R::Retry: return "&Retry";
    case R::Ignore: return "&Ignore";
    case R::Yes: return "&Yes";
    case R::No: return "&No";
    }
    Q_UNREACHABLE();
}

// Win32's buttons of each MB_ set, left to right, with Win32's accelerators.
std::vector<ButtonText> buttonsOf(std::uint32_t style)
{
    std::vector<ButtonText> buttons;
    for (MessageBoxResult answer : answersOf(buttonSetOf(style)))
        buttons.push_back({ buttonText(answer), answer });
    return buttons;
}

QMessageBox::Icon iconOf(std::uint32_t icon)
{
    switch (icon) {
    case mb::IconError: return QMessageBox::Critical;
    case mb::IconQuestion: return QMessageBox::Question;
    case mb::IconWarning: return QMessageBox::Warning;
    case mb::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A box with more text than this is taller than any screen, and laying it out takes the toolkit
// most of a second. A Win32 box is cut off at the edge of the screen; the preview likewise shows
// the start of the text. The statement always holds all of it.
constexpr qsizetype kMostShown = 10000;

QString shownPart(const QString &prompt)
{
    if (prompt.size() <= kMostShown)
        return prompt;
    const qsizetype cut = prompt.at(kMostShown - 1).isHighSurrogate() ? kMostShown - 1 : kMostShown;
    return prompt.left(cut) + QChar(0x2026);
}

// QMessageBox settles its size only in its show event, after the dialog has been placed, so the
// box would stand off the centre of its window. It is placed again there, before it is mapped.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // The toolkit sizes the box again on every layout request, to its text alone.
    bool event(QEvent *event) override
    {
        const bool done = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest)
            fitTitle();
        return done;
    }
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        fitTitle();
        // The default button has the focus, whichever it is, as in a Win32 box.
        if (QPushButton *chosen = defaultButton())
            chosen->setFocus(Qt::OtherFocusReason);
        centre();
    }

private:
    // Windows makes a box wide enough for its whole title. The toolkit leaves the title a little
    // room in the box's own font; the window manager draws it bold, beside its icon and buttons.
    void fitTitle()
    {
        const int wanted = std::min(titleWidth(*this), screen()->availableGeometry().width() * 9 / 10);
        if (width() >= wanted)
            return;
        setFixedWidth(wanted);
        centre();
    }
    void centre()
    {
        if (const QWidget *owner = parentWidget()) {
            QRect frame = frameGeometry();
            frame.moveCenter(owner->window()->geometry().center());
            move(frame.topLeft());
        }
    }
};

} // namespace

int titleWidth(const QWidget &box)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    // The title bar's icon and three buttons, each about as wide as the bar is high, and margins.
    const int bar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    return QFontMetrics(font).horizontalAdvance(box.windowTitle()) + 4 * bar + 16;
}

std::unique_ptr<QMessageBox> makeMessageBox(
    QWidget *parent, const QString &prompt, std::uint32_t style, const std::optional<QString> &title)
{
    const std::vector<ButtonText> buttons = buttonsOf(style);
    const auto escapes = [&buttons](const ButtonText &b) {
        return b.result == MessageBoxResult::Cancel || (buttons.size() == 1 && b.result == MessageBoxResult::Ok);
    };
    // A Win32 box has a close box and nothing else in its title bar; without an escape the close box
    // does nothing. Spelt out in full: without Customize, a dialog with no close button gets every
    // window-manager function, minimise and maximise included.
    Qt::WindowFlags frame = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
        | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (std::any_of(buttons.begin(), buttons.end(), escapes))
        frame |= Qt::WindowCloseButtonHint;
    if (style & mb::SystemModal)
        frame |= Qt::WindowStaysOnTopHint; // above every other window, as a system-modal box is
    std::unique_ptr<QMessageBox> box = std::make_unique<CentredMessageBox>(parent);
    box->setWindowFlags(frame); // the constructor always adds a close button
    // An empty title would make the toolkit put the program's name there; a blank keeps the bar empty.
    box->setWindowTitle(!title ? kApplicationTitle : title->isEmpty() ? QStringLiteral(" ") : *title);
    box->setTextFormat(Qt::PlainText); // the prompt is the user's text, never markup
    box->setText(shownPart(prompt));
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        // Right to left: the text reads so (and so starts at the right); right: it stands at the right.
        if (style & mb::RtlReading)
            label->setLayoutDirection(Qt::RightToLeft);
        if (style & mb::Right)
            label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    box->setIcon(iconOf(style & mb::IconMask));

    QPushButton *escape = nullptr;
    for (const ButtonText &b : buttons) {
        // One role for all keeps them in the order added, whatever the desktop's button layout.
        QPushButton *button = box->addButton(QString::fromLatin1(b.text), QMessageBox::ActionRole);
        button->setProperty(kResultProperty, static_cast<int>(b.result));
        if (escapes(b))
            escape = button;
    }
    if (style & mb::Help) {
        QPushButton *help = box->addButton(QStringLiteral("Help"), QMessageBox::ActionRole);
        // Win32 sends the owner a help request and keeps the box open; there is no help file to show.
        QObject::disconnect(help, &QAbstractButton::clicked, nullptr, nullptr);
    }
    // The n-th button (Help counted) where the box has that many; else, as Win32 has it, the first.
    const QList<QAbstractButton *> all = box->buttons();
    const int nth = int((style & mb::DefaultButtonMask) / mb::DefaultButtonStep);
    box->setDefaultButton(qobject_cast<QPushButton *>(all.value(nth < all.size() ? nth : 0)));
    if (escape)
        box->setEscapeButton(escape);
    return box;
}

MessageBoxResult resultOf(const QMessageBox &box)
{
    const QAbstractButton *clicked = box.clickedButton();
    const QVariant result = clicked ? clicked->property(kResultProperty) : QVariant();
    return result.isValid() ? static_cast<MessageBoxResult>(result.toInt()) : MessageBoxResult::Cancel;
}

QtDesktopServices::QtDesktopServices(
    QWidget *owner, std::function<QWidget *(Control)> findControl, std::function<void()> beforeBox)
    : m_owner(owner)
    , m_findControl(std::move(findControl))
    , m_beforeBox(std::move(beforeBox))
{
}

MessageBoxResult QtDesktopServices::showMessageBox(
    const QString &prompt, std::uint32_t style, const std::optional<QString> &title)
{
    if (m_beforeBox)
        m_beforeBox();
#if defined(Q_OS_WIN)
    // The system's own box: Win32's buttons, sounds, keys and Help, owned by the window.
    const QString text = shownPart(prompt);
    const QString bar = title ? *title : kApplicationTitle;
    const int pressed = MessageBoxW(reinterpret_cast<HWND>(m_owner->window()->winId()),
        reinterpret_cast<LPCWSTR>(text.utf16()), reinterpret_cast<LPCWSTR>(bar.utf16()), style);
    return pressed >= int(MessageBoxResult::Ok) && pressed <= int(MessageBoxResult::No)
        ? static_cast<MessageBoxResult>(pressed)
        : MessageBoxResult::Cancel;
#else
    const std::unique_ptr<QMessageBox> box = makeMessageBox(m_owner, prompt, style, title);
    box->exec();
    return resultOf(*box);
#endif
}

void QtDesktopServices::beep() { QApplication::beep(); }

void QtDesktopServices::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

QString QtDesktopServices::clipboardText() { return QGuiApplication::clipboard()->text(QClipboard::Clipboard); }

// The program's settings live under its name: a file in the user's configuration folder, the
// registry on Windows.
std::optional<bool> QtDesktopServices::storedFlag(const QString &key)
{
    const QSettings settings(QStringLiteral("tarnwell"), QStringLiteral("tarnwell"));
    const QVariant value = settings.value(key);
    if (settings.status() != QSettings::NoError || !value.isValid())
        return std::nullopt;
    return value.toBool();
}

void QtDesktopServices::storeFlag(const QString &key, bool value)
{
    QSettings settings(QStringLiteral("tarnwell"), QStringLiteral("tarnwell"));
    settings.setValue(key, value);
    settings.sync(); // a store that cannot be written reports it here; the setting is then not kept
}

bool QtDesktopServices::startProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

void QtDesktopServices::runCommand(const QString &program, const QStringList &arguments, std::function<void()> noTaker)
{
    const auto failed = [noTaker] {
        if (noTaker)
            QTimer::singleShot(0, qApp, noTaker);
    };
    if (program.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl(arguments.value(0), QUrl::StrictMode)))
            failed();
        return;
    }
    // Not detached: its exit status says whether any program took the link.
    auto *process = new QProcess(qApp);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failed();
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process, [process, failed](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0)
            failed();
        process->deleteLater();
    });
    process->start();
}

void QtDesktopServices::showNotice(const QString &text)
{
    if (m_beforeBox)
        m_beforeBox();
    QMessageBox box(QMessageBox::Information, kApplicationTitle, text, QMessageBox::Ok, m_owner);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

void QtDesktopServices::setFocus(Control control)
{
    // The control as the command has left it so far: the test button, say, only just shown.
    if (m_beforeBox)
        m_beforeBox();
    if (QWidget *widget = m_findControl(control))
        widget->setFocus(Qt::OtherFocusReason);
}

QStringList QtDesktopServices::chooseCode(CodeChoice what)
{
    if (m_beforeBox)
        m_beforeBox();
    // The system's dialog where there is one (Windows' own on Windows); the toolkit's elsewhere.
    if (what == CodeChoice::Folder) {
        const QString folder = QFileDialog::getExistingDirectory(m_owner, QStringLiteral("Open VB folder"));
        return folder.isEmpty() ? QStringList() : QStringList { folder };
    }
    return QFileDialog::getOpenFileNames(m_owner, QStringLiteral("Open VB code"), QString(),
        QStringLiteral(
            "VB code and Office documents (*.bas *.cls *.frm *.ctl *.dob *.dsr *.pag *.vba *.dcm *.vbs *.wsf "
            "*.hta *.vb *.xlsm *.xlam *.xltm *.xlsb *.docm *.dotm *.pptm *.potm *.ppsm *.ppam *.xls *.xla "
            "*.xlt *.doc *.dot);;VB code (*.bas *.cls *.frm *.ctl *.dob *.dsr *.pag *.vba *.dcm *.vbs *.wsf "
            "*.hta *.vb);;Office documents (*.xlsm *.xlam *.xltm *.xlsb *.docm *.dotm *.pptm *.potm *.ppsm "
            "*.ppam *.xls *.xla *.xlt *.doc *.dot);;All files (*)"));
}

void QtDesktopServices::endProgram()
{
    m_owner->window()->hide();
    QCoreApplication::exit(0);
}

} // namespace tarnwell
