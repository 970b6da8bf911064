#pragma once

// Every picture of the window, drawn here with QPainter at the device pixel ratio asked for,
// so that the window is sharp at any scale and ships no image files of anyone else's.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>

namespace tarnwell::artwork {

// The window's background: a 663 x 547 gradient from bright blue to black, of which the window
// shows the upper-left part. Painted straight onto the window, at whatever resolution it has.
inline constexpr QSize kGradientSize { 663, 547 };

// The window's one type family, a free sans-serif metric-compatible with the classic UI faces.
QFont sansFont(qreal pixelSize, bool bold = false, bool italic = false);
void paintBackground(QPainter &painter, const QRect &area);
// The face of a picture button: the words in bold on a mottled dark blue-violet texture.
QPixmap buttonFace(const QString &words, const QColor &colour, QSize size, qreal dpr);
// A miniature message box with a red stop symbol: the window icon and the placeholder picture.
QPixmap programIcon(int size, qreal dpr);
QIcon programIcon();          // drawn at each size as it is asked for
QPixmap nameStrip(qreal dpr); // 137 x 21
enum class Symbol { Critical, Question, Exclamation, Information };
// A message-box symbol as an icon that draws itself sharp at any size and pixel ratio.
QIcon symbol(Symbol which);
QPixmap logoStrip(qreal dpr); // 180 x 35

// The same pictures as images, which any thread may draw: the window has them drawn while it is
// being built, off its own thread.
QImage buttonFaceImage(const QString &words, const QColor &colour, QSize size, qreal dpr);
QImage programIconImage(int size, qreal dpr);
QImage nameStripImage(qreal dpr);
QImage logoStripImage(qreal dpr);
// The symbol as symbol(which) draws it at size x size.
QImage symbolImage(Symbol which, int size, qreal dpr);

} // namespace tarnwell::artwork
