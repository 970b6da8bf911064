#pragma once

// Answers the next Qt message box from outside, as a user would, while a command waits inside it.

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace tarnwell::testing {

// What the open box looked like, read from a timer while the command waits inside exec().
struct Seen {
    QStringList buttons; // left to right
    QString defaultButton, focused, title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool stillOpenAfterEscape = false, stillOpenAfterClose = false, stillOpenAfterHelp = false;
    bool modal = false, centred = false;
    int width = 0;       // of the box, in the toolkit's own pixels
    bool missed = false; // no box came up in time
    // The prompt is laid out as the characters typed, not as markup: the label is as wide as they are.
    bool laidOutAsTyped = false;
};

// Waits (ten seconds at most) for the box to be up, looks at it, tries Escape, the close box and
// Help, then presses `press` (a button's text) if the box is still open. A box that never came up
// is reported in seen.missed, so that the test fails instead of waiting for ever.
inline void watchNextBox(Seen &seen, const QString &press, QWidget *owner)
{
    const QDeadlineTimer deadline(10000);
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, &seen, press, owner] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (deadline.hasExpired()) {
                seen.missed = true;
                poll->deleteLater();
                poll->stop();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        // Up, active and with its focus on a button, as the user meets it.
        (void)QTest::qWaitFor(
            [box] {
                const QWidget *focus = QApplication::focusWidget();
                return box->isVisible() && box->isActiveWindow() && focus && box->isAncestorOf(focus);
            },
            2000);
        QList<QAbstractButton *> buttons = box->buttons();
        std::sort(buttons.begin(), buttons.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        for (QAbstractButton *b : buttons)
            seen.buttons << b->text();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.focused
            = QApplication::focusWidget() ? QApplication::focusWidget()->property("text").toString() : QString();
        seen.title = box->windowTitle();
        seen.width = box->width();
        seen.text = box->text();
        if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            seen.laidOutAsTyped = label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(label->text());
        seen.icon = box->icon();
        seen.modal = box->isModal();
        seen.centred = owner && (box->frameGeometry().center() - owner->frameGeometry().center()).manhattanLength() < 8;

        QAbstractButton *help = nullptr;
        for (QAbstractButton *b : buttons)
            if (b->text() == QStringLiteral("Help"))
                help = b;
        if (help) {
            help->click();
            seen.stillOpenAfterHelp = box->isVisible();
        }
        QTest::keyClick(box, Qt::Key_Escape);
        seen.stillOpenAfterEscape = box->isVisible();
        if (!box->isVisible())
            return;
        box->close();
        seen.stillOpenAfterClose = box->isVisible();
        if (!box->isVisible())
            return;
        for (QAbstractButton *b : buttons)
            if (b->text() == press)
                b->click();
    });
    poll->start();
}

} // namespace tarnwell::testing
