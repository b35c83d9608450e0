/*
 * Helpers the event screens share to set up and follow time zones, guard notices and build common
 * widgets. A screen first calls startInDefaultZone to get its calendar and formatters in the
 * process default zone, then moveToAddressTimeZone once addressFoundForShownPlace reports that the
 * shown place's address is known. observeWhileAlive ties a notice handler to a screen's lifetime.
 * The label, button and switch builders give the screens a common look. makeSkyObject and
 * showBodyOnSwitch keep the body being computed and the switch picture in step.
 */
#include "events/EventScreenSupport.h"

#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/core/Calendar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRLocation.h"
#include "shell/LocationScreenServices.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace tarvo::eventscreens {

void startInDefaultZone(Calendar& calendar, DateFormatter& dateFormatter,
                        std::shared_ptr<DateFormatter>& timeFormatter) {
    // All three are replaced rather than adjusted, so any zone a previous place had given them is
    // dropped; the time formatter is a new object from the settings manager.
    calendar = Calendar(TimeZone::defaultZone());
    dateFormatter = DateFormatter::shortDateStyle();
    timeFormatter = TRDateFormatterProvider::preferredTimeFormatter(LocationScreenServices::settingsManager());
}

bool moveToAddressTimeZone(const std::shared_ptr<TRLocation>& place, Calendar& calendar, DateFormatter& dateFormatter,
                           DateFormatter* timeFormatter) {
    // A null place and a place whose address has no zone yet both return false before anything is
    // touched, so a failed move leaves all three as they were.
    const std::optional<TimeZone> zone = place ? place->addressTimeZone() : std::nullopt;
    if (!zone)
        return false;
    // The date formatter, the optional time formatter and the calendar move together, so printed
    // dates and times agree with the calendar's day boundaries.
    dateFormatter.setTimeZone(*zone);
    if (timeFormatter)
        timeFormatter->setTimeZone(*zone);
    calendar.setTimeZone(*zone);
    return true;
}

ObservationToken observeWhileAlive(const std::string& name, QObject* screen,
                                   std::function<void(const Notification&)> action) {
    // The handler is wrapped so that it never runs after the screen is gone; the returned token is
    // what keeps the observation registered.
    return NotificationCenter::defaultCenter().addObserver(
        name, [guard = QPointer<QObject>(screen), action = std::move(action)](const Notification& notification) {
            // A QPointer reads null once its QObject is destroyed, so a notice arriving after the
            // screen is deleted is dropped instead of calling into a dead widget.
            if (guard)
                action(notification);
        });
}

bool addressFoundForShownPlace(const std::weak_ptr<TRLocation>& reporter, const std::shared_ptr<TRLocation>& shown) {
    const auto place = reporter.lock();
    // The lock fails for a reporter that has expired. The comparison is by pointer, so only this
    // very TRLocation object counts, not another object for the same place.
    return place && place == shown && place->placemarkStatus() == TRPlacemarkStatusFound;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& face, double size, const QColor& colour,
                  Qt::Alignment alignment) {
    // The label is created with `parent`, so Qt deletes it along with the parent.
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(Fonts::font(face, size));
    // Plain text keeps place names and times from being read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    QPalette p = label->palette();
    // QLabel draws its text in the WindowText role, so this role sets the text colour.
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

std::shared_ptr<DateFormatter> preferredTimeFormatterKeepingZone(const std::shared_ptr<DateFormatter>& previous) {
    auto formatter = TRDateFormatterProvider::preferredTimeFormatter(LocationScreenServices::settingsManager());
    // This carries the screen's zone over, so a screen already moved to an address zone keeps
    // showing times there after the format preference changes.
    formatter->keepTimeZoneOf(previous.get());
    return formatter;
}

Button* makeGlyphButton(const char* imageName, const QString& accessibleName, QWidget* parent) {
    auto* button = new Button(parent);
    const QIcon icon = AssetCatalog::icon(QString::fromLatin1(imageName));
    // The same icon at 24×24 is set for both states.
    button->setImage(icon, Button::ControlState::Normal, QSizeF(24, 24));
    button->setImage(icon, Button::ControlState::Highlighted, QSizeF(24, 24));
    button->setAccessibleName(accessibleName);
    return button;
}

Button* makeSunMoonSwitch(QWidget* parent) {
    auto* button = new Button(parent);
    button->setObjectName(QStringLiteral("sunMoonSwitch"));
    button->setAccessibleName(QStringLiteral("Sun or moon"));
    // Every new switch starts on the sun, matching makeSkyObject's default body.
    showBodyOnSwitch(button, SkyObjectTypeSun);
    return button;
}

void showBodyOnSwitch(Button* sunMoonSwitch, SkyObjectType type) {
    // Any type other than the moon shows the sun picture.
    const char* name = type == SkyObjectTypeMoon ? kImageMoonSelectedIcon : kImageSunSelectedIcon;
    sunMoonSwitch->setImage(AssetCatalog::icon(QString::fromLatin1(name)), Button::ControlState::Normal,
                            QSizeF(64, 32));
    // The asset name is kept as a property, so the body shown can be read back from the button.
    sunMoonSwitch->setProperty("imageName", QString::fromLatin1(name));
}

std::shared_ptr<SkyObject> makeSkyObject(SkyObjectType type) {
    // Any type other than the moon yields a SunObject.
    if (type == SkyObjectTypeMoon)
        return std::make_shared<MoonObject>();
    return std::make_shared<SunObject>();
}

} // namespace tarvo::eventscreens
