/*
 * Draws a label by painting its background and text once into a picture for the screen ratio, plus
 * a copy turned to the current rotation step, then copying that picture at each frame. Changing
 * the text, font, colour or background forces the picture to be drawn again. The draw overloads
 * narrow down in turn: the plain and offset ones fill in zero offsets or rotation, the rotation
 * one projects the stored coordinate, and the screen-point one culls, places and claims room from
 * the current OverlayLabelSpace before drawing.
 */
#include "skydrawing/TRAROverlayText.h"
#include "skydrawing/OverlayLabelSpace.h"
#include "skydrawing/ARImageTurn.h"
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace tarvo {

TRAROverlayText::TRAROverlayText(const QString& text, const QColor& color, const QFont& font,
                                 const TRARSkyObjectPosition& position)
    : coord_(position.coordinate()), text_(text), font_(font), color_(color), position_(position) {
    measure();
}

TRAROverlayText::TRAROverlayText(const QString& text, const QColor& color, const QFont& font, double altitude,
                                 double azimuth)
    : altitude_(static_cast<float>(altitude)), azimuth_(static_cast<float>(azimuth)), text_(text), font_(font),
      color_(color) {
    // The coordinate is built from the float-rounded angles, so it matches altitude() and
    // azimuth().
    coord_ = HorizontalCoordinate(static_cast<double>(altitude_), static_cast<double>(azimuth_));
    measure();
}

void TRAROverlayText::setText(const QString& text) {
    text_ = text;
    measure();
}

void TRAROverlayText::setFont(const QFont& font) {
    font_ = font;
    measure();
}

void TRAROverlayText::measure() {
    // The size is only cleared here and is measured again on the next textSize() call.
    textSize_.reset();
    sprite_ = QImage();
    turnedSprite_ = QImage();
}

QSizeF TRAROverlayText::textSize() const {
    if (!textSize_)
        textSize_ = QFontMetricsF(font_).size(Qt::TextSingleLine, text_);
    return *textSize_;
}

const QImage& TRAROverlayText::turnedSprite(qreal dpr, long step) {
    // Asking for the plain picture first matters: rebuilding it for a new ratio, colour or
    // background clears turnedSprite_, so a stale turned copy fails the isNull test below.
    const QImage& plain = sprite(dpr);
    if (!turnedSprite_.isNull() && turnedStep_ == step && turnedSprite_.devicePixelRatio() == dpr)
        return turnedSprite_;
    // The turn angle is the whole step count times kImageTurnStep.
    turnedSprite_ = turnedImage(plain, static_cast<double>(step) * kImageTurnStep);
    turnedStep_ = step;
    return turnedSprite_;
}

const QImage& TRAROverlayText::sprite(qreal dpr) {
    if (!sprite_.isNull() && sprite_.devicePixelRatio() == dpr)
        return sprite_;
    turnedSprite_ = QImage();
    const QSizeF textSize = this->textSize();
    const double w = textSize.width();
    const double h = textSize.height();
    // room for the background and a pixel of antialiasing on every side
    const QSizeF logical(w + 12, h + 6);
    sprite_ = QImage(static_cast<int>(std::ceil(logical.width() * dpr)),
                     static_cast<int>(std::ceil(logical.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    sprite_.setDevicePixelRatio(dpr);
    sprite_.fill(Qt::transparent);
    QPainter painter(&sprite_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Moving the origin to the picture's centre lets the background and the text be placed
    // symmetrically around it.
    painter.translate(logical.width() / 2, logical.height() / 2);
    if (!hideBackground_) {
        QPainterPath background;
        background.addRoundedRect(QRectF(-w / 2 - 5, -h / 2 - 2, w + 10, h + 4), 5, 5);
        painter.fillPath(background, QColor::fromRgbF(0, 0, 0, 0.25f));
    }
    painter.setFont(font_);
    painter.setPen(color_);
    const QFontMetricsF metrics(font_);
    // The text's top edge goes at -h / 2, so its baseline sits one ascent lower.
    painter.drawText(QPointF(-w / 2, -h / 2 + metrics.ascent()), text_);
    return sprite_;
}

void TRAROverlayText::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform) {
    draw(context, rect, projectionTransform, 0.0, 0.0);
}

void TRAROverlayText::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform, double offsetX,
                           double offsetY) {
    draw(context, rect, projectionTransform, 0.0f, offsetX, offsetY);
}

void TRAROverlayText::draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform, float rotation,
                           double offsetX, double offsetY) {
    // A label without a coordinate draws nothing.
    if (!coord_)
        return;
    const QPointF p = ARUtilities::getViewLocationOfHorizontalCoordinate(*coord_, rect, projectionTransform, false);
    if (!ARPointIsShown(p))
        return;
    draw(context, rect, p, rotation, offsetX, offsetY);
}

void TRAROverlayText::draw(QPainter& context, const QRectF& rect, const QPointF& p, float rotation, double ox,
                           double oy) {
    // Labels far outside the drawing would only cost time (and very far ones upset the rasteriser).
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return;
    const QSizeF textSize = this->textSize();
    const double w = textSize.width();
    const double h = textSize.height();
    // The margin lets a label whose anchor is just off screen still show its visible part.
    // Example: w 60, h 14 and offsets (0, 20) give 10 + 60 + 20 = 90 points.
    const double margin = 10.0 + std::max(w, h) + std::fabs(ox) + std::fabs(oy);
    if (!rect.adjusted(-margin, -margin, margin, margin).contains(p))
        return;

    const double theta = static_cast<double>(rotation);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // The offsets turn with the label and are rounded to float. Example: rotation pi/2 with
    // offsets (10, 0) gives dx ≈ 0 and dy = 10.
    const double dx = static_cast<float>(c * ox - s * oy);
    const double dy = static_cast<float>(s * ox + c * oy);

    // The label is drawn once into a picture for the screen's ratio and placed from there: filling
    // translucent shapes and laying out text at every frame costs far more.
    const qreal dpr = context.device() ? context.device()->devicePixelRatioF() : 1.0;
    turnStep_ = imageTurnStepFor(theta, turnStep_);
    // At step 0 the plain picture is drawn with no turned copy made.
    const QImage& picture = turnStep_ == 0 ? sprite(dpr) : turnedSprite(dpr, turnStep_);
    const QSizeF size(picture.width() / dpr, picture.height() / dpr);
    // The picture is centred on the projected point moved by the turned offsets, and this full
    // rectangle, background included, is what competes for room.
    const QRectF target(p.x() + dx - size.width() / 2, p.y() + dy - size.height() / 2, size.width(), size.height());
    // a label that would print over one drawn before it in this pass is left out
    if (OverlayLabelSpace* space = OverlayLabelSpace::current(); space && !space->claim(target))
        return;
    context.drawImage(target, picture);
}

} // namespace tarvo
