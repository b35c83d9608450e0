#include "shell/MenuTour.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/core/Calendar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UiHarness.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/EphemerisPageOpening.h"
#include "shell/NavigationMenuTableViewController.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QtMath>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tarvo {

namespace {
using Menu = NavigationMenuTableViewController;

constexpr int kKeys = -3;
// Pages opened from the module in front, shown with their headers: the saved places over the map,
// the sun page over the calendar.
constexpr int kSavedPlaces = -4;
constexpr int kSunPage = -5;
// The window maximised (then the keys of the stop), and back to its size.
constexpr int kMaximised = -6;
constexpr int kRestored = -7;

struct Stop {
    const char* name;
    int row;                     // -1: no row (the first screen), -2: the open menu, kKeys: keys only
    const char* keys = nullptr;  // see UiHarness::pressKeys ("Tab>name" presses Tab until that widget has the focus)
    const char* focus = nullptr; // the widget that must have the focus after the keys (its name), if any
};

// The first steps use the keyboard alone, as a user without a mouse would: Esc skips the tutorial,
// Tab reaches the next-day button (its focus ring shows), Return presses it, Ctrl+N comes back to
// now, F10 opens the menu and closes it again. After the rows, a second keyboard-only pass: the
// menu's rows with the arrows, the reminders' sections and a reminder's popup (Esc gives the focus
// back to its row), a day of the calendar and its page, the calibration's own keys, a recording
// and its preview (Play, Esc and its question), and the camera screen maximised with the menu open.
constexpr Stop kStops[] = {
    {"00-first-screen", -1},
    {"00a-keys-esc-skips-tutorial", kKeys, "Escape"},
    {"00b-keys-tab-to-next-day", kKeys, "Tab>incrementDateButton"},
    {"00c-keys-return-next-day", kKeys, "Return"},
    {"00d-keys-ctrl-n-now", kKeys, "Ctrl+N"},
    {"00e-keys-f10-menu", kKeys, "F10", "NavMenuRow0"},
    {"00f-keys-f10-closes-menu", kKeys, "F10"},
    {"01-menu", -2},
    {"02-map", Menu::RowMap},
    {"02a-saved-places", kSavedPlaces},
    {"03-panorama", Menu::RowStreetView},
    {"04-calendar", Menu::RowCalendar},
    {"04a-calendar-sun-page", kSunPage},
    {"05-reminders", Menu::RowNotifications},
    {"06-shadow-length", Menu::RowShadowLength},
    {"07-feedback", Menu::RowFeedback},
    {"08-settings", Menu::RowSettings},
    {"09-rate", Menu::RowRate},
    {"10-tutorial", Menu::RowTutorial},
    {"11-camera", Menu::RowARView},
    {"12a-keys-menu-arrows-to-reminders", kKeys, "F10 Down Down Down Down", "NavMenuRow4"},
    {"12b-keys-reminders", kKeys, "Return"},
    {"12c-keys-reminders-section-opened", kKeys, "Tab>solarHeaderRow Right Down"},
    {"12d-keys-reminders-popup", kKeys, "Return"},
    {"12e-keys-reminders-popup-closed", kKeys, "Escape"},
    {"13a-keys-calendar", kKeys, "F10 Down Down Down Return"},
    {"13b-keys-calendar-day-ring", kKeys, "Down Down"},
    {"13c-keys-calendar-day-page", kKeys, "Return"},
    {"13d-keys-calendar-back", kKeys, "Escape"},
    {"14a-keys-camera", kKeys, "F10 Return"},
    {"14b-keys-calibration", kKeys, "Tab>visualCalibrationButton Return Right Right Right", "closeCalibrationButton"},
    {"14c-keys-calibration-closed", kKeys, "Escape", "visualCalibrationButton"},
    {"15a-keys-recording", kKeys, "Tab>recordButton Return"},
    {"15a1-keys-recording-runs", kKeys}, // a few seconds of recording (the recorder starts on a worker)
    {"15a2-keys-recording-runs", kKeys},
    {"15b-keys-recording-stops", kKeys, "Return"},
    {"15b1-keys-recording-preview", kKeys}, // the preview comes once the file is finished
    {"15c-keys-recording-play", kKeys, "Tab>playButton", "playButton"},
    {"15d-keys-recording-esc-asks", kKeys, "Escape"},
    {"15e-keys-recording-saved", kKeys, "Return"},
    {"16a-maximised-camera-menu", kMaximised, "F10", "NavMenuRow0"},
    {"16b-maximised-camera", kKeys, "F10"},
    {"16c-restored", kRestored},
};

// Types the stop's keys into the window; a Tab that never reaches its widget, or the focus not
// where the stop expects it afterwards (checked after `settleMs` / 2), is reported.
void pressKeys(const Stop& stop, QObject* context, int settleMs) {
    PhoneWindow* window = PhoneWindow::current();
    if (!window || !stop.keys)
        return;
    QString failed;
    if (!UiHarness::pressKeys(window, QString::fromLatin1(stop.keys), false, &failed)) {
        std::fprintf(stderr, "tarvo tour: keyboard step failed: %s: %s never reached\n", stop.name, qPrintable(failed));
        return;
    }
    if (!stop.focus)
        return;
    QTimer::singleShot(settleMs / 2, context, [stop] {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->objectName() != QLatin1String(stop.focus))
            std::fprintf(stderr, "tarvo tour: keyboard step failed: %s: the focus is on %s, not %s\n", stop.name,
                         focus ? qPrintable(focus->objectName()) : "nothing", stop.focus);
    });
}

