/*
 * Paints the window's background, icons, message-box symbols, button faces and lettered strips
 * with QPainter, with no image files. The pictures that have both forms are drawn by an Image
 * function, and the pixmap function beside it only converts the result, since a QPixmap belongs to
 * the GUI thread while a QImage may be painted on any. The icons are engines that draw when asked,
 * sharing the same drawing helpers. The only state kept between calls is the table of mottled
 * tiles, which a mutex guards. The helpers leave their pen and brush set on the painter, so a
 * caller sets its own before drawing on.
 */
#include "ui/artwork.h"

#include "statement/version.h"

#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tarnwell::artwork {
namespace {

// Pictures are drawn on images, which any thread may paint, and made pixmaps where they are shown.
QImage canvas(QSize size, qreal dpr, const QColor &fill = Qt::transparent)
{
    // The image holds device pixels, while its ratio lets painters work in logical ones: 137 x 21
    // at ratio 2 is 274 x 42 pixels, still addressed as 137 x 21. The fill is needed because a new
    // QImage starts with undefined contents.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(fill);
    return image;
}

QFont boldSans(qreal pixelSize, bool italic = false) { return sansFont(pixelSize, true, italic); }

// A small fixed pseudo-random sequence: the texture looks the same on every run and machine.
struct Mottle {
    quint32 seed;
    qreal next()
    {
        // The multiplication wraps modulo 2^32, which unsigned arithmetic guarantees. The low bits
        // of such a sequence are its least random, so the next line drops eight of them and scales
        // the other 24 to 0 or more and less than 1.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / qreal(1 << 24);
    }
};

void drawStopSymbol(QPainter &p, const QPointF &centre, qreal radius)
{
    // The light comes from the upper left: the gradient's centre is shifted by a third of the
    // radius each way, and its reach of 1.4 radii lets the dark end fall close to the opposite
    // rim.
    QRadialGradient red(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    red.setColorAt(0, QColor(255, 110, 90));
    red.setColorAt(1, QColor(190, 0, 0));
    p.setPen(QPen(QColor(120, 0, 0), qMax<qreal>(0.6, radius / 10)));
    p.setBrush(red);
    p.drawEllipse(centre, radius, radius);
    // The ends of the cross lie 0.45 * 1.41 = 0.64 radii from the centre, which leaves room for
    // the round caps inside the disc. The minimum pen widths keep rim and cross visible on small
    // icons: at radius 2.4 the cross is 1.2 wide, not 0.67.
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
    // The tail starts at 0.24 of the height above the bottom, while the box ends at 0.22. That
    // small overlap lets united() make one outline, with no line between box and tail.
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
    // Two opening quote marks, drawn rather than set in type.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 10, 0));
    // The quote marks are measured in tenths of the width both ways, so they keep their shape in a
    // frame that is not square. Their dots are 3 units apart and 2.2 wide, which leaves a gap of
    // 0.8.
    const qreal u = r.width() / 10;
    for (qreal x : { r.left() + 3.2 * u, r.left() + 6.2 * u }) {
        const QPointF dot(x, r.top() + 3.6 * u);
        p.drawEllipse(dot, 1.1 * u, 1.1 * u);
        QPainterPath tail;
        tail.moveTo(dot + QPointF(-1.1 * u, 0));
        tail.quadTo(dot + QPointF(-1.2 * u, -2.0 * u), dot + QPointF(0.6 * u, -2.4 * u));
        tail.lineTo(dot + QPointF(0.5 * u, -1.9 * u));
        tail.quadTo(dot + QPointF(-0.4 * u, -1.5 * u), dot + QPointF(0, -0.6 * u));
        p.drawPath(tail);
    }
}

void drawBalloon(QPainter &p, qreal s, const QString &mark)
{
    QPainterPath balloon;
    balloon.addEllipse(QRectF(s * 0.06, s * 0.04, s * 0.88, s * 0.76));
    QPainterPath tail;
    // Both upper corners of the tail lie inside the ellipse, so the union has a single outline.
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
    // The mark is centred in the ellipse, not in the whole square, or the tail's share of the
    // height would pull it down.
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
    // The text box starts at 0.24 of the height and ends at the triangle's base, so the mark sits
    // low, where the triangle is wide enough for it.
    p.drawText(QRectF(0, s * 0.24, s, s * 0.66), Qt::AlignCenter, QStringLiteral("!"));
}

// A symbol drawn over a square of s device pixels from the painter's origin.
void drawSymbol(QPainter &p, Symbol which, qreal s)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case Symbol::Critical: drawStopSymbol(p, QPointF(s / 2, s / 2), s * 0.45); break;
    case Symbol::Question: drawBalloon(p, s, QStringLiteral("?")); break;
    case Symbol::Exclamation: drawWarning(p, s); break;
    case Symbol::Information: drawBalloon(p, s, QStringLiteral("i")); break;
    }
}

