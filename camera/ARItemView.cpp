#include "camera/ARItemView.h"
#include "camera/ARShared.h"
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

namespace tarvo {

QRectF ARItemView::frame() const
{
    return QRectF(center_.x() - size_.width() / 2, center_.y() - size_.height() / 2, size_.width(), size_.height());
}

void ARItemView::setFrame(const QRectF& frame)
{
    size_ = frame.size();
    center_ = frame.center();
}

void ARItemView::paint(QPainter& painter) const
{
    if (hidden_ || !(alpha_ > 0) || size_.isEmpty())
        return;
    if (!std::isfinite(center_.x()) || !std::isfinite(center_.y()))
        return;
    painter.save();
    painter.translate(center_);
    if (rotation_ != 0 && std::isfinite(rotation_))
        painter.rotate(rotation_ * 180.0 / M_PI);
    if (alpha_ < 1)
        painter.setOpacity(painter.opacity() * alpha_);
    paintContent(painter, QRectF(-size_.width() / 2, -size_.height() / 2, size_.width(), size_.height()));
    painter.restore();
}

void ARImageView::setImageName(const QString& name)
{
    imageName_ = name;
    previousImageName_.clear();
    transition_ = 1.0;
}

void ARImageView::setImageName(const QString& name, double transitionProgress)
{
    previousImageName_ = imageName_;
    imageName_ = name;
    setTransitionProgress(transitionProgress);
}

void ARImageView::setTransitionProgress(double progress)
{
    transition_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 1.0;
    if (transition_ >= 1.0)
        previousImageName_.clear();
}

void ARImageView::paintImage(QPainter& painter, const QRectF& bounds, const QString& name, double opacity) const
{
    if (name.isEmpty() || !(opacity > 0))
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage picture = ar::image(name, pictureSize_.isEmpty() ? bounds.size() : pictureSize_, dpr);
    if (picture.isNull())
        return;
    const double old = painter.opacity();
    painter.setOpacity(old * opacity);
    painter.drawImage(bounds, picture);
    painter.setOpacity(old);
}

void ARImageView::paintContent(QPainter& painter, const QRectF& bounds) const
{
    if (!previousImageName_.isEmpty() && transition_ < 1.0) {
        paintImage(painter, bounds, previousImageName_, 1.0 - transition_);
        paintImage(painter, bounds, imageName_, transition_);
        return;
    }
    paintImage(painter, bounds, imageName_, 1.0);
}

} // namespace tarvo
