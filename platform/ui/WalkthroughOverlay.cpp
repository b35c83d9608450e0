#include "platform/ui/WalkthroughOverlay.h"

#include "platform/ui/Animation.h"
#include "platform/ui/FillParent.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/UiLog.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <cmath>

namespace tarvo {

namespace {

QPointer<WalkthroughOverlay>& running() {
    static QPointer<WalkthroughOverlay> overlay;
    return overlay;
}

// A region inside the rounded rectangle: the rectangle less its four corner squares. Mouse
// events in it pass through; the antialiased painting of the corners stays smooth.
QRegion passThroughRegion(const QRectF& r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2.0);
    auto inner = [](const QRectF& f) {
        const int l = static_cast<int>(std::ceil(f.left()));
        const int t = static_cast<int>(std::ceil(f.top()));
        const int rr = static_cast<int>(std::floor(f.right()));
        const int b = static_cast<int>(std::floor(f.bottom()));
        return (rr > l && b > t) ? QRect(l, t, rr - l, b - t) : QRect();
    };
    QRegion region;
    region += inner(r.adjusted(radius, 0, -radius, 0));
    region += inner(r.adjusted(0, radius, 0, -radius));
    return region;
}

} // namespace

WalkthroughOverlay::WalkthroughOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("WalkthroughOverlay"));
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

WalkthroughOverlay::~WalkthroughOverlay() {
    for (const auto& w : watched_) {
        if (w)
            w->removeEventFilter(this);
    }
}

namespace {
void repaintStatusBar(QWidget* overlay) {
    if (auto* phone = qobject_cast<PhoneWindow*>(overlay ? overlay->window() : nullptr))
        phone->statusBar()->update();
}
} // namespace

void WalkthroughOverlay::setDimColor(const QColor& color) {
    dim_ = color;
    look_.clear();
    update();
    if (Walkthrough::runningOverlay() == this)
        repaintStatusBar(this);
}

void WalkthroughOverlay::watch(QWidget* w) {
    for (QWidget* p = w; p && p != this; p = p->parentWidget()) {
        bool known = false;
        for (const auto& k : watched_)
            known = known || k == p;
        if (!known) {
            p->installEventFilter(this);
            watched_.emplace_back(p);
        }
        if (p->isWindow())
            break;
    }
}

void WalkthroughOverlay::cutHoles(const std::vector<WalkthroughHole>& holes) {
    for (const auto& h : holes) {
        if (!h.view) {
            qCWarning(lcUi) << "walkthrough: a hole without a widget is ignored";
            continue;
        }
        holes_.push_back(h);
        watch(h.view);
    }
    refreshHoles();
    // The step's own control takes the focus (never the tutorial's Skip), so Return does the step;
    // once more after the events in flight, for a hole in a popup that is still being shown.
    focusFirstHole();
    QPointer<WalkthroughOverlay> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->focusFirstHole();
    });
}

