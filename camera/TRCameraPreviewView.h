#pragma once
// The camera picture under the sky view: paints its preview layer's newest frame (upright, filling
// the view by the layer's gravity). Without a frame it paints nothing. A frame is scaled to the
// view's pixels once and kept, so the many repaints of the overlay above it (the device moving
// faster than the camera delivers) only copy it.
#include "platform/camera/CaptureSession.h"
#include <QWidget>

namespace tarvo {

class TRCameraPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit TRCameraPreviewView(QWidget* parent = nullptr);

    // The layer's session.
    CaptureSession* session() const { return layer_->session(); }
    void setSession(CaptureSession* session);
    CaptureVideoPreviewLayer* previewLayer() const { return layer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The newest frame scaled to the view for a screen ratio (its part inside the view).
    const QImage& scaledFrame(const QImage& frame, qreal dpr);
    // Marks the view opaque while its picture covers it.
    void refreshOpacity();

    CaptureVideoPreviewLayer* layer_ = nullptr;
    QImage scaled_;
    qint64 scaledKey_ = 0;
    QRectF scaledTarget_;
};

} // namespace tarvo
