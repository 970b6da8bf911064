#include "ui/artwork.h"

#include <QFont>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tarnwell::artwork {
namespace {

QPixmap canvas(QSize size, qreal dpr, const QColor &fill = Qt::transparent)
{
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(fill);
    return pixmap;
}

QFont boldSans(qreal pixelSize, bool italic = false)
{
    QFont font;
    font.setFamilies({ QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans") });
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qRound(pixelSize));
    font.setBold(true);
    font.setItalic(italic);
    return font;
}

// A small fixed pseudo-random sequence: the texture looks the same on every run and machine.
struct Mottle {
    quint32 seed;
    qreal next()
    {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / qreal(1 << 24);
    }
};

void drawStopSymbol(QPainter &p, const QPointF &centre, qreal radius)
{
    QRadialGradient red(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    red.setColorAt(0, QColor(255, 110, 90));
    red.setColorAt(1, QColor(190, 0, 0));
    p.setPen(QPen(QColor(120, 0, 0), qMax<qreal>(0.6, radius / 10)));
    p.setBrush(red);
    p.drawEllipse(centre, radius, radius);
    const qreal arm = radius * 0.45;
    p.setPen(QPen(Qt::white, qMax<qreal>(1.2, radius / 3.6), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    p.drawLine(centre + QPointF(arm, -arm), centre + QPointF(-arm, arm));
}

// Our emblem: a speech-box frame with a quote mark, for a tool that writes quoted statements.
void drawEmblem(QPainter &p, const QRectF &r)
{
    QPainterPath box;
    box.addRoundedRect(r.adjusted(0, 0, 0, -r.height() * 0.22), r.width() * 0.18, r.width() * 0.18);
    QPainterPath tail;
    tail.moveTo(r.left() + r.width() * 0.25, r.bottom() - r.height() * 0.24);
    tail.lineTo(r.left() + r.width() * 0.22, r.bottom());
    tail.lineTo(r.left() + r.width() * 0.48, r.bottom() - r.height() * 0.24);
    box = box.united(tail);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(255, 196, 64));
    fill.setColorAt(1, QColor(230, 90, 20));
    p.setPen(QPen(QColor(90, 20, 0), 1));
    p.setBrush(fill);
    p.drawPath(box);
    p.setPen(QColor(60, 10, 0));
    p.setFont(boldSans(r.height() * 0.7));
    p.drawText(r.adjusted(0, r.height() * 0.02, 0, -r.height() * 0.22), Qt::AlignCenter, QStringLiteral("\u201C\u201D"));
}

void drawBalloon(QPainter &p, qreal s, const QString &mark)
{
    QPainterPath balloon;
    balloon.addEllipse(QRectF(s * 0.06, s * 0.04, s * 0.88, s * 0.76));
    QPainterPath tail;
    tail.moveTo(s * 0.3, s * 0.66);
    tail.lineTo(s * 0.22, s * 0.96);
    tail.lineTo(s * 0.52, s * 0.74);
    balloon = balloon.united(tail);
    p.setPen(QPen(QColor(60, 60, 60), qMax<qreal>(1, s / 24)));
    QLinearGradient white(0, 0, 0, s);
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(214, 222, 236));
    p.setBrush(white);
    p.drawPath(balloon);
    p.setPen(QColor(20, 60, 200));
    p.setFont(boldSans(s * 0.6));
    p.drawText(QRectF(s * 0.06, s * 0.04, s * 0.88, s * 0.76), Qt::AlignCenter, mark);
}

void drawWarning(QPainter &p, qreal s)
{
    QPainterPath triangle;
    triangle.moveTo(s * 0.5, s * 0.06);
    triangle.lineTo(s * 0.96, s * 0.9);
    triangle.lineTo(s * 0.04, s * 0.9);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(90, 70, 0), qMax<qreal>(1, s / 24), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 214, 0));
    p.drawPath(triangle);
    p.setPen(Qt::black);
    p.setFont(boldSans(s * 0.58));
    p.drawText(QRectF(0, s * 0.24, s, s * 0.66), Qt::AlignCenter, QStringLiteral("!"));
}

class SymbolEngine : public QIconEngine {
public:
    explicit SymbolEngine(Symbol which)
        : m_which(which)
    {
    }
    QIconEngine *clone() const override { return new SymbolEngine(m_which); }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        draw(p, QRect(QPoint(0, 0), size));
        p.end();
        if (mode == QIcon::Disabled) {
            QImage grey = pixmap.toImage().convertToFormat(QImage::Format_Grayscale8);
            return QPixmap::fromImage(grey);
        }
        return pixmap;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override { draw(*painter, rect); }

private:
    void draw(QPainter &p, const QRect &rect) const
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(rect.topLeft());
        const qreal s = qMin(rect.width(), rect.height());
        switch (m_which) {
        case Symbol::Critical: drawStopSymbol(p, QPointF(s / 2, s / 2), s * 0.45); break;
        case Symbol::Question: drawBalloon(p, s, QStringLiteral("?")); break;
        case Symbol::Exclamation: drawWarning(p, s); break;
        case Symbol::Information: drawBalloon(p, s, QStringLiteral("i")); break;
        }
        p.restore();
    }
    Symbol m_which;
};

} // namespace

