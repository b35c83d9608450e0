/*
 * Runs the map screen. The map and the sky overlay share one rectangle, with a header, an optional
 * legend strip above them and a bottom panel whose slider, day buttons, now button and body button
 * are handed to a TimePanel. The TimePanel holds the selected time and the readouts, and its
 * timeChanged signal drives the refresh. A minute change only moves the current and season
 * markers. Other changes also rebuild the day and season paths through updateOverlayForLocation
 * and updateSkyObjectPaths. The place follows the location manager, and panning the map far enough
 * selects the map's centre as the new place. Heading notifications turn the map and overlay,
 * switches show or hide the legend, and a three-step tutorial advances as controls are used.
 */
#include "platform/core/Angles.h"
#include "mapviews/MapViewController.h"
#include "platform/ui/KeyboardNavigation.h"
#include "astronomy/EventDay.h"
#include "astronomy/SunObject.h"
#include "skydrawing/ARScreenArithmetic.h"
#include "mapviews/MapOverlayView.h"
#include "mapviews/MapSettingsViewController.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/map/MapTilePreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "platform/ui/WalkthroughOverlay.h"
#include "services/SkyReadout.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/EphemerisPageOpening.h"
#include "shell/LocationScreenServices.h"
#include "platform/ui/TRColors.h"
#include "shell/WalkthroughLabelView.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <cmath>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneMapViewController, MapViewController);

