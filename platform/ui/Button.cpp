/*
 * Draws a push button with a title, a title colour and an image per control state, each falling
 * back to the Normal state's value when a state has none of its own. Setters store a value and
 * then either relayout, which marks the layout pending and bumps the appearance generation, or
 * only bump the generation and schedule a repaint. paintEvent runs any pending layout and then
 * hands appearance_ a key built from the generation and the state, together with paintAppearance
 * as the painting callback. layoutContent centres the image and title, shrinking the image to its
 * inset area and the title to the width left over.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Fonts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarvo {

Button::Button(QWidget* parent) : QAbstractButton(parent) {
    titleFont_ = Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17);
    // Only Normal has a colour at first. The other states stay invalid, so currentTitleColor falls
    // back to Normal's colour and paintAppearance dims pressed and disabled buttons instead.
    colors_[index(ControlState::Normal)] = QColor(0x24, 0x86, 0xF8);
    // Tab reaches every button; a click never takes the focus from an editor
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover, true);
    // its icon over its background looks the same in the first frame as in every other
    appearance_.setPaintsFirstFrameDirectly(false);
}

Button::Button(const QString& title, QWidget* parent) : Button(parent) { setTitle(title); }

void Button::setTitle(const QString& title, ControlState state) {
    titles_[index(state)] = title;
    // hasTitle_ lets a state hold a deliberately empty title, which differs from having none and
    // falling back to Normal.
    hasTitle_[index(state)] = true;
    // Only the Normal title sets the accessible name.
    if (state == ControlState::Normal)
        setAccessibleName(title);
    updateGeometry();
    relayout();
}

QString Button::titleForState(ControlState state) const {
    if (hasTitle_[index(state)])
        return titles_[index(state)];
    return titles_[index(ControlState::Normal)];
}

QString Button::currentTitle() const { return titleForState(currentState()); }

void Button::setTitleColor(const QColor& color, ControlState state) {
    colors_[index(state)] = color;
    appearanceChanged();
}

QColor Button::currentTitleColor() const {
    const QColor c = colors_[index(currentState())];
    return c.isValid() ? c : colors_[index(ControlState::Normal)];
}

void Button::setImage(const QIcon& icon, ControlState state, QSizeF pointSize) {
    images_[index(state)] = icon;
    if (pointSize.isEmpty() && !icon.isNull()) {
        const auto sizes = icon.availableSizes();
        // With no size given, the icon's first available size is used, or 24×24 when it lists
        // none.
        pointSize = sizes.isEmpty() ? QSizeF(24, 24) : QSizeF(sizes.first());
    }
    // A null icon stores an invalid size, which imageIntrinsicSize turns into 0×0.
    imageSizes_[index(state)] = icon.isNull() ? QSizeF() : pointSize;
    updateGeometry();
    relayout();
}

QIcon Button::currentImage() const {
    const QIcon& i = images_[index(currentState())];
    return i.isNull() ? images_[index(ControlState::Normal)] : i;
}

QSizeF Button::currentImageSize() const {
    const int s = index(currentState());
    // The size follows whichever image currentImage picks, so a state without its own image also
    // borrows Normal's size.
    return images_[s].isNull() ? imageSizes_[index(ControlState::Normal)] : imageSizes_[s];
}

void Button::setTitleFont(const QFont& font) {
    titleFont_ = font;
    updateGeometry();
    relayout();
}

void Button::setBackgroundColor(const QColor& color) {
    background_ = color;
    appearanceChanged();
}

void Button::setSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    relayout();
}

void Button::setTitleAlignment(Qt::Alignment alignment) {
    if (alignment == titleAlignment_)
        return;
    titleAlignment_ = alignment;
    appearanceChanged();
}

void Button::setImageEdgeInsets(const QMarginsF& insets) {
    if (insets == imageInsets_)
        return;
    imageInsets_ = insets;
    relayout();
}

void Button::setImageContentMode(ContentMode mode) {
    if (mode == contentMode_)
        return;
    contentMode_ = mode;
    appearanceChanged();
}

void Button::setAdjustsFontSizeToFitWidth(bool adjusts, double minimumScaleFactor) {
    adjustsFont_ = adjusts;
    // A non-finite factor becomes 0.5, and every factor is kept within 0.1 to 1.0.
    minimumScale_ = std::clamp(std::isfinite(minimumScaleFactor) ? minimumScaleFactor : 0.5, 0.1, 1.0);
    appearanceChanged();
}

// The order sets precedence: disabled beats pressed, and pressed beats selected.
Button::ControlState Button::currentState() const {
    if (!isEnabled())
        return ControlState::Disabled;
    if (isDown())
        return ControlState::Highlighted;
    if (selected_)
        return ControlState::Selected;
    return ControlState::Normal;
}

QSizeF Button::titleIntrinsicSize() const {
    const QString t = currentTitle();
    if (t.isEmpty())
        return {0, 0};
    if (t != measuredTitle_ || titleFont_ != measuredFont_) { // never measured: measuredTitle_ is empty
        QFontMetricsF fm(titleFont_);
        // Rounded up to whole units, so a size hint built from it does not cut the text.
        measuredSize_ = {std::ceil(fm.horizontalAdvance(t)), std::ceil(fm.height())};
        measuredTitle_ = t;
        measuredFont_ = titleFont_;
    }
    return measuredSize_;
}

QSizeF Button::imageIntrinsicSize() const {
    const QSizeF s = currentImageSize();
    return s.isValid() ? s : QSizeF(0, 0);
}

QSizeF Button::intrinsicContentSize() const {
    const QSizeF t = titleIntrinsicSize();
    const QSizeF i = imageIntrinsicSize();
    // The image and title sit side by side. A 24×24 image with a 60×20 title gives 84×24.
    return {t.width() + i.width(), std::max(t.height(), i.height())};
}

QSize Button::sizeHint() const {
    const QSizeF s = intrinsicContentSize();
    return {static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))};
}

void Button::relayout() {
    layoutPending_ = true;
    appearanceChanged();
}

void Button::ensureLayout() const {
    // A layout may change what it depends on (a subclass sets its insets): once more then, no more.
    for (int pass = 0; pass < 2 && layoutPending_ && !layingOut_; ++pass) {
        // The flag is cleared before layoutContent, so a setter called during layout can set it
        // again and earn the second pass. layingOut_ stops a nested ensureLayout from starting a
        // layout inside this one.
        layoutPending_ = false;
        layingOut_ = true;
        const_cast<Button*>(this)->layoutContent();
        layingOut_ = false;
    }
}

void Button::layoutContent() {
    const QRectF b = rect();
    QSizeF img = imageIntrinsicSize();
    const QRectF imageArea = b.marginsRemoved(imageInsets_);
    // The image is only ever shrunk, never enlarged. A 40×40 image in a 30×20 area becomes 20×20.
    if (img.width() > imageArea.width() || img.height() > imageArea.height()) {
        img.scale(imageArea.size().expandedTo(QSizeF(0, 0)), Qt::KeepAspectRatio);
    }
    QSizeF title = titleIntrinsicSize();
    // The title gets the width the image leaves, never less than zero.
    title.setWidth(std::min(title.width(), std::max(0.0, b.width() - img.width())));
    const double total = img.width() + title.width();
    // The image and title are centred together horizontally, and each is centred vertically on its
    // own.
    double x = b.left() + (b.width() - total) / 2.0;
    ++appearanceGeneration_;
    if (img.isEmpty()) {
        imageFrame_ = QRectF();
    } else {
        imageFrame_ = QRectF(x, b.top() + (b.height() - img.height()) / 2.0, img.width(), img.height());
        x += img.width();
    }
    // A title squeezed to zero width still keeps a frame while its text is non-empty, which is why
    // the text is tested too.
    if (title.isEmpty() && currentTitle().isEmpty()) {
        titleFrame_ = QRectF();
    } else if (img.isEmpty()) {
        // Without an image, the title frame spans the full width, so titleAlignment_ decides where
        // the text sits.
        titleFrame_ = QRectF(b.left(), b.top() + (b.height() - title.height()) / 2.0, b.width(), title.height());
    } else {
        titleFrame_ = QRectF(x, b.top() + (b.height() - title.height()) / 2.0, title.width(), title.height());
    }
}

void Button::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press the button as Space does
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat() && isEnabled()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Button::paintBackground(QPainter& painter) {
    if (background_.alpha() > 0)
        painter.fillRect(rect(), background_);
}

void Button::appearanceChanged() {
    ++appearanceGeneration_;
    update();
}

void Button::frameChanged() {
    // During layout the frame setters only bump the generation, because update() would schedule
    // yet another paint for the one already running.
    if (layingOut_)
        ++appearanceGeneration_; // laid out for the paint under way
    else
        appearanceChanged();
}

void Button::setTitleFrame(const QRectF& frame) {
    if (frame == titleFrame_)
        return;
    titleFrame_ = frame;
    frameChanged();
}

void Button::setImageFrame(const QRectF& frame) {
    if (frame == imageFrame_)
        return;
    imageFrame_ = frame;
    frameChanged();
}

void Button::paintEvent(QPaintEvent*) {
    ensureLayout();
    // a button over the moving camera picture is painted again at every frame: the look is kept
    QPainter painter(this);
    // The key changes whenever a setter or layout bumps the generation or the control state
    // changes.
    const QString key =
        QString::number(appearanceGeneration_) + QLatin1Char(' ') + QString::number(static_cast<int>(currentState()));
    appearance_.draw(painter, size(), key, [this](QPainter& p) { paintAppearance(p); });
}

void Button::paintAppearance(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    paintBackground(p);
    const ControlState state = currentState();
    // A state without a colour of its own is drawn at reduced opacity: 0.55 when pressed, 0.4 when
    // disabled.
    if (state == ControlState::Highlighted && !colors_[index(state)].isValid())
        p.setOpacity(0.55);
    if (state == ControlState::Disabled && !colors_[index(state)].isValid())
        p.setOpacity(0.4);

    const QIcon icon = currentImage();
    if (!icon.isNull() && !imageFrame_.isEmpty()) {
        QRectF target = imageFrame_;
        // ScaleToFill stretches the image over the whole frame. AspectFit always scales it to fit
        // with its aspect ratio kept. Other modes centre it at its natural size, shrinking it only
        // when it is too large.
        if (contentMode_ != ContentMode::ScaleToFill) {
            QSizeF natural = currentImageSize();
            if (contentMode_ == ContentMode::AspectFit || natural.width() > target.width() ||
                natural.height() > target.height()) {
                natural.scale(target.size(), Qt::KeepAspectRatio);
            }
            target = QRectF(target.center() - QPointF(natural.width() / 2, natural.height() / 2), natural);
        }
        const qreal dpr = p.device()->devicePixelRatioF();
        // At least 1×1, and requested at the device pixel ratio so the icon is rendered at the
        // screen's resolution.
        const QSize px(std::max(1, static_cast<int>(std::ceil(target.width()))),
                       std::max(1, static_cast<int>(std::ceil(target.height()))));
        const QPixmap pm =
            icon.pixmap(px, dpr, isEnabled() ? QIcon::Normal : QIcon::Disabled, selected_ ? QIcon::On : QIcon::Off);
        p.drawPixmap(target, pm, QRectF(QPointF(0, 0), QSizeF(pm.size())));
    }

    const QString title = currentTitle();
    if (!title.isEmpty() && !titleFrame_.isEmpty()) {
        QFont f = titleFont_;
        QFontMetricsF fm(f);
        const double natural = fm.horizontalAdvance(title);
        if (adjustsFont_ && natural > titleFrame_.width() && natural > 0) {
            // The font shrinks in proportion but not below minimumScale_. A 200-wide title in a
            // 150-wide frame at 17 points becomes 12.75 points. With minimum 0.5, a 400-wide title
            // stops at half size and is then elided.
            const double scale = std::max(minimumScale_, titleFrame_.width() / natural);
            if (f.pixelSize() > 0) {
                f.setPixelSize(std::max(1, static_cast<int>(std::floor(f.pixelSize() * scale))));
            } else {
                f.setPointSizeF(f.pointSizeF() * scale);
            }
            fm = QFontMetricsF(f);
        }
        p.setFont(f);
        p.setPen(currentTitleColor());
        // Text still wider than the frame is cut at the right with an ellipsis, with half a unit
        // of extra width allowed.
        const QString shown = fm.elidedText(title, Qt::ElideRight, titleFrame_.width() + 0.5);
        p.drawText(titleFrame_, static_cast<int>(titleAlignment_) | Qt::TextSingleLine, shown);
    }
}

void Button::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // Only marks the layout as pending; the next paint recomputes the frames for the new size.
    layoutPending_ = true;
}

void Button::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // Enabling or disabling changes the current state, whose title or image may differ, so a full
    // relayout follows.
    if (event->type() == QEvent::EnabledChange)
        relayout();
}

} // namespace tarvo
