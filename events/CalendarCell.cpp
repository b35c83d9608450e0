/*
 * Lays out and paints one row of the sun or moon calendar: a date on the left, rise and set times
 * on the right and, in cells made with a phase, a phase picture between them.
 * CalendarColumns::forWidth computes the rectangles from the cell's size, and resizeEvent applies
 * them. fitTimeTexts shrinks the time fonts until each text fits its column, and setTimeTexts runs
 * it again after new text arrives. Four registered subclasses fix the alternate-row flag that
 * paintEvent uses for the background.
 */
#include "events/CalendarCell.h"

#include "events/EventScreenSupport.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TRColors.h"

#include <QPainter>
#include <algorithm>

namespace tarvo {

namespace {
// Four prototypes: by body, and by the parity of the row in its month.
class SunCalendarCellOne : public SunCalendarCell {
public:
    // false marks a plain row and true an alternate one. The Two prototypes are the alternate
    // rows.
    SunCalendarCellOne() : SunCalendarCell(false) {}
};
class SunCalendarCellTwo : public SunCalendarCell {
public:
    SunCalendarCellTwo() : SunCalendarCell(true) {}
};
class MoonCalendarCellOne : public MoonCalendarCell {
public:
    MoonCalendarCellOne() : MoonCalendarCell(false) {}
};
class MoonCalendarCellTwo : public MoonCalendarCell {
public:
    MoonCalendarCellTwo() : MoonCalendarCell(true) {}
};
} // namespace

TARVO_REGISTER_CELL(kStoryboardMain, kCellSunCalendarOne, SunCalendarCellOne);
TARVO_REGISTER_CELL(kStoryboardMain, kCellSunCalendarTwo, SunCalendarCellTwo);
TARVO_REGISTER_CELL(kStoryboardMain, kCellMoonCalendarOne, MoonCalendarCellOne);
TARVO_REGISTER_CELL(kStoryboardMain, kCellMoonCalendarTwo, MoonCalendarCellTwo);

// Worked example: width 375, height 44, with phase. timeWidth = clamp(85, 68, 84) = 84, set starts
// at x 275 and rise at 191, and the phase is 34 square at x 143, y 5. The date then runs from 16
// to 135 (width 119).
CalendarColumns CalendarColumns::forWidth(int width, int height, bool hasPhase) {
    // Date on the left; the two times share the right part; the phase picture sits between.
    // On a narrow screen the time columns give up their spare room first, never the date.
    const int inset = 16;
    const int timeWidth = std::clamp((width - 2 * inset) / 4, 68, 84);
    CalendarColumns c;
    c.set = QRect(width - inset - timeWidth, 0, timeWidth, height);
    c.rise = QRect(c.set.left() - timeWidth, 0, timeWidth, height);
    // Short rows shrink the picture; for example, height 30 gives side 22.
    const int phaseSide = std::min(34, height - 8);
    // Below 340 wide the gap drops to 6. At width 320 that leaves a date width of 96.
    const int phaseGap = width < 340 ? 6 : 14;
    c.phase = hasPhase ? QRect(c.rise.left() - phaseSide - phaseGap, (height - phaseSide) / 2, phaseSide, phaseSide)
                       : QRect();
    const int dateRight = hasPhase ? c.phase.left() - 8 : c.rise.left() - 8;
    // The width is floored at 0, so a very narrow cell gives an empty date rectangle rather than a
    // negative one.
    c.date = QRect(inset, 0, std::max(0, dateRight - inset), height);
    return c;
}

CalendarCell::CalendarCell(bool alternate, bool hasPhase) : alternate_(alternate) {
    using eventscreens::makeLabel;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Lato's figures are tabular, so the times line up from row to row.
    dateLabel_ = makeLabel(this, "dateLabel", QStringLiteral("AvenirNext-Medium"), 17, Qt::white, left);
    riseLabel_ = makeLabel(this, "riseLabel", QStringLiteral("AvenirNext-DemiBold"), 17, Qt::white, right);
    setLabel_ = makeLabel(this, "setLabel", QStringLiteral("AvenirNext-DemiBold"), 17, Qt::white, right);
    transitLabel_ =
        makeLabel(this, "transitLabel", QStringLiteral("AvenirNext-Medium"), 15, colorWithHex(TRPalette::kMoon), right);
    // Starts hidden, and resizeEvent never positions it.
    transitLabel_->hide();
    if (hasPhase) {
        phase_ = new QLabel(this);
        phase_->setObjectName(QStringLiteral("phaseImageView"));
        phase_->setAlignment(Qt::AlignCenter);
    }
}

void CalendarCell::setIsToday(bool today) {
    QPalette p = dateLabel_->palette();
    p.setColor(QPalette::WindowText, today ? colorWithHex(TRPalette::kBlue) : QColor(Qt::white));
    dateLabel_->setPalette(p);
    // Today's date is drawn bold and in blue; other dates are medium weight and white.
    dateLabel_->setFont(
        Fonts::font(today ? QStringLiteral("AvenirNext-Bold") : QStringLiteral("AvenirNext-Medium"), 17));
}

void CalendarCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const CalendarColumns c = CalendarColumns::forWidth(width(), height(), phase_ != nullptr);
    dateLabel_->setGeometry(c.date);
    riseLabel_->setGeometry(c.rise);
    setLabel_->setGeometry(c.set);
    if (phase_)
        phase_->setGeometry(c.phase);
    // Runs after the geometry is set, because the room available depends on the new label widths.
    fitTimeTexts();
}

void CalendarCell::setTimeTexts(const QString& rise, const QString& set) {
    riseLabel_->setText(rise);
    setLabel_->setText(set);
    fitTimeTexts();
}

void CalendarCell::fitTimeTexts() {
    constexpr int kFullSize = 17;
    constexpr int kSmallestSize = 9;
    for (QLabel* label : {riseLabel_, setLabel_}) {
        // Two units are kept spare inside each label.
        const int room = label->width() - 2;
        int size = kFullSize;
        QFont font = Fonts::font(QStringLiteral("AvenirNext-DemiBold"), size);
        // Steps down one point at a time from 17. A text still too wide at 9 stays at 9 and may
        // overflow.
        while (size > kSmallestSize && QFontMetrics(font).horizontalAdvance(label->text()) > room)
            font = Fonts::font(QStringLiteral("AvenirNext-DemiBold"), --size);
        // The font is set only when it changed, so repeated fits on the same text do nothing.
        if (label->font() != font)
            label->setFont(font);
    }
}

void CalendarCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Alternate rows are a shade lighter than the screen, so a row reads across at a glance.
    p.fillRect(rect(), alternate_ ? QColor(0x15, 0x27, 0x3C) : colorWithHex(TRPalette::kNavy));
}

} // namespace tarvo
