/*
 * Lays out an image above a title from four stored numbers: a bottom margin and an image-to-title
 * gap, both percentages, an inset on every side of the image and a padding added to the title's
 * height. layoutContent turns the bottom-margin percentage into points first, then places the
 * title at the bottom and centres the image in the space above it. Both adjust methods read
 * bottomMargin_, so they must run after it is set.
 */
#include "shell/TRVerticalButton.h"

#include <cmath>

namespace tarvo {

namespace {
double finite(double v) { return std::isfinite(v) ? v : 0.0; }
} // namespace

TRVerticalButton::TRVerticalButton(QWidget* parent) : TRDesignableButton(parent) {}

QSizeF TRVerticalButton::intrinsicContentSize() const {
    const QSizeF image = imageIntrinsicSize();
    const QSizeF title = titleIntrinsicSize();
    const double width = image.width() >= title.width() ? image.width() : title.width();
    // The two percentages add into one growth factor: a gap of 10 and a bottom margin of 5 give
    // 1.15, so an image 40 high over a title 20 high with padding 4 asks for 4 + 60 × 1.15 = 73.
    const double factor = (finite(imageTextGapPercentage_) + finite(bottomMarginPercentage_)) / 100.0 + 1.0;
    const double height = finite(textLabelHeightPadding_) + (image.height() + title.height()) * factor;
    return {width, height};
}

void TRVerticalButton::layoutContent() {
    // Example: a bottom margin of 5 percent on a button 80 high gives 4 points.
    bottomMargin_ = finite(bottomMarginPercentage_) * height() / 100.0;
    setTitleAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    adjustLabel();
    adjustImageView();
}

void TRVerticalButton::adjustLabel() {
    const double h = titleIntrinsicSize().height() + finite(textLabelHeightPadding_);
    setTitleFrame(QRectF(0, height() - h - bottomMargin_, width(), h));
}

void TRVerticalButton::adjustImageView() {
    const double inset = finite(imageEdgeInsetForAllSides_);
    setImageEdgeInsets(QMarginsF(inset, inset, inset, inset));
    setImageContentMode(ContentMode::AspectFit);
    // The image keeps the size the plain layout gives it (its own size, shrunk into the insets).
    QSizeF size = imageIntrinsicSize();
    // Images are only ever shrunk: in a 30×60 area a 40×40 image becomes 30×30, while a 20×20
    // image keeps its size.
    const QSizeF area(std::max(0.0, width() - 2 * inset), std::max(0.0, height() - 2 * inset));
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area, Qt::KeepAspectRatio);
    if (size.isEmpty()) {
        setImageFrame(QRectF());
        return;
    }
    const QSizeF own = intrinsicContentSize();
    // The image is centred in the height left after removing the gap and the bottom margin; the
    // gap is a percentage of the intrinsic height, not of the current height.
    const QPointF centre(width() * 0.5,
                         (height() - (own.height() * finite(imageTextGapPercentage_) / 100.0 + bottomMargin_)) * 0.5);
    setImageFrame(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()));
}

} // namespace tarvo
