#include "shell/MenuTour.h"

#include "platform/ui/PhoneWindow.h"
#include "platform/ui/RevealViewController.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/NavigationMenuTableViewController.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace tarvo {

namespace {
using Menu = NavigationMenuTableViewController;

struct Stop {
    const char* name;
    int row; // -1: no row (the first screen, the open menu)
};

constexpr Stop kStops[] = {
    {"00-first-screen", -1},          {"01-menu", -2},
    {"02-map", Menu::RowMap},         {"03-panorama", Menu::RowStreetView},
    {"04-calendar", Menu::RowCalendar}, {"05-reminders", Menu::RowNotifications},
    {"06-shadow-length", Menu::RowShadowLength}, {"07-feedback", Menu::RowFeedback},
    {"08-settings", Menu::RowSettings}, {"09-rate", Menu::RowRate},
    {"10-tutorial", Menu::RowTutorial}, {"11-camera", Menu::RowARView},
};
} // namespace

void MenuTour::startIfAsked(NavigationMenuTableViewController* menu) {
    static bool started = false;
    if (started || qEnvironmentVariable("TARVO_TOUR") != QLatin1String("1") || !menu) return;
    started = true;
    QString dir = qEnvironmentVariable("TARVO_TOUR_DIR");
    if (dir.isEmpty()) dir = QStringLiteral("out/tour");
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
    if (!window) return;
    QPixmap shot;
    if (QScreen* screen = window->screen(); screen && window->winId())
        shot = screen->grabWindow(window->winId()); // the window as the display shows it
    if (shot.isNull()) shot = window->grab();
    const QString path = directory_ + QLatin1Char('/') + name + QStringLiteral(".png");
    std::fprintf(stderr, "tarvo tour: %s %s\n", qPrintable(path), shot.save(path, "PNG") ? "written" : "NOT written");
}

void MenuTour::step() {
    if (!menu_) return;
    RevealViewController* reveal = RevealViewController::revealViewController(menu_);
    const int count = static_cast<int>(std::size(kStops));
    if (index_ > 0) {
        const Stop& done = kStops[index_ - 1];
        shoot(QString::fromLatin1(done.name));
        // Leave what the stop opened, as a user would.
        if (done.row == -1 || done.row == Menu::RowTutorial) {
            if (Walkthrough::isRunning()) {
                CustomWalkthroughView::setAllWalkthroughFlags(true);
                Walkthrough::finish();
            }
        }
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
    if (next.row != -1 && reveal && !reveal->isRearOpen()) reveal->setRearOpen(true, false);
    if (next.row >= 0) menu_->tableViewDidSelectRowAtIndexPath(next.row);
    QTimer::singleShot(settleMs_, this, [this] { step(); });
}

} // namespace tarvo
