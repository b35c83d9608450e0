#pragma once
// The half-hour dot of a sun path: a small picture, nothing else.
#include "camera/ARShared.h"
#include "camera/SkyObjectView.h"

namespace tarvo {

class SunMinorView : public SkyObjectView {
public:
    explicit SunMinorView(const QString& imageName) : picture_(imageName) {}
    const QString& imageName() const { return picture_.imageName(); }

protected:
    void paintContent(QPainter& painter, const QRectF& bounds) const override
    {
        picture_.setSize(bounds.size());
        picture_.paint(painter);
    }

    QImage sharedPicture(qreal dpr) const override { return ar::image(picture_.imageName(), size(), dpr); }

private:
    mutable ARImageView picture_;
};

} // namespace tarvo
