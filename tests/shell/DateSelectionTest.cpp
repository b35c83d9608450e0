// The date picker screen hands back 00:00 of the picked day in the process default zone.
#include "platform/assets/SceneIdentifiers.h"
#include "platform/core/TimeZone.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "shell/DateSelectionViewController.h"
#include "shell/TRDesignableButton.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

class Recorder : public QObject, public DateSelectionViewControllerDelegate {
public:
    std::vector<Instant> picked;
    int cancels = 0;
    bool openWhileReported = false;
    void dateSelectionViewController(DateSelectionViewController* picker, Instant date) override {
        picked.push_back(date);
        openWhileReported = picker->presentingViewController() != nullptr && !picker->isBeingDismissed();
    }
    void dateSelectionViewControllerDidCancel(DateSelectionViewController*) override { ++cancels; }
};

// Only the required method: cancel must simply close.
class PickOnly : public DateSelectionViewControllerDelegate {
public:
    int picks = 0;
    void dateSelectionViewController(DateSelectionViewController*, Instant) override { ++picks; }
};

struct DatePickerFixture : ::testing::Test {
    std::unique_ptr<PhoneWindow> window;
    TimeZone savedZone = TimeZone::defaultZone();

    void SetUp() override { window = UiHarness::showInWindow(new ViewController); }
    void TearDown() override {
        window.reset();
        TimeZone::setDefaultZone(savedZone);
        UiHarness::settle();
    }
    void useZone(const char* id) {
        auto zone = TimeZone::named(id);
        ASSERT_TRUE(zone.has_value()) << id;
        TimeZone::setDefaultZone(*zone);
    }
    // A picker made from the storyboard, as callers make it, shown over the root screen.
    DateSelectionViewController* open(DateSelectionViewControllerDelegate* delegate, std::optional<Instant> shown) {
        auto* picker =
            Storyboard::named(kStoryboardMain)->instantiate<DateSelectionViewController>(kSceneDateViewController);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return nullptr;
        picker->setDelegate(delegate);
        picker->setCurrentDate(shown);
        window->rootViewController()->presentViewController(picker, true);
        return picker;
    }
};

} // namespace

TEST_F(DatePickerFixture, GoReturnsTheFirstInstantOfTheShownDay) {
    struct Case {
        const char* zone;
        double shown;    // an instant on the day
        double midnight; // that day's first instant in the zone
    };
    const Case cases[] = {
        {"Europe/Paris", 1623792600, 1623708000},      // 23:30 on 2021-06-15 gives 00:00 of the 15th
        {"America/Sao_Paulo", 1541381400, 1541300400}, // 2018-11-04: clocks jump from 00:00 to 01:00
        {"Asia/Beirut", 1521968400, 1521928800},       // 2018-03-25: the same at the spring change
        {"UTC", 1704855600, 1704844800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        useZone(c.zone);
        Recorder delegate;
        QPointer<DateSelectionViewController> picker = open(&delegate, Instant(c.shown));
        ASSERT_TRUE(picker);
        UiHarness::tap(picker->goButton());
        ASSERT_EQ(delegate.picked.size(), 1u);
        EXPECT_EQ(delegate.picked[0].secondsSince1970(), c.midnight);
        EXPECT_TRUE(delegate.openWhileReported); // reported before the dismissal starts
        UiHarness::settle();
        EXPECT_TRUE(picker.isNull()); // the closed screen is not kept alive
        EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
    }
}

TEST_F(DatePickerFixture, TappingADayWhoseMidnightIsSkippedStaysOnThatDay) {
    useZone("America/Sao_Paulo");
    Recorder delegate;
    DateSelectionViewController* picker = open(&delegate, Instant(1541215800)); // 2018-11-03 00:30
    DatePicker* wheel = picker->datePicker();
    const QDate gapDay(2018, 11, 4);
    const QRectF cell = wheel->dayCellRect(gapDay);
    ASSERT_FALSE(cell.isEmpty());
    UiHarness::tap(wheel, cell.center().toPoint());
    EXPECT_EQ(wheel->selectedDay(), gapDay); // 00:30 does not exist that day; 01:30 does
    UiHarness::key(picker, Qt::Key_Return);  // Return is go
    ASSERT_EQ(delegate.picked.size(), 1u);
    EXPECT_EQ(delegate.picked[0].secondsSince1970(), 1541300400);
}

TEST_F(DatePickerFixture, AKeptPickerFollowsTheDefaultZoneOfEachPresentation) {
    Recorder delegate;
    auto* root = window->rootViewController();
    auto* picker =
        Storyboard::named(kStoryboardMain)->instantiate<DateSelectionViewController>(kSceneDateViewController);
    picker->setParent(root); // kept, as the camera screen keeps its picker
    picker->hide();
    picker->setDelegate(&delegate);
    const Instant shown(1704855600); // 2024-01-10 03:00 UTC: the 10th in Tokyo, the 9th in New York

    useZone("Asia/Tokyo");
    picker->setCurrentDate(shown);
    root->presentViewController(picker, true);
    picker->goButtonAction();
    useZone("America/New_York");
    root->presentViewController(picker, true);
    picker->goButtonAction();
    ASSERT_EQ(delegate.picked.size(), 2u);
    EXPECT_EQ(delegate.picked[0].secondsSince1970(), 1704812400);
    EXPECT_EQ(delegate.picked[1].secondsSince1970(), 1704776400);
    EXPECT_EQ(picker->parentWidget(), root);
}

TEST_F(DatePickerFixture, TodayOnlyMovesTheWheelAndCancelCloses) {
    useZone("Europe/Paris");
    Recorder delegate;
    DateSelectionViewController* picker = open(&delegate, Instant(0));
    UiHarness::tap(picker->todayButton());
    EXPECT_TRUE(delegate.picked.empty());
    EXPECT_EQ(window->rootViewController()->presentedViewController(), picker);
    const Instant before = Instant::now();
    UiHarness::tap(picker->goButton());
    ASSERT_EQ(delegate.picked.size(), 1u);
    EXPECT_EQ(delegate.picked[0].secondsSince1970(),
              DateSelectionViewController::startOfPickedDay(before).secondsSince1970());

    // Cancel reaches a delegate that listens for it, and Esc is cancel.
    picker = open(&delegate, std::nullopt);
    UiHarness::key(picker, Qt::Key_Escape);
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(delegate.picked.size(), 1u);
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);

    // A delegate without the cancel method: cancel only closes.
    PickOnly pickOnly;
    picker = open(&pickOnly, std::nullopt);
    UiHarness::tap(picker->cancelButton());
    EXPECT_EQ(pickOnly.picks, 0);
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}

TEST_F(DatePickerFixture, AGoneDelegateIsNotCalled) {
    auto* delegate = new Recorder;
    DateSelectionViewController* picker = open(delegate, Instant(0));
    delete delegate;
    picker->goButtonAction(); // must not touch the deleted delegate
    EXPECT_EQ(window->rootViewController()->presentedViewController(), nullptr);
}