// The module in front of the side menu's container.
ViewController* frontScreen(NavigationMenuTableViewController* menu) {
    RevealViewController* reveal = RevealViewController::revealViewController(menu);
    return reveal ? reveal->frontViewController() : nullptr;
}

void openPage(NavigationMenuTableViewController* menu, int page) {
    ViewController* front = frontScreen(menu);
    if (!front)
        return;
    if (page == kSavedPlaces) {
        if (ViewController* places =
                Storyboard::named(kStoryboardMain)
                    ->instantiateViewControllerWithIdentifier(kSceneLoadLocationTableViewController))
            front->presentViewController(places, true);
    } else if (page == kSunPage) {
        auto* navigation = front->findChild<NavigationController*>();
        // Today at the place (the default zone follows the selected place), not the computer's date.
        const Instant noon = noonOfDay(Instant::now(), Calendar());
        if (!navigation || !pushEphemerisPage(navigation, EphemerisPageKind::Solar, noon, {}))
            std::fprintf(stderr, "tarvo tour: the sun page did not open\n");
    }
}

void closePage(NavigationMenuTableViewController* menu, int page) {
    ViewController* front = frontScreen(menu);
    if (!front)
        return;
    if (page == kSavedPlaces && front->presentedViewController())
        front->dismissViewControllerAnimated(false);
    if (page == kSunPage)
        if (auto* navigation = front->findChild<NavigationController*>())
            navigation->popToRootViewControllerAnimated(false);
}

// The window as the display shows it, taken in bands of rows: a grab of the whole window holds the
// display's answer and its copy at once, two pictures of some 12 MiB each when it is maximised, while
// bands hold one picture of the window and a band. Three bytes a pixel: the screenshots have no alpha.
QImage grabInBands(QScreen* screen, QWidget* window) {
    constexpr int kBandRows = 64;
    const int width = window->width();
    const int height = window->height();
    QImage whole;
    int row = 0; // in the device's pixels
    for (int y = 0; y < height; y += kBandRows) {
        const QImage band = screen->grabWindow(window->winId(), 0, y, width, std::min(kBandRows, height - y))
                                .toImage()
                                .convertToFormat(QImage::Format_RGB888);
        if (band.isNull())
            return {};
        if (whole.isNull()) {
            whole = QImage(band.width(), qCeil(height * band.devicePixelRatio()), QImage::Format_RGB888);
            if (whole.isNull())
                return {};
            whole.fill(Qt::black);
        }
        const int rows = std::min(band.height(), whole.height() - row);
        const int bytes = static_cast<int>(std::min(band.bytesPerLine(), whole.bytesPerLine()));
        for (int i = 0; i < rows; ++i)
            std::memcpy(whole.scanLine(row + i), band.constScanLine(i), bytes);
        row += rows;
    }
    return whole;
}

} // namespace

