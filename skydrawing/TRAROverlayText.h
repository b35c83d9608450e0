#pragma once
// A text label drawn at a sky position or at a screen point, on a translucent rounded background.
// Shared by the camera and map overlays.
#include "skydrawing/TRAROverlayItem.h"
#include "skydrawing/TRARSkyObjectPosition.h"
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <cmath>
#include <optional>

namespace tarvo {

class TRAROverlayText : public TRAROverlayItem {
public:
    // A label standing at the sample's coordinate as it is now.
    TRAROverlayText(const QString& text, const QColor& color, const QFont& font, const TRARSkyObjectPosition& position);
    // A label standing at the given angles (radians), kept in single precision.
    TRAROverlayText(const QString& text, const QColor& color, const QFont& font, double altitude, double azimuth);

    void draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform) override;
    void draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform, double offsetX,
              double offsetY) override;
    // Projects the label's sky position (points behind not allowed) and draws it there, turned by
    // rotation (radians) with the offsets turning along; nothing when the position is not shown.
    void draw(QPainter& context, const QRectF& rect, const ARMatrix4& projectionTransform, float rotation,
              double offsetX, double offsetY) override;
    // Draws the label at a screen point; nothing when either coordinate is NaN.
    void draw(QPainter& context, const QRectF& rect, const QPointF& screenLocation, float rotation, double offsetX,
              double offsetY);

    const std::optional<HorizontalCoordinate>& coord() const { return coord_; }
    bool hideBackground() const { return hideBackground_; }
    void setHideBackground(bool hide) {
        hideBackground_ = hide;
        sprite_ = QImage();
    }
    float altitude() const { return altitude_; }
    void setAltitude(float a) { altitude_ = a; }
    float azimuth() const { return azimuth_; }
    void setAzimuth(float a) { azimuth_ = a; }
    const QString& text() const { return text_; }
    void setText(const QString& text);
    const QFont& font() const { return font_; }
    void setFont(const QFont& font);
    const QColor& color() const { return color_; }
    void setColor(const QColor& color) {
        color_ = color;
        sprite_ = QImage();
    }
    const std::optional<TRARSkyObjectPosition>& position() const { return position_; }
    void setPosition(std::optional<TRARSkyObjectPosition> position) { position_ = std::move(position); }

    // The text's size in its font on one line (measured when first asked for: a label never drawn
    // loads no font).
    QSizeF textSize() const;

private:
    // Forgets the size and the pictures after a change of text or font.
    void measure();
    // The label (background and text) drawn once for a screen ratio, centred in the picture.
    const QImage& sprite(qreal dpr);
    // The same turned by a whole number of rotation steps, kept while the step stays the same.
    const QImage& turnedSprite(qreal dpr, long step);

    std::optional<HorizontalCoordinate> coord_;
    bool hideBackground_ = false;
    float altitude_ = 0.0f;
    float azimuth_ = 0.0f;
    QString text_;
    QFont font_;
    QColor color_;
    std::optional<TRARSkyObjectPosition> position_;

    mutable std::optional<QSizeF> textSize_;
    QImage sprite_;
    QImage turnedSprite_;
    long turnedStep_ = 0;
    long turnStep_ = 0;
};

} // namespace tarvo
