/*
 * Connects one camera input to video data outputs and to a preview layer. startRunning moves the
 * start to the GUI thread. There, the input's producer is started with a delivery callback that
 * reaches the session only through a DeviceLink. stopRunning cuts that link under its mutex, stops
 * the producer and drains each output's queue. Each frame goes to every output, each of which
 * queues at most one frame for its delegate, and to a single pending preview hop to the GUI
 * thread. A generation counter lets a later stop cancel a start still queued.
 */
#include "platform/camera/CaptureSession.h"
#include <QThread>
#include <algorithm>

namespace tarvo {

// ---------------------------------------------------------------------------------------------
// Input

CaptureDeviceInput::CaptureDeviceInput(CaptureDevicePtr device, std::unique_ptr<CaptureFrameProducer> producer)
    : device_(std::move(device)), producer_(std::move(producer)) {}

// A null device and a device whose factory makes no producer both give nullptr, with the reason
// written to error when error is non-null.
std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::deviceInputWithDevice(const CaptureDevicePtr& device,
                                                                              std::string* error) {
    if (!device) {
        if (error)
            *error = "No camera was given.";
        return nullptr;
    }
    auto producer = device->makeProducer(error);
    if (!producer)
        return nullptr;
    // The input owns the producer made for it; a session starts only its first input's producer.
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(device, std::move(producer)));
}

// ---------------------------------------------------------------------------------------------
// Video data output

CaptureVideoDataOutput::~CaptureVideoDataOutput() = default;

void CaptureVideoDataOutput::setSampleBufferDelegate(CaptureVideoDataOutputSampleBufferDelegate* delegate,
                                                     std::shared_ptr<SerialQueue> queue) {
    // a frame being handed over holds the delivery lock, so the old delegate is done once we have it
    std::lock_guard delivery(deliveryMutex_);
    // Taking the delivery lock before the config lock matches the order in the queued task, which
    // holds the delivery lock while sampleBufferDelegate takes the config lock.
    std::lock_guard lock(configMutex_);
    delegate_ = delegate;
    queue_ = std::move(queue);
}

CaptureVideoDataOutputSampleBufferDelegate* CaptureVideoDataOutput::sampleBufferDelegate() const {
    std::lock_guard lock(configMutex_);
    return delegate_;
}

// Runs on whatever thread the producer delivers on; the delegate and queue are read under the
// config lock, and the delegate is called later on the queue.
void CaptureVideoDataOutput::frameArrived(const CameraFrame& frame, const CaptureConnection& connection) {
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard lock(configMutex_);
        if (!delegate_ || !queue_)
            return;
        queue = queue_;
    }
    // one frame waits on the queue at most; a newer one meanwhile is a late frame and is dropped
    if (framePending_.exchange(true)) {
        ++dropped_;
        return;
    }
    // The task holds only a weak reference, so if the output is destroyed, a queued task does
    // nothing instead of keeping the output alive.
    std::weak_ptr<CaptureVideoDataOutput> weakSelf = weak_from_this();
    queue->async([weakSelf, frame, connection] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        std::lock_guard delivery(self->deliveryMutex_);
        // Cleared before the delegate is called, so a frame that arrives during a slow delegate
        // call is queued behind it rather than dropped.
        self->framePending_ = false;
        // The delegate is read again at delivery, so one removed after the frame was queued
        // receives nothing.
        CaptureVideoDataOutputSampleBufferDelegate* delegate = self->sampleBufferDelegate();
        if (!delegate)
            return;
        delegate->captureOutput(*self, frame, connection);
        ++self->delivered_;
    });
}

void CaptureVideoDataOutput::drain() {
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard lock(configMutex_);
        queue = queue_;
    }
    if (queue)
        queue->sync([] {});
}

// ---------------------------------------------------------------------------------------------
// Session

struct CaptureSession::DeviceLink {
    std::mutex mutex;
    // Cleared by stopRunning and by a failed start. Both the delivery callback and the error
    // handler check it, so late calls from the producer do not reach a stopped session.
    CaptureSession* session = nullptr;
};

CaptureSession::CaptureSession(QObject* parent) : QObject(parent) {}

