#pragma once
// A walk through every row of the side menu, for scripted runs under a virtual display: with
// TARVO_TOUR=1 the menu, once shown, opens each row in turn (the settings page is closed again, the
// tutorial skipped; the saved places and the sun page are opened over the map and the calendar), writes a screenshot of
// the real window after each one to $TARVO_TOUR_DIR (default "out/tour"), comes back to the camera and quits the
// application.
#include <QObject>
#include <QPointer>
#include <QString>

namespace tarvo {

class NavigationMenuTableViewController;

class MenuTour : public QObject {
    Q_OBJECT
public:
    // Starts a tour of `menu` when TARVO_TOUR=1 (once per process); otherwise nothing.
    static void startIfAsked(NavigationMenuTableViewController* menu);

    MenuTour(NavigationMenuTableViewController* menu, QString directory, int settleMs);
    void start();

private:
    void step();
    void shoot(const QString& name);
    QPointer<NavigationMenuTableViewController> menu_;
    QString directory_;
    int settleMs_;
    int index_ = 0;
};

} // namespace tarvo
