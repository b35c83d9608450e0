/*
 * Lays out the full-screen day picker: a title, a summary line, a rounded calendar panel and the
 * Cancel, Today and Go buttons. It wires those buttons and the keys to the delegate. The summary
 * follows every valueChanged of the DatePicker. On appearing, the picker moves to currentDate_
 * when one is set. Go turns the picked date into the start of its day in the default zone and
 * reports it, Cancel reports cancelling, and both then dismiss the screen.
 */
#include "shell/DateSelectionViewController.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/core/Calendar.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/Storyboard.h"
#include "services/DateFormatter.h"
#include "services/TRAnalytics.h"
#include "shell/LocationPopupStyle.h"
#include "platform/ui/TRColors.h"
#include "shell/TRDesignableButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneDateViewController, DateSelectionViewController);

namespace {

// Caps the picker's height through heightForCellHeight, so tall windows do not stretch cells past
// 52.
constexpr double kMaxCellHeight = 52;

class CalendarPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Paints the panel as a rounded rectangle with radius 14, filled with the palette's panel
        // colour.
        fillRoundedPanel(p, QRectF(rect()), 14, colorWithHex(TRPalette::kPanel));
    }
};

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text, so a title or date is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

} // namespace

DateSelectionViewController::DateSelectionViewController(QWidget* parent) : ViewController(parent) {
    setObjectName(QStringLiteral("DateViewController"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorWithHex(TRPalette::kNavy));
    setPalette(pal);
    // Strong focus lets the screen receive Return and Esc in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);

    // One centred column: the title, the month grid and the buttons right under it. The grid takes
    // what the window leaves (its cells at least 44 points tall on a 320 x 568 screen, at most
    // kMaxCellHeight), and what is left over goes above and below the column, not between its parts.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 14);
    column->setSpacing(0);
    // This stretch and the one added after the buttons split the leftover height equally above and
    // below the column.
    column->addStretch(1);

    auto* title = makeLabel(QStringLiteral("Select a Date"), Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 22),
                            Qt::white, this);
    title->setObjectName(QStringLiteral("DateTitleLabel"));
    column->addWidget(title);
    column->addSpacing(2);
    summaryLabel_ = makeLabel(QString(), Fonts::font(QStringLiteral("AvenirNext-Medium"), 16),
                              colorWithHex(TRPalette::kMoon), this);
    summaryLabel_->setObjectName(QStringLiteral("DateSummaryLabel"));
    column->addWidget(summaryLabel_);
    column->addSpacing(10);

    auto* panel = new CalendarPanel(this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(6, 4, 6, 8);
    datePicker_ = new DatePicker(panel);
    datePicker_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    datePicker_->setMaximumHeight(DatePicker::heightForCellHeight(kMaxCellHeight));
    panelLayout->addWidget(datePicker_);
    // The panel's cap is the picker's cap plus the panel's 4 top and 8 bottom margins, so the
    // panel never grows past its picker.
    panel->setMaximumHeight(datePicker_->maximumHeight() + 4 + 8);
    // A stretch of 100 against the outer stretches of 1 gives the grid nearly all the spare height
    // until it reaches its cap.
    column->addWidget(panel, 100);
    column->addSpacing(12);

    // The popups' button style: secondary actions outlined in blue, the confirming one filled.
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    cancelButton_ = locationpopupstyle::makeActionButton(QStringLiteral("Cancel"), false, this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    todayButton_ = locationpopupstyle::makeActionButton(QStringLiteral("Today"), false, this);
    todayButton_->setObjectName(QStringLiteral("TodayButton"));
    goButton_ = locationpopupstyle::makeActionButton(QStringLiteral("Go"), true, this);
    goButton_->setObjectName(QStringLiteral("GoButton"));
    row->addWidget(cancelButton_, 1);
    row->addWidget(todayButton_, 1);
    row->addWidget(goButton_, 1);
    column->addLayout(row);
    column->addStretch(1);

    connect(todayButton_, &Button::clicked, this, &DateSelectionViewController::todayButtonAction);
    connect(goButton_, &Button::clicked, this, &DateSelectionViewController::goButtonAction);
    connect(cancelButton_, &Button::clicked, this, &DateSelectionViewController::cancelButtonAction);
    connect(datePicker_, &DatePicker::valueChanged, this, &DateSelectionViewController::updateSummary);
    // Filled once here, so the label is not empty before the first valueChanged.
    updateSummary();
}

DateSelectionViewControllerDelegate* DateSelectionViewController::delegate() const { return delegate_.get(); }

void DateSelectionViewController::setDelegate(DateSelectionViewControllerDelegate* delegate) {
    delegate_.set(delegate);
}

void DateSelectionViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Only a set currentDate_ moves the picker; the summary is refreshed either way.
    if (currentDate_)
        datePicker_->setDate(*currentDate_, false);
    updateSummary();
}

void DateSelectionViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    datePicker_->setFocus(Qt::OtherFocusReason);
}

void DateSelectionViewController::todayButtonAction() {
    // Today reads the system time directly, not any injected clock.
    datePicker_->setDate(Instant::now(), true);
    updateSummary();
}

Instant DateSelectionViewController::startOfPickedDay(Instant instant) {
    Calendar calendar(TimeZone::defaultZone());
    const DateComponents c = calendar.components(instant);
    // The day's first instant: 00:00, or the end of the gap when the clocks skip midnight.
    DateComponents noon;
    noon.year = c.year;
    noon.month = c.month;
    noon.day = c.day;
    noon.hour = 12;
    return calendar.startOfDay(calendar.dateFromComponents(noon));
}

void DateSelectionViewController::goButtonAction() {
    const Instant picked = startOfPickedDay(datePicker_->date());
    // Without a delegate the pick is dropped, but the screen still closes.
    if (DateSelectionViewControllerDelegate* d = delegate())
        d->dateSelectionViewController(this, picked);
    dismissViewControllerAnimated(true);
}

void DateSelectionViewController::cancelButtonAction() {
    if (DateSelectionViewControllerDelegate* d = delegate())
        d->dateSelectionViewControllerDidCancel(this);
    dismissViewControllerAnimated(true);
}

void DateSelectionViewController::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the key stops it from going on to the parent widgets.
        event->accept();
        goButtonAction();
        return;
    case Qt::Key_Escape:
        event->accept();
        cancelButtonAction();
        return;
    default:
        // Other keys, such as the arrows, go to the base class.
        ViewController::keyPressEvent(event);
    }
}

void DateSelectionViewController::updateSummary() {
    // the picked day as the user's formats write a date in full, as the date buttons do in short
    DateFormatter format = DateFormatter::fullDateStyle();
    // The formatter uses the picker's own zone, so the summary names the same day the grid
    // highlights.
    format.setTimeZone(datePicker_->effectiveTimeZone());
    summaryLabel_->setText(QString::fromStdString(format.stringFromDate(datePicker_->date())));
}

void presentDateSelection(ViewController* screen, DateSelectionViewControllerDelegate* delegate, Instant shown,
                          const char* screenName) {
    // Logs before building the picker, so an open is counted even when the scene cannot be
    // created.
    TRAnalytics::logEvent("Opened_date_selector", screenName);
    auto* picker = Storyboard::named(QString::fromLatin1(kStoryboardMain))
                       ->instantiate<DateSelectionViewController>(QString::fromLatin1(kSceneDateViewController));
    if (!picker)
        return;
    picker->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    picker->setDelegate(delegate);
    picker->setCurrentDate(shown);
    screen->presentViewController(picker, true);
}

} // namespace tarvo
