// The tutorial overlay's bubble, the skip path and the eight flags.
#include "platform/system/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/UiHarness.h"
#include "services/TRAnalytics.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/WalkthroughLabelView.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// A screen that runs a tutorial step and, like every such screen, skips by setting all eight
// flags and finishing the walkthrough.
class StepScreen : public ViewController, public SkipTutorialDelegate {
public:
    int skips = 0;
    void skipTutorial() override {
        ++skips;
        CustomWalkthroughView::setAllWalkthroughFlags(true);
        Walkthrough::finish();
    }
    CustomWalkthroughView* startStep() {
        auto* overlay = new CustomWalkthroughView;
        overlay->setDimColor(QColor(0, 0, 0, 204));
        overlay->setSkipTutorialDelegate(this);
        Walkthrough::start(overlay);
        overlay->helpLabel()->setText("Tap the location header at the top of the screen to begin!");
        overlay->helpLabel()->setGeometry(0, 0, 300, 225);
        overlay->helpLabel()->move((overlay->width() - 300) / 2, (overlay->height() - 225) / 2);
        return overlay;
    }
};

struct WalkthroughFixture : ::testing::Test {
    std::unique_ptr<PhoneWindow> window;
    StepScreen* screen = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        TRAnalytics::setHandler(
            [this](const std::string& name, const TRAnalytics::Attributes&) { events.push_back(name); });
        CustomWalkthroughView::setAllWalkthroughFlags(false);
        screen = new StepScreen;
        window = UiHarness::showInWindow(screen);
    }
    void TearDown() override {
        Walkthrough::finish();
        window.reset();
        TRAnalytics::setHandler({});
        UiHarness::settle();
    }
    static int completedFlags() {
        int n = 0;
        for (const char* key : CustomWalkthroughView::TRWalkthroughCompleteKeys())
            n += CustomWalkthroughView::isComplete(key);
        return n;
    }
};

} // namespace

TEST_F(WalkthroughFixture, TheBubbleLaysOutItsTextAndSkipButton) {
    WalkthroughLabelView bubble;
    bubble.resize(300, 225);
    bubble.show();
    const QSizeF s = bubble.skipButton()->intrinsicContentSize();
    ASSERT_GT(s.height(), 0);
    EXPECT_EQ(bubble.textLabel()->geometry(), QRectF(15, 10, 270, 185 - s.height()).toRect());
    const QRect label = bubble.textLabel()->geometry();
    EXPECT_EQ(bubble.skipButton()->geometry().right() + 1, 300 - 15);
    EXPECT_EQ(bubble.skipButton()->geometry().top(), label.top() + label.height() + 10);
    EXPECT_EQ(bubble.skipButton()->currentTitle(), "Skip Tutorial");
    EXPECT_EQ(bubble.textLabel()->textFormat(), Qt::PlainText);
}