// Holds nothing but which symbol to draw, so a clone is complete with that one value and no size
// is ever cached.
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
        // The size is already in device pixels here, so the pixmap keeps a ratio of 1.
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
        p.translate(rect.topLeft());
        // The symbol is a square of the shorter side at the rectangle's top left: in 24 x 16 it
        // takes the left 16 x 16. The save and restore around it keep the shift, the render hint,
        // the pen and the font from the caller's painter.
        drawSymbol(p, m_which, qMin(rect.width(), rect.height()));
        p.restore();
    }
    Symbol m_which;
};

} // namespace

QImage symbolImage(Symbol which, int size, qreal dpr)
{
    // Drawn in device pixels, as the icon draws its pixmaps, and then given the ratio.
    const int side = qRound(size * dpr);
    // A ratio of 1 while drawing makes the minimum pen widths and the rounded font sizes count in
    // device pixels: size 32 at ratio 1.5 is drawn as a plain 48 x 48. Setting the ratio before
    // drawing would scale everything twice.
    QImage image = canvas(QSize(side, side), 1);
    QPainter p(&image);
    drawSymbol(p, which, side);
    p.end();
    image.setDevicePixelRatio(dpr);
    return image;
}

QIcon symbol(Symbol which) { return QIcon(new SymbolEngine(which)); }