QIcon symbol(Symbol which) { return QIcon(new SymbolEngine(which)); }

QPixmap backgroundGradient(qreal dpr)
{
    QPixmap pixmap = canvas(kGradientSize, dpr);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, kGradientSize.height());
    g.setColorAt(0, QColor(40, 110, 255));
    g.setColorAt(0.35, QColor(16, 60, 190));
    g.setColorAt(1, Qt::black);
    p.fillRect(QRect(QPoint(0, 0), kGradientSize), g);
    return pixmap;
}

QPixmap buttonFace(const QString &words, const QColor &colour, QSize size, qreal dpr)
{
    QPixmap pixmap = canvas(size, dpr, QColor(44, 30, 96));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Mottle m { 0x5eedu + quint32(size.width()) };
    const int spots = size.width() * size.height() / 12;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < spots; ++i) {
        const QPointF at(m.next() * size.width(), m.next() * size.height());
        const qreal radius = 0.8 + m.next() * 2.6;
        const int shade = int(m.next() * 3);
        const QColor tones[] = { QColor(86, 60, 170, 110), QColor(24, 16, 64, 120), QColor(60, 70, 190, 90) };
        p.setBrush(tones[shade]);
        p.drawEllipse(at, radius, radius);
    }
    QLinearGradient sheen(0, 0, 0, size.height());
    sheen.setColorAt(0, QColor(255, 255, 255, 40));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    sheen.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillRect(QRect(QPoint(0, 0), size), sheen);

    p.setFont(boldSans(11));
    const QRectF text(0, 0, size.width(), size.height());
    p.setPen(QColor(0, 0, 0, 170));
    p.drawText(text.translated(1, 1), Qt::AlignCenter, words);
    p.setPen(colour);
    p.drawText(text, Qt::AlignCenter, words);
    return pixmap;
}

QPixmap programIcon(int size, qreal dpr)
{
    QPixmap pixmap = canvas(QSize(size, size), dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF window(s * 0.04, s * 0.12, s * 0.92, s * 0.76);
    p.setPen(QPen(QColor(20, 30, 60), qMax<qreal>(1, s / 40)));
    p.setBrush(QColor(236, 236, 236));
    p.drawRoundedRect(window, s * 0.05, s * 0.05);
    QLinearGradient bar(window.topLeft(), window.topRight());
    bar.setColorAt(0, QColor(0, 40, 170));
    bar.setColorAt(1, QColor(40, 130, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    p.drawRect(QRectF(window.left() + s / 40, window.top() + s / 40, window.width() - s / 20, s * 0.16));
    drawStopSymbol(p, QPointF(s * 0.3, s * 0.52), s * 0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 120));
    for (int line = 0; line < 2; ++line)
        p.drawRect(QRectF(s * 0.52, s * (0.44 + line * 0.1), s * (line ? 0.26 : 0.34), qMax<qreal>(1, s * 0.045)));
    p.setPen(QPen(QColor(40, 40, 40), qMax<qreal>(0.8, s / 48)));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(s * 0.36, s * 0.7, s * 0.28, s * 0.12));
    return pixmap;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : { 16, 24, 32, 48, 64, 128, 256 })
        icon.addPixmap(programIcon(size, 1.0));
    return icon;
}

QPixmap nameStrip(qreal dpr)
{
    const QSize size(137, 21);
    QPixmap pixmap = canvas(size, dpr, Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = boldSans(17);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(font);
    const QRectF r(0, 0, size.width(), size.height());
    p.setPen(QColor(130, 10, 0));
    p.drawText(r.translated(1.5, 1.5), Qt::AlignCenter, QStringLiteral("Tarnwell"));
    QLinearGradient gold(0, 2, 0, size.height() - 2);
    gold.setColorAt(0, QColor(255, 228, 120));
    gold.setColorAt(1, QColor(240, 140, 20));
    p.setPen(QPen(QBrush(gold), 1));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("Tarnwell"));
    return pixmap;
}

QPixmap logoStrip(qreal dpr)
{
    const QSize size(180, 35);
    QPixmap pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawEmblem(p, QRectF(4, 3, 30, 29));
    p.setPen(QColor(255, 255, 255));
    p.setFont(boldSans(18, true));
    p.drawText(QRectF(40, 0, 100, size.height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tarnwell"));
    p.setPen(QColor(255, 80, 30));
    p.setFont(boldSans(12));
    p.drawText(QRectF(136, 0, 42, size.height() - 3), Qt::AlignBottom | Qt::AlignLeft, QStringLiteral("v.1.3"));
    return pixmap;
}

} // namespace tarnwell::artwork
