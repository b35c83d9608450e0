// Typed coordinates: the typing filter, Return between the fields, and what Go accepts.
#include "LocationTestSupport.h"
#include "platform/ui/TextField.h"
#include "shell/CoordinateEntryViewController.h"
#include "shell/LocationLabel.h"
#include "shell/LocationPopupViewController.h"
#include "shell/LocationTexts.h"
#include "shell/TRDesignableButton.h"

#include <QLabel>
#include <QPointer>

#include <cmath>

using namespace tarvo;
using namespace tarvo::locationtest;

namespace {

// Before each test, a fresh coordinate entry screen is presented over the root without animation.
// Geocoding requests are held so their count can be checked.
class CoordinateEntryTest : public LocationScreensTest {
protected:
    void SetUp() override {
        LocationScreensTest::SetUp();
        entry = Storyboard::named(kStoryboardMain)
                    ->instantiate<CoordinateEntryViewController>(kSceneCoordinateEntryViewController);
        ASSERT_NE(entry, nullptr);
        entry->presentFromViewController(root(), false);
        UiHarness::settle();
    }

    // Types `text` into a field key by key, as a user would.
    void type(TextField* field, const QString& text) {
        // Focus comes first so each key lands in this field.
        field->setFocus();
        for (QChar c : text)
            UiHarness::key(field, Qt::Key_unknown, Qt::NoModifier, QString(c));
    }

