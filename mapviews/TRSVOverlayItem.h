#pragma once
// What the panorama overlay draws. Every item is anchored at a direction (heading and pitch in
// degrees), asks the panorama view for its screen point when the camera moves
// (updateWithPanoramaView) and draws at the point it got; a direction with no point is not drawn.
#include "skydrawing/TRAROverlayText.h"
#include "mapviews/TRSVSkyObjectPosition.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

namespace tarvo {

class PanoramaView;

class TRSVOverlayItem {
public:
    virtual ~TRSVOverlayItem() = default;
    virtual void updateWithPanoramaView(const PanoramaView& panoramaView) = 0;
    virtual void draw(QPainter& context, const QRectF& inRect) = 0;
};

// True when neither coordinate is NaN.
inline bool TRSVPointIsValid(QPointF p) { return !std::isnan(p.x()) && !std::isnan(p.y()); }

// The horizon: straight lines between the points of the bearings 0, 45 ... 315 at pitch 0, closed
// back to north when both ends are in view.
class TRSVOverlayHorizon : public TRSVOverlayItem {
public:
    TRSVOverlayHorizon();
    void updateWithPanoramaView(const PanoramaView& panoramaView) override;
    void draw(QPainter& context, const QRectF& inRect) override;

    const QPainterPath& bezierPath() const { return bezierPath_; }
    bool horizonVisible() const { return horizonVisible_; }
    const QColor& horizonColor() const { return horizonColor_; }
    static constexpr double kLineWidth = 4;

private:
    QPainterPath bezierPath_;
    QColor horizonColor_;
    bool horizonVisible_ = false;
};

// A polyline through the points of a day's samples; a sample with no point breaks it.
class TRSVOverlayPath : public TRSVOverlayItem {
public:
    TRSVOverlayPath();
    void updateWithPanoramaView(const PanoramaView& panoramaView) override;
    void draw(QPainter& context, const QRectF& inRect) override;

    const std::optional<std::vector<TRSVSkyObjectPosition>>& pathPositions() const { return pathPositions_; }
    void setPathPositions(std::optional<std::vector<TRSVSkyObjectPosition>> positions) {
        pathPositions_ = std::move(positions);
    }
    const QColor& pathColor() const { return pathColor_; }
    void setPathColor(const QColor& color) { pathColor_ = color; }
    const QPainterPath& bezierPath() const { return bezierPath_; }
    bool pathVisible() const { return pathVisible_; }
    static constexpr double kLineWidth = 5;

private:
    QPainterPath bezierPath_;
    bool pathVisible_ = false;
    std::optional<std::vector<TRSVSkyObjectPosition>> pathPositions_;
    QColor pathColor_;
};

// A label on a translucent rounded background, centred on its point.
class TRSVOverlayText : public TRSVOverlayItem {
public:
    TRSVOverlayText(const QString& text, const QColor& color, const QFont& font, float bearing, float pitch);
    void updateWithPanoramaView(const PanoramaView& panoramaView) override;
    void draw(QPainter& context, const QRectF& inRect) override;
    void draw(QPainter& context, const QRectF& inRect, double offsetX, double offsetY);

    QPointF screenLocation() const { return screenLocation_; }
    const QString& text() const { return label_.text(); }
    void setText(const QString& text) { label_.setText(text); }
    const QFont& font() const { return label_.font(); }
    void setFont(const QFont& font) { label_.setFont(font); }
    const QColor& color() const { return label_.color(); }
    void setColor(const QColor& color) { label_.setColor(color); }
    float bearing() const { return bearing_; }
    void setBearing(float bearing) { bearing_ = bearing; }
    float pitch() const { return pitch_; }
    void setPitch(float pitch) { pitch_ = pitch; }
    // The label's size in its font.
    QSizeF textSize() const { return label_.textSize(); }

private:
    QPointF screenLocation_;
    float bearing_;
    float pitch_;
    TRAROverlayText label_; // draws the background and the text
};

// A picture of a given size in points, centred on its point.
class TRSVOverlayImage : public TRSVOverlayItem {
public:
    TRSVOverlayImage(const QString& image, float width, float height, float bearing, float pitch);
    void updateWithPanoramaView(const PanoramaView& panoramaView) override;
    void draw(QPainter& context, const QRectF& inRect) override;

    QPointF screenLocation() const { return screenLocation_; }
    float bearing() const { return bearing_; }
    void setBearing(float bearing) { bearing_ = bearing; }
    float pitch() const { return pitch_; }
    void setPitch(float pitch) { pitch_ = pitch; }
    float width() const { return width_; }
    void setWidth(float width) { width_ = width; }
    float height() const { return height_; }
    void setHeight(float height) { height_ = height; }
    // The picture's name in the image catalogue.
    const QString& image() const { return image_; }
    void setImage(const QString& image) { image_ = image; }

private:
    QPointF screenLocation_;
    float bearing_;
    float pitch_;
    float width_;
    float height_;
    QString image_;
};

// A filled dot whose radius is a fraction of the smaller side of the drawing.
class TRSVOverlayCircle : public TRSVOverlayItem {
public:
    TRSVOverlayCircle(const QColor& color, float bearing, float pitch, float radius);
    void updateWithPanoramaView(const PanoramaView& panoramaView) override;
    void draw(QPainter& context, const QRectF& inRect) override;

    QPointF screenLocation() const { return screenLocation_; }
    const QColor& color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }
    float bearing() const { return bearing_; }
    void setBearing(float bearing) { bearing_ = bearing; }
    float pitch() const { return pitch_; }
    void setPitch(float pitch) { pitch_ = pitch; }
    float radius() const { return radius_; }
    void setRadius(float radius) { radius_ = radius; }

private:
    QPointF screenLocation_;
    float bearing_;
    float pitch_;
    float radius_;
    QColor color_;
};

} // namespace tarvo
