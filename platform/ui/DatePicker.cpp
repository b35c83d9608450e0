/*
 * Draws and drives a one-month calendar grid that holds a single instant, date_, and the displayed
 * month, month_, kept as its first day. Taps and keys go through selectDay, which rewrites date_'s
 * day but keeps its time of day and then shows that day's month. The arrows and the wheel go
 * through showMonth, which only moves month_; both clamp to years 1 through 9999. The selected day
 * is read from date_ through a Calendar in the effective zone each time it is needed, and every
 * rectangle is recomputed from the widget's size, so paintEvent and mouseReleaseEvent always agree
 * on where things are.
 */
#include "platform/ui/DatePicker.h"

#include "platform/core/Calendar.h"
#include "platform/ui/Fonts.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

namespace tarvo {

namespace {

// Layout in widget points: the header row holds the title and the four arrows, the weekday row
// sits under it, and six rows of days fill the rest.
constexpr double kMargin = 12;
constexpr double kHeaderHeight = 48;
constexpr double kWeekdayHeight = 26;
constexpr double kArrowWidth = 34;
// The range that showMonth and selectDay clamp to.
const QDate kFirstDay(1, 1, 1);
const QDate kLastDay(9999, 12, 31);
const QColor kAccent(0x24, 0x86, 0xF8);
const QColor kSecondary(0xBE, 0xBE, 0xBE);

// QDate counts 1 BC as year -1; the calendar counts it as year 0.
int toCalendarYear(int qYear) { return qYear < 0 ? qYear + 1 : qYear; }
// The inverse of toCalendarYear: calendar year 0 becomes QDate year -1 and calendar year -1
// becomes -2, so a round trip gives the same year back. QDate has no year 0.
int toQYear(int calendarYear) { return calendarYear <= 0 ? calendarYear - 1 : calendarYear; }

// The calendar's components as a QDate, with the year shifted into QDate's numbering.
QDate dayOf(const DateComponents& c) { return QDate(toQYear(c.year), c.month, c.day); }

// Returns a null date for an invalid one so that callers can reject it; any other date is pinned
// to the supported range, so a date in year 10000 becomes 9999-12-31.
QDate clampDay(QDate d) {
    if (!d.isValid())
        return QDate();
    if (d < kFirstDay)
        return kFirstDay;
    if (d > kLastDay)
        return kLastDay;
    return d;
}

// Draws one or two chevrons pointing left or right at the centre of r, in the accent colour at
// alpha 80 when disabled. Each tip sits half the width w from the centre, and a doubled arrow is
// two copies shifted 3.5 points either side, 7 apart.
void drawChevron(QPainter& p, const QRectF& r, bool left, bool doubled, bool enabled) {
    QPen pen(enabled ? kAccent : QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 80), 2.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    const double h = 6.5, w = 4.0;
    auto one = [&](double dx) {
        QPainterPath path;
        const double tip = left ? c.x() - w / 2 + dx : c.x() + w / 2 + dx;
        const double back = left ? tip + w : tip - w;
        path.moveTo(back, c.y() - h);
        path.lineTo(tip, c.y());
        path.lineTo(back, c.y() + h);
        p.drawPath(path);
    };
    if (doubled) {
        one(-3.5);
        one(3.5);
    } else {
        one(0);
    }
}

} // namespace

DatePicker::DatePicker(QWidget* parent) : QWidget(parent), date_(Instant::now()), firstWeekday_(firstDayOfWeek()) {
    setObjectName(QStringLiteral("DatePicker"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // month_ falls back to 2000-01-01 only when the selected day is not a valid QDate.
    month_ = selectedDay().isValid() ? QDate(selectedDay().year(), selectedDay().month(), 1) : QDate(2000, 1, 1);
}

TimeZone DatePicker::effectiveTimeZone() const { return zone_ ? *zone_ : TimeZone::defaultZone(); }

// Read in the new zone, the same instant may fall on another day, so the displayed month follows
// it; date_ itself stays the same instant.
void DatePicker::setTimeZone(std::optional<TimeZone> zone) {
    zone_ = std::move(zone);
    showMonth(selectedDay());
}

QDate DatePicker::selectedDay() const {
    Calendar cal(effectiveTimeZone());
    return dayOf(cal.components(date_));
}

QDate DatePicker::today() const {
    Calendar cal(effectiveTimeZone());
    return dayOf(cal.components(Instant::now()));
}

void DatePicker::setDate(Instant date, bool animated) {
    Q_UNUSED(animated);
    if (!date.isValid())
        return;
    // Unlike selectDay, this emits no valueChanged.
    date_ = date;
    showMonth(selectedDay());
    update();
}

// Only month_ changes and the selection stays. An invalid date leaves everything as it is, and a
// date outside years 1 through 9999 shows the first or last month.
void DatePicker::showMonth(QDate anyDayOfMonth) {
    const QDate d = clampDay(anyDayOfMonth);
    if (!d.isValid())
        return;
    month_ = QDate(d.year(), d.month(), 1);
    update();
}

void DatePicker::selectDay(QDate day) {
    day = clampDay(day);
    if (!day.isValid())
        return;
    Calendar cal(effectiveTimeZone());
    // Starts from date_'s own components so that the hour, minute and second carry over; only the
    // year, month and day are replaced, with the year converted to the calendar's numbering.
    DateComponents c = cal.components(date_);
    c.year = toCalendarYear(day.year());
    c.month = day.month();
    c.day = day.day();
    Instant t = cal.dateFromComponents(c);
    if (dayOf(cal.components(t)) != day) {
        // That time of day does not exist on that day (a clock change): take the day's first instant.
        DateComponents noon{c.year, c.month, c.day, 12, 0, 0};
        // Noon is used as an hour that exists on the day, so startOfDay is given an instant inside
        // the right day.
        t = cal.startOfDay(cal.dateFromComponents(noon));
    }
    date_ = t;
    showMonth(day);
    // Emitted for every valid day, even one equal to the day already selected.
    emit valueChanged();
}

// 48 + 26 + six rows of 46 + 8 = 358, so the hint is a 358 by 358 square.
QSize DatePicker::sizeHint() const { return {358, static_cast<int>(kHeaderHeight + kWeekdayHeight + 6 * 46 + 8)}; }

// The inverse of gridRect and cellHeight: the grid is the height less 74 above and 4 below, split
// into six rows. For a cell height of 40 this gives 74 + 240 + 4 = 318, and gridRect then gives
// 318 - 78 = 240, or 40 per row.
int DatePicker::heightForCellHeight(double cellHeight) {
    return static_cast<int>(std::ceil(kHeaderHeight + kWeekdayHeight + 6 * cellHeight + 4));
}

// 74 + six rows of 32 = 266 points tall.
QSize DatePicker::minimumSizeHint() const { return {250, static_cast<int>(kHeaderHeight + kWeekdayHeight + 6 * 32)}; }

QRectF DatePicker::gridRect() const {
    const double top = kHeaderHeight + kWeekdayHeight;
    // The height is clamped at zero, so a widget shorter than the header gets empty cells rather
    // than negative ones.
    return QRectF(kMargin, top, width() - 2 * kMargin, std::max(0.0, height() - top - 4));
}

double DatePicker::cellHeight() const { return gridRect().height() / 6.0; }

QRectF DatePicker::dayCellRect(QDate day) const {
    if (!day.isValid() || day.year() != month_.year() || day.month() != month_.month())
        return {};
    const QRectF g = gridRect();
    // the columns start on the first day of the user's week (QDate: 1 Monday .. 7 Sunday)
    const int lead = (month_.dayOfWeek() % 7 + 1 - firstWeekday_ + 7) % 7;
    // lead is the count of blank cells before day 1; dayOfWeek() % 7 + 1 turns Monday..Sunday into
    // 2..7, 1, the Sunday-first numbering firstWeekday_ uses. For a month starting on a Wednesday
    // (3 becomes 4) with weeks starting on Sunday, lead is 3, and day 10 has index 12: row 1,
    // column 5. At most 6 blanks plus 31 days end at index 36, inside six rows.
    const int index = lead + day.day() - 1;
    const double cw = g.width() / 7.0;
    return QRectF(g.left() + (index % 7) * cw, g.top() + (index / 7) * cellHeight(), cw, cellHeight());
}

// The arrows are laid out right to left from the right margin, each kArrowWidth wide: next year,
// next month, previous month, previous year. At width 358 their left edges are 312, 278, 244 and
// 210.
QRectF DatePicker::nextYearButtonRect() const {
    return QRectF(width() - kMargin - kArrowWidth, 0, kArrowWidth, kHeaderHeight);
}
QRectF DatePicker::nextMonthButtonRect() const { return nextYearButtonRect().translated(-kArrowWidth, 0); }
QRectF DatePicker::previousMonthButtonRect() const { return nextMonthButtonRect().translated(-kArrowWidth, 0); }
QRectF DatePicker::previousYearButtonRect() const { return previousMonthButtonRect().translated(-kArrowWidth, 0); }

void DatePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Month and year.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Month names are always English, whatever the system locale, and the year is shown in the
    // calendar's numbering.
    const QString title =
        english.standaloneMonthName(month_.month()) + QLatin1Char(' ') + QString::number(toCalendarYear(month_.year()));
    p.setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 18));
    p.setPen(Qt::white);
    // The title ends where the previous-year arrow starts, and it is elided to fit so that it
    // never runs under the arrows.
    const QRectF titleRect(kMargin + 6, 0, previousYearButtonRect().left() - kMargin - 6, kHeaderHeight);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(title, Qt::ElideRight, static_cast<int>(titleRect.width())));

    const QDate prevMonth = month_.addMonths(-1);
    const QDate nextMonth = month_.addMonths(1);
    // The backward arrows are dimmed only on January of year 1, and the forward ones only on
    // December 9999, whose next month lies past kLastDay. A year arrow that would step beyond the
    // range is still drawn enabled; showMonth clamps it to the first or last month.
    drawChevron(p, previousYearButtonRect(), true, true, month_.addYears(-1).isValid() && month_ > kFirstDay);
    drawChevron(p, previousMonthButtonRect(), true, false, prevMonth.isValid() && month_ > kFirstDay);
    drawChevron(p, nextMonthButtonRect(), false, false, nextMonth.isValid() && nextMonth <= kLastDay);
    drawChevron(p, nextYearButtonRect(), false, true, nextMonth.isValid() && nextMonth <= kLastDay);

    // Weekday names, from the first day of the user's week.
    const QRectF g = gridRect();
    const double cw = g.width() / 7.0;
    p.setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 12));
    p.setPen(kSecondary);
    // Sunday comes first, matching firstWeekday_'s numbering, so (firstWeekday_ - 1 + i) % 7 names
    // column i; with firstWeekday_ 2 the row starts at MON.
    static const char* const names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (int i = 0; i < 7; ++i) {
        p.drawText(QRectF(g.left() + i * cw, kHeaderHeight, cw, kWeekdayHeight), Qt::AlignCenter,
                   QString::fromLatin1(names[(firstWeekday_ - 1 + i) % 7]));
    }

    // Days.
    const QDate selected = selectedDay();
    const QDate now = today();
    const QFont dayFont = Fonts::font(QStringLiteral("AvenirNext-Medium"), 19);
    const QFont strongFont = Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 19);
    for (int d = 1; d <= month_.daysInMonth(); ++d) {
        const QDate day(month_.year(), month_.month(), d);
        const QRectF cell = dayCellRect(day);
        // The selected day takes precedence over today when they coincide. Only days of this month
        // are drawn, so the leading and trailing cells stay blank.
        if (day == selected) {
            // A plain filled disc; the arrow keys act on it, so it needs no focus ring of its own.
            const double r = std::min({cell.width(), cell.height(), 48.0}) / 2.0 - 2.0;
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawEllipse(cell.center(), r, r);
            p.setFont(strongFont);
            p.setPen(Qt::white);
        } else if (day == now) {
            p.setFont(strongFont);
            p.setPen(kAccent);
        } else {
            p.setFont(dayFont);
            p.setPen(Qt::white);
        }
        p.drawText(cell, Qt::AlignCenter, QString::number(d));
    }
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    // A press only records where it started; all action happens on release.
    pressed_ = true;
    pressPos_ = event->position();
    event->accept();
}

