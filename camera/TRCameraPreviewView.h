#pragma once
// The camera picture under the sky view: paints its preview layer's newest frame (upright, filling
// the view by the layer's gravity). Without a frame it paints nothing. A frame is scaled to the
// view's pixels once and kept, so the many repaints of the overlay above it (the device moving
// faster than the camera delivers) only copy it. A new frame is shown at the display's next frame,
// so that it is painted in one pass with the overlay's changes of that frame.
#include "platform/camera/CaptureSession.h"
#include "platform/motion/DisplayLink.h"
#include <QWidget>
#include <memory>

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
    // At a display frame: repaints for a frame that came since the last one; without one, lets the
    // display's clock go.
    void presentFrame();

    CaptureVideoPreviewLayer* layer_ = nullptr;
    QImage scaled_;
    qint64 scaledKey_ = 0;
    QRectF scaledTarget_;
    std::unique_ptr<DisplayLink> presentLink_;
    bool framePending_ = false;
};

} // namespace tarvo
