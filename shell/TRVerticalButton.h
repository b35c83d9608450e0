#pragma once
// A button that lays its image out above its title, by percentages of its height.
#include "shell/TRDesignableButton.h"

namespace tarvo {

class TRVerticalButton : public TRDesignableButton {
    Q_OBJECT
public:
    explicit TRVerticalButton(QWidget* parent = nullptr);

    // Plain stores; the next layout uses them.
    double bottomMarginPercentage() const { return bottomMarginPercentage_; }
    void setBottomMarginPercentage(double v) { bottomMarginPercentage_ = v; }
    double imageTextGapPercentage() const { return imageTextGapPercentage_; }
    void setImageTextGapPercentage(double v) { imageTextGapPercentage_ = v; }
    double imageEdgeInsetForAllSides() const { return imageEdgeInsetForAllSides_; }
    void setImageEdgeInsetForAllSides(double v) { imageEdgeInsetForAllSides_ = v; }
    double textLabelHeightPadding() const { return textLabelHeightPadding_; }
    void setTextLabelHeightPadding(double v) { textLabelHeightPadding_ = v; }

    // The margin under the title, as computed by the last layout (points).
    double bottomMargin() const {
        ensureLayout();
        return bottomMargin_;
    }

    QSizeF intrinsicContentSize() const override;

protected:
    void layoutContent() override;

private:
    void adjustLabel();
    void adjustImageView();
    double bottomMargin_ = 0;
    double bottomMarginPercentage_ = 0;
    double imageTextGapPercentage_ = 0;
    double imageEdgeInsetForAllSides_ = 0;
    double textLabelHeightPadding_ = 0;
};

} // namespace tarvo
