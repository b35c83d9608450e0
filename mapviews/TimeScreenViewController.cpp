#include "mapviews/TimeScreenViewController.h"

#include "platform/assets/AssetCatalog.h"
#include "services/TRAnalytics.h"
#include "shell/EphemerisPageOpening.h"

namespace tarvo {

TimeScreenViewController::TimeScreenViewController(const char* screenName, const char* detailsIcon, QWidget* parent)
    : ViewController(parent), screenName_(screenName), detailsIcon_(detailsIcon) {}

void TimeScreenViewController::makeTimePanel(TimePanel::Options options) {
    options.screenName = screenName_;
    timePanel_ =
        new TimePanel({timeSlider_, decrementDateButton_, incrementDateButton_, selectedDateButton_, nowButton_,
                       sunMoonSwitch_, selectedTimeLabel_, elevationLabel_, angleLabel_, riseTimeLabel_, setTimeLabel_},
                      std::move(options), place_, this);
    connect(timePanel_, &TimePanel::timeChanged, this, [this](TimePanel::Change change) { timeChanged(change); });
    connect(timePanel_, &TimePanel::bodyChanged, this, [this] { bodyChanged(); });
    connect(timePanel_, &TimePanel::dateButtonPressed, this, [this] { dateButtonPressed(); });
}

void TimeScreenViewController::dateButtonPressed() { presentDateSelection(this, this, selectedDate(), screenName_); }

void TimeScreenViewController::dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate) {
    timePanel_->pickDay(didSelectDate);
    if (picker && presentedViewController() == picker)
        dismissViewControllerAnimated(true);
}

void TimeScreenViewController::detailsButtonTapped() {
    TRAnalytics::logEvent("detailed_ephemeris_opened", screenName_);
    presentEphemerisPage(this,
                         skyObjectType() == SkyObjectTypeSun ? EphemerisPageKind::Solar : EphemerisPageKind::Lunar,
                         timePanel_->atTimeOfDay(selectedDate(), 12, 0),
                         AssetCatalog::pixmap(QString::fromLatin1(detailsIcon_), QSize(24, 24)));
}

} // namespace tarvo
