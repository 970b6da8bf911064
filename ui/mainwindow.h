#pragma once

// The one window. It builds its controls from the layout table, forwards each control event to
// its command, and after every command redraws the controls from MainWindowState, which is the
// only place any state lives. The controls keep their form's names (Text1, TxtCodice, ...) as
// object names, for assistive technology and tests; in the code they go by what they are for.

#include "mainwindow/commands.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;

namespace tarnwell {

class CaptionLabel;
class CallsWindow;
class OptionButton;
class PictureButton;
struct CallRow;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // Without services of its own the window uses the real desktop.
    explicit MainWindow(DesktopServices *services = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The widget of a control, as the kind of widget it is; asking for another kind is a fault.
    template <class T = QWidget> T *control(Control c) const
    {
        T *widget = qobject_cast<T *>(m_controls[static_cast<std::size_t>(c)]);
        if (!widget)
            qFatal("MainWindow: %s is no %s", qPrintable(controlName(c)), T::staticMetaObject.className());
        return widget;
    }

    // Shows the window and gives the focus to the first control of the tab order.
    void start();
    // Makes every control show the state as it is now.
    void render();
    // The code box's menu as it is shown now, while it is open (for tests and assistive technology).
    static constexpr const char *kCodeMenuName = "TxtCodiceMenu";
    // Opens the list of the calls of these files and folders, as dropping them on the window does.
    void openPaths(const QStringList &paths);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void build();
    void makeActions();
    void bind();
    void setTabOrder();
    void run(const std::function<void()> &command);
    void userFocused(QWidget *now);
    void stepStyleOption(StyleOption from, bool forward);
    void showCodeMenu(const QPoint &at);
    void readCall(); // from the code box's menu and from its keys anywhere in the window
    void readListedCall(const CallRow &row, CallsWindow *list);
    // The title names the call the window holds, after a read from a list: "Module1.bas:12".
    void setHeldCall(const QString &where);
    void openCode(CodeChoice what);
    CallsWindow *listOfCalls(const QString &name, bool showsFiles, bool fromFiles);
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    MainWindowState m_state;
    std::unique_ptr<DesktopServices> m_ownServices;
    DesktopServices *m_services;
    std::array<QWidget *, kControlCount> m_controls {};
    bool m_running = false;
    QString m_heldCall;

    // The controls the window speaks to by themselves, by what they do.
    QLineEdit *m_messageEdit = nullptr;   // Text1
    QLineEdit *m_titleEdit = nullptr;     // Text3
    QLineEdit *m_quoteEdit = nullptr;     // Text2, hidden
    QLineEdit *m_statementEdit = nullptr; // TxtCodice
    OptionButton *m_firstStop = nullptr;  // Option3, under CHIUDI
    CaptionLabel *m_contactLink = nullptr;
    CaptionLabel *m_styleLabel = nullptr, *m_buttonsLabel = nullptr, *m_infoLabel = nullptr;
    PictureButton *m_copyButton = nullptr;
    QWidget *m_testButton = nullptr, *m_programPicture = nullptr;

    // One action a command of the code box's menu and of the window's keys, made once.
    QMenu *m_codeMenu = nullptr;
    QAction *m_copyStatement = nullptr, *m_copyIfThen = nullptr, *m_copySelectCase = nullptr;
    QAction *m_writeChrW = nullptr, *m_systemModal = nullptr, *m_selectAll = nullptr;
    QActionGroup *m_defaultButton = nullptr; // First to Fourth
    QAction *m_readCall = nullptr, *m_openFiles = nullptr, *m_openFolder = nullptr;
};

} // namespace tarnwell
