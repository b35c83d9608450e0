/*
 * Paints the camera view's small items and their catalogue pictures, turned and faded. An item's
 * geometry is a size centred on a point and turned about it, so paint and drawnRect both start
 * from that centre and skip hidden, transparent, empty or non-finite items. A turned item with a
 * shared picture draws a turned copy taken from a small cache shared by every item; otherwise the
 * painter itself is translated, turned and faded before paintContent. ARImageView supplies that
 * picture and cross-dissolves between two names while a caller-driven progress is below 1.
 */
#include "camera/ARItemView.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/core/Angles.h"
#include "platform/ui/RowBands.h"
#include "skydrawing/ARImageTurn.h"
#include "skydrawing/ARShared.h"
#include <QPaintDevice>
#include <QTransform>
#include <vector>
#include <algorithm>
#include <cmath>

namespace tarvo {

QRectF ARItemView::frame() const {
    return QRectF(center_.x() - size_.width() / 2, center_.y() - size_.height() / 2, size_.width(), size_.height());
}

QRectF ARItemView::drawnRect() const {
    // `!(alpha_ > 0)` also rejects a NaN alpha.
    if (hidden_ || !(alpha_ > 0) || size_.isEmpty() || !std::isfinite(center_.x()) || !std::isfinite(center_.y()))
        return QRectF();
    QTransform turn;
    // A non-finite rotation is treated as no turn.
    if (std::isfinite(rotation_))
        turn.rotateRadians(rotation_);
    // mapRect gives the upright box around the turned corners: a 20 by 10 view turned a quarter
    // turn covers 10 by 20.
    const QRectF turned = turn.mapRect(QRectF(-size_.width() / 2, -size_.height() / 2, size_.width(), size_.height()));
    return turned.translated(center_).adjusted(-1, -1, 1, 1);
}

void ARItemView::setFrame(const QRectF& frame) {
    size_ = frame.size();
    center_ = frame.center();
}

namespace {
// Turned copies of shared pictures, for the few pictures and the one angle of a frame.
const QImage& turnedPicture(const QImage& picture, long step, qreal dpr) {
    struct Entry {
        qint64 key;
        long step;
        QImage image;
    };
    // Entries are found by the picture's cache key and turn step.
    static std::vector<Entry> cache;
    for (const Entry& e : cache) {
        if (e.key == picture.cacheKey() && e.step == step)
            return e.image;
    }
    QImage turned = turnedImage(picture, static_cast<double>(step) * kImageTurnStep);
    turned.setDevicePixelRatio(dpr);
    // At most 32 copies are kept; the oldest is dropped first, and a returned reference stays
    // valid only until the next call adds an entry.
    if (cache.size() >= 32)
        cache.erase(cache.begin());
    cache.push_back(Entry{picture.cacheKey(), step, std::move(turned)});
    return cache.back().image;
}
} // namespace

void ARItemView::paint(QPainter& painter) const {
    if (hidden_ || !(alpha_ > 0) || size_.isEmpty())
        return;
    if (!std::isfinite(center_.x()) || !std::isfinite(center_.y()))
        return;
    // The previous step is handed back along with the rotation.
    turnStep_ = imageTurnStepFor(rotation_, turnStep_);
    const long step = turnStep_;
    // Step 0 and views without a shared picture take the painter-turned path below.
    if (step != 0) {
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QImage picture = sharedPicture(dpr);
        if (!picture.isNull()) {
            const QImage& turned = turnedPicture(picture, step, dpr);
            // the turned copy grows by the corners; its size relates to the view's as the pictures' do
            const double sx = size_.width() / (picture.width() / dpr);
            const double sy = size_.height() / (picture.height() / dpr);
            const QSizeF size(turned.width() / dpr * sx, turned.height() / dpr * sy);
            const double old = painter.opacity();
            if (alpha_ < 1)
                painter.setOpacity(old * alpha_);
            const QRectF target(center_.x() - size.width() / 2, center_.y() - size.height() / 2, size.width(),
                                size.height());
            paintInRowBands(
                painter, target, [&](QPainter& p) { p.drawImage(target, turned); }, kSmoothPaintBandRows);
            // The painter's opacity is restored without save/restore, so nothing else here may
            // change its state.
            painter.setOpacity(old);
            return;
        }
    }
    painter.save();
    painter.translate(center_);
    if (rotation_ != 0 && std::isfinite(rotation_))
        painter.rotate(rotation_ * kDegreesPerRadian);
    if (alpha_ < 1)
        painter.setOpacity(painter.opacity() * alpha_);
    paintContent(painter, QRectF(-size_.width() / 2, -size_.height() / 2, size_.width(), size_.height()));
    painter.restore();
}

void ARImageView::setImageName(const QString& name) {
    imageName_ = name;
    // Without a progress the change is immediate, with no old picture to fade.
    previousImageName_.clear();
    transition_ = 1.0;
}

void ARImageView::setImageName(const QString& name, double transitionProgress) {
    previousImageName_ = imageName_;
    imageName_ = name;
    setTransitionProgress(transitionProgress);
}

void ARImageView::setTransitionProgress(double progress) {
    // A non-finite progress ends the transition; 1.7 is clamped to 1.
    transition_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 1.0;
    if (transition_ >= 1.0)
        previousImageName_.clear();
}

void ARImageView::paintImage(QPainter& painter, const QRectF& bounds, const QString& name, double opacity) const {
    if (name.isEmpty() || !(opacity > 0))
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage picture = AssetCatalog::image(name, pictureSize_.isEmpty() ? bounds.size() : pictureSize_, dpr);
    if (picture.isNull())
        return;
    const double old = painter.opacity();
    painter.setOpacity(old * opacity);
    paintInRowBands(
        painter, bounds, [&](QPainter& p) { p.drawImage(bounds, picture); }, kSmoothPaintBandRows);
    painter.setOpacity(old);
}

QImage ARImageView::sharedPicture(qreal dpr) const {
    // While dissolving there is no single picture to share, so a turned view paints both pictures
    // through paintContent.
    if (!previousImageName_.isEmpty() && transition_ < 1.0)
        return QImage();
    return AssetCatalog::image(imageName_, pictureSize_.isEmpty() ? size() : pictureSize_, dpr);
}

void ARImageView::paintContent(QPainter& painter, const QRectF& bounds) const {
    if (!previousImageName_.isEmpty() && transition_ < 1.0) {
        // Old and new weights sum to one: at 0.25 the old picture shows at 0.75, the new at 0.25.
        paintImage(painter, bounds, previousImageName_, 1.0 - transition_);
        paintImage(painter, bounds, imageName_, transition_);
        return;
    }
    paintImage(painter, bounds, imageName_, 1.0);
}

} // namespace tarvo
