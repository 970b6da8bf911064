// In-process figures for long inputs: the time from pressing a button-set button with 100,000
// characters in each box to the real preview on screen, and from its dismissal to the statement
// in the code box. Prints milliseconds; run on any display (offscreen works).
#include "ui/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace tarnwell;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MainWindow window;
    window.start();
    static_cast<QAbstractButton *>(window.control(Control::OptCritc))->click();
    const int length = 100000;
    static_cast<QLineEdit *>(window.control(Control::Text1))->setText(QString(length, QChar(u'm')));
    static_cast<QLineEdit *>(window.control(Control::Text3))->setText(QString(length, QChar(u't')));
    // The text boxes report what the user typed; setText is not typing, so tell the state too.
    Q_EMIT static_cast<QLineEdit *>(window.control(Control::Text1))->textEdited(QString(length, QChar(u'm')));
    Q_EMIT static_cast<QLineEdit *>(window.control(Control::Text3))->textEdited(QString(length, QChar(u't')));

    QElapsedTimer clock;
    qint64 shown = -1, closedAt = -1;
    std::function<void()> poll = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(0, poll);
            return;
        }
        shown = clock.elapsed();
        closedAt = clock.elapsed();
        box->buttons().first()->click();
    };
    QTimer::singleShot(0, poll);
    clock.start();
    static_cast<QAbstractButton *>(window.control(Control::CmdYesNo))->click();
    const qint64 written = clock.elapsed();
    const qsizetype statement = static_cast<QLineEdit *>(window.control(Control::TxtCodice))->text().size();
    std::printf("long input (%d + %d characters): preview shown %lld ms, statement of %lld characters written %lld ms "
                "after the preview closed\n",
        length, length, static_cast<long long>(shown), static_cast<long long>(statement),
        static_cast<long long>(written - closedAt));
    return statement > 2 * length ? 0 : 1;
}
