#pragma once
// The camera picture under the sky view: paints its preview layer's newest frame (upright, filling
// the view by the layer's gravity). Without a frame it paints nothing.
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

private:
    CaptureVideoPreviewLayer* layer_ = nullptr;
};

} // namespace tarvo
