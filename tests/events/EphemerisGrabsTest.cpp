// Pictures of both pages for London at midsummer and Tromsø in the polar night, at the phone's
// size and at a small one, and of days whose events lie at their edges (written to
// $TARVO_GRAB_DIR, default out/screens).
#include "EphemerisPageSupport.h"

namespace tarvo::ephemeristest {
namespace {

class EphemerisGrabs : public EphemerisPageTest {
protected:
    void grabBoth(const std::shared_ptr<TRLocation>& place, Instant noon, const QString& name) {
        for (const QSize size : {QSize(390, 844), QSize(320, 568)}) {
            window->resize(size);
            UiHarness::settle();
            const QString suffix = size.width() == 390 ? QString() : QStringLiteral("-small");
            const QPixmap cameraIcon = AssetCatalog::pixmap(QString::fromLatin1(kImageARIconBlue), QSize(24, 24));
            ASSERT_NE(openSolar(place, noon, cameraIcon), nullptr);
            EXPECT_TRUE(UiHarness::grab(window.get(),
                                        UiHarness::grabDirectory() + "/ephemeris-solar-" + name + suffix + ".png"));
            root()->dismissViewControllerAnimated(false);
            UiHarness::settle();
            ASSERT_NE(openLunar(place, noon, cameraIcon), nullptr);
            EXPECT_TRUE(UiHarness::grab(window.get(),
                                        UiHarness::grabDirectory() + "/ephemeris-lunar-" + name + suffix + ".png"));
            root()->dismissViewControllerAnimated(false);
            UiHarness::settle();
        }
    }
};

TEST_F(EphemerisGrabs, LondonMidsummer) {
    useTimeFormat(TRTimeFormat24Hour);
    // Reminders of sunrise and of the full moon are on: their bells are lit.
    TRNotificationPreference on;
    on.enabled = true;
    for (long type : {4L, 20L})
        standardStore().setObject(TRUserNotificationsManager::persistenceKeyForNotificationType(type),
                                  on.dictionaryRepresentation());
    grabBoth(placeIn("Europe/London", 51.5074, -0.1278, "London"), at("Europe/London", 2024, 6, 21, 12),
             QStringLiteral("london-2024-06-21"));
}

TEST_F(EphemerisGrabs, TromsoPolarNight) {
    useTimeFormat(TRTimeFormat12Hour);
    grabBoth(placeIn("Europe/Oslo", 69.6492, 18.9553, "Tromsø"), at("Europe/Oslo", 2024, 12, 21, 12),
             QStringLiteral("tromso-2024-12-21"));
}

// Longyearbyen's two sunsets (26 August 2027), the golden hour ending after midnight the evening
// before, the blue hour of 29 March 2029 that ends the next morning or not at all, and New
// York's moon transit eight minutes after midnight (11 March 2028).
TEST_F(EphemerisGrabs, EventsAtTheEdgesOfTheDay) {
    useTimeFormat(TRTimeFormat24Hour);
    auto longyearbyen = placeIn("Arctic/Longyearbyen", 78.2232, 15.6267, "Longyearbyen");
    for (const auto& [day, name] : {std::pair{at("Arctic/Longyearbyen", 2027, 8, 25, 12), "2027-08-25"},
                                    {at("Arctic/Longyearbyen", 2027, 8, 26, 12), "2027-08-26"},
                                    {at("Arctic/Longyearbyen", 2029, 3, 29, 12), "2029-03-29"}}) {
        ASSERT_NE(openSolar(longyearbyen, day), nullptr);
        EXPECT_TRUE(UiHarness::grab(window.get(), UiHarness::grabDirectory() + "/ephemeris-solar-longyearbyen-" +
                                                      QString::fromLatin1(name) + ".png"));
        root()->dismissViewControllerAnimated(false);
        UiHarness::settle();
    }
    ASSERT_NE(
        openLunar(placeIn("America/New_York", 40.7128, -74.0060, "New York"), at("America/New_York", 2028, 3, 11, 12)),
        nullptr);
    EXPECT_TRUE(UiHarness::grab(window.get(), UiHarness::grabDirectory() + "/ephemeris-lunar-new-york-2028-03-11.png"));
}

} // namespace
} // namespace tarvo::ephemeristest
