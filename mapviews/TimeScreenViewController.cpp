/*
 * Wires a screen's own time controls and readouts to a shared TimePanel, and opens the day picker
 * and the ephemeris page for the shown day. A subclass first creates its buttons, slider and
 * labels through makeLabel, makeIconButton and makeReadouts, which fill the protected fields, and
 * then calls makeTimePanel. The panel's time, body and date-button signals come back here: the
 * first two reach the subclass's timeChanged and bodyChanged overrides. The screen name passed at
 * construction tags both the panel's options and the usage log events.
 */
#include "mapviews/TimeScreenViewController.h"

#include "platform/assets/AssetCatalog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "services/TRAnalytics.h"
#include "shell/EphemerisPageOpening.h"

#include <QLabel>

namespace tarvo {

TimeScreenViewController::TimeScreenViewController(const char* screenName, const char* detailsIcon, QWidget* parent)
    : ViewController(parent), screenName_(screenName), detailsIcon_(detailsIcon) {}

// The caller's screenName in `options` is always overwritten with this screen's name.
void TimeScreenViewController::makeTimePanel(TimePanel::Options options) {
    options.screenName = screenName_;
    // The panel gets the field values as they are at this call, so any control still null here
    // reaches the panel as null; the controls must be made first.
    timePanel_ =
        new TimePanel({timeSlider_, decrementDateButton_, incrementDateButton_, selectedDateButton_, nowButton_,
                       sunMoonSwitch_, selectedTimeLabel_, elevationLabel_, angleLabel_, riseTimeLabel_, setTimeLabel_},
                      std::move(options), place_, this);
    // The lambdas forward to the pure virtuals so the subclass's overrides run; `this` as context
    // ends the connections when this controller is destroyed.
    connect(timePanel_, &TimePanel::timeChanged, this, [this](TimePanel::Change change) { timeChanged(change); });
    connect(timePanel_, &TimePanel::bodyChanged, this, [this] { bodyChanged(); });
    connect(timePanel_, &TimePanel::dateButtonPressed, this, [this] { dateButtonPressed(); });
}

QLabel* TimeScreenViewController::makeLabel(QWidget* parent, const char* face, double points, const QColor& colour,
                                            const char* name) {
    auto* label = new QLabel(parent);
    // The object name is what style sheets and lookups can match; for example, every caption from
    // makeReadouts shares "caption".
    label->setObjectName(QString::fromLatin1(name));
    // Plain text keeps readout values from being read as rich text markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(QString::fromLatin1(face), points));
    QPalette palette = label->palette();
    // The colour is set through the palette's WindowText role, which is the role QLabel draws its
    // text with.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

Button* TimeScreenViewController::makeIconButton(QWidget* parent, const char* image, const char* name,
                                                 const QString& accessibleName, double iconSide) {
    auto* button = new Button(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    // The tooltip reuses the accessible name, so hover text and screen-reader text stay the same.
    button->setToolTip(accessibleName);
    button->setImage(AssetCatalog::icon(QString::fromLatin1(image)), Button::ControlState::Normal,
                     QSizeF(iconSide, iconSide));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

std::vector<QLabel*> TimeScreenViewController::makeReadouts(QWidget* parent, const char* captionFace,
                                                            double captionPoints, const QColor& captionColour,
                                                            double valuePoints) {
    std::vector<QLabel*> captions;
    // Captions are made in this order, so the returned vector's indexes 0 to 3 are elevation,
    // azimuth, rise and set.
    for (const char* caption : {"ELEVATION", "AZIMUTH", "RISE", "SET"}) {
        captions.push_back(makeLabel(parent, captionFace, captionPoints, captionColour, "caption"));
        captions.back()->setText(QString::fromLatin1(caption));
    }
    // Every value label uses this face and white, whatever caption style the screen asks for.
    const char* face = "AvenirNext-DemiBold";
    elevationLabel_ = makeLabel(parent, face, valuePoints, Qt::white, "elevationLabel");
    angleLabel_ = makeLabel(parent, face, valuePoints, Qt::white, "angleLabel");
    riseTimeLabel_ = makeLabel(parent, face, valuePoints, Qt::white, "riseTimeLabel");
    setTimeLabel_ = makeLabel(parent, face, valuePoints, Qt::white, "setTimeLabel");
    return captions;
}

// `this` goes in twice: once as the presenting ViewController and once as the
// DateSelectionViewControllerDelegate whose callback is below.
void TimeScreenViewController::dateButtonPressed() { presentDateSelection(this, this, selectedDate(), screenName_); }

void TimeScreenViewController::dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate) {
    // The picked day is applied before any dismissal, even when the picker is null or not the one
    // shown.
    timePanel_->pickDay(didSelectDate);
    // The dismissal happens only when this picker is the controller now presented, so another
    // presented screen is never closed here.
    if (picker && presentedViewController() == picker)
        dismissViewControllerAnimated(true);
}

void TimeScreenViewController::detailsButtonTapped() {
    TRAnalytics::logEvent("detailed_ephemeris_opened", screenName_);
    // Every body other than the sun opens the lunar page, at 12:00 of the selected day.
    presentEphemerisPage(this,
                         skyObjectType() == SkyObjectTypeSun ? EphemerisPageKind::Solar : EphemerisPageKind::Lunar,
                         timePanel_->atTimeOfDay(selectedDate(), 12, 0),
                         AssetCatalog::pixmap(QString::fromLatin1(detailsIcon_), QSize(24, 24)));
}

} // namespace tarvo
