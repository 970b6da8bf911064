/*
 * Paints the window's own controls, handles their keys and mouse, and describes two of them to
 * assistive technology. Pictures can be prepared early: a widget queues a drawing job and keeps
 * its future, one pool thread runs the queued jobs, and the widget's first paint collects the
 * result. A picture made for another pixel ratio is dropped and drawn on the spot. Jobs must all
 * be queued before the batch is started, and the batch started before a first paint waits on it.
 * The accessibility classes read the live widget at each call, so they hold no state that could go
 * stale.
 */
#include "ui/widgets.h"

#include "ui/artwork.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QThreadPool>

#include <algorithm>

namespace tarnwell {

namespace {
// The face leaves this much of the back colour showing at each edge: 19 of 25 pixels high.
constexpr int kBand = 3;
} // namespace

std::future<QImage> Predrawing::add(std::function<QImage()> draw)
{
    // The future shares its state with the promise, not with the vector's slot, so it stays good
    // when the vector grows or is moved away in start().
    m_jobs.emplace_back(std::promise<QImage>(), std::move(draw));
    return m_jobs.back().first.get_future();
}

void Predrawing::start()
{
    if (m_jobs.empty())
        return;
    // One thread for all: each thread loads its own fonts, and the window's thread has work enough
    // meanwhile for one to finish them.
    auto jobs = std::make_shared<decltype(m_jobs)>(std::move(m_jobs));
    m_jobs.clear();
    // A promise can only be moved, while the pool may need a copyable function; capturing a shared
    // pointer to the jobs meets both. It also keeps them alive after the Predrawing object is
    // gone.
    QThreadPool::globalInstance()->start([jobs] {
        // Jobs finish in the order they were added, so a widget waiting for the third picture
        // waits for the first two as well. Queue first what is painted first.
        for (auto &[promise, draw] : *jobs)
            promise.set_value(draw());
    });
}

QPixmap Predrawn::take(qreal forDpr)
{
    if (!image.valid())
        return {};
    // Moving the future out makes this a one-time hand-over: the next call finds image invalid and
    // returns a null pixmap. With another ratio, say drawn for 1 and painted at 1.5, the future is
    // dropped without waiting for its drawing. The change from QImage to QPixmap happens here
    // because pixmaps belong to the window's thread.
    std::future<QImage> taken = std::move(image);
    return forDpr == dpr ? QPixmap::fromImage(taken.get()) : QPixmap();
}

PictureButton::PictureButton(const QString &words, const QColor &wordColour, QWidget *parent)
    : QAbstractButton(parent)
    , m_wordColour(wordColour)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(words);
    setText(words); // drawn on the face picture, never as a caption
}

void PictureButton::setBackColour(const QColor &colour)
{
    if (colour == m_back)
        return;
    m_back = colour;
    update();
}

QRect PictureButton::faceRect() const { return rect().adjusted(kBand, kBand, -kBand, -kBand); }

