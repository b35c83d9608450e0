// Every full-window screen with a header (the modules of the side menu and the pages opened from
// them) puts it in the same place: one strip, the menu or back button in one slot, the title
// centred at one point in one face.
#include "MenuScreensFixture.h"
#include "astronomy/EventDay.h"
#include "camera/ARViewController.h"
#include "events/CalendarViewController.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/system/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/FeedbackPortal.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/ScreenHeader.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/EphemerisPageOpening.h"
#include "shell/FeedbackViewControllers.h"
#include "shell/NavigationMenuTableViewController.h"

#include <QLabel>
#include <QRegularExpression>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

// readable rectangles in failure messages
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace tarvo {
namespace {

using Menu = NavigationMenuTableViewController;
using ScreenHeader::Role;

// A header part as the window shows it.
struct Part {
    QWidget* widget = nullptr;
    QRect frame; // in window coordinates
};

QRect frameInWindow(QWidget* widget) { return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()}; }

// The one shown part of `role` under `screen` (none, or a failure when there are several).
Part shownPart(QWidget* screen, Role role) {
    Part found;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (!ScreenHeader::hasRole(w, role) || !w->isVisible())
            continue;
        EXPECT_EQ(found.widget, nullptr) << "two shown header parts of one role under "
                                         << qPrintable(screen->objectName());
        found = {w, frameInWindow(w)};
    }
    if (ScreenHeader::hasRole(screen, role) && screen->isVisible())
        found = {screen, frameInWindow(screen)};
    return found;
}

// family, size (in points or pixels, as set), weight and style
std::string fontText(const QFont& font) { return font.toString().toStdString(); }

// The header of `screen`: the strip at the top of the window's content, the leading control in its
// slot (with a name and reached with Tab) or none, the title centred on the strip in the title face.
void checkHeader(QWidget* screen, bool withLeading, const QRect& strip, const QRect& leadingSlot) {
    ASSERT_NE(screen, nullptr);
    const Part bar = shownPart(screen, Role::Bar);
    const Part leading = shownPart(screen, Role::Leading);
    const Part title = shownPart(screen, Role::Title);
    ASSERT_NE(bar.widget, nullptr);
    ASSERT_NE(title.widget, nullptr);
    EXPECT_EQ(bar.frame, strip);
    if (withLeading) {
        ASSERT_NE(leading.widget, nullptr);
        EXPECT_EQ(leading.frame, leadingSlot);
        EXPECT_FALSE(leading.widget->accessibleName().isEmpty());
        EXPECT_TRUE((leading.widget->focusPolicy() & Qt::TabFocus) != 0);
    } else {
        EXPECT_EQ(leading.widget, nullptr);
    }
    // a two-line title block (the place header's) is centred as a whole
    EXPECT_NEAR(title.frame.center().x(), strip.center().x(), 1);
    EXPECT_GT(title.frame.left(), leadingSlot.right());
    EXPECT_TRUE(strip.contains(title.frame)) << title.frame.y() << "+" << title.frame.height();
    auto* label = qobject_cast<QLabel*>(title.widget);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text().isEmpty());
    EXPECT_EQ(fontText(label->font()), fontText(ScreenHeader::titleFont()));
}

using ScreenHeaders = test::MenuScreens;

TEST_F(ScreenHeaders, EveryScreenHasTheSameStripButtonSlotTitlePlaceAndFace) {
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        bool leading; // a menu or back button in the leading slot
    };
    const std::vector<Case> cases = {
        {"camera", [&] { return openRow(Menu::RowARView); }, true},
        {"map", [&] { return openRow(Menu::RowMap); }, true},
        {"panorama", [&] { return openRow(Menu::RowStreetView); }, true},
        {"calendar",
         [&]() -> QWidget* {
             auto* calendar = qobject_cast<CalendarContainerViewController*>(openRow(Menu::RowCalendar));
             if (calendar)
                 calendar->navigation()->popToRootViewControllerAnimated(false); // a page of a pass before
             UiHarness::settle();
             return calendar;
         },
         true},
        {"reminders", [&] { return openRow(Menu::RowNotifications); }, true},
        {"shadow length", [&] { return openRow(Menu::RowShadowLength); }, true},
        {"feedback", [&] { return openRow(Menu::RowFeedback); }, true},
        {"feedback, a pushed screen",
         [&]() -> QWidget* {
             auto* nav = qobject_cast<NavigationController*>(openRow(Menu::RowFeedback));
             if (!nav)
                 return nullptr;
             while (nav->viewControllers().size() > 2)
                 nav->popViewControllerAnimated(false); // back to the welcome
             UiHarness::settle();
             auto* welcome = qobject_cast<FeedbackWelcomeViewController*>(nav->topViewController());
             if (!welcome)
                 return nullptr;
             UiHarness::tap(welcome->newIdeaButton());
             UiHarness::settle();
             return nav->viewControllers().size() == 3 ? nav : nullptr;
         },
         true},
        {"sun page over the calendar",
         [&]() -> QWidget* {
             auto* calendar = qobject_cast<CalendarContainerViewController*>(openRow(Menu::RowCalendar));
             if (!calendar ||
                 !pushEphemerisPage(calendar->navigation(), EphemerisPageKind::Solar, eventDayInstant(2024, 6, 21), {}))
                 return nullptr;
             UiHarness::settle();
             return calendar;
         },
         true},
        {"saved places",
         [&] {
             openRow(Menu::RowMap);
             return present(Storyboard::named(kStoryboardMain)
                                ->instantiateViewControllerWithIdentifier(kSceneLoadLocationTableViewController));
         },
         true},
        {"settings",
         [&] {
             openRow(Menu::RowSettings);
             return window_->topViewController();
         },
         false},
    };

    // the default window and the smallest one
    for (const QSize size : {QSize(390, 844), QSize(PhoneWindow::kMinimumWidth, PhoneWindow::kMinimumHeight)}) {
        window_->resize(size);
        UiHarness::settle();
        const bool small = size.width() == PhoneWindow::kMinimumWidth;
        const int width = window_->contentArea()->width();
        const QRect strip(frameInWindow(window_->contentArea()).topLeft(), QSize(width, ScreenHeader::kHeight));
        const QRect leadingSlot = ScreenHeader::leadingRect().translated(strip.topLeft());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (small ? ", small window" : ""));
            QWidget* screen = c.open();
            checkHeader(screen, c.leading, strip, leadingSlot);
            // what a user sees: the header as drawn at this step
            if (!small)
                UiHarness::grab(window_.get(),
                                UiHarness::grabDirectory() +
                                    QStringLiteral("/header-%1.png")
                                        .arg(QString::fromLatin1(c.name).replace(QRegularExpression("[ ,]+"), "-")));
            // back to the front module for the next case
            if (auto* presented = qobject_cast<ViewController*>(screen);
                presented && presented->presentingViewController()) {
                presented->dismissViewControllerAnimated(false);
                UiHarness::settle();
            }
        }
    }
}

} // namespace
} // namespace tarvo
