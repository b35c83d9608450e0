/*
 * Draws two five-row wheels, hours on the left and minutes on the right, and turns them from the
 * mouse wheel, clicks and arrow keys. Every user input goes through turnWheel, which wraps the
 * value, repaints and emits valueChanged, while setTime and setDate change the value without
 * emitting. date() turns the shown hour and minute into an instant through todayAt, which keeps
 * today's date from the current moment.
 */
#include "events/TimeOfDayPicker.h"

#include "platform/core/Calendar.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/TRColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace tarvo {

namespace {
constexpr int kVisibleRows = 5;
// The extra `+ modulus` keeps negative inputs in range, because C++ `%` keeps the dividend's sign:
// wrap(-1, 24) = ((-1 % 24) + 24) % 24 = 23.
int wrap(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }
} // namespace

TimeOfDayPicker::TimeOfDayPicker(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TimeOfDayPicker"));
    setFocusPolicy(Qt::StrongFocus);
    // Uses the hint's 150 px so that each of the five rows keeps at least 30 px.
    setMinimumHeight(sizeHint().height());
}

Instant TimeOfDayPicker::date() const { return todayAt(hour_, minute_); }

Instant TimeOfDayPicker::todayAt(int hour, int minute) {
    const Calendar calendar;
    // Today's date comes from the current moment and only the time fields are replaced; zeroing
    // the seconds makes two calls within the same minute give the same instant.
    DateComponents c = calendar.components(Instant::now());
    c.hour = hour;
    c.minute = minute;
    c.second = 0;
    return calendar.dateFromComponents(c);
}

void TimeOfDayPicker::setDate(Instant date) {
    // An invalid instant leaves the shown time as it was.
    if (!date.isValid())
        return;
    const DateComponents c = Calendar().components(date);
    setTime(c.hour, c.minute);
}

void TimeOfDayPicker::setTime(int hour, int minute) {
    // Out-of-range input wraps rather than clamps, e.g. setTime(25, 61) shows 01:01; no
    // valueChanged is emitted here.
    hour_ = wrap(hour, 24);
    minute_ = wrap(minute, 60);
    update();
}

void TimeOfDayPicker::turnWheel(int column, int steps) {
    // Zero steps neither repaints nor emits, so a click on the centre row or a sub-notch wheel
    // delta changes nothing.
    if (steps == 0)
        return;
    if (column == 0)
        hour_ = wrap(hour_ + steps, 24);
    else
        minute_ = wrap(minute_ + steps, 60);
    update();
    emit valueChanged();
}

QString TimeOfDayPicker::hourText(int hour) const {
    if (uses24Hour_)
        return QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
    // Maps 0 to "12 am", 12 to "12 pm" and 13 to "1 pm".
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1 %2").arg(twelve).arg(hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

int TimeOfDayPicker::columnAt(double x) const { return x < width() / 2.0 ? 0 : 1; }

void TimeOfDayPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    fillRoundedPanel(p, QRectF(rect()), 10, colorWithHex(TRPalette::kNavy));
    // The band covers the middle row (row 2 of 0 to 4), which shows the current value.
    const double rowHeight = height() / double(kVisibleRows);
    const QRectF band(6, rowHeight * 2, width() - 12, rowHeight);
    fillRoundedPanel(p, band, 8, colorWithHex(TRPalette::kPanel));
    for (int column = 0; column < 2; ++column) {
        const double x = column == 0 ? 0 : width() / 2.0;
        for (int row = 0; row < kVisibleRows; ++row) {
            // Offsets run from -2 to 2, so the rows above the centre show earlier values and the
            // rows below show later ones, each wrapped like the value itself.
            const int offset = row - kVisibleRows / 2;
            const QString text = column == 0
                                     ? hourText(wrap(hour_ + offset, 24))
                                     : QStringLiteral("%1").arg(wrap(minute_ + offset, 60), 2, 10, QLatin1Char('0'));
            const bool centre = offset == 0;
            p.setFont(Fonts::font(centre ? QStringLiteral("AvenirNext-DemiBold") : QStringLiteral("AvenirNext-Regular"),
                                  centre ? 20 : 16));
            QColor color = centre ? QColor(Qt::white) : colorWithHex(TRPalette::kMoon);
            // The outer rows fade more than the inner ones: 0.45 opacity at offset ±2 and 0.75 at
            // ±1.
            if (!centre)
                color.setAlphaF(offset == -2 || offset == 2 ? 0.45 : 0.75);
            if (centre && hasFocus() && column == focusedColumn_)
                color = colorWithHex(TRPalette::kSun);
            p.setPen(color);
            p.drawText(QRectF(x, row * rowHeight, width() / 2.0, rowHeight), Qt::AlignCenter, text);
        }
    }
}

void TimeOfDayPicker::wheelEvent(QWheelEvent* event) {
    // One standard notch is 120 units, so a smaller high-resolution delta truncates to 0 and is
    // dropped. The sign is flipped so that a positive delta moves towards the earlier values shown
    // above the centre.
    const int steps = event->angleDelta().y() / 120;
    turnWheel(columnAt(event->position().x()), -steps);
    event->accept();
}

void TimeOfDayPicker::mousePressEvent(QMouseEvent* event) {
    const int column = columnAt(event->position().x());
    focusedColumn_ = column;
    const double rowHeight = height() / double(kVisibleRows);
    // The clicked row's offset becomes the step count, so the clicked value moves to the centre.
    // For example, with a height of 150 and y = 100, row 3 gives +1.
    const int row = static_cast<int>(event->position().y() / rowHeight);
    turnWheel(column, row - kVisibleRows / 2);
    setFocus(Qt::MouseFocusReason);
    update();
    event->accept();
}

void TimeOfDayPicker::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        // Up moves towards the earlier values shown above the centre, matching the mouse wheel's
        // direction.
        turnWheel(focusedColumn_, -1);
        break;
    case Qt::Key_Down:
        turnWheel(focusedColumn_, 1);
        break;
    case Qt::Key_Left:
        focusedColumn_ = 0;
        update();
        break;
    case Qt::Key_Right:
        focusedColumn_ = 1;
        update();
        break;
    default:
        // Unhandled keys, Tab among them, go to QWidget and are not accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace tarvo
