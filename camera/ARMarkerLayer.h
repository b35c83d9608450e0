#pragma once
// The layer of the camera view that paints its small views (markers, dots, the arrow and its
// background) in stacking order, above the overlay. Views are painted, not child widgets, because they
// turn with the device.
#include "camera/ARItemView.h"
#include <QWidget>
#include <memory>
#include <vector>

namespace tarvo {

class ARMarkerLayer : public QWidget {
    Q_OBJECT
public:
    explicit ARMarkerLayer(QWidget* parent = nullptr);

    // On top of all others (moved there when already present).
    void addSubview(std::shared_ptr<ARItemView> view);
    // Directly below `sibling` (on top when the sibling is not in the layer).
    void insertSubviewBelow(std::shared_ptr<ARItemView> view, const ARItemView* sibling);
    void bringSubviewToFront(const ARItemView* view);
    void removeFromSuperview(const ARItemView* view);
    bool contains(const ARItemView* view) const;
    // Index in the stacking order (0 = bottom), -1 when absent.
    int indexOf(const ARItemView* view) const;

    const std::vector<std::shared_ptr<ARItemView>>& subviews() const { return subviews_; }

    // Paints every view in stacking order.
    void paintSubviews(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::shared_ptr<ARItemView>> subviews_;
};

} // namespace tarvo
