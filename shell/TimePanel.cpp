/*
 * Drives a panel of optional widgets (slider, day arrows, now button, body switch, date button and
 * readout labels) from one TimeSelection. Each action changes the selection and calls changed,
 * which rewrites the time and date texts and the readouts, moves the slider unless the slider made
 * the change, and emits timeChanged with the kind of change. start resets the panel to now and to
 * the sun, applies the place's time zone, creates the minute ticker once and follows changes to
 * the time format preference. Position, rise and set come from dayModel_ for the current body
 * object, the sun or the moon.
 */
#include "shell/TimePanel.h"

#include "astronomy/AstroUtilities.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/ui/Button.h"
#include "platform/ui/MinuteTicker.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "services/SelectedPlace.h"
#include "services/TRAnalytics.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRLocation.h"
#include "services/TRSettingsManager.h"
#include "shell/LocationScreenServices.h"

#include <QLabel>
#include <cmath>

namespace tarvo {

namespace {

DateFormatter dateFormatterFor(const std::string& pattern) {
    // An empty pattern falls back to the short date style.
    return pattern.empty() ? DateFormatter::shortDateStyle() : DateFormatter(pattern);
}

// A formatter of the panel's own: the shared preferred one would carry every screen's zone.
std::shared_ptr<DateFormatter> preferredTimeFormatter() {
    return std::make_shared<DateFormatter>(
        *TRDateFormatterProvider::preferredTimeFormatter(LocationScreenServices::settingsManager()));
}

void setText(QLabel* label, const QString& text) {
    // Null labels are skipped, so any readout part may be left out of the panel.
    if (label)
        label->setText(text);
}

} // namespace

TimePanel::TimePanel(Parts parts, Options options, const SelectedPlace& place, QObject* owner)
    : QObject(owner), parts_(parts), options_(std::move(options)), place_(place), time_([this] { return now(); }),
      bodyObject_(std::make_shared<SunObject>()), timeFormatter_(preferredTimeFormatter()),
      dateFormatter_(dateFormatterFor(options_.datePattern)) {
    // Buttons that are absent are simply not connected; every part is optional.
    auto connectButton = [this](Button* button, auto action) {
        if (button)
            connect(button, &Button::clicked, this, action);
    };
    if (parts_.slider)
        connect(parts_.slider, &TimeOfDaySlider::minuteChanged, this, [this] { sliderMoved(); });
    connectButton(parts_.previousDay, [this] { stepDays(-1); });
    connectButton(parts_.nextDay, [this] { stepDays(1); });
    connectButton(parts_.nowButton, [this] { showNow(); });
    connectButton(parts_.bodySwitch, [this] { switchBody(); });
    connectButton(parts_.dateButton, [this] { emit dateButtonPressed(); });
    showBody();
}

TimePanel::~TimePanel() = default;

// The selection calls this through a lambda each time it needs the time, so a clock set on the
// panel takes effect after construction too.
Instant TimePanel::now() const { return clock_ ? clock_() : ScreenClock::now(); }

void TimePanel::start() {
    // A fresh selection discards any chosen day or time, and both formatters are rebuilt, so a
    // second start begins from now with the current format preference.
    time_ = TimeSelection([this] { return now(); }, Calendar(TimeZone::defaultZone())); // following now
    timeFormatter_ = preferredTimeFormatter();
    dateFormatter_ = dateFormatterFor(options_.datePattern);
    if (body_ != SkyObjectTypeSun) {
        body_ = SkyObjectTypeSun;
        bodyObject_ = std::make_shared<SunObject>();
    }
    showBody();
    // Without a zone for the place, the formatters and the selection keep the process default zone
    // set above.
    if (const auto zone = place_.timeZone()) {
        timeFormatter_->setTimeZone(*zone);
        dateFormatter_.setTimeZone(*zone);
        time_.setTimeZone(*zone);
    }
    time_.showNow();
    // The ticker is created only once, so a repeated start does not connect a second minute
    // signal.
    if (!ticker_) {
        ticker_ = new MinuteTicker(this);
        connect(ticker_, &MinuteTicker::minutePassed, this, [this] { clockAdvanced(); });
    }
    // The guarded pointer turns notices that arrive after the panel is gone into no-ops;
    // keepTimeZoneOf carries the current zone into the new formatter, so a format change does not
    // reset it to the default zone.
    QPointer<TimePanel> self(this);
    formatObservation_ = NotificationCenter::defaultCenter().addObserver(
        TRTimeFormatPreferenceChangedNotification, [self](const Notification&) {
            if (!self)
                return;
            auto formatter = preferredTimeFormatter();
            formatter->keepTimeZoneOf(self->timeFormatter_.get());
            self->timeFormatter_ = std::move(formatter);
            self->changed(Change::Format);
        });
    changed(Change::Now);
}

Instant TimePanel::atTimeOfDay(Instant day, int hour, int minute) const {
    // Keeps the year, month and day of `day` in the selection's calendar and sets the clock time:
    // a day at 15:42:10 with 6 and 30 gives 06:30:00 of that day.
    DateComponents c = time_.calendar().components(day);
    c.hour = hour;
    c.minute = minute;
    c.second = 0;
    return time_.calendar().dateFromComponents(c);
}

// ---- actions

void TimePanel::sliderMoved() {
    if (!parts_.slider)
        return;
    // The nearest minute, never past the shown day's last minute: the slider's end stays on the day shown.
    time_.setMinuteOfDay(time_.day(), parts_.slider->minuteOfDay());
    changed(Change::Minute);
}

void TimePanel::stepDays(int days) {
    // The event is chosen by sign; a step of zero is logged as incremented.
    TRAnalytics::logEvent(days < 0 ? "Decremented_date" : "Incremented_date", options_.screenName);
    time_.stepDays(days); // following now goes on, on the other day
    changed(Change::Day);
}

void TimePanel::showNow() {
    TRAnalytics::logEvent("Jumped_to_'now'", options_.screenName);
    time_.showNow();
    changed(Change::Now);
}

void TimePanel::pickDay(Instant day) {
    // NaN or infinite instants are ignored, without being logged.
    if (!std::isfinite(day.secondsSince1970()))
        return;
    TRAnalytics::logEvent("Selected_new_date", options_.screenName, {{"New_date", dateFormatter_.stringFromDate(day)}});
    // The picker names its day in the process default zone; the hour and minute stay those shown.
    const DateComponents picked = Calendar(TimeZone::defaultZone()).components(day);
    // Only the date is carried over: the year, month and day read in the default zone are rebuilt
    // at noon in the panel's own calendar, so that the picker and the place name the same date
    // even when their zones differ.
    time_.pickDay(time_.calendar().dateFromComponents({picked.year, picked.month, picked.day, 12, 0, 0}));
    changed(Change::Day);
}

void TimePanel::showInstant(Instant instant) {
    if (!std::isfinite(instant.secondsSince1970()))
        return;
    time_.setInstant(instant);
    changed(Change::Instant);
}

void TimePanel::switchBody() {
    // Anything other than the sun switches to the moon; the moon switches back to the sun.
    const bool toMoon = body_ == SkyObjectTypeSun;
    TRAnalytics::logEvent(toMoon ? "Switched_to_moon_view" : "Switched_to_sun_view", options_.screenName);
    body_ = toMoon ? SkyObjectTypeMoon : SkyObjectTypeSun;
    if (toMoon)
        bodyObject_ = std::make_shared<MoonObject>();
    else
        bodyObject_ = std::make_shared<SunObject>();
    showBody();
    // The time and date texts do not depend on the body, so only the readouts are rewritten; no
    // timeChanged is emitted, and listeners learn of the switch through bodyChanged.
    writeReadouts();
    emit bodyChanged(body_);
}

void TimePanel::setTimeZone(const TimeZone& zone) {
    timeFormatter_->setTimeZone(zone);
    dateFormatter_.setTimeZone(zone);
    // Following now: the new place's now, the days stepped counted from its today; a chosen time
    // keeps its date and clock time in the new zone (TimeSelection holds the rule).
    time_.setTimeZone(zone);
    changed(Change::Zone);
}

bool TimePanel::clockAdvanced() {
    // When the selection reports nothing to advance, nothing is redrawn and false is returned.
    if (!time_.clockAdvanced())
        return false;
    changed(Change::Clock);
    return true;
}

// ---- what is shown

void TimePanel::changed(Change change) {
    refresh();
    // The slider follows the time; only its own move leaves it where the hand put it.
    if (parts_.slider && change != Change::Minute)
        parts_.slider->setMinute(time_.minuteOfDay());
    emit timeChanged(change);
}

void TimePanel::refresh() {
    setText(parts_.time, QString::fromStdString(timeFormatter_->stringFromDate(time_.instant())));
    if (parts_.dateButton)
        parts_.dateButton->setTitle(QString::fromStdString(dateFormatter_.stringFromDate(time_.instant())));
    writeReadouts();
}

QString TimePanel::timeText(Instant t, bool compact) const {
    QString text = QString::fromStdString(timeFormatter_->stringFromDate(t));
    return compact ? text.remove(QLatin1Char(' ')) : text;
}

void TimePanel::writeReadouts() {
    // Cleared first, so a missing place or a body that does not rise leaves the readout empty
    // rather than showing old values.
    readout_ = {};
    if (const auto& place = place_.place()) {
        const Location& fix = place->clLocation();
        dayModel_->update(bodyObject_, fix, time_.calendar(), time_.instant());
        readout_.position = dayModel_->position();
        if (const auto& rise = dayModel_->rise())
            readout_.rise = rise->time();
        if (const auto& set = dayModel_->set())
            readout_.set = set->time();
        // With this option on, both coordinates within 1e-6 degrees of zero count as the place
        // that has no position.
        if (options_.noRiseSetAtZeroZero && std::fabs(fix.latitude()) < 1e-6 && std::fabs(fix.longitude()) < 1e-6) {
            // no rise or set at the position of "no position", rather than the times of a real place
            readout_.rise.reset();
            readout_.set.reset();
        }
    } else {
        dayModel_->clear();
    }
    std::optional<double> altitude;
    std::optional<double> azimuth;
    if (readout_.position) {
        // With apparentAltitude set, the altitude shown is the one
        // AstroUtilities::apparentAltitude computes from the model's altitude.
        altitude = options_.apparentAltitude ? AstroUtilities::apparentAltitude(readout_.position->altitude())
                                             : readout_.position->altitude();
        azimuth = readout_.position->azimuth();
    }
    setText(parts_.altitude, QString::fromStdString(degreesReadout(altitude)));
    setText(parts_.azimuth, QString::fromStdString(degreesReadout(azimuth)));
    auto eventText = [this](const std::optional<Instant>& t) {
        // A missing rise or set shows kNoReadout; the compact form removes spaces, so "6:42 AM"
        // becomes "6:42AM".
        return t ? timeText(*t, options_.compactRiseSet) : QString::fromLatin1(kNoReadout);
    };
    setText(parts_.rise, eventText(readout_.rise));
    setText(parts_.set, eventText(readout_.set));
}

void TimePanel::showBody() {
    if (!parts_.bodySwitch)
        return;
    // The switch shows the body currently on display, and the imageName property records which
    // icon was set.
    const char* name = body_ == SkyObjectTypeMoon ? kImageMoonSelectedIcon : kImageSunSelectedIcon;
    parts_.bodySwitch->setImage(AssetCatalog::icon(QString::fromLatin1(name)), Button::ControlState::Normal,
                                options_.bodyIconSize);
    parts_.bodySwitch->setProperty("imageName", QString::fromLatin1(name));
}

} // namespace tarvo
