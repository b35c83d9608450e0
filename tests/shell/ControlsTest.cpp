// Colour functions and the vertical button's layout numbers.
#include "platform/ui/TRColors.h"
#include "shell/TRVerticalButton.h"

#include <QPixmap>
#include <cmath>
#include <gtest/gtest.h>

using namespace tarvo;

// The low three bytes become red, green and blue, each divided by 255, and alpha is always 1.
TEST(Colors, HexChannelsAreEachByteOver255AndHighBitsAreIgnored) {
    struct Case {
        std::uint32_t value;
        int r, g, b;
    };
    const Case cases[] = {
        {0x0F1C2C, 15, 28, 44},       {0xFF0F1C2C, 15, 28, 44}, // bits above the lowest 24 do not leak into any channel
        {0x2486F8, 0x24, 0x86, 0xF8}, {0xFFFFFF, 255, 255, 255}, {0x000000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const QColor color = colorWithHex(c.value);
        EXPECT_NEAR(color.redF(), c.r / 255.0, 1e-6);
        EXPECT_NEAR(color.greenF(), c.g / 255.0, 1e-6);
        EXPECT_NEAR(color.blueF(), c.b / 255.0, 1e-6);
        EXPECT_EQ(color.alphaF(), 1.0);
    }
    // colorWithHexAlpha clamps alpha into 0 to 1 (7 gives 1, -1 gives 0), and NaN gives fully
    // opaque.
    EXPECT_NEAR(colorWithHexAlpha(0x1F3B58, 0.5).alphaF(), 0.5, 1e-4); // 16 bits a channel
    EXPECT_EQ(colorWithHexAlpha(0x1F3B58, 0.5).red(), 0x1F);
    EXPECT_EQ(colorWithHexAlpha(0x1F3B58, 7).alphaF(), 1.0);
    EXPECT_EQ(colorWithHexAlpha(0x1F3B58, -1).alphaF(), 0.0);
    EXPECT_EQ(colorWithHexAlpha(0x1F3B58, std::nan("")).alphaF(), 1.0);

    // imageWithColor yields a single pixel of exactly that colour.
    const QImage pixel = imageWithColor(colorWithHex(0x0F1C2C));
    ASSERT_EQ(pixel.size(), QSize(1, 1));
    EXPECT_EQ(pixel.pixelColor(0, 0), QColor(15, 28, 44));
}

namespace {

// A plain white square, used where only the icon's size matters.
QIcon squareIcon(int side) {
    QPixmap pm(side, side);
    pm.fill(Qt::white);
    return QIcon(pm);
}

} // namespace

// With no margins or percentages set, the title spans the full 80 width on the bottom edge, and
// the image is centred in the whole 80 by 100, not in the space above the title.
TEST(TRVerticalButton, WithNothingSetTheTitleSitsOnTheBottomEdgeAndTheImageIsCentred) {
    TRVerticalButton button;
    button.setTitle("Map");
    button.setImage(squareIcon(30), Button::ControlState::Normal, QSizeF(30, 30));
    button.resize(80, 100);
    button.relayout();
    const QRectF title = button.titleFrame();
    EXPECT_DOUBLE_EQ(title.bottom(), 100);
    EXPECT_DOUBLE_EQ(title.left(), 0);
    EXPECT_DOUBLE_EQ(title.width(), 80);
    EXPECT_DOUBLE_EQ(title.height(), button.titleIntrinsicSize().height());
    EXPECT_EQ(button.imageFrame().center(), QPointF(40, 50));
    EXPECT_EQ(button.imageFrame().size(), QSizeF(30, 30));
}

TEST(TRVerticalButton, PercentagesPlaceTitleAndImage) {
    TRVerticalButton button;
    button.setTitle("Shadow");
    button.setImage(squareIcon(40), Button::ControlState::Normal, QSizeF(40, 40));
    button.setBottomMarginPercentage(10);
    button.setImageTextGapPercentage(20);
    button.setTextLabelHeightPadding(4);
    button.setImageEdgeInsetForAllSides(8);
    button.resize(90, 120);
    button.relayout();

    const double titleH = button.titleIntrinsicSize().height();
    EXPECT_DOUBLE_EQ(button.bottomMargin(), 12); // 10 % of 120
    EXPECT_DOUBLE_EQ(button.titleFrame().height(), titleH + 4);
    EXPECT_DOUBLE_EQ(button.titleFrame().bottom(), 120 - 12);

    // Intrinsic size: the wider part, and the padding plus both heights grown by the percentages.
    const QSizeF own = button.intrinsicContentSize();
    EXPECT_DOUBLE_EQ(own.width(), std::max(40.0, button.titleIntrinsicSize().width()));
    // The factor 1.3 is 1 plus the 10 % margin plus the 20 % gap, both taken of the content
    // height.
    EXPECT_DOUBLE_EQ(own.height(), 4 + (40 + titleH) * 1.3);
    // The image is centred in the height left after the gap and the bottom margin: for example, if
    // own height were 100, (120 - (20 + 12)) / 2 gives 44.
    EXPECT_DOUBLE_EQ(button.imageFrame().center().y(), (120 - (own.height() * 0.2 + 12)) * 0.5);
    EXPECT_DOUBLE_EQ(button.imageFrame().center().x(), 45);
    EXPECT_EQ(button.imageEdgeInsets(), QMarginsF(8, 8, 8, 8));

    // A button smaller than its image shrinks the image into the insets, keeping its shape.
    button.resize(30, 120);
    button.relayout();
    // 30 wide minus 8 inset on each side leaves 14, and the square image stays 14 by 14.
    EXPECT_EQ(button.imageFrame().size(), QSizeF(14, 14));
}
