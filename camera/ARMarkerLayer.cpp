/*
 * Keeps the marker layer's item views in one vector in stacking order, index 0 at the bottom, and
 * paints them in that order over whatever lies beneath. Adding and inserting first take the view
 * out, so a view stands in the vector at most once and adding it again moves it. Lookups compare
 * pointers, and null views are never stored.
 */
#include "camera/ARMarkerLayer.h"
#include <QPainter>
#include <algorithm>

namespace tarvo {

ARMarkerLayer::ARMarkerLayer(QWidget* parent) : QWidget(parent) {
    // Clicks and touches go through to the widgets underneath, and no background is filled, so the
    // views below stay visible between the markers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Linear search by pointer identity: a null or foreign pointer finds nothing and gives -1.
int ARMarkerLayer::indexOf(const ARItemView* view) const {
    for (std::size_t i = 0; i < subviews_.size(); ++i) {
        if (subviews_[i].get() == view)
            return static_cast<int>(i);
    }
    return -1;
}

bool ARMarkerLayer::contains(const ARItemView* view) const { return indexOf(view) >= 0; }

void ARMarkerLayer::addSubview(std::shared_ptr<ARItemView> view) {
    if (!view)
        return;
    removeFromSuperview(view.get());
    subviews_.push_back(std::move(view));
}

void ARMarkerLayer::insertSubviewBelow(std::shared_ptr<ARItemView> view, const ARItemView* sibling) {
    if (!view)
        return;
    removeFromSuperview(view.get());
    // Looked up only after the removal, because removal shifts the indices: with [A, B, C],
    // putting C below B removes C to give [A, B], finds B at 1 and yields [A, C, B]. A view put
    // below itself finds no sibling and goes on top.
    const int at = indexOf(sibling);
    if (at < 0)
        subviews_.push_back(std::move(view));
    else
        subviews_.insert(subviews_.begin() + at, std::move(view));
}

void ARMarkerLayer::bringSubviewToFront(const ARItemView* view) {
    const int at = indexOf(view);
    if (at < 0)
        return;
    // The shared pointer is copied out before the erase, so the view stays alive while it is
    // moved.
    auto item = subviews_[static_cast<std::size_t>(at)];
    subviews_.erase(subviews_.begin() + at);
    subviews_.push_back(std::move(item));
}

void ARMarkerLayer::removeFromSuperview(const ARItemView* view) {
    const int at = indexOf(view);
    if (at >= 0)
        subviews_.erase(subviews_.begin() + at);
}

void ARMarkerLayer::paintSubviews(QPainter& painter) const {
    // Later entries paint last, so they cover the earlier ones.
    for (const auto& view : subviews_)
        view->paint(painter);
}

void ARMarkerLayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintSubviews(painter);
}

} // namespace tarvo
