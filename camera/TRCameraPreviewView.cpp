#include "camera/TRCameraPreviewView.h"
#include <QPainter>

namespace tarvo {

TRCameraPreviewView::TRCameraPreviewView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    layer_ = new CaptureVideoPreviewLayer(this);
    connect(layer_, &CaptureVideoPreviewLayer::frameChanged, this, qOverload<>(&QWidget::update));
}

void TRCameraPreviewView::setSession(CaptureSession* session) { layer_->setSession(session); }

void TRCameraPreviewView::paintEvent(QPaintEvent*)
{
    const QImage& image = layer_->currentImage();
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setClipRect(rect());
    painter.drawImage(layer_->imageRectInBounds(QSizeF(image.size()), QRectF(rect())), image);
}

} // namespace tarvo
