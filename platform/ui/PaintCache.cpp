#include "platform/ui/PaintCache.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/PaintRatio.h"
#include <cmath>

namespace tarvo {

qreal PaintCache::ratioOf(const QPainter& painter) { return paintRatioOf(painter); }

void PaintCache::draw(QPainter& onto, QSize size, const QString& key, const std::function<void(QPainter&)>& paint) {
    if (size.isEmpty())
        return;
    if (firstFrameDirect_ && !FirstFrame::isPainted()) {
        // The window's first frame paints everything once: a picture made now is fresh memory that
        // holds the frame back. It is made at the next paint, when it starts to save work.
        onto.save();
        paint(onto);
        onto.restore();
        return;
    }
    const qreal dpr = ratioOf(onto);
    const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)),
                       static_cast<int>(std::ceil(size.height() * dpr)));
    if (pixels.width() > 4096 || pixels.height() > 4096) { // too large to keep: painted as it is
        paint(onto);
        return;
    }
    if (picture_.isNull() || picture_.size() != pixels || picture_.devicePixelRatio() != dpr || key_ != key) {
        if (picture_.size() != pixels)
            picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture_.setDevicePixelRatio(dpr);
        picture_.fill(Qt::transparent);
        QPainter painter(&picture_);
        painter.setFont(onto.font());
        paint(painter);
        key_ = key;
        ++paints_;
    }
    onto.drawImage(QPointF(0, 0), picture_);
}

} // namespace tarvo
