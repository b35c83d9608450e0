#pragma once
// The room the labels of one overlay drawing share: a label whose rectangle meets one already
// drawn (or a reserved one, such as a marker's) is left out, so labels never print over each
// other ("6p5pm"). Made on the stack around one drawing pass; while it lives, every
// TRAROverlayText drawn on this thread claims its rectangle from it. Labels drawn first win, so
// a pass draws the most important ones first.
#include <QRectF>
#include <vector>

namespace tarvo {

class OverlayLabelSpace {
public:
    OverlayLabelSpace();
    ~OverlayLabelSpace();
    OverlayLabelSpace(const OverlayLabelSpace&) = delete;
    OverlayLabelSpace& operator=(const OverlayLabelSpace&) = delete;

    // The innermost space alive on this thread; nullptr outside a drawing pass.
    static OverlayLabelSpace* current();

    // Marks a rectangle as taken without drawing (a marker, a ring).
    void reserve(const QRectF& rect);
    // True (and the rectangle is taken) when it meets nothing taken so far.
    bool claim(const QRectF& rect);
    // The rectangles claimed so far (the labels drawn), in order.
    const std::vector<QRectF>& claimed() const { return claimed_; }
    // Every rectangle asked for, drawn or left out.
    const std::vector<QRectF>& asked() const { return asked_; }

private:
    std::vector<QRectF> reserved_;
    std::vector<QRectF> claimed_;
    std::vector<QRectF> asked_;
    OverlayLabelSpace* previous_;
};

} // namespace tarvo