// Stopping here cuts the link, so the producer's delivery callback cannot reach a destroyed
// session.
CaptureSession::~CaptureSession() { stopRunning(); }

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    // A session takes a single input, and only while it is not running.
    return input && inputs_.empty() && !running_;
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
    if (canAddInput(input))
        inputs_.push_back(std::move(input));
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const {
    // The same output added twice is refused, so it is not handed each frame twice.
    return output && !running_ && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void CaptureSession::addOutput(std::shared_ptr<CaptureVideoDataOutput> output) {
    if (canAddOutput(output))
        outputs_.push_back(std::move(output));
}

std::string CaptureSession::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void CaptureSession::invalidate() {
    invalidated_ = true;
    stopRunning();
}

void CaptureSession::startRunning() {
    if (invalidated_)
        return;
    // Each start takes a new generation, which a later stop or start supersedes.
    const std::uint64_t generation = ++generation_;
    if (QThread::currentThread() == thread()) {
        startOnMainThread(generation);
        return;
    }
    // the device belongs to the GUI thread; a stop asked for meanwhile wins (generation)
    QMetaObject::invokeMethod(
        this, [this, generation] { startOnMainThread(generation); }, Qt::QueuedConnection);
}

void CaptureSession::startOnMainThread(std::uint64_t generation) {
    // For example, a start from another thread queues generation 1, and a stop then sets
    // generation 2. When the queued call runs, 1 differs from 2, so it returns without starting.
    if (generation != generation_.load() || producerStarted_ || invalidated_)
        return;
    auto fail = [this](const std::string& message) {
        {
            std::lock_guard lock(mutex_);
            lastError_ = message;
        }
        emit runtimeError(QString::fromStdString(message));
    };
    if (inputs_.empty() || !inputs_.front()->producer_) {
        fail("The capture session has no camera input.");
        return;
    }
    CaptureFrameProducer& producer = *inputs_.front()->producer_;
    // A fresh link per start means a callback still holding the previous link finds its session
    // cleared.
    link_ = std::make_shared<DeviceLink>();
    link_->session = this;
    std::shared_ptr<DeviceLink> link = link_;
    producer.setRuntimeErrorHandler([this, link](const std::string& message) {
        if (link->session != this)
            return;
        {
            std::lock_guard lock(mutex_);
            lastError_ = message;
        }
        emit runtimeError(QString::fromStdString(message));
    });
    std::string error;
    const bool started = producer.start(
        [link](const CameraFrame& frame) {
            std::lock_guard lock(link->mutex);
            if (link->session)
                link->session->frameFromDevice(frame);
        },
        &error);
    // The link is cut and dropped before the failure is reported, so nothing the producer delivers
    // afterwards reaches the session.
    if (!started) {
        {
            std::lock_guard lock(link->mutex);
            link->session = nullptr;
        }
        link_.reset();
        fail(error.empty() ? "The camera could not be started." : error);
        return;
    }
    // Set only after a successful start, so stopRunning calls stop only on a producer that
    // started.
    producerStarted_ = true;
    {
        std::lock_guard lock(mutex_);
        lastError_.clear();
    }
    running_ = true;
    emit didStartRunning();
}

void CaptureSession::stopRunning() {
    // Bumping the generation cancels a start still queued for the GUI thread.
    ++generation_;
    running_ = false;
    if (link_) {
        std::lock_guard lock(link_->mutex);
        link_->session = nullptr;
    }
    link_.reset();
    if (producerStarted_) {
        producerStarted_ = false;
        if (!inputs_.empty() && inputs_.front()->producer_)
            inputs_.front()->producer_->stop();
    }
    // no frame is handed to a delegate once this returns
    for (const auto& output : outputs_)
        output->drain();
    // The held preview frame is emptied, so a hop still queued finds nothing valid and emits
    // nothing.
    std::lock_guard lock(previewMutex_);
    previewFrame_ = CameraFrame();
}

// Called on the producer's delivery thread with the link mutex held.
void CaptureSession::frameFromDevice(const CameraFrame& frame) {
    ++received_;
    // Invalid frames are counted in received_ but are neither passed on nor previewed.
    if (!frame.isValid())
        return;
    const CaptureConnection connection{inputs_.empty() ? nullptr : inputs_.front()->device()};
    for (const auto& output : outputs_)
        output->frameArrived(frame, connection);

    {
        std::lock_guard lock(previewMutex_);
        previewFrame_ = frame;
    }
    // Frames 1, 2 and 3 arriving before the GUI thread runs give one hop, which shows frame 3;
    // frames 1 and 2 are overwritten.
    if (previewPending_.exchange(true))
        return; // the GUI thread has not shown the previous one yet; it will show this one
    QMetaObject::invokeMethod(
        this,
        [this] {
            previewPending_ = false;
            CameraFrame newest;
            {
                std::lock_guard lock(previewMutex_);
                // Swapping takes the newest frame and leaves an empty one, so the held buffer is
                // released here.
                std::swap(newest, previewFrame_);
            }
            // A stop that came after the hop was queued prevents the preview from being emitted.
            if (running_ && newest.isValid())
                emit previewFrameAvailable(newest);
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Preview layer

CaptureVideoPreviewLayer::CaptureVideoPreviewLayer(QObject* parent) : QObject(parent) {}

void CaptureVideoPreviewLayer::setSession(CaptureSession* session) {
    if (session == session_)
        return;
    // The old session's connection is dropped first, so its frames no longer reach this layer.
    disconnect(connection_);
    session_ = session;
    image_ = QImage();
    shown_ = CameraFrame();
    if (session_) {
        connection_ = connect(session_, &CaptureSession::previewFrameAvailable, this, [this](const CameraFrame& frame) {
            // a frame sharing the pixels of the one shown (a camera that repeats a still picture)
            // changes nothing on screen
            if (!image_.isNull() && frame.sharesPixelsWith(shown_))
                return;
            // only a picture in memory is kept to compare with (a camera's buffer goes back at once)
            shown_ = frame.holdsImage() ? frame : CameraFrame();
            // Turned upright once per shown frame here, so drawing does not turn it again.
            image_ = frame.uprightImage();
            emit frameChanged();
        });
    }
    emit frameChanged();
}

QRectF CaptureVideoPreviewLayer::imageRectInBounds(QSizeF imageSize, const QRectF& bounds) const {
    // An empty image size or empty bounds, or Resize gravity, gives the bounds unchanged.
    if (imageSize.isEmpty() || bounds.isEmpty() || gravity_ == LayerVideoGravity::Resize)
        return bounds;
    const double sx = bounds.width() / imageSize.width();
    const double sy = bounds.height() / imageSize.height();
    // Take a 640×480 image in 400×400 bounds: sx is 0.625 and sy is 0.833. Aspect fill uses 0.833,
    // giving 533×400 at x = −67. Aspect fit uses 0.625, giving 400×300 at y = 50.
    const double scale = gravity_ == LayerVideoGravity::ResizeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size = imageSize * scale;
    return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2, size.width(),
                  size.height());
}

} // namespace tarvo
