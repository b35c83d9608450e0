#pragma once
// A small view the camera view paints itself: markers, their dots, the arrow and its background.
// Such views turn with the device, which child widgets cannot, so the camera view keeps them in a
// stacking list and paints them in order. Geometry follows the usual view model: a size (bounds)
// centred on `center`, turned by `rotation` (radians, clockwise on screen) about that centre.
#include "platform/core/Angles.h"
#include "skydrawing/ARImageTurn.h"
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tarvo {

class ARItemView {
public:
    virtual ~ARItemView() = default;

    QSizeF size() const { return size_; }
    void setSize(const QSizeF& size) { size_ = size; }
    QPointF center() const { return center_; }
    void setCenter(const QPointF& center) { center_ = center; }
    // The untransformed frame: the size placed around the centre.
    QRectF frame() const;
    // What painting covers: the frame turned by the rotation, as an upright rectangle (a turned
    // view covers more than its frame), with a point to spare for smoothing; empty while hidden.
    QRectF drawnRect() const;
    void setFrame(const QRectF& frame);
    QRectF bounds() const { return QRectF(QPointF(0, 0), size_); }
    double rotation() const { return rotation_; }
    void setRotation(double radians) { rotation_ = radians; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }

    // Paints the view in its parent's coordinates; nothing while hidden or fully transparent.
    void paint(QPainter& painter) const;

protected:
    // Paints the content into `bounds`, a rectangle of the view's size centred on the origin.
    virtual void paintContent(QPainter& painter, const QRectF& bounds) const = 0;
    // The whole content as one picture for the screen ratio, when it is a catalogue picture that views
    // share; a turned view then draws a turned copy kept for all views showing that picture. Null (the
    // default) paints the content turned instead.
    virtual QImage sharedPicture(qreal dpr) const {
        (void)dpr;
        return QImage();
    }

private:
    QSizeF size_;
    QPointF center_;
    double rotation_ = 0;
    double alpha_ = 1;
    bool hidden_ = false;
    mutable long turnStep_ = 0;
};

// A view showing one catalogue picture scaled to its bounds; a new picture can cross-dissolve in.
class ARImageView : public ARItemView {
public:
    explicit ARImageView(const QString& imageName = QString()) : imageName_(imageName) {}

    const QString& imageName() const { return imageName_; }
    void setImageName(const QString& name);
    // Changes the picture with the old one fading out as the new one fades in over `progress` 0..1,
    // driven by the caller; the change is complete at 1.
    void setImageName(const QString& name, double transitionProgress);
    void setTransitionProgress(double progress);
    // Renders the picture once at this size and scales it to the bounds (for views whose size animates);
    // an empty size renders at the bounds' size.
    void setPictureSize(const QSizeF& size) { pictureSize_ = size; }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds) const override;
    QImage sharedPicture(qreal dpr) const override;
    void paintImage(QPainter& painter, const QRectF& bounds, const QString& name, double opacity) const;

private:
    QString imageName_;
    QString previousImageName_;
    double transition_ = 1.0;
    QSizeF pictureSize_;
};

} // namespace tarvo
