#pragma once
// A plain-text label whose painted text is kept as a picture (see PaintCache) until its text, font,
// colours, alignment or size change: labels over the moving camera picture are painted again at
// every frame of it, and laying out their text again each time is most of their cost.
#include "platform/ui/PaintCache.h"
#include <QLabel>

namespace tarvo {

class StaticLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Pictures of the text painted so far (tests).
    int textPaints() const { return look_.paints(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaintCache look_;
};

} // namespace tarvo
