#include "platform/panorama/PanoramaView.h"
#include "platform/core/Angles.h"
#include "platform/system/MainThread.h"

#include <QFile>
#include <QTimer>
#include <QGestureEvent>
#include <QHideEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QShowEvent>
#include <QThreadPool>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarvo {

namespace {

// The widest picture the view keeps: 4096 x 2048 pixels (32 MiB) shows every pixel a phone-sized
// view at ratio 2 resolves at the default field of view. Larger photos are decoded straight to that
// size, so a full-size 360-degree photo (11968 x 5984, 273 MiB decoded) never meets the image
// reader's allocation limit and the view never holds more than it shows.
constexpr int kMaximumSourceWidth = 4096;

// Hands the memory the allocator keeps from freed blocks (in every thread's arena) back to the
// system, so that the tens of mebibytes of a photo come on top of what is in use, not of what was.
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

QImage PanoramaView::loadPhoto(const std::string& path) {
    // The path is the file system's bytes, which need not be UTF-8 (a QString of them would name
    // another file): the file is opened by those bytes and read from the open file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaximumSourceWidth || size.height() > kMaximumSourceWidth / 2)) {
        reader.setScaledSize(size.scaled(kMaximumSourceWidth, kMaximumSourceWidth / 2, Qt::KeepAspectRatio));
        // A format that cannot decode to a smaller size is decoded whole first and then scaled:
        // this one reader may then take what the whole picture needs.
        if (!reader.supportsOption(QImageIOHandler::ScaledSize)) {
            const qint64 mebibytes = qint64(size.width()) * size.height() * 4 / (1024 * 1024) + 1;
            reader.setAllocationLimit(static_cast<int>(std::min<qint64>(mebibytes, 2048)));
        }
    }
    return PanoramaRenderer::readPadded(reader);
}

struct PanoramaView::Loaded {
    std::optional<Panorama> panorama;
    QImage image;
    PanoramaCoordinate coordinate;
    bool walk = false;
    bool reload = false; // the photo of the panorama shown, read again
    std::string error;
};

