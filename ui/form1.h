#pragma once

// The one window. It builds its controls from the layout table, forwards each control event to
// its command, and after every command redraws the controls from MainWindowState, which is the
// only place any state lives.

#include "mainwindow/commands.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace tarnwell {

class Form1 : public QWidget {
    Q_OBJECT
public:
    // Without services of its own the window uses the real desktop.
    explicit Form1(DesktopServices *services = nullptr, QWidget *parent = nullptr);
    ~Form1() override;

    // The widget of a control, as the kind of widget it is; asking for another kind is a fault.
    template <class T = QWidget> T *control(Control c) const
    {
        T *widget = qobject_cast<T *>(m_controls[static_cast<std::size_t>(c)]);
        if (!widget)
            qFatal("Form1: %s is no %s", qPrintable(controlName(c)), T::staticMetaObject.className());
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
    void bind();
    void setTabOrder();
    void run(const std::function<void()> &command);
    void userFocused(QWidget *now);
    void stepStyleOption(StyleOption from, bool forward);
    void showCodeMenu(const QPoint &at);
    void readCall(); // from the code box's menu and from its keys anywhere in the window
    void openCode(CodeChoice what);
    class CallsWindow *listOfCalls(const QString &name, bool showsFiles);
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    MainWindowState m_state;
    std::unique_ptr<DesktopServices> m_ownServices;
    DesktopServices *m_services;
    std::array<QWidget *, kControlCount> m_controls {};
    bool m_running = false;
};

} // namespace tarnwell
