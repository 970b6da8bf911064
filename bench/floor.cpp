// The floor for any Qt 6 program: a bare fixed-size window of Tarnwell's size. With --label it
// also shows one line of text, which is what loading the font stack costs; with --box, a button
// that opens a bare QMessageBox, for the preview figure.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setGeometry(23, 22, 528, 358);
    window.setFixedSize(528, 358);
    if (app.arguments().contains(QStringLiteral("--label"))) {
        auto *label = new QLabel(QStringLiteral("Select Style"), &window);
        label->move(16, 16);
    }
    if (app.arguments().contains(QStringLiteral("--box"))) {
        auto *button = new QPushButton(QStringLiteral("Yes No"), &window);
        button->setGeometry(296, 72, 113, 25);
        QObject::connect(button, &QPushButton::clicked, &window, [&window] {
            QMessageBox box(
                QMessageBox::Critical, QStringLiteral(" "), QString(), QMessageBox::Yes | QMessageBox::No, &window);
            box.exec();
        });
    }
    window.show();
    return app.exec();
}
