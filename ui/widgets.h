#pragma once

// The few kinds of control the window needs beyond the toolkit's own.

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QRadioButton>

#include <functional>
#include <future>
#include <utility>
#include <vector>

namespace tarnwell {

// Pictures drawn one after another on a thread of the pool while the window is still being built,
// each handed to the widget that shows it, which takes it at its first paint: so the first frame
// costs the window's thread none of their drawing.
class Predrawing {
public:
    std::future<QImage> add(std::function<QImage()> draw);
    void start();

private:
    std::vector<std::pair<std::promise<QImage>, std::function<QImage()>>> m_jobs;
};

// A picture drawn elsewhere for this pixel ratio, until it is taken.
struct Predrawn {
    std::future<QImage> image;
    qreal dpr = 0;
    // The picture when it was drawn for this ratio (waiting for it, if need be); else nothing.
    QPixmap take(qreal forDpr);
};

// A button whose face is a picture of words; the back colour shows as a thin band around it.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(const QString &words, const QColor &wordColour, QWidget *parent);
    void setBackColour(const QColor &colour);
    QColor backColour() const { return m_back; }
    // Has the face drawn there, for the button's size now and this pixel ratio.
    void predrawFace(Predrawing &drawing, qreal dpr);
    QPixmap face() const { return m_face; }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Enter and keypad Enter press a focused button as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRect faceRect() const;

    QColor m_wordColour;
    QColor m_back;
    QPixmap m_face;
    Predrawn m_predrawn;
};

// A picture drawn at whatever device pixel ratio the screen has.
class ArtWidget : public QWidget {
    Q_OBJECT
public:
    ArtWidget(std::function<QPixmap(qreal dpr)> draw, bool border, QWidget *parent);
    QPixmap currentPixmap() const { return m_pixmap; }
    // Has the picture drawn there, as the drawer would draw it at this ratio.
    void predraw(Predrawing &drawing, std::function<QImage(qreal dpr)> draw, qreal dpr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QPixmap(qreal)> m_draw;
    bool m_border;
    QPixmap m_pixmap;
    Predrawn m_predrawn;
};

// A rectangle outline; the pointer passes through it to the window beneath.
class ShapeOutline : public QWidget {
    Q_OBJECT
public:
    ShapeOutline(const QColor &border, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_border;
};

// A text label that reports clicks and pointer movement; it sizes itself to its caption.
// A label that runs a command can also be reached with Tab and pressed with Space or Enter,
// and tells assistive technology what it is (a link, a button).
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    CaptionLabel(const QString &text, bool autoSize, QWidget *parent);
    void setCaption(const QString &text);
    void makeActivatable(QAccessible::Role role, const QString &description);
    bool isActivatable() const { return m_role != QAccessible::NoRole; }
    QAccessible::Role accessibleRole() const { return m_role; }
    void activate() { emit clicked(); }
    // The label is the caption of this option: it shows the focus cue while the option has the focus.
    void setFocusShownFor(QWidget *option);

signals:
    void clicked();
    void pointerMoved();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_autoSize;
    QAccessible::Role m_role = QAccessible::NoRole;
    QWidget *m_focusOf = nullptr;
};

// Sizes a label of fixed width to show its whole text: as wide as the table says, wider to the
// right where the text needs it, and in a smaller type where even the room up to rightLimit
// (in the parent's coordinates) is too little.
void fitWholeText(QLabel *label, int tableWidth, int rightLimit);

// Tells assistive technology what the labels and options are; installed once per application.
void installAccessibility();

// An option button that says when the focus arrives on it, and why, and when an arrow key asks
// for the next option of its group (forward: Down or Right) or the previous one.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

signals:
    void focusArrived(Qt::FocusReason reason);
    void focusLeft();
    void arrowPressed(bool forward);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // An option without a caption is its circle alone, centred in its square at any scale.
    void paintEvent(QPaintEvent *event) override;
};

// A picture box that can hold the focus and shows that it does.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace tarnwell
