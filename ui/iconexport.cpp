// Build tool: writes the program's icon as PNG files of the given sizes, for the icon theme.
//   tarnwell-icons DIR SIZE...   writes DIR/SIZE.png
#include "ui/artwork.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: tarnwell-icons DIR SIZE...\n", stderr);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        const QString file = dir.filePath(QStringLiteral("%1.png").arg(size));
        if (size <= 0 || !tarnwell::artwork::programIcon(size, 1.0).save(file)) {
            std::fprintf(stderr, "tarnwell-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
