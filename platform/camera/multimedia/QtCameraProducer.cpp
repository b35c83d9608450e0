/*
 * Passes a machine camera's frames to a producer callback. `start` builds a QCamera, a capture
 * session and a video sink, and hands on each sink frame as a CameraFrame that wraps the
 * QVideoFrame, timed from `start`; the frame becomes a picture only when `toImage` is called.
 * Camera errors go to the runtime error handler. `start` calls `stop` first, so a producer can be
 * started again.
 */
#include "platform/camera/multimedia/QtCameraProducer.h"
#include <QCamera>
#include <QElapsedTimer>
#include <QMediaCaptureSession>
#include <QVideoFrame>
#include <QVideoSink>
#include <mutex>

namespace tarvo {

namespace {
// A frame of the sink, read into a picture only when asked for.
class VideoFramePixels : public CameraPixelBuffer {
public:
    explicit VideoFramePixels(QVideoFrame frame) : frame_(std::move(frame)) {}
    bool isValid() const override { return frame_.isValid(); }
    // Stricter than isValid: the frame also needs a known pixel format and a non-empty size.
    bool hasPixels() const override {
        return frame_.pixelFormat() != QVideoFrameFormat::Format_Invalid && !frame_.size().isEmpty();
    }
    QSize size() const override { return frame_.size(); }
    QImage toImage() const override { return frame_.toImage(); }

private:
    QVideoFrame frame_;
};
} // namespace

QtCameraProducer::QtCameraProducer(const QCameraDevice& device) : device_(device) {}

QtCameraProducer::~QtCameraProducer() { stop(); }

bool QtCameraProducer::start(Deliver deliver, std::string* error) {
    stop();
    camera_ = std::make_unique<QCamera>(device_);
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = std::make_unique<QVideoSink>();
    session_->setCamera(camera_.get());
    session_->setVideoSink(sink_.get());
    // The callback is kept in a shared_ptr so that the sink's handler holds only a weak reference.
    // Once `stop` resets it, `lock` fails and later frames are dropped.
    deliver_ = std::make_shared<Deliver>(std::move(deliver));

    // Frames may come on a thread of the media backend; they are only passed on from there.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    std::weak_ptr<Deliver> target = deliver_;
    connect(
        sink_.get(), &QVideoSink::videoFrameChanged, sink_.get(),
        [target, clock](const QVideoFrame& frame) {
            if (auto deliverFrame = target.lock())
                (*deliverFrame)(CameraFrame(std::make_shared<const VideoFramePixels>(frame), 1,
                                            static_cast<double>(clock->nsecsElapsed()) / 1e9));
        },
        Qt::DirectConnection);
    connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& message) {
        if (errorHandler_)
            errorHandler_(message.toStdString());
    });
    camera_->start();
    // An error already set right after `start` makes the whole start fail: the message goes to
    // `error` and everything is torn down again.
    if (camera_->error() != QCamera::NoError) {
        if (error)
            *error = camera_->errorString().toStdString();
        stop();
        return false;
    }
    return true;
}

void QtCameraProducer::stop() {
    deliver_.reset();
    if (camera_)
        camera_->stop();
    if (session_) {
        session_->setVideoSink(nullptr);
        session_->setCamera(nullptr);
    }
    sink_.reset();
    session_.reset();
    camera_.reset();
}

} // namespace tarvo
