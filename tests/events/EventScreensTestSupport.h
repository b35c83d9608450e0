#pragma once
// The bench of the calendar and shadow screens: the location screens' services over a private
// folder, a place whose address (and zone) is known, the coordinate-to-zone lookup answering that
// zone, and a stand-in ephemeris page that records what its opener hands it.
#include "shell/EphemerisPageOpening.h"
#include "platform/core/Calendar.h"
#include "platform/core/TimeZoneLookup.h"
#include "tests/shell/LocationTestSupport.h"
#include "tests/support/LocalTime.h"

#include <QPixmap>

namespace tarvo::eventstest {

class FixedZoneLookup : public TimeZoneLookup {
public:
    explicit FixedZoneLookup(TimeZone zone) : zone_(std::move(zone)) {}
    std::optional<TimeZone> timeZoneForCoordinate(double, double) const override { return zone_; }

private:
    TimeZone zone_;
};

// What the last stand-in page was given.
struct OpenedPage {
    std::string scene;
    std::optional<Instant> date;
    bool hasBackImage = false;
    int count = 0;
};

inline OpenedPage& openedPage() {
    static OpenedPage page;
    return page;
}

class FakeEphemerisPage : public ViewController, public EphemerisPage {
public:
    explicit FakeEphemerisPage(std::string scene) {
        openedPage().scene = std::move(scene);
        ++openedPage().count;
    }
    void setSelectedDate(Instant date) override { openedPage().date = date; }
    void setBackButtonImage(const QPixmap& image) override { openedPage().hasBackImage = !image.isNull(); }
};

// Stands the fake page in for both ephemeris scenes, and puts the real ones back afterwards.
class FakeEphemerisPages {
public:
    FakeEphemerisPages() {
        openedPage() = OpenedPage();
        for (const char* scene : {kSceneSolarEphemerisViewController, kSceneLunarEphemerisViewController}) {
            Storyboard* board = Storyboard::named(kStoryboardMain);
            saved_.emplace_back(scene, board->sceneFactory(scene));
            const std::string name = scene;
            board->unregisterScene(scene);
            board->registerScene(scene, [name]() -> ViewController* { return new FakeEphemerisPage(name); });
        }
    }
    ~FakeEphemerisPages() {
        for (auto& [scene, factory] : saved_) {
            Storyboard::named(kStoryboardMain)->unregisterScene(scene);
            if (factory)
                Storyboard::named(kStoryboardMain)->registerScene(scene, factory);
        }
    }

private:
    std::vector<std::pair<QString, Storyboard::SceneFactory>> saved_;
};

class EventScreensTest : public locationtest::LocationScreensTest {
protected:
    void TearDown() override {
        locationtest::LocationScreensTest::TearDown();
        TimeZoneLookup::setShared(nullptr);
    }

    // Selects a place whose address is known, in `zone`; the lookup answers the same zone.
    std::shared_ptr<TRLocation> selectPlace(const char* town, double latitude, double longitude, const char* zone) {
        TimeZoneLookup::setShared(std::make_shared<FixedZoneLookup>(*TimeZone::named(zone)));
        auto p = locationtest::placemark(latitude, longitude, town, zone, {town});
        auto place = TRLocation::initWithPlacemark(p);
        manager().setSelectedLocation(place);
        return place;
    }
    std::shared_ptr<TRLocation> selectLondon() { return selectPlace("London", 51.5072, -0.1276, "Europe/London"); }

    static Instant at(const char* zone, int year, int month, int day, int hour = 0, int minute = 0) {
        return test::instantIn(zone, year, month, day, hour, minute);
    }

    // Shows `screen` as the window's root.
    void show(ViewController* screen, QSize size = QSize(390, 844)) {
        window = UiHarness::showInWindow(screen, size);
        QApplication::setActiveWindow(window.get());
        UiHarness::settle();
    }

    void grab(const QString& name) {
        UiHarness::settle();
        const QString path = UiHarness::grabDirectory() + QStringLiteral("/") + name + QStringLiteral(".png");
        EXPECT_TRUE(UiHarness::grab(window.get(), path)) << path.toStdString();
    }
};

} // namespace tarvo::eventstest