namespace {
// Span in degrees of latitude and longitude of the region first fitted around the place.
constexpr double kDefaultSpanDegrees = 0.0025;
constexpr int kHeaderHeight = 64;
constexpr int kPanelHeight = 196;
// Height of one legend row; two rows take 2 * 26 - 6 = 46 pixels.
constexpr int kLegendHeight = 26;
const QColor kSecondaryText(0xBE, 0xBE, 0xBE);

QLabel* makeLabel(QWidget* parent, const char* face, double points, const QColor& colour, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text format shows whatever text the label gets verbatim, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(QString::fromLatin1(face), points));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

Button* makeIconButton(QWidget* parent, const char* image, const char* name, const QString& accessibleName) {
    auto* button = new Button(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setImage(AssetCatalog::icon(QString::fromLatin1(image)), Button::ControlState::Normal, QSizeF(26, 26));
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A 14 by 4 bar painted in the palette's Window colour; setAutoFillBackground is what makes the
// widget paint that colour.
QWidget* makeSwatch(QWidget* parent, const QColor& colour) {
    auto* swatch = new QWidget(parent);
    swatch->setFixedSize(14, 4);
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
    return swatch;
}

// Changes only the palette, so the swatch keeps its size; bodyChanged uses it to switch between
// the sun's and moon's colour.
void setSwatchColour(QWidget* swatch, const QColor& colour) {
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
}
} // namespace

MapViewController::MapViewController(QWidget* parent) : ViewController(parent) {
    setObjectName(QStringLiteral("MapViewController"));
    buildLayout();
}

// Releases the place following and the observation tokens in the body, which runs before the
// members and child widgets are destroyed.
MapViewController::~MapViewController() {
    place_.reset();
    observations_.clear();
}

// --- layout -----------------------------------------------------------------------------------------

void MapViewController::buildLayout() {
    mapView_ = new MapView(this);
    mapView_->setObjectName(QStringLiteral("mapView"));
    // Created after the map view; the raise calls at the end of buildLayout fix the stacking order
    // anyway.
    mapOverlayView_ = new MapOverlayView(this);
    mapOverlayView_->setObjectName(QStringLiteral("mapOverlayView"));
    headerHost_ = new QWidget(this);
    headerHost_->setObjectName(QStringLiteral("headerHost"));

    legendView_ = new QWidget(this);
    legendView_->setObjectName(QStringLiteral("legendView"));
    legendView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    legendView_->setAutoFillBackground(true);
    {
        QPalette palette = legendView_->palette();
        QColor background = screenBackgroundColor();
        // The legend's background is the screen colour at 80 percent opacity.
        background.setAlphaF(0.8f);
        palette.setColor(QPalette::Window, background);
        legendView_->setPalette(palette);
    }
    // Builds one legend entry as a swatch and a label in a row. The swatch comes back through the
    // reference so the caller keeps it for recolouring. legendEntries_ keeps the order layoutViews
    // places entries in.
    auto addEntry = [&](QWidget*& swatch, const QColor& colour, const QString& text) {
        auto* entry = new QWidget(legendView_);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        swatch = makeSwatch(entry, colour);
        row->addWidget(swatch, 0, Qt::AlignVCenter);
        QLabel* label = makeLabel(entry, "AvenirNext-Medium", 11, Qt::white, "legendLabel");
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setText(text);
        row->addWidget(label, 1);
        legendEntries_.push_back(entry);
    };
    // Starts in the sun's colour; bodyChanged recolours this swatch for the moon.
    addEntry(selectedDateLegendSwatch_, colorWithHex(TRPalette::kSun), QStringLiteral("Selected day"));
    addEntry(equinoxLegendSwatch_, colorWithHex(TRPalette::kEquinox), QStringLiteral("Equinox"));
    addEntry(juneSolsticeLegendSwatch_, colorWithHex(TRPalette::kJuneSolstice), QStringLiteral("June solstice"));
    addEntry(decemberSolsticeLegendSwatch_, colorWithHex(TRPalette::kDecemberSolstice),
             QStringLiteral("Dec. solstice"));

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("controlPanel"));
    // The caption order matches the value labels layoutViews puts under them: 0 elevation, 1
    // azimuth, 2 rise, 3 set.
    const char* captions[] = {"ELEVATION", "AZIMUTH", "RISE", "SET"};
    for (const char* caption : captions) {
        QLabel* label = makeLabel(panel_, "AvenirNext-DemiBold", 10, kSecondaryText, "caption");
        label->setText(QString::fromLatin1(caption));
        captions_.push_back(label);
    }
    elevationLabel_ = makeLabel(panel_, "AvenirNext-DemiBold", 17, Qt::white, "elevationLabel");
    angleLabel_ = makeLabel(panel_, "AvenirNext-DemiBold", 17, Qt::white, "angleLabel");
    riseTimeLabel_ = makeLabel(panel_, "AvenirNext-DemiBold", 17, Qt::white, "riseTimeLabel");
    setTimeLabel_ = makeLabel(panel_, "AvenirNext-DemiBold", 17, Qt::white, "setTimeLabel");

    timeSlider_ = new TimeOfDaySlider(panel_);
    timeSlider_->setObjectName(QStringLiteral("timeSlider"));
    timeSlider_->setMinimumTrackTintColor(colorWithHex(TRPalette::kBlue));
    connect(timeSlider_, &Slider::pressed, this, [this] { timeSliderActionStarted(); });
    connect(timeSlider_, &Slider::released, this, [this] { timeSliderActionFinished(); });
    // A move by the keys (arrows, Page Up/Down, Home, End) has no press and release: it does the
    // tutorial's slider step at once, also where the value cannot move further (Home at midnight).
    connect(timeSlider_, &Slider::keyboardAction, this, [this] {
        // Key moves count for the tutorial only while it runs.
        if (!Walkthrough::isRunning())
            return;
        // The zero timer puts the flag and the next tutorial step after the key event has been
        // handled.
        QTimer::singleShot(0, this, [this] {
            CustomWalkthroughView::setComplete(CustomWalkthroughView::TRSliderWalkthroughCompleteKey(), true);
            handleWalkthrough();
        });
    });

    decrementDateButton_ =
        makeIconButton(panel_, kImageChevronLeftWhite, "decrementDateButton", QStringLiteral("Previous day"));
    incrementDateButton_ =
        makeIconButton(panel_, kImageChevronRightWhite, "incrementDateButton", QStringLiteral("Next day"));
    selectedDateButton_ = new Button(panel_);
    selectedDateButton_->setObjectName(QStringLiteral("selectedDateButton"));
    selectedDateButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 16));
    selectedDateButton_->setTitleColor(Qt::white);
    selectedDateButton_->setCursor(Qt::PointingHandCursor);
    selectedTimeLabel_ = makeLabel(panel_, "AvenirNext-Bold", 22, Qt::white, "selectedTimeLabel");

    nowButton_ = makeIconButton(panel_, kImageNowWhite, "nowButton", QStringLiteral("Now"));
    sunMoonSwitch_ = makeIconButton(panel_, kImageSunSelectedIcon, "sunMoonSwitch", QStringLiteral("Sun or moon"));
    rotationButton_ =
        makeIconButton(panel_, kImageCompassWhite, "rotationButton", QStringLiteral("Turn with the heading"));
    detailsButton_ = makeIconButton(panel_, kImageDetailsWhite, "detailsButton", QStringLiteral("Details"));
    settingsButton_ = makeIconButton(panel_, kImageOverlaySettingsWhite, "settingsButton", QStringLiteral("Settings"));

    TimePanel::Options options;
    options.screenName = kScreenName;
    options.bodyIconSize = QSizeF(26, 26);
    // From here the TimePanel drives the listed controls with place_, and this screen reacts only
    // to its three signals.
    timePanel_ =
        new TimePanel({timeSlider_, decrementDateButton_, incrementDateButton_, selectedDateButton_, nowButton_,
                       sunMoonSwitch_, selectedTimeLabel_, elevationLabel_, angleLabel_, riseTimeLabel_, setTimeLabel_},
                      options, place_, this);
    connect(timePanel_, &TimePanel::timeChanged, this, [this](TimePanel::Change change) { timeChanged(change); });
    connect(timePanel_, &TimePanel::bodyChanged, this, [this] { bodyChanged(); });
    connect(timePanel_, &TimePanel::dateButtonPressed, this, [this] { dateButtonPressed(); });
    // after the panel's own handling: the tutorial's day-step and now steps
    for (Button* step : {decrementDateButton_, incrementDateButton_})
        connect(step, &QAbstractButton::clicked, this,
                [this] { walkthroughControlUsed(CustomWalkthroughView::TRIncrementWalkthroughCompleteKey()); });
    connect(nowButton_, &QAbstractButton::clicked, this,
            [this] { walkthroughControlUsed(CustomWalkthroughView::TRNowWalkthroughCompleteKey()); });
    connect(rotationButton_, &QAbstractButton::clicked, this, [this] { rotationButtonPressed(); });
    connect(detailsButton_, &QAbstractButton::clicked, this, [this] { detailsButtonTapped(); });
    connect(settingsButton_, &QAbstractButton::clicked, this, [this] { settingsButtonTapped(); });

    // Stacking: overlay above the map, then the legend and header above the overlay.
    mapOverlayView_->raise();
    legendView_->raise();
    headerHost_->raise();
}