TEST_F(WalkthroughFixture, SkipInTheBubbleSetsAllEightFlagsAndEndsTheWalkthrough) {
    CustomWalkthroughView* overlay = screen->startStep();
    QPointer<CustomWalkthroughView> guard(overlay);
    ASSERT_TRUE(Walkthrough::isRunning());

    std::vector<std::string> order;
    std::vector<ObservationToken> tokens;
    for (const char* key : CustomWalkthroughView::TRWalkthroughCompleteKeys()) {
        tokens.push_back(
            PreferenceStore::standard().observeKey(key, [&](const std::string& k) { order.push_back(k); }));
    }
    UiHarness::tap(overlay->helpLabel()->skipButton()); // a real tap, through the overlay
    EXPECT_EQ(screen->skips, 1);
    EXPECT_EQ(completedFlags(), 8);
    EXPECT_EQ(order, std::vector<std::string>({"locationWalkthroughComplete", "dateWalkthroughComplete",
                                               "sunMoonWalkthroughComplete", "hamburgerWalkthroughComplete",
                                               "sliderWalkthroughComplete", "incrementWalkthroughComplete",
                                               "nowWalkthroughComplete", "mapWalkthroughComplete"}));
    EXPECT_EQ(events, std::vector<std::string>({"Skip_tutorial_tapped"}));
    EXPECT_FALSE(Walkthrough::isRunning());
    UiHarness::settle();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(WalkthroughFixture, SkipWithoutADelegateOnlyLogs) {
    CustomWalkthroughView* overlay = screen->startStep();
    overlay->setSkipTutorialDelegate(nullptr);
    overlay->helpLabel()->skipTutorial();
    EXPECT_EQ(events, std::vector<std::string>({"Skip_tutorial_tapped"}));
    EXPECT_EQ(completedFlags(), 0);
    EXPECT_TRUE(Walkthrough::isRunning());

    // A delegate screen that is gone is not called either.
    auto* gone = new StepScreen;
    overlay->setSkipTutorialDelegate(gone);
    delete gone;
    overlay->skipTutorial();
    EXPECT_EQ(completedFlags(), 0);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WalkthroughFixture, TheBubbleKeepsItsPlaceRelativeToTheCentre) {
    CustomWalkthroughView* overlay = screen->startStep();
    const QPoint fromCentre = overlay->helpLabel()->geometry().center() - overlay->rect().center();
    window->resize(430, 900);
    UiHarness::settle();
    EXPECT_EQ(overlay->size(), window->contentArea()->size());
    EXPECT_LE((overlay->helpLabel()->geometry().center() - overlay->rect().center() - fromCentre).manhattanLength(), 1);
}

// A step with two controls of its own under the bubble: Tab visits them before the tutorial's Skip,
// so Tab then Return does the step; the ring on Skip leaves its title whole.
TEST_F(WalkthroughFixture, TabVisitsTheStepsControlsBeforeSkipAndTheRingLeavesSkipsTitleWhole) {
    auto* previous = new Button(QStringLiteral("<"), screen);
    auto* next = new Button(QStringLiteral(">"), screen);
    previous->setGeometry(40, 600, 60, 44);
    next->setGeometry(280, 600, 60, 44);
    previous->show();
    next->show();
    int nextPresses = 0;
    QObject::connect(next, &QAbstractButton::clicked, [&] { ++nextPresses; });
    QApplication::setActiveWindow(window.get()); // where the keys go
    CustomWalkthroughView* overlay = screen->startStep();
    overlay->cutHoles({{previous, 5, 5, 5}, {next, 5, 5, 5}});
    UiHarness::settle();
    Button* skip = overlay->helpLabel()->skipButton();
    ASSERT_EQ(QApplication::focusWidget(), previous); // the step's first control takes the focus

    std::vector<QWidget*> visited;
    for (int i = 0; i < 3; ++i) {
        UiHarness::key(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, (std::vector<QWidget*>{next, skip, previous}));

    // The ring on Skip lies wholly outside the button: the button's pixels are as without it.
    UiHarness::key(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), skip);
    ASSERT_TRUE(KeyboardNavigation::focusRingVisible(window.get()));
    const QRect inWindow(skip->mapTo(window.get(), QPoint(0, 0)), skip->size());
    EXPECT_TRUE(KeyboardNavigation::focusRingRect(window.get()).contains(inWindow));
    const QImage ringed = window->grab(inWindow).toImage();
    window->findChild<QWidget*>(QStringLiteral("focusRing"))->hide();
    EXPECT_EQ(window->grab(inWindow).toImage(), ringed);

    // From the step's first control, Tab then Return presses its next control, never Skip.
    previous->setFocus(Qt::TabFocusReason);
    UiHarness::key(QApplication::focusWidget(), Qt::Key_Tab);
    UiHarness::key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(nextPresses, 1);
    EXPECT_EQ(screen->skips, 0);
    EXPECT_TRUE(Walkthrough::isRunning());
}

// The bubble's card over the first screen looks the same in the window's first frame as in every
// frame after it: a card painted straight the first time and through its kept picture later came
// out a unit apart along its rounded edges, a change of the screen after its first frame.
TEST_F(WalkthroughFixture, TheBubblesFirstFrameLooksAsEveryLaterOne) {
    QWidget window; // a grey sky under the bubble, as the camera's
    window.setAutoFillBackground(true);
    QPalette sky = window.palette();
    sky.setColor(QPalette::Window, QColor(128, 131, 135));
    window.setPalette(sky);
    window.resize(340, 260);
    auto* bubble = new WalkthroughLabelView(&window);
    bubble->setText(QStringLiteral("Welcome! This brief tutorial will help you make the most of what Tarvo has to "
                                   "offer."));
    bubble->setGeometry(20, 20, 300, 225);
    FirstFrame::watch(&window);
    const QImage first = UiHarness::render(&window, 2.0);
    window.show();
    ASSERT_TRUE(UiHarness::waitUntil([] { return FirstFrame::isPainted(); }));
    EXPECT_EQ(UiHarness::render(&window, 2.0), first);
}
