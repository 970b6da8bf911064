#pragma once

#include <QProxyStyle>

namespace tarnwell {

// The desktop's own style, except for the four message-box symbols where the desktop has no icon
// theme: the toolkit's fallback for those is a small bitmap that turns blurry on a high-density
// screen. The window and its previews both take the symbols from here, so they always match.
class Style : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(
        StandardPixmap which, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
};

// Whether the message-box symbols are our own drawing, the desktop having no icon theme of its
// own: they can then be drawn off the window's thread.
bool ownSymbols();

// Once per application: the style above, the accessibility of the window's own controls and a
// steady text cursor.
void prepareApplication();

} // namespace tarnwell