// Lays out from the top: the header under the safe area, the optional legend strip, then map and
// overlay on the same rectangle, then the panel above the bottom inset. Because the map and
// overlay share the rectangle, the overlay's ring centre is the map's centre.
void MapViewController::layoutViews() {
    const int w = width();
    const int h = height();
    const int top = safeAreaInsets().top();
    const int bottomInset = safeAreaInsets().bottom();
    headerHost_->setGeometry(0, top, w, kHeaderHeight);
    const int panelTop = h - kPanelHeight - bottomInset;
    // The legend takes a strip of its own above the map (one row, or two in a narrow window), so
    // that the map's centre, where the place is, stays the centre of the overlay's ring.
    int legendHeight = 0;
    if (!legendView_->isHidden()) {
        // The one-row width is 20 plus each entry's width plus a 12 pixel gap. Four 90 pixel
        // entries need 20 + 4 * 102 = 428, so they fit one row at 430 wide and take two rows at
        // 400.
        int wanted = 20;
        for (QWidget* entry : legendEntries_)
            wanted += entry->sizeHint().width() + 12;
        const bool oneRow = wanted <= w;
        legendHeight = oneRow ? kLegendHeight : 2 * kLegendHeight - 6;
        legendView_->setGeometry(0, top + kHeaderHeight, w, legendHeight);
        const int columns = oneRow ? 4 : 2;
        // In two rows each column is half of the width less 20: at w = 400 the cell is 190,
        // columns start at x 10 and 200, and lines at y 3 and 23.
        const int cell = (w - 20) / columns;
        for (std::size_t i = 0; i < legendEntries_.size(); ++i) {
            const int col = static_cast<int>(i) % columns;
            const int line = static_cast<int>(i) / columns;
            const int x = oneRow ? 10 : 10 + col * cell;
            int left = x;
            // In one row each entry starts after the widths of the entries before it plus their 12
            // pixel gaps, and keeps its own width.
            if (oneRow) {
                for (std::size_t k = 0; k < i; ++k)
                    left += legendEntries_[k]->sizeHint().width() + 12;
            }
            legendEntries_[i]->setGeometry(left, 3 + line * (kLegendHeight - 6),
                                           oneRow ? legendEntries_[i]->sizeHint().width() : cell, kLegendHeight - 6);
        }
    }
    const int mapTop = top + kHeaderHeight + legendHeight;
    // The max keeps the map's height from going negative when the window is shorter than header,
    // legend and panel together.
    const QRect mapArea(0, mapTop, w, std::max(0, panelTop - mapTop));
    mapView_->setGeometry(mapArea);
    mapOverlayView_->setGeometry(mapArea);
    panel_->setGeometry(0, panelTop, w, kPanelHeight + bottomInset);

    const int margin = 16;
    // Four equal value columns; at w = 376 each is (376 - 32) / 4 = 86 pixels.
    const int column = (w - 2 * margin) / 4;
    for (int i = 0; i < 4; ++i) {
        captions_[static_cast<std::size_t>(i)]->setGeometry(margin + i * column, 10, column, 14);
        QLabel* value = i == 0 ? elevationLabel_ : i == 1 ? angleLabel_ : i == 2 ? riseTimeLabel_ : setTimeLabel_;
        value->setGeometry(margin + i * column, 26, column, 24);
    }
    timeSlider_->setGeometry(margin, 60, w - 2 * margin, 30);
    decrementDateButton_->setGeometry(margin - 6, 96, 44, 40);
    incrementDateButton_->setGeometry(w - margin - 38, 96, 44, 40);
    // Space between the two day buttons, split between the date button and the time label. Any odd
    // pixel goes to the label; at w = 376 it is 256, or 128 each.
    const int middle = w - 2 * (margin + 44);
    selectedDateButton_->setGeometry(margin + 44, 96, middle / 2, 40);
    selectedTimeLabel_->setGeometry(margin + 44 + middle / 2, 96, middle - middle / 2, 40);
    Button* row[] = {nowButton_, sunMoonSwitch_, rotationButton_, detailsButton_, settingsButton_};
    // The five bottom buttons share the inner width equally.
    const int cell = (w - 2 * margin) / 5;
    for (int i = 0; i < 5; ++i)
        row[i]->setGeometry(margin + i * cell, 142, cell, 44);
}

void MapViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutViews();
    // While the first region is pending, each resize fits it again around the place, so it suits
    // the map's final size. viewDidAppear, moveToLocationAtCurrentZoomLevel and a settled pan end
    // this.
    if (defaultRegionPending_ && selectedLocation()) {
        const Location& place = selectedLocation()->clLocation();
        mapView_->setRegion(mapView_->regionThatFits(
                                {{place.latitude(), place.longitude()}, {kDefaultSpanDegrees, kDefaultSpanDegrees}}),
                            false);
    }
}

void MapViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), screenBackgroundColor());
    // A faint one-pixel line along the panel's top edge.
    painter.fillRect(QRect(0, panel_->y(), width(), 1), QColor(255, 255, 255, 30));
}

// --- set-up -----------------------------------------------------------------------------------------

void MapViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Shortcut keys drive the same buttons, so they run the same handlers and tutorial steps as
    // clicks.
    KeyboardNavigation::setButtonActions(this, {{KeyAction::PreviousDay, decrementDateButton_},
                                                {KeyAction::NextDay, incrementDateButton_},
                                                {KeyAction::Now, nowButton_},
                                                {KeyAction::SunMoon, sunMoonSwitch_}});
    // The overlay gets its margin and colours before anything is drawn.
    applyMapScreenStyle(*mapOverlayView_);

    performSegueWithIdentifier(QString::fromLatin1(kSegueEmbedHeader), nullptr, headerHost_);
    layoutViews();

    // place_ runs one callback when the selected place changes and one when its time zone changes.
    place_.follow(LocationScreenServices::locationManager(),
                  {[this](const std::shared_ptr<TRLocation>& place) { selectedLocationChanged(place); },
                   [this](const TimeZone& zone) {
                       // calendar, formatters, slider, rise and set, paths and hour labels follow the zone
                       mapOverlayView_->setTimeZone(zone);
                       timePanel_->setTimeZone(zone);
                   }});
    // The marker is set before the first move to the place.
    markSelectedLocation();
    // The calendar takes the place's zone as well, so the slider's clock is the one the labels show.
    if (const auto zone = place_.timeZone())
        mapOverlayView_->setTimeZone(*zone);
    reloadTileSource();
    // The first move is animated; the pending flag then lets resizes refit without animation until
    // the screen appears.
    if (selectedLocation()) {
        moveToLocationAtDefaultZoomLevel(selectedLocation()->clLocation());
        defaultRegionPending_ = true;
    }

    // The map never turns by gesture; only applyHeading turns it, which keeps the map and the
    // overlay at the same heading.
    mapView_->setRotateEnabled(false);
    // Starts untracked, which sets heading 0 on the map and overlay and shows the white compass
    // icon.
    setTrackingDeviceRotation(false);
    mapView_->setShowsCompass(false);
    mapView_->setScrollEnabled(true);
    mapView_->setZoomEnabled(true);
    mapView_->setDelegate(this);
    // the map's notices stand where they hide nothing of the sky drawn over it
    mapView_->setNoticeKeepsClearOf([overlay = QPointer<MapOverlayView>(mapOverlayView_)](const QRectF& box) {
        // QPointer makes the callback answer false once the overlay is gone.
        return overlay && overlay->isVisible() && overlay->drawsWithin(box);
    });
    // and where no place is free, the ring leaves the bottom to the notice
    mapView_->setNoticeNeedsRoom([overlay = QPointer<MapOverlayView>(mapOverlayView_)](double room) {
        if (overlay)
            overlay->setNoticeRoom(room);
    });

    // The same switches object is handed to the settings popup, so its writes come back here
    // through observe.
    displaySwitches_ = LocationScreenServices::displaySwitches(SkyDisplaySwitches::Screen::Map);
    mapOverlayView_->setDisplaySwitches(displaySwitches_);
    // Applied once before observing, so the legend matches the stored switches from the start.
    updateMapDisplaySettings();
    observations_.push_back(displaySwitches_->observe([this](DisplaySwitch) { updateMapDisplaySettings(); }));
    // The guarded pointer makes the heading and preference callbacks do nothing once the screen is
    // destroyed.
    QPointer<MapViewController> self(this);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    observations_.push_back(
        center.addObserver(TRLocationManagerDidUpdateHeadingNotification, [self](const Notification& n) {
            if (self)
                self->locationManagerDidUpdateHeading(n);
        }));
    PreferenceStore& store = LocationScreenServices::settingsManager().standardStore();
    for (const char* key :
         {TRMapTileURLTemplatePreferenceKey, TRMapTileAttributionPreferenceKey, TRMapMBTilesPathPreferenceKey}) {
        // Any of the three tile preferences reloads the tile source. The queued call runs the
        // reload later from the event loop, not inside the store's notification.
        observations_.push_back(store.observeKey(key, [self](const std::string&) {
            if (self)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self] {
                        if (self)
                            self->reloadTileSource();
                    },
                    Qt::QueuedConnection);
        }));
    }

    timePanel_->start(); // following now: paths, seasons and labels are drawn
}

void MapViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Ends refitting the default region, then shows the tutorial step and refreshes everything.
    defaultRegionPending_ = false;
    handleWalkthrough();
    updateUI();
}

void MapViewController::reloadTileSource() {
    mapView_->setTileSource(makeMapTileSource(LocationScreenServices::settingsManager().standardStore()));
}

// --- place --------------------------------------------------------------------------------------------

void MapViewController::markSelectedLocation() {
    const auto& place = selectedLocation();
    // Without a place the marker is cleared.
    mapView_->setMarkedCoordinate(place ? std::optional<MapCoordinate>(MapCoordinate{place->clLocation().latitude(),
                                                                                     place->clLocation().longitude()})
                                        : std::nullopt);
}

void MapViewController::selectedLocationChanged(const std::shared_ptr<TRLocation>& place) {
    // A null place is ignored, and the markers and map keep the last place.
    if (!place)
        return;
    markSelectedLocation();
    // Keeps the zoom, and the call also ends any pending default-region fit.
    moveToLocationAtCurrentZoomLevel(place->clLocation());
    if (!place->addressTimeZone())
        updateUI(); // the new place in the zone shown so far, until its address arrives
}

void MapViewController::moveToLocationAtDefaultZoomLevel(const Location& location) {
    const MapCoordinateRegion region{{location.latitude(), location.longitude()},
                                     {kDefaultSpanDegrees, kDefaultSpanDegrees}};
    mapView_->setRegion(mapView_->regionThatFits(region), true);
}

void MapViewController::moveToLocationAtCurrentZoomLevel(const Location& location) {
    defaultRegionPending_ = false;
    mapView_->setCenterCoordinate({location.latitude(), location.longitude()}, true);
}

void MapViewController::mapViewRegionDidChangeAnimated(MapView* mapView, bool animated) {
    // Animated moves are skipped, so the screen's own animated recentring never selects a new
    // place.
    if (animated || !selectedLocation())
        return;
    defaultRegionPending_ = false;
    const MapCoordinate centre = mapView->centerCoordinate();
    const MapRect visible = mapView->visibleMapRect();
    // Visible width in metres, measured across the map's middle line.
    const double width = metersBetweenMapPoints({visible.minX(), visible.midY()}, {visible.maxX(), visible.midY()});
    const MapCoordinate place{selectedLocation()->clLocation().latitude(),
                              selectedLocation()->clLocation().longitude()};
    // The centre becomes the place when it lies more than a twentieth of the visible width away;
    // in a 2000 m wide view that is 100 m. Location tracking is turned off first.
    if (metersBetweenCoordinates(centre, place) > width / 20.0) {
        TRLocationManager& manager = LocationScreenServices::locationManager();
        manager.setTrackUserLocation(false);
        if (auto next = TRLocation::initWithCLLocation(Location(centre.latitude, centre.longitude)))
            manager.setSelectedLocation(std::move(next));
    }
}

void MapViewController::revealButtonPressed() { LocationScreenServices::toggleSideMenu(this); }

// --- preferences --------------------------------------------------------------------------------------

void MapViewController::updateMapDisplaySettings() {
    // The legend follows its switch, and the relayout gives its strip to the map or takes it back.
    legendView_->setHidden(!displaySwitches_->shows(DisplaySwitch::Legend));
    layoutViews();
    update();
}

// --- computation --------------------------------------------------------------------------------------

std::vector<TRARSkyObjectPosition> MapViewController::hourlySamples(Instant day) const {
    std::vector<TRARSkyObjectPosition> samples;
    // With no place the list is empty, and every path built from it is empty too.
    if (!selectedLocation())
        return samples;
    // Samples the selected body's path over the given day, with 60 passed as the step. Each sample
    // is marked as a major position.
    for (const SkySample& s : dayPathSamples(skyObject(), selectedLocation()->clLocation(),
                                             cachedCalendar().components(day), cachedCalendar(), 60)) {
        samples.emplace_back(s.coordinate, s.time);
        samples.back().setIsMajorPosition(true);
    }
    return samples;
}

// Converts an event's azimuth to the overlay's screen angle: degrees minus 90. East (pi/2) gives 0
// and south (pi) gives 90. It returns 361, the overlay's value for an absent event, when there is
// no event, no place or no coordinates.
double MapViewController::seasonAngle(std::optional<Instant> event) const {
    if (!event || !selectedLocation())
        return 361.0;
    const auto c = skyObject().horizontalCoordinatesForTime(*event, selectedLocation()->clLocation());
    return c ? c->azimuth() * 180.0 / kPi - 90.0 : 361.0;
}

