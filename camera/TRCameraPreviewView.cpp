#include "camera/TRCameraPreviewView.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/PaintCache.h"
#include "platform/ui/RowBands.h"
#include <QPainter>
#include <cmath>

namespace tarvo {

namespace {
constexpr double kMostKeptPixels = 1600.0 * 1000.0; // a phone window at three times its points is more
} // namespace

TRCameraPreviewView::TRCameraPreviewView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layer_ = new CaptureVideoPreviewLayer(this);
    connect(layer_, &CaptureVideoPreviewLayer::frameChanged, this, [this] {
        framePending_ = true;
        if (!presentLink_) {
            presentLink_ = std::make_unique<DisplayLink>([this](DisplayLink&) { presentFrame(); });
            presentLink_->addToRunLoop();
        }
    });
}

void TRCameraPreviewView::presentFrame() {
    if (!framePending_) {
        presentLink_.reset(); // the link is not touched after its action
        return;
    }
    framePending_ = false;
    refreshOpacity();
    update();
}

void TRCameraPreviewView::refreshOpacity() {
    // a picture that covers the view hides what lies below it, which then is not painted at all
    const QImage& image = layer_->currentImage();
    const bool covers = !image.isNull() && !image.hasAlphaChannel() &&
                        layer_->imageRectInBounds(QSizeF(image.size()), QRectF(rect())).contains(QRectF(rect()));
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void TRCameraPreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshOpacity();
}

void TRCameraPreviewView::setSession(CaptureSession* session) { layer_->setSession(session); }

const QImage& TRCameraPreviewView::scaledFrame(const QImage& frame, qreal dpr) {
    const QRectF target = layer_->imageRectInBounds(QSizeF(frame.size()), QRectF(rect()));
    const QSize pixels(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
    if (scaledKey_ == frame.cacheKey() && scaledTarget_ == target && scaled_.size() == pixels &&
        scaled_.devicePixelRatio() == dpr)
        return scaled_;
    // the kept picture is drawn over (fresh memory for every frame costs more than the scaling)
    if (scaled_.size() != pixels || scaled_.format() != QImage::Format_ARGB32_Premultiplied) {
        scaled_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    }
    scaled_.setDevicePixelRatio(dpr);
    QPainter painter(&scaled_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!target.contains(QRectF(rect()))) // the usual frame fills the view: nothing to clear
        painter.fillRect(QRectF(0, 0, width(), height()), Qt::transparent);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    paintInRowBands(painter, QRectF(0, 0, width(), height()), [&](QPainter& p) { p.drawImage(target, frame); });
    scaledKey_ = frame.cacheKey();
    scaledTarget_ = target;
    return scaled_;
}

void TRCameraPreviewView::paintEvent(QPaintEvent*) {
    const QImage& image = layer_->currentImage();
    if (image.isNull()) {
        scaled_ = QImage();
        return;
    }
    QPainter painter(this);
    const qreal dpr = PaintCache::ratioOf(painter);
    // The scaled picture is kept for a phone-sized view (it is drawn again with the overlays above it
    // at every frame of theirs). The window's first frame scales the picture straight onto the
    // screen, as into the kept one (fresh memory the size of the view), which is made from the next
    // paint; a bigger window always does, instead of keeping another picture of its size (12 MiB
    // for a maximised window at twice its points).
    if (!FirstFrame::isPainted() || width() <= 0 || height() <= 0 || width() * dpr * height() * dpr > kMostKeptPixels) {
        scaled_ = QImage();
        const QRectF target = layer_->imageRectInBounds(QSizeF(image.size()), QRectF(rect()));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setClipRect(rect());
        paintInRowBands(painter, QRectF(rect()), [&](QPainter& p) { p.drawImage(target, image); });
        return;
    }
    painter.drawImage(QPointF(0, 0), scaledFrame(image, dpr));
}

} // namespace tarvo
