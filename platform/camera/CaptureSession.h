#pragma once
// A capture session: one device input, video data outputs that hand each frame to a delegate on a
// serial queue, and preview layers that show the frames on the GUI thread.
//
// Threads: a session is built on the GUI thread. `startRunning` may be called on any thread (the
// camera view calls it on the thread pool); the device starts on the GUI thread. `stopRunning` is
// called on the GUI thread and returns when the device has stopped and no frame is being handed to
// a delegate any more. Late frames are dropped: an output whose queue still holds an undelivered
// frame skips the next one, and a preview shows only the newest frame.
#include "platform/camera/CaptureDevice.h"
#include "platform/system/SerialQueue.h"
#include <QImage>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvo {

class CaptureSession;
class CaptureVideoDataOutput;

// An input made from a device: made only when the device can give frames.
class CaptureDeviceInput {
public:
    // The input, or nullptr with `error` set when none can be made for the device.
    static std::shared_ptr<CaptureDeviceInput> deviceInputWithDevice(const CaptureDevicePtr& device,
                                                                     std::string* error = nullptr);
    const CaptureDevicePtr& device() const { return device_; }

private:
    CaptureDeviceInput(CaptureDevicePtr device, std::unique_ptr<CaptureFrameProducer> producer);
    CaptureDevicePtr device_;
    std::unique_ptr<CaptureFrameProducer> producer_;
    friend class CaptureSession;
};

// The connection a frame came through.
struct CaptureConnection {
    CaptureDevicePtr device;
};

// Receives the frames of a video data output, on the output's queue.
class CaptureVideoDataOutputSampleBufferDelegate {
public:
    virtual ~CaptureVideoDataOutputSampleBufferDelegate() = default;
    virtual void captureOutput(CaptureVideoDataOutput& output, const CameraFrame& sampleBuffer,
                               const CaptureConnection& connection) = 0;
};

class CaptureVideoDataOutput : public std::enable_shared_from_this<CaptureVideoDataOutput> {
public:
    CaptureVideoDataOutput() = default;
    ~CaptureVideoDataOutput();
    CaptureVideoDataOutput(const CaptureVideoDataOutput&) = delete;
    CaptureVideoDataOutput& operator=(const CaptureVideoDataOutput&) = delete;

    // Frames go to `delegate` on `queue`. Replacing or clearing the delegate waits for a frame being
    // handed to the old one, so after this call the old delegate is never called again (so it is
    // not called from inside the delegate's own callback).
    void setSampleBufferDelegate(CaptureVideoDataOutputSampleBufferDelegate* delegate,
                                 std::shared_ptr<SerialQueue> queue);
    CaptureVideoDataOutputSampleBufferDelegate* sampleBufferDelegate() const;
    const std::shared_ptr<SerialQueue>& sampleBufferCallbackQueue() const { return queue_; }
    bool alwaysDiscardsLateVideoFrames() const { return true; }

    // Frames handed to a delegate / skipped because the previous one was still queued.
    std::uint64_t deliveredFrameCount() const { return delivered_.load(); }
    std::uint64_t droppedFrameCount() const { return dropped_.load(); }

private:
    void frameArrived(const CameraFrame& frame, const CaptureConnection& connection);
    // Waits until no frame is being or waiting to be handed over.
    void drain();

    // Held while a frame is handed to the delegate (a delegate change waits for it); never taken
    // by the camera's thread, which only reads the delegate and queue under configMutex_.
    std::mutex deliveryMutex_;
    mutable std::mutex configMutex_;
    CaptureVideoDataOutputSampleBufferDelegate* delegate_ = nullptr;
    std::shared_ptr<SerialQueue> queue_;
    std::atomic<bool> framePending_ = false;
    std::atomic<std::uint64_t> delivered_ = 0;
    std::atomic<std::uint64_t> dropped_ = 0;
    friend class CaptureSession;
};

// Session presets; only the photo preset is asked for.
inline constexpr const char* AVCaptureSessionPresetPhoto = "AVCaptureSessionPresetPhoto";
inline constexpr const char* AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

class CaptureSession : public QObject {
    Q_OBJECT
public:
    explicit CaptureSession(QObject* parent = nullptr);
    // Stops a running session first.
    ~CaptureSession() override;

    const std::string& sessionPreset() const { return preset_; }
    void setSessionPreset(std::string preset) { preset_ = std::move(preset); }

    // One device input per session.
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void addInput(std::shared_ptr<CaptureDeviceInput> input);
    const std::vector<std::shared_ptr<CaptureDeviceInput>>& inputs() const { return inputs_; }
    bool canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const;
    void addOutput(std::shared_ptr<CaptureVideoDataOutput> output);
    const std::vector<std::shared_ptr<CaptureVideoDataOutput>>& outputs() const { return outputs_; }

    // Starts the device (see the header comment for threads). A session without an input, or whose
    // device fails to start, does not run and says why in `lastError` and `runtimeError`.
    void startRunning();
    void stopRunning();
    // Stops the session for good: later startRunning calls (a start still on its way from another
    // thread) do nothing.
    void invalidate();
    bool isRunning() const { return running_.load(); }
    std::string lastError() const;

    // Frames the session has received from its device.
    std::uint64_t receivedFrameCount() const { return received_.load(); }

signals:
    // On the GUI thread: the device started / failed to start or stopped with an error.
    void didStartRunning();
    void runtimeError(const QString& message);
    // On the GUI thread, at most one pending at a time: the newest frame for previews.
    void previewFrameAvailable(const tarvo::CameraFrame& frame);

private:
    void startOnMainThread(std::uint64_t generation);
    void frameFromDevice(const CameraFrame& frame);

    struct DeviceLink;
    std::shared_ptr<DeviceLink> link_;
    std::string preset_ = AVCaptureSessionPresetHigh;
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs_;
    mutable std::mutex mutex_;
    std::string lastError_;
    std::atomic<bool> running_ = false;
    std::atomic<bool> invalidated_ = false;
    std::atomic<std::uint64_t> generation_ = 0; // bumped by every start and stop request
    bool producerStarted_ = false;
    std::atomic<bool> previewPending_ = false;
    std::mutex previewMutex_;
    CameraFrame previewFrame_;
    std::atomic<std::uint64_t> received_ = 0;
};

enum class LayerVideoGravity { ResizeAspect, ResizeAspectFill, Resize };

// The picture of a session for a view: the newest frame turned upright, and how it fills the
// view. `frameChanged` tells the view to repaint.
class CaptureVideoPreviewLayer : public QObject {
    Q_OBJECT
public:
    explicit CaptureVideoPreviewLayer(QObject* parent = nullptr);

    CaptureSession* session() const { return session_; }
    void setSession(CaptureSession* session);
    LayerVideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(LayerVideoGravity gravity) { gravity_ = gravity; }
    // Portrait is the only orientation the camera view uses.
    bool isPortrait() const { return true; }

    // The newest frame, upright (null before the first frame and after the session is removed).
    const QImage& currentImage() const { return image_; }
    // Where `image` lands in a view of `bounds` with the layer's gravity.
    QRectF imageRectInBounds(QSizeF imageSize, const QRectF& bounds) const;

signals:
    void frameChanged();

private:
    QPointer<CaptureSession> session_;
    QMetaObject::Connection connection_;
    LayerVideoGravity gravity_ = LayerVideoGravity::ResizeAspect;
    QImage image_;
    CameraFrame shown_; // the frame image_ was turned from, when it is a picture in memory
};

} // namespace tarvo

Q_DECLARE_METATYPE(tarvo::CameraFrame)