    HeldGeocoding geocoding;
    // The QPointer turns null once the screen is deleted, which is how the tests see that Go or
    // Return closed it.
    QPointer<CoordinateEntryViewController> entry;
};

TEST_F(CoordinateEntryTest, TypingKeepsOnlySignsDigitsAndOneDecimalMarkAndSaysWhatItRefuses) {
    const QString hint = QString::fromLatin1(kCoordinateHint);
    // An accepted number leaves the ordinary hint in place.
    type(entry->latitudeField(), QStringLiteral("-33.8"));
    EXPECT_EQ(entry->hintLabel()->text(), hint);
    // A letter is refused, and the hint names it in quotes and lists the allowed keys.
    type(entry->latitudeField(), QStringLiteral("a"));
    EXPECT_EQ(entry->hintLabel()->text(),
              QStringLiteral("Latitude: \u201Ca\u201D was not typed. ") + QString::fromLatin1(kCoordinateKeysMessage));
    // The real key, as the keyboard sends it, is refused as well.
    UiHarness::key(entry->latitudeField(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(entry->latitudeField()->text().toStdString(), "-33.8");
    // Of these six keys, the second point, the plus and the e are refused. "-33.8" gains 6, 8 and
    // 8, giving "-33.8688".
    type(entry->latitudeField(), QStringLiteral("6.8+8e"));
    EXPECT_EQ(entry->latitudeField()->text().toStdString(), "-33.8688");
    // the last refusal stays said while typing goes on
    type(entry->latitudeField(), QStringLiteral("1"));
    EXPECT_TRUE(entry->hintLabel()->text().startsWith(QStringLiteral("Latitude: \u201Ce\u201D was not typed.")));
    // A comma is a decimal mark, kept as typed; a second mark is refused and said.
    type(entry->longitudeField(), QStringLiteral("12,3,"));
    EXPECT_EQ(entry->longitudeField()->text().toStdString(), "12,3");
    EXPECT_EQ(entry->hintLabel()->text(),
              QStringLiteral("Longitude: \u201C,\u201D was not typed: a number has one decimal point."));
    entry->longitudeField()->clear(); // emptied, the field starts over
    EXPECT_EQ(entry->hintLabel()->text(), hint);

    // Typed into a field that holds a latitude: the minus and the second point are refused, and the
    // note says so after the last digit.
    entry->latitudeField()->setText(QStringLiteral("51.4779"));
    type(entry->latitudeField(), QStringLiteral("-0.0015"));
    // Appended to 51.4779: the minus is refused, 0 kept, the second point refused and 0015 kept,
    // giving 51.477900015. Digits after a refusal leave the note naming it.
    EXPECT_EQ(entry->latitudeField()->text().toStdString(), "51.477900015");
    EXPECT_EQ(entry->hintLabel()->text(),
              QStringLiteral("Latitude: \u201C.\u201D was not typed: a number has one decimal point."));
    entry->latitudeField()->setText(QStringLiteral("51.4779"));
    // A minus after digits is refused with its own reason.
    type(entry->latitudeField(), QStringLiteral("-"));
    EXPECT_EQ(entry->hintLabel()->text(),
              QStringLiteral("Latitude: \u201C-\u201D was not typed: a minus sign goes only at the start."));
    // a paste is one edit: all of it refused, all of it named
    entry->latitudeField()->end(false);
    // The cursor goes to the end without selecting, and the whole text is inserted as one edit,
    // which leaves the field unchanged.
    entry->latitudeField()->insert(QStringLiteral("-0.0015"));
    EXPECT_EQ(entry->latitudeField()->text().toStdString(), "51.4779");
    EXPECT_EQ(entry->hintLabel()->text(),
              QStringLiteral("Latitude: \u201C-0.0015\u201D was not typed: a number has one decimal point."));
}

// Return in either field is Go: the typed place is selected, not thrown away by a Return that
// lands on Cancel; and a typed place has no known elevation.
TEST_F(CoordinateEntryTest, ReturnInEitherFieldSubmitsAndTheTypedPlaceHasNoKnownElevation) {
    // an incomplete entry: Return says what is missing and keeps the popup
    type(entry->latitudeField(), QStringLiteral("10"));
    // Return with only a latitude acts as Go, and the alert names the missing longitude.
    UiHarness::key(entry->latitudeField(), Qt::Key_Return);
    AlertController* alert = alertOver(entry);
    EXPECT_EQ(messageOf(alert), kInvalidLongitudeMessage);
    ASSERT_NE(alert, nullptr);
    // Return on the alert closes it, and the entry screen stays open.
    UiHarness::key(alert, Qt::Key_Return);
    UiHarness::settle();
    ASSERT_FALSE(entry.isNull());

    // Return is tried in the longitude field first, then in the latitude field. A success closes
    // the screen, so a new one is presented when needed.
    for (TextField* (CoordinateEntryViewController::*returnIn)() const :
         {&CoordinateEntryViewController::longitudeField, &CoordinateEntryViewController::latitudeField}) {
        if (entry.isNull()) {
            entry = Storyboard::named(kStoryboardMain)
                        ->instantiate<CoordinateEntryViewController>(kSceneCoordinateEntryViewController);
            entry->presentFromViewController(root(), false);
            UiHarness::settle();
        }
        entry->latitudeField()->setText(QStringLiteral("51.4779"));
        // Each pass gets its own longitude. The check of -0.0015 after the loop therefore shows
        // that the last pass, Return in the latitude field, submitted.
        entry->longitudeField()->setText(returnIn == &CoordinateEntryViewController::latitudeField
                                             ? QStringLiteral("-0.0015")
                                             : QStringLiteral("12.3"));
        // Calls the member function pointer on the screen to get this pass's field.
        TextField* field = (entry.data()->*returnIn)();
        field->setFocus();
        UiHarness::key(field, Qt::Key_Return);
        UiHarness::settle();
        EXPECT_TRUE(entry.isNull());
        ASSERT_NE(manager().selectedLocation(), nullptr);
        EXPECT_DOUBLE_EQ(manager().selectedLocation()->clLocation().latitude(), 51.4779);
    }
    EXPECT_DOUBLE_EQ(manager().selectedLocation()->clLocation().longitude(), -0.0015);

    auto* popup =
        Storyboard::named(kStoryboardMain)->instantiate<LocationPopupViewController>(kSceneLocationPopupViewController);
    ASSERT_NE(popup, nullptr);
    popup->presentFromViewController(root(), false);
    UiHarness::settle();
    // A typed place has no known elevation, shown as three dashes.
    EXPECT_EQ(popup->elevationLabel()->text().toStdString(), "---");
}

TEST_F(CoordinateEntryTest, GoRefusesWhatIsNoCoordinate) {
    // None of the attempts below may change the place selected here.
    const auto before = manager().selectedLocation();
    struct Case {
        const char* latitude;
        const char* longitude;
        const char* message;
    };
    // setText skips the typing filter, so these reach Go as written. They include empty fields,
    // doubled or lone signs and points, latitudes past ±90, longitudes past ±180 and two decimal
    // marks. With both fields bad, the latitude is named.
    const Case cases[] = {
        {"", "20", kInvalidLatitudeMessage},      {"10", "", kInvalidLongitudeMessage},
        {"", "", kInvalidLatitudeMessage},        {"--5", "20", kInvalidLatitudeMessage},
        {"-", "20", kInvalidLatitudeMessage},     {".", "20", kInvalidLatitudeMessage},
        {"10", "-.", kInvalidLongitudeMessage},   {"90.5", "20", kInvalidLatitudeMessage},
        {"-91", "20", kInvalidLatitudeMessage},   {"45", "180.000001", kInvalidLongitudeMessage},
        {"45", "-540", kInvalidLongitudeMessage}, {"10", "--1,5", kInvalidLongitudeMessage},
        {"1,2.5", "20", kInvalidLatitudeMessage},
    };
    for (const auto& c : cases) {
        entry->latitudeField()->setText(QString::fromLatin1(c.latitude));
        entry->longitudeField()->setText(QString::fromLatin1(c.longitude));
        UiHarness::tap(entry->goButton());
        AlertController* alert = alertOver(entry);
        EXPECT_EQ(messageOf(alert), c.message) << c.latitude << " / " << c.longitude;
        // Each alert offers one action, and choosing it closes the alert so the next case starts
        // on the entry screen.
        if (alert) {
            EXPECT_EQ(alert->alert().actions.size(), 1u);
            alert->chooseAction(0);
            UiHarness::settle();
        }
    }
    // Nothing is selected or logged, and the screen is still open.
    EXPECT_EQ(manager().selectedLocation(), before);
    EXPECT_FALSE(logged("User_manually_entered_location"));
    EXPECT_FALSE(entry.isNull());
}

TEST_F(CoordinateEntryTest, GoSelectsTheTypedPlaceAndStopsFollowingTheDevice) {
    // Tracking starts on, so the check below shows that Go turns it off.
    manager().setTrackUserLocation(true);
    entry->latitudeField()->setText(QStringLiteral("-33.8688"));
    entry->longitudeField()->setText(QStringLiteral("151.2093"));
    UiHarness::tap(entry->goButton());
    EXPECT_TRUE(logged("User_manually_entered_location"));
    EXPECT_FALSE(manager().trackUserLocation());
    auto place = manager().selectedLocation();
    ASSERT_NE(place, nullptr);
    EXPECT_DOUBLE_EQ(place->clLocation().latitude(), -33.8688);
    EXPECT_DOUBLE_EQ(place->clLocation().longitude(), 151.2093);
    // The place awaits a placemark, and exactly one geocoding request is held.
    EXPECT_EQ(place->placemarkStatus(), TRPlacemarkStatusPending);
    EXPECT_EQ(geocoding.pending(), 1u);
    // The screen is gone only after pending events run.
    UiHarness::settle();
    EXPECT_TRUE(entry.isNull());

    // The poles and the date line are places too.
    auto* again = Storyboard::named(kStoryboardMain)
                      ->instantiate<CoordinateEntryViewController>(kSceneCoordinateEntryViewController);
    again->presentFromViewController(root(), false);
    again->latitudeField()->setText(QStringLiteral("-90"));
    again->longitudeField()->setText(QStringLiteral("180"));
    // The handler is called directly. -90 and 180 lie inside the accepted range, unlike 90.5 and
    // 180.000001 above.
    again->goButtonPressed();
    EXPECT_DOUBLE_EQ(manager().selectedLocation()->clLocation().latitude(), -90.0);
    EXPECT_DOUBLE_EQ(manager().selectedLocation()->clLocation().longitude(), 180.0);
}

TEST_F(CoordinateEntryTest, ACommaIsTheDecimalMarkAndMinusZeroIsZero) {
    struct Case {
        const char* latitude;
        const char* longitude;
        double lat, lon;
        const char* shown;
    };
    const Case cases[] = {
        {"48,8566", "12,3", 48.8566, 12.3, "48.856600, 12.300000"},
        {"-0", "-0", 0.0, 0.0, "0.000000, 0.000000"},
        {"-0,0000001", "-0.0", 0.0, 0.0, "0.000000, 0.000000"},
    };
    for (const auto& c : cases) {
        // A screen left presented by the previous case is dismissed, so the new form can be
        // presented.
        if (root()->presentedViewController())
            root()->dismissViewControllerAnimated(false);
        UiHarness::settle();
        auto* form = Storyboard::named(kStoryboardMain)
                         ->instantiate<CoordinateEntryViewController>(kSceneCoordinateEntryViewController);
        form->presentFromViewController(root(), false);
        UiHarness::settle();
        type(form->latitudeField(), QString::fromLatin1(c.latitude));
        type(form->longitudeField(), QString::fromLatin1(c.longitude));
        // The typed comma stays in the field; only the parsed value uses a point.
        EXPECT_EQ(form->longitudeField()->text().toStdString(), c.longitude);
        form->goButtonPressed();
        auto place = manager().selectedLocation();
        ASSERT_NE(place, nullptr);
        // -0,0000001 is -1e-7, within 1e-6 of zero, hence EXPECT_NEAR for latitude, while the
        // longitude must be exactly zero.
        EXPECT_NEAR(place->clLocation().latitude(), c.lat, 1e-6) << c.latitude;
        EXPECT_DOUBLE_EQ(place->clLocation().longitude(), c.lon) << c.longitude;
        // signbit rules out -0.0, which compares equal to 0.0 but prints with a minus.
        EXPECT_FALSE(std::signbit(place->clLocation().longitude())) << c.longitude;
        // At six decimals, both -0 and -1e-7 must appear as 0.000000, without a sign.
        EXPECT_EQ(coordinatePairText(place->clLocation()).toStdString(), c.shown);
        UiHarness::settle();
    }
}

} // namespace