void MapViewController::updateSkyObjectPaths() {
    // Rebuilds the day path with the rise and set angles the overlay already holds.
    updateSkyObjectPaths(mapOverlayView_->angleAtRise(), mapOverlayView_->angleAtSet());
}

void MapViewController::updateSkyObjectPaths(double angleAtRise, double angleAtSet) {
    // The day path is always rebuilt. The season dates and paths are rebuilt only for the sun with
    // a place, so for the moon the overlay keeps the season data last set.
    mapOverlayView_->setDayPath(hourlySamples(selectedDate()), angleAtRise, angleAtSet);
    if (skyObjectType() != SkyObjectTypeSun || !selectedLocation())
        return;
    equinoxDate_ = SunObject::vernalEquinoxForYear(selectedDate());
    summerSolsticeDate_ = SunObject::summerSolsticeForYear(selectedDate());
    winterSolsticeDate_ = SunObject::winterSolsticeForYear(selectedDate());
    // Moves the three season dates to the selected time of day, so their markers show the slider's
    // clock time.
    seasonsFollowTimeOfDay();
    const Location& place = selectedLocation()->clLocation();
    const Instant seasons[3] = {equinoxDate_, summerSolsticeDate_, winterSolsticeDate_};
    for (int s = 0; s < 3; ++s) {
        // The rise and set of each season day are turned into screen angles, stored before that
        // season's samples are handed over.
        const TRRiseSetTimes times = riseSetOfShownDay(skyObject(), place, seasons[s], cachedCalendar());
        const double rise = seasonAngle(times.riseTime());
        const double set = seasonAngle(times.setTime());
        if (s == 0) {
            mapOverlayView_->setEquinoxRiseAngle(rise);
            mapOverlayView_->setEquinoxSetAngle(set);
        } else if (s == 1) {
            mapOverlayView_->setSummerSolsticeRiseAngle(rise);
            mapOverlayView_->setSummerSolsticeSetAngle(set);
        } else {
            mapOverlayView_->setWinterSolsticeRiseAngle(rise);
            mapOverlayView_->setWinterSolsticeSetAngle(set);
        }
    }
    mapOverlayView_->setEquinoxPathPositions(hourlySamples(equinoxDate_));
    mapOverlayView_->setSummerSolsticePathPositions(hourlySamples(summerSolsticeDate_));
    mapOverlayView_->setWinterSolsticePathPositions(hourlySamples(winterSolsticeDate_));
}

void MapViewController::updateOverlayForLocation(const std::shared_ptr<TRLocation>& location) {
    if (!location)
        return;
    // The day's events: 12:00 GMT of the shown local date names that date in every zone.
    const Instant day = eventDayInstant(selectedDate(), cachedCalendar());
    mapOverlayView_->setHValue(skyObject().hValueForKindAtTime(day));
    const auto& rise = timePanel_->readout().rise; // the panel's rise and set readouts
    const auto& set = timePanel_->readout().set;
    // True when both events exist and the set comes before the rise, e.g. set at 06:00 and rise at
    // 18:00.
    mapOverlayView_->setSetBeforeRise(rise && set && !(*rise < *set));
    updateSkyObjectPaths(seasonAngle(rise), seasonAngle(set)); // the day's curve is built once
    mapOverlayView_->update();
}

// --- refresh ------------------------------------------------------------------------------------------

void MapViewController::updateUIWithoutRecalculatingPositions() {
    // Refreshes the panel's readouts first, because the markers below are read from them.
    timePanel_->refresh();
    if (selectedLocation()) {
        const Location& place = selectedLocation()->clLocation();
        // If the readout has no position, the current angle and altitude keep their last values.
        if (const auto& now = timePanel_->readout().position) {
            // Radians to the overlay's units: the angle in degrees minus 90, the altitude in
            // degrees.
            mapOverlayView_->setCurrentAngle(now->azimuth() * 180.0 / kPi - 90.0);
            mapOverlayView_->setCurrentAltitude(now->altitude() * 180.0 / kPi);
        }
        // Each season marker is the body's position at that season date, already moved to the
        // selected time of day.
        auto seasonPosition = [&](Instant date) {
            return TRARSkyObjectPosition(skyObject().horizontalCoordinatesForTime(date, place), date);
        };
        mapOverlayView_->setEquinoxCurrentPosition(seasonPosition(equinoxDate_));
        mapOverlayView_->setSummerSolsticeCurrentPosition(seasonPosition(summerSolsticeDate_));
        mapOverlayView_->setWinterSolsticeCurrentPosition(seasonPosition(winterSolsticeDate_));
    }
    mapOverlayView_->update();
}

void MapViewController::updateUI() {
    // The markers come first, then the day and season paths are rebuilt for the place.
    updateUIWithoutRecalculatingPositions();
    updateOverlayForLocation(selectedLocation());
}