QFont sansFont(qreal pixelSize, bool bold, bool italic)
{
    QFont font;
#if defined(Q_OS_WIN)
    // The face the window was laid out in, in its scalable form first; the program carries
    // Liberation Sans for a system that has neither (see windowsFonts()).
    font.setFamilies(
        { QStringLiteral("Microsoft Sans Serif"), QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans") });
#else
    font.setFamilies({ QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans") });
#endif
    font.setStyleHint(QFont::SansSerif);
    // QFont takes whole pixels above zero, so a computed size is rounded: the balloon's mark at 16
    // pixels asks for 9.6 and gets 10.
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void paintBackground(QPainter &p, const QRect &area)
{
    // The gradient is anchored to the painter's origin, not to the area, so a partial repaint
    // joins the rest without a seam. The middle stop falls at about y = 191 of 547. Whatever part
    // of the area lies outside the gradient's size is left unpainted.
    QLinearGradient g(0, 0, 0, kGradientSize.height());
    g.setColorAt(0, QColor(40, 110, 255));
    g.setColorAt(0.35, QColor(16, 60, 190));
    g.setColorAt(1, Qt::black);
    p.fillRect(area.intersected(QRect(QPoint(0, 0), kGradientSize)), g);
}

namespace {

// The mottled dark blue-violet of the button faces: a small tile of smoothed noise, made once
// for each pixel ratio and shared by every face.
QImage mottleTile(qreal dpr)
{
    static QMutex guard; // the faces may be drawn on another thread than the window's
    // Held until the return, so that two threads asking for the same ratio do not both build the
    // tile or change the table at once. Callers get a QImage that shares its pixels with the one
    // kept.
    const QMutexLocker lock(&guard);
    static QHash<qreal, QImage> tiles;
    if (const auto found = tiles.constFind(dpr); found != tiles.constEnd())
        return *found;
    const int w = qRound(48 * dpr), h = qRound(24 * dpr);
    const int cell = qMax(2, qRound(3 * dpr));
    // Coarse random values on a wrapping grid, blended smoothly between grid points.
    const int gw = (w + cell - 1) / cell, gh = (h + cell - 1) / cell;
    // The fixed seed gives every ratio the same run of random values.
    Mottle m { 0x5eedu };
    QList<qreal> grid(gw * gh);
    for (qreal &v : grid)
        v = m.next();
    // Wrapping the indices makes the last cell blend into the first column or row, so that the
    // tile can repeat. At ratio 1 the grid is 16 x 8 points, 3 pixels apart, and x = 47 blends
    // point 15 with point 0.
    const auto at = [&](int x, int y) { return grid[(y % gh) * gw + (x % gw)]; };
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const qreal fx = qreal(x) / cell, fy = qreal(y) / cell;
            const int ix = int(fx), iy = int(fy);
            const qreal tx = fx - ix, ty = fy - iy;
            // The curve 3t^2 - 2t^3 is flat at both ends, so no creases show along the grid lines;
            // a third of the way across a cell it gives 0.26, not 0.33.
            const qreal sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
            const qreal v = (at(ix, iy) * (1 - sx) + at(ix + 1, iy) * sx) * (1 - sy)
                + (at(ix, iy + 1) * (1 - sx) + at(ix + 1, iy + 1) * sx) * sy;
            // As v stays below 1, the channels run from 30, 20, 70 to just under 92, 64, 180; v =
            // 0.5 gives 61, 42, 125.
            line[x] = qRgb(int(30 + 62 * v), int(20 + 44 * v), int(70 + 110 * v));
        }
    }
    image.setDevicePixelRatio(dpr);
    tiles.insert(dpr, image);
    return image;
}

class ProgramIconEngine : public QIconEngine {
public:
    QIconEngine *clone() const override { return new ProgramIconEngine; }
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Always a square of the shorter side, so a request for 48 x 32 gets 32 x 32 pixels. Mode
        // and state are ignored: the icon looks the same when disabled.
        return programIcon(qMin(size.width(), size.height()), 1.0);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    // The sizes a window manager is offered; any other is drawn when asked for.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return { QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64) };
    }
};

} // namespace

QPixmap buttonFace(const QString &words, const QColor &colour, QSize size, qreal dpr)
{
    return QPixmap::fromImage(buttonFaceImage(words, colour, size, dpr));
}

QImage buttonFaceImage(const QString &words, const QColor &colour, QSize size, qreal dpr)
{
    QImage pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.fillRect(QRect(QPoint(0, 0), size), QBrush(mottleTile(dpr)));
    // Light fades out to the middle and shade grows from there to the bottom, which makes the face
    // look raised. It goes on before the words, so that it does not tint them.
    QLinearGradient sheen(0, 0, 0, size.height());
    sheen.setColorAt(0, QColor(255, 255, 255, 40));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    sheen.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillRect(QRect(QPoint(0, 0), size), sheen);

    p.setFont(boldSans(11));
    const QRectF text(0, 0, size.width(), size.height());
    p.setPen(QColor(0, 0, 0, 170));
    // The shadow comes first, one logical pixel down and right, so that the coloured words cover
    // it.
    p.drawText(text.translated(1, 1), Qt::AlignCenter, words);
    p.setPen(colour);
    p.drawText(text, Qt::AlignCenter, words);
    return pixmap;
}

QPixmap programIcon(int size, qreal dpr) { return QPixmap::fromImage(programIconImage(size, dpr)); }

QImage programIconImage(int size, qreal dpr)
{
    QImage pixmap = canvas(QSize(size, size), dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF window(s * 0.04, s * 0.12, s * 0.92, s * 0.76);
    // All measures are fractions of the side, with a floor for thin lines: at 16 the frame's pen
    // would be 0.4 wide and is drawn 1 wide.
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
    // The stop symbol has left its white pen set, which would outline the grey lines of text.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 120));
    for (int line = 0; line < 2; ++line)
        p.drawRect(QRectF(s * 0.52, s * (0.44 + line * 0.1), s * (line ? 0.26 : 0.34), qMax<qreal>(1, s * 0.045)));
    p.setPen(QPen(QColor(40, 40, 40), qMax<qreal>(0.8, s / 48)));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(s * 0.36, s * 0.7, s * 0.28, s * 0.12));
    return pixmap;
}

QIcon programIcon() { return QIcon(new ProgramIconEngine); }

QPixmap nameStrip(qreal dpr) { return QPixmap::fromImage(nameStripImage(dpr)); }

QImage nameStripImage(qreal dpr)
{
    const QSize size(137, 21);
    QImage pixmap = canvas(size, dpr, Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // 19 pixels, as the marks of the message-box symbols: each distinct size costs a font match at start.
    QFont font = boldSans(19);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(font);
    const QRectF r(0, 0, size.width(), size.height());
    p.setPen(QColor(130, 10, 0));
    p.drawText(r.translated(1.5, 1.5), Qt::AlignCenter, QStringLiteral("Tarnwell"));
    QLinearGradient gold(0, 2, 0, size.height() - 2);
    // The pen below takes its colour from this gradient, which runs in the strip's coordinates, so
    // the letters shade from pale gold at the top to orange at the bottom.
    gold.setColorAt(0, QColor(255, 228, 120));
    gold.setColorAt(1, QColor(240, 140, 20));
    p.setPen(QPen(QBrush(gold), 1));
    p.drawText(r, Qt::AlignCenter, QStringLiteral("Tarnwell"));
    return pixmap;
}

QPixmap logoStrip(qreal dpr) { return QPixmap::fromImage(logoStripImage(dpr)); }

QImage logoStripImage(qreal dpr)
{
    const QSize size(180, 35);
    QImage pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawEmblem(p, QRectF(4, 3, 30, 29));
    p.setPen(QColor(255, 255, 255));
    p.setFont(boldSans(18, true));
    // The name's box ends at 140 and the version's starts at 136; both texts are left-aligned, so
    // only a wider name or font would make them meet. Check this when changing either size.
    p.drawText(QRectF(40, 0, 100, size.height()), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tarnwell"));
    p.setPen(QColor(255, 80, 30));
    p.setFont(boldSans(11)); // the button faces' size
    p.drawText(
        QRectF(136, 0, 42, size.height() - 3), Qt::AlignBottom | Qt::AlignLeft, QStringLiteral("v." TARNWELL_VERSION));
    return pixmap;
}

} // namespace tarnwell::artwork
