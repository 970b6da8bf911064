// Build tool: writes the program's icon, drawn by the same code as the window icon.
//   tarnwell-icons DIR SIZE...            writes DIR/SIZE.png, for the icon theme
//   tarnwell-icons --ico FILE SIZE...     writes one Windows icon file holding every size
// It runs on the build machine, also when the program is built for another system.
#include "ui/artwork.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

QByteArray png(int size)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    tarnwell::artwork::programIcon(size, 1.0).save(&buffer, "PNG");
    return data;
}

// An .ico file: a directory of entries, then each image as PNG, which Windows reads since Vista.
bool writeIco(const QString &file, const QList<int> &sizes)
{
    QList<QByteArray> images;
    for (int size : sizes)
        images << png(size);
    QByteArray ico;
    const auto u16 = [&ico](quint16 v) { ico.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xFFFF));
        u16(quint16(v >> 16));
    };
    u16(0);
    u16(1); // an icon, not a cursor
    u16(quint16(sizes.size()));
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        ico.append(char(size >= 256 ? 0 : size)).append(char(size >= 256 ? 0 : size)); // 0 stands for 256
        ico.append(char(0)).append(char(0));                                           // no palette
        u16(1);                                                                        // planes
        u16(32);                                                                       // bits per pixel
        u32(quint32(images[i].size()));
        u32(offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        ico.append(image);
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(ico) == ico.size();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool ico = args.value(0) == QLatin1String("--ico");
    const QStringList rest = ico ? args.mid(1) : args;
    if (rest.size() < 2) {
        std::fputs("usage: tarnwell-icons DIR SIZE... | tarnwell-icons --ico FILE SIZE...\n", stderr);
        return 2;
    }
    QList<int> sizes;
    for (const QString &arg : rest.mid(1)) {
        const int size = arg.toInt();
        if (size <= 0 || size > 256) {
            std::fprintf(stderr, "tarnwell-icons: not a size: %s\n", qPrintable(arg));
            return 2;
        }
        sizes << size;
    }
    if (ico) {
        if (writeIco(rest.first(), sizes))
            return 0;
        std::fprintf(stderr, "tarnwell-icons: cannot write %s\n", qPrintable(rest.first()));
        return 1;
    }
    const QDir dir(rest.first());
    for (int size : sizes) {
        const QString file = dir.filePath(QStringLiteral("%1.png").arg(size));
        if (!tarnwell::artwork::programIcon(size, 1.0).save(file)) {
            std::fprintf(stderr, "tarnwell-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
