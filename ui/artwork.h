#pragma once

// Every picture of the window, drawn here with QPainter at the device pixel ratio asked for,
// so that the window is sharp at any scale and ships no image files of anyone else's.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tarnwell::artwork {

inline constexpr QSize kGradientSize { 663, 547 };

QPixmap backgroundGradient(qreal dpr);
// The face of a picture button: the words in bold on a mottled dark blue-violet texture.
QPixmap buttonFace(const QString &words, const QColor &colour, QSize size, qreal dpr);
// A miniature message box with a red stop symbol: the window icon and the placeholder picture.
QPixmap programIcon(int size, qreal dpr);
QIcon programIcon();
QPixmap nameStrip(qreal dpr);  // 137 x 21
enum class Symbol { Critical, Question, Exclamation, Information };
// A message-box symbol as an icon that draws itself sharp at any size and pixel ratio.
QIcon symbol(Symbol which);
QPixmap logoStrip(qreal dpr);  // 180 x 35

} // namespace tarnwell::artwork
