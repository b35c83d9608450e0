/*
 * Draws a spinning activity indicator: a fixed square widget, transparent to the mouse, that
 * paints kSpokes spokes of fading white. A QTimer advances step_ every kStepMilliseconds and
 * repaints. startAnimating resets the step, shows the widget and raises it; stopAnimating stops
 * the timer and hides it. centreInParent installs an event filter on the parent once, so the
 * indicator re-centres whenever the parent resizes.
 */
#include "shell/LocationActivityIndicator.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace tarvo {

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMilliseconds = 80;
} // namespace

LocationActivityIndicator::LocationActivityIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    timer_ = new QTimer(this);
    timer_->setInterval(kStepMilliseconds);
    connect(timer_, &QTimer::timeout, this, [this] {
        // step_ cycles from 0 to 11, so the bright spoke makes one full turn every 12 × 80 = 960
        // ms.
        step_ = (step_ + 1) % kSpokes;
        update();
    });
    hide();
}

void LocationActivityIndicator::startAnimating() {
    animating_ = true;
    step_ = 0;
    timer_->start();
    show();
    // Raised so it paints above its sibling widgets.
    raise();
}

void LocationActivityIndicator::stopAnimating() {
    animating_ = false;
    timer_->stop();
    hide();
}

void LocationActivityIndicator::centreInParent() {
    QWidget* host = parentWidget();
    if (!host)
        return;
    move((host->width() - width()) / 2, (host->height() - height()) / 2);
    // following_ makes sure the filter is installed only once, however many times centring is
    // asked for.
    if (!following_) {
        following_ = true;
        host->installEventFilter(this);
    }
}

bool LocationActivityIndicator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centreInParent();
    return QWidget::eventFilter(watched, event);
}

void LocationActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(width() / 2.0, height() / 2.0);
    const double outer = kSize / 2.0 - 1.5;
    const double inner = outer * 0.48;
    const double thickness = 3.2;
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is brightest; the ones behind it fade out.
        const int age = (step_ - i + kSpokes) % kSpokes;
        QColor colour(Qt::white);
        colour.setAlphaF(1.0 - 0.75 * age / double(kSpokes - 1));
        QPen pen(colour, thickness, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Subtracting π/2 points spoke 0 straight up, because y grows downwards.
        const double angle = 2.0 * M_PI * i / kSpokes - M_PI / 2.0;
        painter.drawLine(QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
                         QPointF(std::cos(angle) * outer, std::sin(angle) * outer));
    }
}

} // namespace tarvo