void MenuTour::startIfAsked(NavigationMenuTableViewController* menu) {
    static bool started = false;
    if (started || qEnvironmentVariable("TARVO_TOUR") != QLatin1String("1") || !menu)
        return;
    started = true;
    QString dir = qEnvironmentVariable("TARVO_TOUR_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral("out/tour");
    bool ok = false;
    int settle = qEnvironmentVariableIntValue("TARVO_TOUR_SETTLE_MS", &ok);
    auto* tour = new MenuTour(menu, dir, ok && settle > 0 ? settle : 1500);
    tour->start();
}

MenuTour::MenuTour(NavigationMenuTableViewController* menu, QString directory, int settleMs)
    : QObject(menu), menu_(menu), directory_(std::move(directory)), settleMs_(settleMs) {}

void MenuTour::start() {
    QDir().mkpath(directory_);
    std::fprintf(stderr, "tarvo tour: writing %s\n", qPrintable(QDir(directory_).absolutePath()));
    QTimer::singleShot(settleMs_, this, [this] { step(); });
}

void MenuTour::shoot(const QString& name) {
    PhoneWindow* window = PhoneWindow::current();
    if (!window)
        return;
    QImage shot;
    if (QScreen* screen = window->screen(); screen && window->winId())
        shot = grabInBands(screen, window); // the window as the display shows it
    if (shot.isNull())
        shot = window->grab().toImage();
    const QString path = directory_ + QLatin1Char('/') + name + QStringLiteral(".png");
    std::fprintf(stderr, "tarvo tour: %s %s\n", qPrintable(path), shot.save(path, "PNG") ? "written" : "NOT written");
}

void MenuTour::step() {
    if (!menu_)
        return;
    RevealViewController* reveal = RevealViewController::revealViewController(menu_);
    const int count = static_cast<int>(std::size(kStops));
    if (index_ > 0) {
        const Stop& done = kStops[index_ - 1];
        shoot(QString::fromLatin1(done.name));
        // Leave what the stop opened, as a user would.
        if (done.keys && QLatin1String(done.keys) == QLatin1String("Escape") && Walkthrough::isRunning())
            std::fprintf(stderr, "tarvo tour: keyboard step failed: Esc left the tutorial running\n");
        if (done.row == Menu::RowTutorial) {
            if (Walkthrough::isRunning()) {
                CustomWalkthroughView::setAllWalkthroughFlags(true);
                Walkthrough::finish();
            }
        }
        if (done.row == kSavedPlaces || done.row == kSunPage)
            closePage(menu_, done.row);
        if (done.row == Menu::RowSettings) {
            if (PhoneWindow* window = PhoneWindow::current())
                if (ViewController* top = window->topViewController(); top && top != window->rootViewController())
                    top->dismissViewControllerAnimated(false);
        }
    }
    if (index_ >= count) {
        std::fprintf(stderr, "tarvo tour: done, %d screenshots\n", count);
        QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
        return;
    }
    const Stop& next = kStops[index_++];
    if (next.row == kSavedPlaces || next.row == kSunPage) {
        openPage(menu_, next.row);
        QTimer::singleShot(settleMs_, this, [this] { step(); });
        return;
    }
    if (next.row == kMaximised || next.row == kRestored) {
        if (PhoneWindow* window = PhoneWindow::current()) {
            if (next.row == kMaximised)
                window->showMaximized();
            else
                window->showNormal();
        }
        // the keys once the window has its new size
        if (next.keys)
            QTimer::singleShot(settleMs_, this, [this, next] { pressKeys(next, this, settleMs_); });
        QTimer::singleShot(2 * settleMs_, this, [this] { step(); });
        return;
    }
    if (next.row == kKeys) {
        pressKeys(next, this, settleMs_);
        QTimer::singleShot(settleMs_, this, [this] { step(); });
        return;
    }
    if (next.row != -1 && reveal && !reveal->isRearOpen())
        reveal->setRearOpen(true, false);
    if (next.row >= 0)
        menu_->tableViewDidSelectRowAtIndexPath(next.row);
    QTimer::singleShot(settleMs_, this, [this] { step(); });
}

} // namespace tarvo
