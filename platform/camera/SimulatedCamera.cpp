#include "platform/camera/SimulatedCamera.h"
#include "platform/ui/RowBands.h"
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QTimer>
#include <cmath>

namespace tarvo {

namespace {
const QColor kSkyHigh(0x3F, 0x74, 0xA8);
const QColor kSkyLow(0xA4, 0xC4, 0xDE);
const QColor kGround(0x4C, 0x57, 0x3F);

// The part of `polygon` where a*x + b*y + c >= 0 (one clipping step of Sutherland-Hodgman).
QPolygonF clipToHalfPlane(const QPolygonF& polygon, double a, double b, double c)
{
    QPolygonF out;
    const int n = polygon.size();
    for (int i = 0; i < n; ++i) {
        const QPointF p = polygon[i];
        const QPointF q = polygon[(i + 1) % n];
        const double sp = a * p.x() + b * p.y() + c;
        const double sq = a * q.x() + b * q.y() + c;
        if (sp >= 0)
            out << p;
        if ((sp >= 0) != (sq >= 0)) {
            const double t = sp / (sp - sq);
            out << p + (q - p) * t;
        }
    }
    return out;
}

double steadySeconds()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}
} // namespace

CaptureDevicePtr SimulatedCamera::makeDevice()
{
    auto device = std::make_shared<CaptureDevice>("tarvo.simulated-camera", "Simulated Camera",
                                                  CaptureDeviceType::BuiltInWideAngleCamera,
                                                  CaptureDevicePosition::Back);
    device->setProducerFactory([](std::string*) { return std::make_unique<SimulatedFrameProducer>(); });
    return device;
}

void SimulatedCamera::drawBackdrop(QImage& image, const Acceleration& gravity, float fieldOfView)
{
    if (image.isNull())
        return;
    const double W = image.width();
    const double H = image.height();
    const double fov = (std::isfinite(fieldOfView) && fieldOfView > 1 && fieldOfView < 179) ? fieldOfView
                                                                                           : kDrawnFieldOfView;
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

    QPainter painter(&image);
    const QPolygonF frame({QPointF(0, 0), QPointF(W, 0), QPointF(W, H), QPointF(0, H)});
    // the ground: only where no sky is, reaching two pixels under the sky's smoothed edge (a moving
    // device draws every frame, and one fill of the whole picture less is a good part of that)
    const double edge = 2 * std::max(std::hypot(a, b), 1e-9);
    const QPolygonF ground = clipToHalfPlane(frame, -a, -b, -c + edge);
    painter.setPen(Qt::NoPen);
    if (ground.size() >= 3) {
        painter.setBrush(kGround);
        paintInRowBands(painter, ground.boundingRect(), [&](QPainter& p) { p.drawPolygon(ground); });
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPolygonF sky = clipToHalfPlane(frame, a, b, c);
    if (sky.size() < 3)
        return;
    // the sky lightens toward the horizon: a gradient along the up direction of the picture
    const double normal = std::hypot(a, b);
    QBrush brush(kSkyHigh);
    if (normal > 1e-9) {
        const QPointF centre(W / 2, H / 2);
        const double s = (a * centre.x() + b * centre.y() + c) / normal; // distance above the horizon
        const QPointF upInPicture(a / normal, b / normal);
        const QPointF onHorizon = centre - upInPicture * s;
        QLinearGradient gradient(onHorizon, onHorizon + upInPicture * (H * 0.6));
        gradient.setColorAt(0, kSkyLow);
        gradient.setColorAt(1, kSkyHigh);
        brush = QBrush(gradient);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    paintInRowBands(painter, sky.boundingRect(), [&](QPainter& p) { p.drawPolygon(sky); });
}

// ---------------------------------------------------------------------------------------------

SimulatedFrameProducer::SimulatedFrameProducer(std::shared_ptr<DeviceMotionSource> source)
    : source_(std::move(source))
{
}

SimulatedFrameProducer::~SimulatedFrameProducer() { stop(); }

bool SimulatedFrameProducer::start(Deliver deliver, std::string*)
{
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
    produceFrame();
    return true;
}

void SimulatedFrameProducer::stop()
{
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

std::size_t SimulatedFrameProducer::reusablePicture()
{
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

void SimulatedFrameProducer::produceFrame()
{
    if (!deliver_)
        return;
    Acceleration gravity;
    if (source_) {
        if (const auto motion = source_->latest())
            gravity = motion->gravity;
    }
    // A device that has not moved sees the same backdrop: the frame shares the last one's pixels,
    // which a preview recognises and does not paint again.
    if (image_.isNull() || gravity.x != gravity_.x || gravity.y != gravity_.y || gravity.z != gravity_.z) {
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