namespace {

// Shown over the view while a photo is looked up and read (a few seconds for a large one): a turning
// arc and a line of text on a dark rounded card, so the screen is never a silent blank.
class PanoramaLoadingIndicator : public QWidget {
public:
    explicit PanoramaLoadingIndicator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("panoramaLoadingIndicator"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setAccessibleName(QStringLiteral("Loading the panorama"));
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 24) % 360;
            update();
        });
        resize(220, 64);
        hide();
    }
    void setShown(bool shown) {
        if (shown) {
            move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
            show();
            raise();
            timer_.start();
        } else {
            hide();
            timer_.stop();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0F, 0x1C, 0x2C, 220));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        const QRectF arc(18, (height() - 28) / 2.0, 28, 28);
        p.setPen(QPen(QColor(255, 255, 255, 60), 3));
        p.drawEllipse(arc);
        p.setPen(QPen(QColor(0x24, 0x86, 0xF8), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(arc, -angle_ * 16, 100 * 16);
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(15);
        p.setFont(f);
        p.drawText(QRectF(58, 0, width() - 66, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Loading panorama\u2026"));
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

} // namespace

PanoramaView::PanoramaView(PanoramaService* service, QWidget* parent)
    : QWidget(parent), service_(service ? service : &PanoramaService::shared()) {
    loadingIndicator_ = new PanoramaLoadingIndicator(this);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setMouseTracking(false);
}

PanoramaView::~PanoramaView() = default;

QThreadPool& PanoramaView::lookupPool() {
    // One worker: look-ups run in the order asked (the index is one file).
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

void PanoramaView::waitForPendingWork() { lookupPool().waitForDone(); }

void PanoramaView::moveNearCoordinate(double latitude, double longitude) {
    requestNear(latitude, longitude, kPanoramaOutdoorRadiusMetres, -1);
}

void PanoramaView::moveNearCoordinate(double latitude, double longitude, int radius) {
    requestNear(latitude, longitude, std::max(0, radius), radius);
}

void PanoramaView::requestNear(double latitude, double longitude, double radius, int reportedRadius) {
    const unsigned generation = ++generation_;
    emit moveRequested(latitude, longitude, reportedRadius);
    lookUp(generation, [=](PanoramaService& service, const std::filesystem::path& folder, Loaded& loaded) {
        loaded.coordinate = PanoramaCoordinate{latitude, longitude};
        loaded.panorama = service.nearestPanorama(folder, latitude, longitude, radius);
        if (loaded.panorama) {
            loaded.image = PanoramaView::loadPhoto(loaded.panorama->panoramaID);
            if (loaded.image.isNull()) {
                loaded.panorama.reset();
                loaded.error = "The panorama's photo could not be read.";
            }
        } else {
            loaded.error = "No panorama within " + std::to_string(static_cast<int>(radius)) + " m.";
        }
    });
}

void PanoramaView::moveToPanorama(const std::string& panoramaID) {
    const unsigned generation = ++generation_;
    lookUp(generation, [=](PanoramaService& service, const std::filesystem::path& folder, Loaded& loaded) {
        loaded.walk = true;
        loaded.panorama = service.panoramaWithID(folder, panoramaID);
        if (loaded.panorama)
            loaded.image = PanoramaView::loadPhoto(loaded.panorama->panoramaID);
        if (loaded.image.isNull())
            loaded.panorama.reset();
    });
}

void PanoramaView::reloadPhoto() {
    const unsigned generation = ++generation_;
    lookUp(generation, [path = panorama_->panoramaID](PanoramaService&, const std::filesystem::path&, Loaded& loaded) {
        loaded.reload = true;
        loaded.image = PanoramaView::loadPhoto(path);
    });
}

void PanoramaView::lookUp(unsigned generation, LookUpWork work) {
    const std::filesystem::path folder = service_->folder();
    PanoramaService* service = service_;
    QPointer<PanoramaView> self(this);
    setLoading(true);
    (void)QtConcurrent::run(&lookupPool(), [self, generation, folder, service, work = std::move(work)] {
        auto loaded = std::make_shared<Loaded>();
        returnFreedMemory(); // a photo is about to be decoded: make room for it first
        work(*service, folder, *loaded);
        runOnMainThread([self, generation, loaded] {
            if (self)
                self->deliver(generation, loaded);
        });
    });
}

void PanoramaView::deliver(unsigned generation, std::shared_ptr<Loaded> loaded) {
    if (generation != generation_)
        return; // replaced by a later move
    setLoading(false);
    if (loaded->reload) {
        if (!panorama_)
            return;
        if (loaded->image.isNull()) { // the photo went while the view was away: look again there
            moveNearCoordinate(panorama_->latitude, panorama_->longitude);
            return;
        }
        if (!putAway_)
            renderer_.setPaddedSource(std::move(loaded->image), panorama_->centreHeading);
        update();
        return;
    }
    if (!loaded->panorama) {
        if (loaded->walk)
            return; // the neighbour's photo is gone: stay where we are
        if (delegate_)
            delegate_->panoramaView(this, PanoramaError{loaded->error}, loaded->coordinate);
        return;
    }
    panorama_ = loaded->panorama;
    if (putAway_)
        renderer_.clear(); // read again when the view is shown
    else
        renderer_.setPaddedSource(std::move(loaded->image), panorama_->centreHeading);
    update();
    if (delegate_)
        delegate_->panoramaView(this, *panorama_);
}

void PanoramaView::setLoading(bool loading) {
    if (loading == loading_)
        return;
    loading_ = loading;
    static_cast<PanoramaLoadingIndicator*>(loadingIndicator_)->setShown(loading);
}

void PanoramaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (loading_)
        static_cast<PanoramaLoadingIndicator*>(loadingIndicator_)->setShown(true);
}

// A view put away (another module in front; not a minimised window) gives back its photo and what
// was made from it (some 40 MiB for a 4096 x 2048 photo at ratio 2); shown again, it reads the photo
// once more.
void PanoramaView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    putAway_ = true;
    renderer_.clear();
}

void PanoramaView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    putAway_ = false;
    if (panorama_ && !renderer_.hasSource() && !loading_)
        reloadPhoto();
}

void PanoramaView::setCamera(const PanoramaCamera& camera) {
    const PanoramaCamera c = camera.normalized();
    if (c == camera_)
        return;
    camera_ = c;
    update();
    if (delegate_)
        delegate_->panoramaView(this, camera_);
}

QPointF PanoramaView::pointForOrientation(double heading, double pitch) const {
    return camera_.pointForOrientation(PanoramaOrientation{heading, pitch}, QSizeF(size()));
}

QImage PanoramaView::renderPanorama(double dpr) { return renderer_.render(camera_, size(), dpr); }

QPointF PanoramaView::arrowCentre(const PanoramaLink& link) const {
    const QPointF p = pointForOrientation(link.heading, kArrowPitch);
    if (std::isnan(p.x()) ||
        !QRectF(rect()).adjusted(kArrowRadius, kArrowRadius, -kArrowRadius, -kArrowRadius).contains(p))
        return {std::nan(""), std::nan("")};
    return p;
}

const PanoramaLink* PanoramaView::arrowAt(QPointF point) const {
    if (!panorama_)
        return nullptr;
    for (const PanoramaLink& link : panorama_->links) {
        const QPointF c = arrowCentre(link);
        if (!std::isnan(c.x()) && std::hypot(c.x() - point.x(), c.y() - point.y()) <= kArrowRadius)
            return &link;
    }
    return nullptr;
}

const PanoramaLink* PanoramaView::linkAhead() const {
    if (!panorama_)
        return nullptr;
    const PanoramaLink* best = nullptr;
    double bestTurn = 0;
    for (const PanoramaLink& link : panorama_->links) {
        if (std::isnan(arrowCentre(link).x()))
            continue;
        const double turn = std::abs(std::remainder(link.heading - camera_.heading, 360.0));
        if (!best || turn < bestTurn) {
            best = &link;
            bestTurn = turn;
        }
    }
    return best;
}

void PanoramaView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!panorama_ || !renderer_.hasSource()) {
        p.fillRect(rect(), QColor(0x0F, 0x1C, 0x2C));
        return;
    }
    // The device's ratio: a grab into a picture of ratio 2 gets a picture of ratio 2.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : devicePixelRatioF();
    p.drawImage(QPointF(0, 0), renderer_.render(camera_, size(), dpr));
    p.setRenderHint(QPainter::Antialiasing);
    for (const PanoramaLink& link : panorama_->links) {
        const QPointF c = arrowCentre(link);
        if (std::isnan(c.x()))
            continue;
        // A chevron pointing away from the viewer, turned toward the neighbour's side of the screen.
        const QPointF ahead = pointForOrientation(link.heading, kArrowPitch + 4);
        double angle = std::isnan(ahead.x()) ? 0.0 : std::atan2(ahead.x() - c.x(), c.y() - ahead.y());
        p.save();
        p.translate(c);
        p.rotate(angle * kDegreesPerRadian);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawEllipse(QPointF(0, 0), kArrowRadius, kArrowRadius);
        QPainterPath chevron;
        chevron.moveTo(-12, 6);
        chevron.lineTo(0, -8);
        chevron.lineTo(12, 6);
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
        p.restore();
    }
    // with the focus, a ring marks the arrow that Return walks along
    if (const PanoramaLink* ahead = hasFocus() ? linkAhead() : nullptr) {
        const QPointF c = arrowCentre(*ahead);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x24, 0x86, 0xF8), 3.0));
        p.drawEllipse(c, kArrowRadius + 4, kArrowRadius + 4);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
        p.drawEllipse(c, kArrowRadius + 2, kArrowRadius + 2);
    }
}

