#include "platform/camera/SimulatedCamera.h"
#include "platform/ui/RowBands.h"
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace tarvo {

namespace {
const QColor kSkyHigh(0x3F, 0x74, 0xA8);
const QColor kSkyLow(0xA4, 0xC4, 0xDE);
const QColor kGround(0x4C, 0x57, 0x3F);

double steadySeconds() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}
} // namespace

CaptureDevicePtr SimulatedCamera::makeDevice() {
    auto device =
        std::make_shared<CaptureDevice>("tarvo.simulated-camera", "Simulated Camera",
                                        CaptureDeviceType::BuiltInWideAngleCamera, CaptureDevicePosition::Back);
    device->setProducerFactory([](std::string*) { return std::make_unique<SimulatedFrameProducer>(); });
    return device;
}

void SimulatedCamera::drawBackdrop(QImage& image, const Acceleration& gravity, float fieldOfView) {
    if (image.isNull())
        return;
    const double W = image.width();
    const double H = image.height();
    const double fov =
        (std::isfinite(fieldOfView) && fieldOfView > 1 && fieldOfView < 179) ? fieldOfView : kDrawnFieldOfView;
    const double f = (H / 2) / std::tan(fov * M_PI / 360.0);

    // "up" in device axes; a device without gravity yet is held level
    double ux = -gravity.x, uy = -gravity.y, uz = -gravity.z;
    const double length = std::sqrt(ux * ux + uy * uy + uz * uz);
    if (!(length > 1e-9) || !std::isfinite(length)) {
        ux = 0;
        uy = 1;
        uz = 0;
    } else {
        ux /= length;
        uy /= length;
        uz /= length;
    }
    // Pixel (x, y) looks along ((x - W/2)/f, (H/2 - y)/f, -1) in device axes; it sees sky where that
    // direction points above the horizon: a*x + b*y + c > 0.
    const double a = ux;
    const double b = -uy;
    const double c = -ux * W / 2 + uy * H / 2 - uz * f;

    // The ground below the horizon, the sky above it lightening toward it: one gradient along the
    // picture's up direction (ground up to the horizon, sky from a pixel above it), filled row by row.
    QPainter painter(&image);
    const QRectF frame(0, 0, W, H);
    const double normal = std::hypot(a, b);
    if (!(normal > 1e-9)) { // looking straight up or down
        painter.fillRect(frame, c > 0 ? kSkyHigh : kGround);
        return;
    }
    const QPointF centre(W / 2, H / 2);
    const double s = (a * centre.x() + b * centre.y() + c) / normal; // distance above the horizon
    const QPointF up(a / normal, b / normal);
    const QPointF onHorizon = centre - up * s;
    const double skyLength = H * 0.6;
    QLinearGradient gradient(onHorizon, onHorizon + up * skyLength);
    gradient.setColorAt(0, kGround);
    gradient.setColorAt(1 / skyLength, kSkyLow);
    gradient.setColorAt(1, kSkyHigh);
    paintInRowBands(painter, frame, [&](QPainter& p) { p.fillRect(frame, gradient); });
}

// ---------------------------------------------------------------------------------------------

SimulatedFrameProducer::SimulatedFrameProducer(std::shared_ptr<DeviceMotionSource> source)
    : source_(std::move(source)) {}

SimulatedFrameProducer::~SimulatedFrameProducer() { stop(); }

bool SimulatedFrameProducer::start(Deliver deliver, std::string*) {
    stop();
    if (!source_)
        source_ = DeviceMotionSource::makeDefault();
    if (source_ && !source_->isActive())
        source_->start(1.0 / SimulatedCamera::kFramesPerSecond); // no motion: the backdrop stays level
    deliver_ = std::move(deliver);
    startTime_ = steadySeconds();
    timer_ = new QTimer(this);
    timer_->setInterval(1000 / SimulatedCamera::kFramesPerSecond);
    connect(timer_, &QTimer::timeout, this, &SimulatedFrameProducer::produceFrame);
    timer_->start();
    // A still device makes no new frames: the timer stops until it moves.
    movementWatch_ = source_ ? source_->observeMovement([this] {
        if (timer_ && !timer_->isActive())
            timer_->start();
    })
                             : nullptr;
    produceFrame();
    return true;
}

void SimulatedFrameProducer::stop() {
    movementWatch_.reset();
    if (timer_) {
        timer_->stop();
        delete timer_;
        timer_ = nullptr;
    }
    if (source_)
        source_->stop();
    deliver_ = nullptr;
    image_ = QImage();
    pictures_.clear();
}

std::size_t SimulatedFrameProducer::reusablePicture() {
    // A moving device needs a new picture for every frame. Pictures that every receiver has let go
    // of are drawn over rather than made anew: fresh memory for each frame costs far more than the
    // drawing (every page of it is faulted in).
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        if (pictures_[i].isDetached())
            return i;
    }
    if (pictures_.size() < kKeptPictures) {
        pictures_.emplace_back(SimulatedCamera::kFrameWidth, SimulatedCamera::kFrameHeight, QImage::Format_RGB32);
        return pictures_.size() - 1;
    }
    pictures_.back() = QImage(SimulatedCamera::kFrameWidth, SimulatedCamera::kFrameHeight, QImage::Format_RGB32);
    return pictures_.size() - 1;
}

void SimulatedFrameProducer::produceFrame() {
    if (!deliver_)
        return;
    Acceleration gravity;
    if (source_) {
        if (const auto motion = source_->latest())
            gravity = motion->gravity;
    }
    // A device that has not moved sees the same backdrop: the frame shares the last one's pixels,
    // which a preview recognises and does not paint again.
    const bool moved = image_.isNull() || gravity.x != gravity_.x || gravity.y != gravity_.y || gravity.z != gravity_.z;
    if (!moved && source_ && source_->isStill() && timer_) {
        timer_->stop(); // the frame shown stays right until the device moves
        return;
    }
    if (moved) {
        image_ = QImage(); // the last frame's picture is drawn over too once nobody else holds it
        const std::size_t slot = reusablePicture();
        // drawn while this is its only holder, so the painter does not copy it first
        QImage image = std::move(pictures_[slot]);
        SimulatedCamera::drawBackdrop(image, gravity);
        pictures_[slot] = image;
        image_ = std::move(image);
        gravity_ = gravity;
    }
    deliver_(CameraFrame(image_, 1, steadySeconds() - startTime_));
}

} // namespace tarvo