void DatePicker::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    pressed_ = false;
    const QPointF pos = event->position();
    // A release more than 12 points (Manhattan distance) from its press counts as a drag and does
    // nothing.
    if ((pos - pressPos_).manhattanLength() > 12)
        return;
    // The arrow rectangles lie in the header above the grid, so checking them first never hides a
    // day cell.
    if (previousMonthButtonRect().contains(pos)) {
        showMonth(month_.addMonths(-1));
    } else if (nextMonthButtonRect().contains(pos)) {
        showMonth(month_.addMonths(1));
    } else if (previousYearButtonRect().contains(pos)) {
        showMonth(month_.addYears(-1));
    } else if (nextYearButtonRect().contains(pos)) {
        showMonth(month_.addYears(1));
    } else {
        // Only days of the displayed month have cells, so a tap on a blank cell or outside the
        // grid selects nothing.
        for (int d = 1; d <= month_.daysInMonth(); ++d) {
            const QDate day(month_.year(), month_.month(), d);
            if (dayCellRect(day).contains(pos)) {
                selectDay(day);
                break;
            }
        }
    }
    event->accept();
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    // Each key computes a target from the selected day and hands it to selectDay, which clamps it
    // and keeps the time of day. QDate's addMonths and addYears pull a missing day back to the
    // month's last day, so Page Up from March 31 lands on the last day of February.
    const QDate sel = selectedDay();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        selectDay(sel.addDays(-1));
        break;
    case Qt::Key_Right:
        selectDay(sel.addDays(1));
        break;
    case Qt::Key_Up:
        selectDay(sel.addDays(-7));
        break;
    case Qt::Key_Down:
        selectDay(sel.addDays(7));
        break;
    case Qt::Key_PageUp:
        selectDay(shift ? sel.addYears(-1) : sel.addMonths(-1));
        break;
    case Qt::Key_PageDown:
        selectDay(shift ? sel.addYears(1) : sel.addMonths(1));
        break;
    default:
        // Other keys go on to QWidget and are not accepted here.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DatePicker::wheelEvent(QWheelEvent* event) {
    // Only the vertical wheel is read, moving one month per event whatever the delta's size; a
    // positive delta goes back a month. The event is accepted either way.
    const int dy = event->angleDelta().y();
    if (dy > 0)
        showMonth(month_.addMonths(-1));
    if (dy < 0)
        showMonth(month_.addMonths(1));
    event->accept();
}

} // namespace tarvo
