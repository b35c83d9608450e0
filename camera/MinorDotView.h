#pragma once
// The half-hour dot of a day path: a small picture, nothing else. The sun's and the moon's dots
// differ only in their picture.
#include "skydrawing/ARShared.h"
#include "platform/assets/AssetCatalog.h"
#include "camera/SkyObjectView.h"

namespace tarvo {

class MinorDotView : public SkyObjectView {
public:
    explicit MinorDotView(const QString& imageName) : picture_(imageName) {}
    const QString& imageName() const { return picture_.imageName(); }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds) const override {
        picture_.setSize(bounds.size());
        picture_.paint(painter);
    }

    QImage sharedPicture(qreal dpr) const override { return AssetCatalog::image(picture_.imageName(), size(), dpr); }

private:
    mutable ARImageView picture_;
};

} // namespace tarvo