void PictureButton::predrawFace(Predrawing &drawing, qreal dpr)
{
    m_predrawn.dpr = dpr;
    // Words, colour and size are copied into the job, as it runs on another thread and must not
    // touch the widget. If the button is resized before its first paint, paintEvent sees the wrong
    // size and draws the face anew.
    m_predrawn.image = drawing.add([words = text(), colour = m_wordColour, size = faceRect().size(), dpr] {
        return artwork::buttonFaceImage(words, colour, size, dpr);
    });
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_back);
    const QRect faceRect = this->faceRect();
    const qreal dpr = devicePixelRatioF();
    if (m_face.isNull())
        m_face = m_predrawn.take(dpr);
    // The picture's size in window units can be a fraction, so it is rounded before comparing: 152
    // pixels at ratio 1.5 are 101.33 units, which still matches a face 101 wide.
    if (m_face.isNull() || m_face.devicePixelRatio() != dpr
        || m_face.deviceIndependentSize().toSize() != faceRect.size())
        m_face = artwork::buttonFace(text(), m_wordColour, faceRect.size(), dpr);

    const bool down = isDown();
    if (!isEnabled())
        p.setOpacity(0.45);
    p.drawPixmap(faceRect.topLeft() + (down ? QPoint(1, 1) : QPoint()), m_face);
    // Only the picture fades on a disabled button; the edges are drawn at full strength.
    p.setOpacity(1);

    // A raised edge when up, a sunken one when pressed, as a push button has.
    p.setPen(down ? QColor(0, 0, 0, 160) : QColor(255, 255, 255, 110));
    p.drawLine(faceRect.topLeft(), faceRect.topRight());
    p.drawLine(faceRect.topLeft(), faceRect.bottomLeft());
    p.setPen(down ? QColor(255, 255, 255, 110) : QColor(0, 0, 0, 160));
    p.drawLine(faceRect.bottomLeft(), faceRect.bottomRight());
    p.drawLine(faceRect.topRight(), faceRect.bottomRight());

    if (hasFocus()) {
        QPen dotted(m_wordColour, 1, Qt::DotLine);
        p.setPen(dotted);
        // A one-pixel outline reaches one pixel past the rectangle's width, hence 3 off the right
        // and bottom against 2 at the left and top. On a face covering columns 0 to 99 the line
        // runs from 2 to 97, leaving two columns free on both sides.
        p.drawRect(faceRect.adjusted(2, 2, -3, -3));
    }
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter arrives with KeypadModifier set, so that one is masked out; with Ctrl,
    // Shift or Alt the key goes to the base class.
    if (enter && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // A held key clicks once: its repeats are swallowed here, not passed on.
        if (!event->isAutoRepeat())
            click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

ArtWidget::ArtWidget(std::function<QPixmap(qreal)> draw, bool border, QWidget *parent)
    : QWidget(parent)
    , m_draw(std::move(draw))
    , m_border(border)
{
}

void ArtWidget::predraw(Predrawing &drawing, std::function<QImage(qreal)> draw, qreal dpr)
{
    m_predrawn.dpr = dpr;
    // This drawer returns a QImage, unlike m_draw, because an image can be painted outside the
    // window's thread.
    m_predrawn.image = drawing.add([draw = std::move(draw), dpr] { return draw(dpr); });
}

void ArtWidget::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    if (m_pixmap.isNull())
        m_pixmap = m_predrawn.take(dpr);
    if (m_pixmap.isNull() || m_pixmap.devicePixelRatio() != dpr)
        m_pixmap = m_draw(dpr);
    QPainter p(this);
    const QSizeF size = m_pixmap.deviceIndependentSize();
    // Centring applies only with a border: a picture 40 wide in a widget 60 wide starts at 10.
    // Without one it starts at the top left corner.
    const QPointF at((width() - size.width()) / 2, (height() - size.height()) / 2);
    p.drawPixmap(m_border ? at : QPointF(0, 0), m_pixmap);
    if (m_border) {
        p.setPen(QColor(0, 0, 0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QColor(128, 128, 128));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

ShapeOutline::ShapeOutline(const QColor &border, QWidget *parent)
    : QWidget(parent)
    , m_border(border)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeOutline::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(m_border, 0));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

CaptionLabel::CaptionLabel(const QString &text, bool autoSize, QWidget *parent)
    : QLabel(text, parent)
    , m_autoSize(autoSize)
{
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setMargin(0);
    setIndent(0);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void CaptionLabel::setCaption(const QString &caption)
{
    if (caption == text())
        return;
    setText(caption);
    if (m_autoSize)
        resize(sizeHint()); // grows or shrinks from its top-left corner; nothing else moves
}

void CaptionLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position test lets the user cancel by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void CaptionLabel::mouseMoveEvent(QMouseEvent *event)
{
    // Unless mouse tracking is switched on for the label, Qt reports moves only while a button is
    // held. Accepting the event keeps it from going on to the parent.
    emit pointerMoved();
    event->accept();
}

void CaptionLabel::makeActivatable(QAccessible::Role role, const QString &description)
{
    // The role doubles as the flag behind isActivatable(), so it must be something other than
    // NoRole for the keys and the press action to work.
    m_role = role;
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(description);
}

void CaptionLabel::keyPressEvent(QKeyEvent *event)
{
    if (isActivatable() && !event->modifiers()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CaptionLabel::setFocusShownFor(QWidget *option)
{
    // The option is not owned and is looked at in each paint, so it must outlive the label's use
    // of it. This update() covers only the change of option; when the option's focus changes
    // later, the label needs another update(), for which OptionButton's focus signals give the
    // moment.
    m_focusOf = option;
    update();
}

void CaptionLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // The system's focus cue: a dotted rectangle around the text, for the label's own focus or
    // for the option it is the caption of.
    if (hasFocus() || (m_focusOf && m_focusOf->hasFocus())) {
        QPainter p(this);
        // Drawn as Windows draws it, inverting what is under it: seen on any colour, the dark
        // blue link on the dark blue window too.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        // White in XOR mode turns each channel into 255 minus itself: dark blue (0, 0, 128)
        // becomes (255, 255, 127).
        QPen pen(Qt::white, 1, Qt::DotLine);
        pen.setCosmetic(true);
        p.setPen(pen);
        // The cue follows the text, not the whole label: the text's place by alignment, one pixel
        // wider at each side, then cut to the label so that no edge falls outside it.
        const QRect text = contentsRect().intersected(
            QStyle::alignedRect(layoutDirection(), alignment(), sizeHint(), contentsRect()).adjusted(-1, 0, 1, 0));
        p.drawRect(QRectF(text).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void fitWholeText(QLabel *label, int tableWidth, int rightLimit)
{
    const int room = rightLimit - label->x();
    QFont font = label->font();
    // With x at 200 and a limit of 300 the room is 100, and the type shrinks a pixel at a time
    // until the text fits or reaches 6 pixels. The font must be set in pixels: one set in points
    // reports -1 here and is never shrunk.
    while (label->sizeHint().width() > room && font.pixelSize() > 6) {
        font.setPixelSize(font.pixelSize() - 1);
        label->setFont(font);
    }
    // At the smallest type the text's width still wins, so the label may then pass rightLimit.
    label->resize(std::max(tableWidth, label->sizeHint().width()), label->height());
}

namespace {

// The toolkit may ask for a label's interface while the label is still being set up, and keeps
// the answer; so the interface reads the label's role each time rather than once.
class CaptionLabelInterface : public QAccessibleWidget {
public:
    explicit CaptionLabelInterface(CaptionLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    QAccessible::Role role() const override
    {
        return label()->isActivatable() ? label()->accessibleRole() : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override
    {
        const QString text = QAccessibleWidget::text(t);
        return t == QAccessible::Name && text.isEmpty() ? label()->text() : text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = role() == QAccessible::Link;
        s.readOnly = !label()->isActivatable();
        return s;
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action goes first in the list, ahead of those the toolkit offers for the
        // widget.
        if (label()->isActivatable())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() && label()->isActivatable())
            label()->activate();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    CaptionLabel *label() const { return static_cast<CaptionLabel *>(widget()); }
};

// The options are one group kept by the window, not by the toolkit, which would otherwise call
// them check boxes.
class OptionButtonInterface : public QAccessibleWidget {
public:
    explicit OptionButtonInterface(OptionButton *option)
        : QAccessibleWidget(option, QAccessible::RadioButton)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        const QString text = QAccessibleWidget::text(t);
        return t == QAccessible::Name && text.isEmpty() ? option()->text() : text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The generic widget interface knows nothing of buttons, so the checked state is filled in
        // by hand.
        s.checkable = true;
        s.checked = option()->isChecked();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList { pressAction() } + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            option()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    OptionButton *option() const { return static_cast<OptionButton *>(widget()); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt asks with one class name at a time, going up the object's base classes; a null answer
    // lets it carry on to other factories and its own interfaces.
    if (className == QLatin1String(CaptionLabel::staticMetaObject.className()))
        if (auto *label = qobject_cast<CaptionLabel *>(object))
            return new CaptionLabelInterface(label);
    if (className == QLatin1String(OptionButton::staticMetaObject.className()))
        if (auto *option = qobject_cast<OptionButton *>(object))
            return new OptionButtonInterface(option);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void OptionButton::focusInEvent(QFocusEvent *event)
{
    QRadioButton::focusInEvent(event);
    emit focusArrived(event->reason());
}

void OptionButton::focusOutEvent(QFocusEvent *event)
{
    QRadioButton::focusOutEvent(event);
    emit focusLeft();
}

void OptionButton::paintEvent(QPaintEvent *event)
{
    if (!text().isEmpty()) {
        QRadioButton::paintEvent(event);
        return;
    }
    // Drawn here rather than by the style, which puts its circle at the top left at a size of its
    // own: at 1.5 and 2 times that overhangs the square. A white circle with a dark rim, centred
    // to the fraction of a pixel, with the dot when selected, as Windows draws one.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height()) - 1.0;
    QRectF circle(0, 0, side, side);
    // QRectF gives the true centre: 6.5 for a square of 13, where the integer rectangle would say
    // 6. There the side is 12, the rim's outer edge runs from 0.5 to 12.5, and the dot is 4.8
    // across.
    circle.moveCenter(QRectF(rect()).center());
    const bool down = isDown();
    QPen rim(isEnabled() ? QColor(64, 64, 64) : QColor(128, 128, 128), 1);
    rim.setCosmetic(true);
    p.setPen(rim);
    p.setBrush(!isEnabled() || down ? QColor(212, 208, 200) : QColor(Qt::white));
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? QColor(Qt::black) : QColor(128, 128, 128));
        const qreal dot = side * 0.4;
        QRectF inner(0, 0, dot, dot);
        inner.moveCenter(circle.center());
        p.drawEllipse(inner);
    }
}

void OptionButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    // Returning without the base class keeps the toolkit from moving the focus or selection
    // itself; whoever receives the signal decides which option comes next.
    case Qt::Key_Left: emit arrowPressed(false); return;
    case Qt::Key_Down:
    case Qt::Key_Right: emit arrowPressed(true); return;
    default: QRadioButton::keyPressEvent(event);
    }
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background comes from the palette's window colour, so changing that palette entry
    // recolours the box.
    p.fillRect(rect(), palette().window());
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

} // namespace tarnwell
