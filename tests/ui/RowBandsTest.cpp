// Painting in bands of rows gives the same pixels as painting in one go (a smoothed edge may come out
// a unit apart), whatever the screen ratio, where the area starts, whatever clip the painter
// already has and wherever it was moved to.
#include "platform/ui/RowBands.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(RowBands, PaintTheSamePixelsAsOneFill) {
    QImage source(37, 81, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) source.setPixel(x, y, qRgb(x * 7, y * 3, (x * y) % 255));
    const QPolygonF tilted({QPointF(-5, 30.3), QPointF(210, 97.6), QPointF(190, 400), QPointF(3, 390)});
    QLinearGradient gradient(QPointF(0, 30), QPointF(40, 300));
    gradient.setColorAt(0, QColor(200, 220, 255, 180));
    gradient.setColorAt(1, QColor(20, 60, 120));
    const struct {
        const char* what;
        std::function<void(QPainter&)> paint;
    } fills[] = {
        {"a smooth polygon with a gradient",
         [&](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(Qt::NoPen);
             p.setBrush(gradient);
             p.drawPolygon(tilted);
         }},
        {"a picture scaled smoothly",
         [&](QPainter& p) {
             p.setRenderHint(QPainter::SmoothPixmapTransform);
             p.drawImage(QRectF(-10.5, 3, 230, 410), source);
         }},
    };
    for (const auto& fill : fills) {
        for (double dpr : {1.0, 1.5, 2.0, 3.0}) {
            for (double top : {0.0, 13.0, 7.25}) {
                for (bool clipped : {false, true}) {
                    SCOPED_TRACE(testing::Message() << fill.what << " at ratio " << dpr << " from " << top
                                                    << (clipped ? " clipped" : ""));
                    auto paintInto = [&](bool banded) {
                        QImage image(QSize(200, 420) * dpr, QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(dpr);
                        image.fill(Qt::transparent);
                        QPainter painter(&image);
                        if (clipped) painter.setClipRect(QRect(20, 50, 150, 300));
                        painter.translate(0, top == 7.25 ? 3.5 : 0.0); // a painter moved by a fraction
                        const QRectF area(0, top, 200, 400 - top);
                        if (banded) {
                            paintInRowBands(painter, area, [&](QPainter& p) { fill.paint(p); });
                        } else {
                            painter.setClipRect(area, Qt::IntersectClip);
                            fill.paint(painter);
                        }
                        painter.end();
                        return image;
                    };
                    const QImage banded = paintInto(true), whole = paintInto(false);
                    // (the smoothing of an edge may come out a unit apart)
                    int most = 0;
                    for (int y = 0; y < whole.height(); ++y) {
                        for (int x = 0; x < whole.width(); ++x) {
                            const QRgb a = banded.pixel(x, y), b = whole.pixel(x, y);
                            for (int shift : {0, 8, 16, 24})
                                most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
                        }
                    }
                    EXPECT_LE(most, 1);
                }
            }
        }
    }
}

} // namespace
} // namespace tarvo
