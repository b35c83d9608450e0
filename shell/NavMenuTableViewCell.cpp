/*
 * Draws and drives one row of the side menu: a fixed-height widget with an icon, a white
 * plain-text title and, while selected, an InnerShadowView laid over its background. The shadow
 * comes from drawInnerShadowInContext, which fills an offscreen layer, blurs it through a
 * QGraphicsScene and masks it to the path. A left-button press lightens an unselected row; a
 * release inside it, or Return, Enter or Space, emits tapped(). Up, Down, Home and End move the
 * focus among the visible sibling rows.
 */
#include "shell/NavMenuTableViewCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/TRColors.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tarvo {

namespace {
constexpr int kIconSize = 24;
constexpr int kLeftMargin = 20;

// `image` blurred by a Gaussian of `radius` points (device pixels of the image follow its ratio).
QImage blurred(const QImage& image, double radius) {
    // A radius of zero or less gives back the image itself, and no scene is built.
    if (radius <= 0)
        return image;
    QGraphicsScene scene;
    auto* item = new QGraphicsPixmapItem(QPixmap::fromImage(image));
    auto* blur = new QGraphicsBlurEffect;
    // The effect works in device pixels and the radius is doubled: radius 5 on a layer of ratio 2
    // gives 20.
    blur->setBlurRadius(radius * image.devicePixelRatio() * 2);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    item->setGraphicsEffect(blur);
    scene.addItem(item);
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // The source rectangle of the image's own size maps the scene pixel for pixel onto the output,
    // however far the blurred item reaches.
    scene.render(&p, QRectF(), QRectF(0, 0, image.width(), image.height()));
    p.end();
    // The output keeps the input's ratio so the caller draws it at the same logical size.
    out.setDevicePixelRatio(image.devicePixelRatio());
    return out;
}
} // namespace

InnerShadowView::InnerShadowView(QWidget* parent) : QWidget(parent) {
    // Clicks pass through to the row beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void InnerShadowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPainterPath path;
    path.addRect(QRectF(rect()));
    // A black shadow one point down with a blur radius of 5.
    drawInnerShadowInContext(p, path, QColor(Qt::black), QPointF(0, 1), 5);
}

void InnerShadowView::drawInnerShadowInContext(QPainter& context, const QPainterPath& path, const QColor& shadowColor,
                                               QPointF offset, double blurRadius) {
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty())
        return;
    context.save();
    context.setClipPath(path, Qt::IntersectClip);
    // The colour's alpha goes into the painter's opacity, so the layer is filled with the colour
    // made opaque and faded once, when drawn.
    context.setOpacity(context.opacity() * shadowColor.alphaF());
    QColor opaque = shadowColor;
    opaque.setAlphaF(1.0);

    // The transparency layer: everything outside the path, filled, moved by the offset and blurred,
    // is the shadow that falls inside; the fill of the path itself is cut out (source-out).
    const double dpr = context.device() ? context.device()->devicePixelRatioF() : 1.0;
    // Room for the blur's tail and the shift: blur 5 and offset (0, 1) give 5*3 + 0 + 1 + 2 = 18
    // points on each side.
    const double margin = blurRadius * 3 + std::abs(offset.x()) + std::abs(offset.y()) + 2;
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    QImage layer((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-area.topLeft() + offset);
        QPainterPath outside;
        // The outside region grows by a second margin so that, after the shift by the offset, it
        // still covers every edge of the layer.
        outside.addRect(area.adjusted(-margin, -margin, margin, margin));
        outside = outside.subtracted(path);
        lp.fillPath(outside, opaque);
    }
    layer = blurred(layer, blurRadius);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-area.topLeft());
        // DestinationIn keeps the layer's pixels only where the path is filled.
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.fillPath(path, opaque); // keep only what lies inside the path
    }
    context.drawImage(area.topLeft(), layer);
    context.restore();
}