void PanoramaView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = true;
    dragged_ = false;
    pressPoint_ = lastDragPoint_ = event->position();
    setFocus(Qt::MouseFocusReason);
}

void PanoramaView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const QPointF pos = event->position();
    if (!dragged_ && std::hypot(pos.x() - pressPoint_.x(), pos.y() - pressPoint_.y()) < 4)
        return;
    dragged_ = true;
    // The scene follows the pointer: the direction under it stays under it (to first order).
    const double degreesPerPoint = camera_.fieldOfView / std::max(1, width());
    PanoramaCamera c = camera_;
    c.heading -= (pos.x() - lastDragPoint_.x()) * degreesPerPoint;
    c.pitch += (pos.y() - lastDragPoint_.y()) * degreesPerPoint;
    lastDragPoint_ = pos;
    setCamera(c);
}

void PanoramaView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    if (dragged_)
        return;
    if (const PanoramaLink* link = arrowAt(event->position())) {
        moveToPanorama(link->panoramaID);
        return;
    }
    if (delegate_)
        delegate_->panoramaView(this, event->position());
}

void PanoramaView::zoomBy(double factor) {
    if (!std::isfinite(factor) || factor <= 0)
        return;
    PanoramaCamera c = camera_;
    c.fieldOfView /= factor;
    setCamera(c);
}

void PanoramaView::wheelEvent(QWheelEvent* event) {
    zoomBy(std::pow(1.0015, event->angleDelta().y()));
    event->accept();
}

void PanoramaView::keyPressEvent(QKeyEvent* event) {
    PanoramaCamera c = camera_;
    switch (event->key()) {
    case Qt::Key_Left:
        c.heading -= 5;
        break;
    case Qt::Key_Right:
        c.heading += 5;
        break;
    case Qt::Key_Up:
        c.pitch += 5;
        break;
    case Qt::Key_Down:
        c.pitch -= 5;
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        c.fieldOfView /= 1.2;
        break;
    case Qt::Key_Minus:
        c.fieldOfView *= 1.2;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // walks along the arrow most nearly ahead, as a click on it does
        if (const PanoramaLink* link = event->isAutoRepeat() ? nullptr : linkAhead()) {
            event->accept();
            moveToPanorama(link->panoramaID);
            return;
        }
        return QWidget::keyPressEvent(event);
    default:
        return QWidget::keyPressEvent(event);
    }
    setCamera(c);
}

void PanoramaView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update(); // the ring of the arrow ahead
}

void PanoramaView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

bool PanoramaView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomBy(1.0 + gesture->value());
            return true;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomBy(pinch->scaleFactor());
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

} // namespace tarvo