void MapViewController::updateUIIncludingTimeSlider() {
    updateUI();
    // Also moves the slider to the selection's minute of the day.
    timeSlider_->setMinute(timePanel_->selection().minuteOfDay());
}

// --- controls -----------------------------------------------------------------------------------------

void MapViewController::seasonsFollowTimeOfDay() {
    // Minute of day split into hours and minutes: 810 becomes 13:30.
    const int minute = timePanel_->selection().minuteOfDay();
    for (Instant* season : {&equinoxDate_, &summerSolsticeDate_, &winterSolsticeDate_})
        *season = timePanel_->atTimeOfDay(*season, minute / 60, minute % 60);
}

void MapViewController::timeChanged(TimePanel::Change change) {
    switch (change) {
    // The same day at a new time: only the season dates and the markers move.
    case TimePanel::Change::Minute:
        seasonsFollowTimeOfDay();
        updateUIWithoutRecalculatingPositions(); // a time of the same day: the paths stay
        // only a move of the slider itself completes its tutorial step
        CustomWalkthroughView::setComplete(CustomWalkthroughView::TRSliderWalkthroughCompleteKey(), true);
        return;
    // updateUI rebuilds the season dates inside updateSkyObjectPaths after its own marker pass.
    // The second marker pass puts the season markers on the new dates.
    case TimePanel::Change::Now:
    case TimePanel::Change::Zone:
        seasonsFollowTimeOfDay();
        updateUI();
        updateUIWithoutRecalculatingPositions(); // the season markers follow the recomputed dates
        return;
    default:
        // Any other change, such as a new day, refreshes the markers and rebuilds every path.
        updateUI();
    }
}

void MapViewController::walkthroughControlUsed(const char* key) {
    // The step's flag is set only while the tutorial runs, but the tutorial is always asked for
    // its next step.
    if (Walkthrough::isRunning())
        CustomWalkthroughView::setComplete(key, true);
    handleWalkthrough();
}

void MapViewController::timeSliderActionStarted() {
    // While the slider is held, the overlay stops dimming so the moving sky stays visible.
    if (WalkthroughOverlay* overlay = Walkthrough::runningOverlay())
        overlay->setDimColor(Qt::transparent);
}

void MapViewController::timeSliderActionFinished() {
    if (WalkthroughOverlay* overlay = Walkthrough::runningOverlay())
        overlay->setDimColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    // (the store writes every change at once, so there is nothing to synchronise)
    handleWalkthrough();
}

void MapViewController::bodyChanged() {
    const bool moon = skyObjectType() == SkyObjectTypeMoon;
    mapOverlayView_->setSkyObjectType(skyObjectType());
    // The legend swatch follows the body before the full refresh redraws the paths in its colours.
    setSwatchColour(selectedDateLegendSwatch_, colorWithHex(moon ? TRPalette::kMoon : TRPalette::kSun));
    updateUI();
}

// Presents the date picker with this screen as its delegate, starting at the selected date.
void MapViewController::dateButtonPressed() { presentDateSelection(this, this, selectedDate(), kScreenName); }

void MapViewController::dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate) {
    // The panel takes the day and signals timeChanged. The picker is dismissed only if it is the
    // controller presented here.
    timePanel_->pickDay(didSelectDate);
    if (picker && presentedViewController() == picker)
        dismissViewControllerAnimated(true);
}

void MapViewController::detailsButtonTapped() {
    TRAnalytics::logEvent("detailed_ephemeris_opened", kScreenName);
    // Noon of the selected day in the panel's clock opens the sun or moon ephemeris page.
    const Instant noon = timePanel_->atTimeOfDay(selectedDate(), 12, 0);
    presentEphemerisPage(this,
                         skyObjectType() == SkyObjectTypeSun ? EphemerisPageKind::Solar : EphemerisPageKind::Lunar,
                         noon, AssetCatalog::pixmap(QString::fromLatin1(kImageMapBlue), QSize(24, 24)));
}

void MapViewController::settingsButtonTapped() {
    auto* settings = Storyboard::named(QString::fromLatin1(kStoryboardMain))
                         ->instantiate<MapSettingsViewController>(QString::fromLatin1(kSceneMapSettingsViewController));
    if (!settings)
        return;
    // The popup gets this screen's switches, so its changes return here through the observation.
    settings->setDisplaySwitches(displaySwitches_);
    settings->presentFromViewController(this, true);
}

void MapViewController::rotationButtonPressed() {
    TRAnalytics::logEvent("Map_view_toggled_rotation");
    // Toggling tracking also reapplies the heading: the last true heading when turning on, 0 when
    // turning off.
    setTrackingDeviceRotation(!trackingDeviceRotation_);
}

// --- rotation -----------------------------------------------------------------------------------------