void WalkthroughOverlay::focusFirstHole() {
    QWidget* focus = QApplication::focusWidget();
    for (const auto& h : holes_) {
        if (h.view && focus && (h.view == focus || h.view->isAncestorOf(focus)))
            return; // already there
    }
    // the first in the order Tab visits them (left to right, as they are seen)
    for (QWidget* control : KeyboardNavigation::tabOrder(window())) {
        for (const auto& h : holes_) {
            if (h.view && (h.view == control || h.view->isAncestorOf(control))) {
                control->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
    for (const auto& h : holes_) {
        if (!h.view || !h.view->isVisible())
            continue;
        QWidget* target = (h.view->focusPolicy() & Qt::TabFocus) ? h.view.data() : nullptr;
        if (!target) {
            for (QWidget* child : h.view->findChildren<QWidget*>()) {
                if ((child->focusPolicy() & Qt::TabFocus) && child->isVisible() && child->isEnabled()) {
                    target = child;
                    break;
                }
            }
        }
        if (target) {
            target->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void WalkthroughOverlay::removeAllHoles() {
    holes_.clear();
    refreshHoles();
}

std::vector<std::pair<QRectF, double>> WalkthroughOverlay::visibleHoles() const {
    std::vector<std::pair<QRectF, double>> out;
    for (const auto& h : holes_) {
        QWidget* v = h.view;
        if (!v || !v->isVisible() || v->window() != window())
            continue;
        const double px = std::isfinite(h.paddingX) ? h.paddingX : 0.0;
        const double py = std::isfinite(h.paddingY) ? h.paddingY : 0.0;
        const QPoint topLeft = v->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
        QRectF r(QPointF(topLeft), QSizeF(v->size()));
        r.adjust(-px, -py, px, py);
        const double radius = std::isfinite(h.cornerRadius) ? std::max(0.0, h.cornerRadius) : 0.0;
        if (r.width() > 0 && r.height() > 0)
            out.emplace_back(r, radius);
    }
    return out;
}

std::vector<QRectF> WalkthroughOverlay::holeRects() const {
    std::vector<QRectF> out;
    for (const auto& h : visibleHoles())
        out.push_back(h.first);
    return out;
}

void WalkthroughOverlay::refreshHoles() {
    if (refreshing_)
        return;
    refreshing_ = true;
    const auto holes = visibleHoles();
    dimmed_ = QPainterPath();
    look_.clear();
    if (holes.empty()) {
        clearMask();
    } else {
        QRegion mask(rect());
        QPainterPath cut;
        for (const auto& [r, radius] : holes) {
            mask -= passThroughRegion(r, radius);
            cut.addRoundedRect(r, radius, radius);
        }
        setMask(mask);
        QPainterPath whole;
        whole.addRect(QRectF(rect()));
        dimmed_ = whole.subtracted(cut);
    }
    update();
    refreshing_ = false;
}

// The overlay lies over screens that repaint often (the camera's moving picture), so it is painted
// from a kept picture, one rectangle of the exposed area at a time: a picture copied into a single
// rectangle is blended in one go, where the same under the many rectangles of a masked overlay would
// go through the painter's general path.
void WalkthroughOverlay::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    auto paintDim = [this](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (dimmed_.isEmpty())
            painter.fillRect(rect(), dim_);
        else
            painter.fillPath(dimmed_, dim_);
    };
    const QRegion exposed = mask().isEmpty() ? event->region() : event->region() & mask();
    for (const QRect& r : exposed) {
        p.setClipRect(r);
        look_.draw(p, size(), QString(), paintDim);
    }
}

void WalkthroughOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refreshHoles();
}

bool WalkthroughOverlay::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        Q_UNUSED(watched);
        refreshHoles();
        break;
    default:
        break;
    }
    return false;
}

// The dimmed area swallows taps, so nothing beneath reacts outside the holes.
void WalkthroughOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }
void WalkthroughOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void WalkthroughOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

// --- Walkthrough ------------------------------------------------------------------------------

void Walkthrough::start(WalkthroughOverlay* overlay) {
    if (!overlay)
        return;
    if (running() && running() != overlay)
        finish();
    QWidget* host = nullptr;
    if (PhoneWindow* phone = PhoneWindow::current())
        host = phone->contentArea();
    if (!host)
        host = QApplication::activeWindow();
    if (!host) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != overlay) {
                host = w;
                break;
            }
        }
    }
    running() = overlay;
    if (!host) {
        qCWarning(lcUi) << "walkthrough: no window to lay the overlay over";
        return;
    }
    overlay->setParent(host);
    new FillParent(overlay, host);
    overlay->setGeometry(host->rect());
    // A walkthrough that starts with the window is in its first frame: nothing was on screen to fade
    // from, and a fade would hold the finished first screen back by its length.
    const bool fadeIn = FirstFrame::isPainted();
    Animation::setAlpha(overlay, fadeIn ? 0.0 : 1.0);
    overlay->show();
    overlay->raise();
    overlay->refreshHoles();
    repaintStatusBar(overlay);
    if (fadeIn)
        Animation::fade(overlay, 1.0, 0.2);
}

bool Walkthrough::isRunning() { return !running().isNull(); }

WalkthroughOverlay* Walkthrough::runningOverlay() { return running(); }

void Walkthrough::finish() {
    WalkthroughOverlay* overlay = running();
    running() = nullptr;
    if (!overlay)
        return;
    QPointer<WalkthroughOverlay> guard(overlay);
    repaintStatusBar(overlay);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    Animation::fade(overlay, 0.0, 0.2, [guard] {
        if (guard) {
            guard->hide();
            guard->deleteLater();
        }
    });
}

void Walkthrough::raiseIfRunning() {
    if (WalkthroughOverlay* overlay = running())
        overlay->raise();
}

void Walkthrough::focusStepIfCovered() {
    WalkthroughOverlay* overlay = running();
    if (!overlay || !overlay->isVisible())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == overlay || overlay->isAncestorOf(focus)))
        return; // the tutorial's own controls
    overlay->focusFirstHole();
}

} // namespace tarvo
