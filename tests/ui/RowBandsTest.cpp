// Painting in bands of rows gives the same pixels as painting in one go (a smoothed edge may come out
// a unit apart, a few when turned), whatever the screen ratio, where the area starts, whatever clip
// the painter already has and however it was moved or turned.
#include "platform/ui/RowBands.h"

#include <QLinearGradient>
#include <QPolygonF>
#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(RowBands, PaintTheSamePixelsAsOneFill) {
    QImage source(37, 81, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 7, y * 3, (x * y) % 255));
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
        {"a picture scaled smoothly, with smoothed edges",
         [&](QPainter& p) {
             p.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
             p.drawImage(QRectF(-10.5, 3, 230, 410), source);
         }},
    };
    for (const auto& fill : fills) {
        for (double dpr : {1.0, 1.5, 2.0, 3.0}) {
            for (double top : {0.0, 13.0, 7.25}) {
                for (auto [clipped, turned] : {std::pair{false, false}, {true, false}, {false, true}}) {
                    SCOPED_TRACE(testing::Message() << fill.what << " at ratio " << dpr << " from " << top
                                                    << (clipped ? " clipped" : "") << (turned ? " turned" : ""));
                    auto paintInto = [&](bool banded) {
                        QImage image(QSize(200, 420) * dpr, QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(dpr);
                        image.fill(Qt::transparent);
                        QPainter painter(&image);
                        if (clipped)
                            painter.setClipRect(QRect(20, 50, 150, 300));
                        painter.translate(0, top == 7.25 ? 3.5 : 0.0); // a painter moved by a fraction
                        if (turned) {
                            painter.translate(100, 200);
                            painter.rotate(17);
                            painter.translate(-100, -200);
                        }
                        // turned, the area is all that is painted (it cuts only along the device's rows)
                        const QRectF area = turned ? QRectF(-20, -20, 260, 460) : QRectF(0, top, 200, 400 - top);
                        if (banded) {
                            paintInRowBands(
                                painter, area, [&](QPainter& p) { fill.paint(p); },
                                turned ? kSmoothPaintBandRows : kPaintBandRows);
                        } else {
                            if (!turned)
                                painter.setClipRect(area, Qt::IntersectClip);
                            fill.paint(painter);
                        }
                        painter.end();
                        return image;
                    };
                    const QImage banded = paintInto(true), whole = paintInto(false);
                    // (the smoothing of an edge may come out a unit or, turned, a few apart)
                    int most = 0;
                    for (int y = 0; y < whole.height(); ++y) {
                        const auto* rowA = reinterpret_cast<const QRgb*>(banded.constScanLine(y));
                        const auto* rowB = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
                        if (std::equal(rowA, rowA + whole.width(), rowB))
                            continue;
                        for (int x = 0; x < whole.width(); ++x) {
                            const QRgb a = rowA[x], b = rowB[x];
                            for (int shift : {0, 8, 16, 24})
                                most = std::max(most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
                        }
                    }
                    EXPECT_LE(most, turned ? 4 : 1);
                }
            }
        }
    }
}

} // namespace
} // namespace tarvo