void MapViewController::applyHeading(double heading) {
    // The map camera and the overlay take the same heading.
    mapView_->setCameraHeading(heading);
    mapOverlayView_->setHeading(heading);
    mapOverlayView_->update();
    // The icon is blue while tracking and white otherwise.
    const char* image = trackingDeviceRotation_ ? kImageCompassBlue : kImageCompassWhite;
    QPixmap picture = AssetCatalog::pixmap(QString::fromLatin1(image), QSize(26, 26), 2.0);
    // The icon is turned against the heading at a pixel ratio of 2. At heading 0 the image is left
    // unturned.
    if (heading != 0.0) {
        picture = picture.transformed(QTransform().rotate(-heading), Qt::SmoothTransformation);
        picture.setDevicePixelRatio(2.0);
    }
    rotationButton_->setImage(QIcon(picture), Button::ControlState::Normal, QSizeF(26, 26));
}

void MapViewController::setTrackingDeviceRotation(bool tracking) {
    trackingDeviceRotation_ = tracking;
    rotationButton_->setSelected(tracking);
    // a report without a true heading (uncalibrated compass) counts as none
    const double heading = tracking && currentDeviceHeading_ && currentDeviceHeading_->trueHeading >= 0
                               ? currentDeviceHeading_->trueHeading
                               : 0.0;
    applyHeading(heading);
}

void MapViewController::locationManagerDidUpdateHeading(const Notification& notification) {
    const auto* heading = notification.value<Heading>(TRLocationManagerHeadingKey);
    if (!heading)
        return;
    // The latest heading is kept even when not tracking, so turning tracking on uses it at once.
    currentDeviceHeading_ = *heading;
    // A negative true heading (uncalibrated) leaves the turn as it was.
    if (trackingDeviceRotation_ && heading->trueHeading >= 0)
        applyHeading(heading->trueHeading);
}

// --- tutorial -----------------------------------------------------------------------------------------

void MapViewController::handleWalkthrough() {
    const bool slider = CustomWalkthroughView::isComplete(CustomWalkthroughView::TRSliderWalkthroughCompleteKey());
    const bool increment =
        CustomWalkthroughView::isComplete(CustomWalkthroughView::TRIncrementWalkthroughCompleteKey());
    const bool now = CustomWalkthroughView::isComplete(CustomWalkthroughView::TRNowWalkthroughCompleteKey());
    // Steps run in a fixed order: slider, day buttons, now. The first incomplete step is shown,
    // and once all are done a running tutorial finishes.
    if (!slider)
        sliderWalkthrough();
    else if (!increment)
        incrementWalkthrough();
    else if (!now)
        nowWalkthrough();
    else if (Walkthrough::isRunning())
        Walkthrough::finish();
}

void MapViewController::showWalkthroughStep(const std::vector<QWidget*>& views, double bubbleHeight,
                                            const QString& text) {
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
    // Does nothing unless a custom tutorial overlay is running.
    if (!overlay)
        return;
    overlay->removeAllHoles();
    std::vector<WalkthroughHole> holes;
    for (QWidget* view : views)
        holes.push_back(WalkthroughHole{view, 5, 5, 5});
    overlay->cutHoles(holes);
    overlay->setSkipTutorialDelegate(this);
    WalkthroughLabelView* bubble = overlay->helpLabel();
    bubble->setText(text);
    const int h = static_cast<int>(bubbleHeight);
    // The bubble is 300 pixels wide, centred across, with its top 20 pixels below the safe area. A
    // 190 high bubble spans from top + 20 to top + 210.
    const QPoint centre(overlay->width() / 2, h / 2 + safeAreaInsets().top() + 20);
    bubble->setGeometry(centre.x() - 150, centre.y() - h / 2, 300, h);
}

void MapViewController::sliderWalkthrough() {
    showWalkthroughStep(
        {timeSlider_}, 190,
        QStringLiteral("Here you can view the angle of the sun/moon at any time of day. Drag the slider "
                       "to see it in action!"));
}

void MapViewController::incrementWalkthrough() {
    showWalkthroughStep(
        {incrementDateButton_, decrementDateButton_}, 215,
        QStringLiteral("You can also change the date! In addition to the date selector you saw on the Sky "
                       "View, you can also quickly jump to the next or previous day. Try it out below!"));
}

void MapViewController::nowWalkthrough() {
    showWalkthroughStep(
        {nowButton_}, 350,
        QStringLiteral("One last thing... No matter what date or time you've selected, you can always "
                       "jump back to the present with the \"now\" button. Give it a shot, and then have "
                       "fun exploring the rest of the app! ") +
            QStringLiteral("\n\n(You can always repeat this tutorial by selecting \"Repeat Tutorial\" "
                           "from the navigation menu.)"));
}

void MapViewController::skipTutorial() {
    // With every flag set, handleWalkthrough finds all steps complete and shows no step again.
    CustomWalkthroughView::setAllWalkthroughFlags(true);
    if (Walkthrough::isRunning())
        Walkthrough::finish();
}

} // namespace tarvo