NavMenuTableViewCell::NavMenuTableViewCell(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kRowHeight);
    setCursor(Qt::PointingHandCursor);
    // Only Tab gives the row the focus; a click does not.
    setFocusPolicy(Qt::TabFocus);
    innerShadowView_ = new InnerShadowView(this);
    innerShadowView_->setGeometry(rect());
    innerShadowView_->hide();
    // Lowered so the shadow lies under the icon and title.
    innerShadowView_->lower();
    iconLabel_ = new QLabel(this);
    iconLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel_ = new QLabel(this);
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 17));
    QPalette pal = titleLabel_->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    titleLabel_->setPalette(pal);
    layoutParts();
}

// The old title label is deleted and the new one owned by the row; a null or the same label is
// ignored, and the new one keeps its own font and palette.
void NavMenuTableViewCell::setTitleLabel(QLabel* label) {
    if (label == titleLabel_ || !label)
        return;
    delete titleLabel_;
    titleLabel_ = label;
    titleLabel_->setParent(this);
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel_->show();
    layoutParts();
}

void NavMenuTableViewCell::setIcon(const QIcon& icon) {
    icon_ = icon;
    // The pixmap is made at the ratio the widget has at this call.
    iconLabel_->setPixmap(icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));
}

void NavMenuTableViewCell::setSelected(bool selected, bool animated) {
    // The change shows at once whatever `animated` says.
    Q_UNUSED(animated);
    selected_ = selected;
    innerShadowView_->setVisible(selected);
    update();
}

void NavMenuTableViewCell::resizeEvent(QResizeEvent*) { layoutParts(); }

void NavMenuTableViewCell::layoutParts() {
    innerShadowView_->setGeometry(rect());
    iconLabel_->setGeometry(kLeftMargin, (height() - kIconSize) / 2, kIconSize, kIconSize);
    // The title starts 60 points from the left (20 margin, 24 icon, 16 gap) and keeps 12 on the
    // right, its width never below zero.
    const int left = kLeftMargin + kIconSize + 16;
    titleLabel_->setGeometry(left, 0, std::max(0, width() - left - 12), height());
}

void NavMenuTableViewCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colorWithHex(selected_ ? TRPalette::kBlue : TRPalette::kPanel));
    if (pressed_ && !selected_)
        p.fillRect(rect(), QColor(255, 255, 255, 24));
    // A one-pixel navy line along the bottom parts one row from the next.
    p.fillRect(QRect(0, height() - 1, width(), 1), colorWithHex(TRPalette::kNavy));
}

void NavMenuTableViewCell::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    update();
}

void NavMenuTableViewCell::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // A held key emits tapped() once, not on every repeat.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat()) {
        event->accept();
        emit tapped();
        return;
    }
    // Up/Down (and Home/End) move between the menu's rows, as in a desktop menu
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End) {
        const QList<NavMenuTableViewCell*> rows =
            parentWidget()->findChildren<NavMenuTableViewCell*>(Qt::FindDirectChildrenOnly);
        QList<NavMenuTableViewCell*> shown;
        for (NavMenuTableViewCell* row : rows)
            if (row->isVisible())
                shown.append(row);
        const qsizetype at = shown.indexOf(this);
        // A hidden row is not among the shown ones, so its keys fall through to QWidget.
        if (at >= 0 && !shown.isEmpty()) {
            qsizetype next = at;
            if (key == Qt::Key_Up)
                next = std::max<qsizetype>(0, at - 1);
            if (key == Qt::Key_Down)
                next = std::min<qsizetype>(shown.size() - 1, at + 1);
            if (key == Qt::Key_Home)
                next = 0;
            if (key == Qt::Key_End)
                next = shown.size() - 1;
            shown[next]->setFocus(Qt::TabFocusReason);
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void NavMenuTableViewCell::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    update();
    // A release outside the row clears the pressed look without a tap.
    if (rect().contains(event->position().toPoint()))
        emit tapped();
}

} // namespace tarvo
