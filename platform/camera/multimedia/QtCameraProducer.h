/*
 * Owns a QCamera, its capture session and its sink for one camera device. `start` creates them and
 * `stop` or the destructor destroys them; the device is kept, so each start makes a fresh camera.
 */
#pragma once
// Frames of a camera of the machine through Qt Multimedia (QCamera into a QVideoSink).
#include "platform/camera/CaptureDevice.h"
#include <QCameraDevice>
#include <QObject>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

namespace tarvo {

class QtCameraProducer : public QObject, public CaptureFrameProducer {
public:
    explicit QtCameraProducer(const QCameraDevice& device);
    ~QtCameraProducer() override;

    bool start(Deliver deliver, std::string* error) override;
    void stop() override;
    void setRuntimeErrorHandler(std::function<void(const std::string& message)> handler) override {
        errorHandler_ = std::move(handler);
    }

private:
    QCameraDevice device_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    // Shared, so that frame handlers hold only a weak reference to it.
    std::shared_ptr<Deliver> deliver_;
    std::function<void(const std::string&)> errorHandler_;
};

} // namespace tarvo
