#include "mapviews/MapViewController.h"
#include "platform/ui/KeyboardNavigation.h"
#include "astronomy/EventDay.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "camera/ARScreenArithmetic.h"
#include "mapviews/DateSelectionOpening.h"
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
#include "platform/ui/WalkthroughOverlay.h"
#include "services/TRAnalytics.h"
#include "services/TRDateFormatterProvider.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/EphemerisPageOpening.h"
#include "shell/LocationScreenServices.h"
#include "shell/TRColors.h"
#include "shell/WalkthroughLabelView.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QTransform>
#include <cmath>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneMapViewController, MapViewController);

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDefaultSpanDegrees = 0.0025;
constexpr int kHeaderHeight = 64;
constexpr int kPanelHeight = 196;
constexpr int kLegendHeight = 26;
const QColor kSecondaryText(0xBE, 0xBE, 0xBE);

QString qtext(const std::string& s) { return QString::fromStdString(s); }

QLabel* makeLabel(QWidget* parent, const char* face, double points, const QColor& colour, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(QString::fromLatin1(face), points));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

Button* makeIconButton(QWidget* parent, const char* image, const char* name, const QString& accessibleName)
{
    auto* button = new Button(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setImage(AssetCatalog::icon(QString::fromLatin1(image)), Button::ControlState::Normal, QSizeF(26, 26));
    button->setAccessibleName(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget* makeSwatch(QWidget* parent, const QColor& colour)
{
    auto* swatch = new QWidget(parent);
    swatch->setFixedSize(14, 4);
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
    return swatch;
}

void setSwatchColour(QWidget* swatch, const QColor& colour)
{
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
}
} // namespace

MapViewController::MapViewController(QWidget* parent)
    : ViewController(parent), cachedCalendar_(), dateFormatter_(DateFormatter::shortDateStyle())
{
    setObjectName(QStringLiteral("MapViewController"));
    buildLayout();
}

MapViewController::~MapViewController()
{
    placemarkObservation_.reset();
    observations_.clear();
}

// --- layout -----------------------------------------------------------------------------------------

void MapViewController::buildLayout()
{
    mapView_ = new MapView(this);
    mapView_->setObjectName(QStringLiteral("mapView"));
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
        background.setAlphaF(0.8f);
        palette.setColor(QPalette::Window, background);
        legendView_->setPalette(palette);
    }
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
    addEntry(selectedDateLegendSwatch_, colorWithHex(TRPalette::kSun), QStringLiteral("Selected day"));
    addEntry(equinoxLegendSwatch_, colorWithHex(TRPalette::kEquinox), QStringLiteral("Equinox"));
    addEntry(juneSolsticeLegendSwatch_, colorWithHex(TRPalette::kJuneSolstice), QStringLiteral("June solstice"));
    addEntry(decemberSolsticeLegendSwatch_, colorWithHex(TRPalette::kDecemberSolstice), QStringLiteral("Dec. solstice"));

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("controlPanel"));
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

    timeSlider_ = new QSlider(Qt::Horizontal, panel_);
    timeSlider_->setObjectName(QStringLiteral("timeSlider"));
    timeSlider_->setRange(0, kSliderSteps);
    timeSlider_->setSingleStep(kSliderSteps / 24 / 12); // five minutes
    timeSlider_->setPageStep(kSliderSteps / 24);        // an hour
    timeSlider_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,60); border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: #2486F8; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: white; width: 22px; height: 22px; margin: -9px 0; border-radius: 11px; }"));
    connect(timeSlider_, &QSlider::valueChanged, this, [this] {
        if (!settingSlider_)
            timeSliderValueChanged(true);
    });
    // A move by the keys (arrows, Page Up/Down, Home, End) has no press and release: it does the
    // tutorial's slider step at once, also where the value cannot move further (Home at midnight).
    connect(timeSlider_, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove || timeSlider_->isSliderDown() || !Walkthrough::isRunning())
            return;
        QTimer::singleShot(0, this, [this] {
            CustomWalkthroughView::setComplete(CustomWalkthroughView::TRSliderWalkthroughCompleteKey(), true);
            handleWalkthrough();
        });
    });
    connect(timeSlider_, &QSlider::sliderPressed, this, [this] { timeSliderActionStarted(); });
    connect(timeSlider_, &QSlider::sliderReleased, this, [this] { timeSliderActionFinished(); });

    decrementDateButton_ = makeIconButton(panel_, kImageChevronLeftWhite, "decrementDateButton", QStringLiteral("Previous day"));
    incrementDateButton_ = makeIconButton(panel_, kImageChevronRightWhite, "incrementDateButton", QStringLiteral("Next day"));
    selectedDateButton_ = new Button(panel_);
    selectedDateButton_->setObjectName(QStringLiteral("selectedDateButton"));
    selectedDateButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 16));
    selectedDateButton_->setTitleColor(Qt::white);
    selectedDateButton_->setCursor(Qt::PointingHandCursor);
    selectedTimeLabel_ = makeLabel(panel_, "AvenirNext-Bold", 22, Qt::white, "selectedTimeLabel");

    nowButton_ = makeIconButton(panel_, kImageNowWhite, "nowButton", QStringLiteral("Now"));
    sunMoonSwitch_ = makeIconButton(panel_, kImageSunSelectedIcon, "sunMoonSwitch", QStringLiteral("Sun or moon"));
    rotationButton_ = makeIconButton(panel_, kImageCompassWhite, "rotationButton", QStringLiteral("Turn with the heading"));
    detailsButton_ = makeIconButton(panel_, kImageDetailsWhite, "detailsButton", QStringLiteral("Details"));
    settingsButton_ = makeIconButton(panel_, kImageOverlaySettingsWhite, "settingsButton", QStringLiteral("Settings"));

    connect(decrementDateButton_, &QAbstractButton::clicked, this, [this] { decrementDate(); });
    connect(incrementDateButton_, &QAbstractButton::clicked, this, [this] { incrementDate(); });
    connect(selectedDateButton_, &QAbstractButton::clicked, this, [this] { dateButtonPressed(); });
    connect(nowButton_, &QAbstractButton::clicked, this, [this] { nowButtonPressed(); });
    connect(sunMoonSwitch_, &QAbstractButton::clicked, this, [this] { performSunMoonSwitch(); });
    connect(rotationButton_, &QAbstractButton::clicked, this, [this] { rotationButtonPressed(); });
    connect(detailsButton_, &QAbstractButton::clicked, this, [this] { detailsButtonTapped(); });
    connect(settingsButton_, &QAbstractButton::clicked, this, [this] { settingsButtonTapped(); });

    mapOverlayView_->raise();
    legendView_->raise();
    headerHost_->raise();
}

void MapViewController::layoutViews()
{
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
        int wanted = 20;
        for (QWidget* entry : legendEntries_)
            wanted += entry->sizeHint().width() + 12;
        const bool oneRow = wanted <= w;
        legendHeight = oneRow ? kLegendHeight : 2 * kLegendHeight - 6;
        legendView_->setGeometry(0, top + kHeaderHeight, w, legendHeight);
        const int columns = oneRow ? 4 : 2;
        const int cell = (w - 20) / columns;
        for (std::size_t i = 0; i < legendEntries_.size(); ++i) {
            const int col = static_cast<int>(i) % columns;
            const int line = static_cast<int>(i) / columns;
            const int x = oneRow ? 10 : 10 + col * cell;
            int left = x;
            if (oneRow) {
                for (std::size_t k = 0; k < i; ++k)
                    left += legendEntries_[k]->sizeHint().width() + 12;
            }
            legendEntries_[i]->setGeometry(left, 3 + line * (kLegendHeight - 6), oneRow ? legendEntries_[i]->sizeHint().width() : cell,
                                           kLegendHeight - 6);
        }
    }
    const int mapTop = top + kHeaderHeight + legendHeight;
    const QRect mapArea(0, mapTop, w, std::max(0, panelTop - mapTop));
    mapView_->setGeometry(mapArea);
    mapOverlayView_->setGeometry(mapArea);
    panel_->setGeometry(0, panelTop, w, kPanelHeight + bottomInset);

    const int margin = 16;
    const int column = (w - 2 * margin) / 4;
    for (int i = 0; i < 4; ++i) {
        captions_[static_cast<std::size_t>(i)]->setGeometry(margin + i * column, 10, column, 14);
        QLabel* value = i == 0 ? elevationLabel_ : i == 1 ? angleLabel_ : i == 2 ? riseTimeLabel_ : setTimeLabel_;
        value->setGeometry(margin + i * column, 26, column, 24);
    }
    timeSlider_->setGeometry(margin, 60, w - 2 * margin, 30);
    decrementDateButton_->setGeometry(margin - 6, 96, 44, 40);
    incrementDateButton_->setGeometry(w - margin - 38, 96, 44, 40);
    const int middle = w - 2 * (margin + 44);
    selectedDateButton_->setGeometry(margin + 44, 96, middle / 2, 40);
    selectedTimeLabel_->setGeometry(margin + 44 + middle / 2, 96, middle - middle / 2, 40);
    Button* row[] = {nowButton_, sunMoonSwitch_, rotationButton_, detailsButton_, settingsButton_};
    const int cell = (w - 2 * margin) / 5;
    for (int i = 0; i < 5; ++i)
        row[i]->setGeometry(margin + i * cell, 142, cell, 44);
}

void MapViewController::resizeEvent(QResizeEvent* event)
{
    ViewController::resizeEvent(event);
    layoutViews();
    if (defaultRegionPending_ && selectedLocation_) {
        const Location& place = selectedLocation_->clLocation();
        mapView_->setRegion(mapView_->regionThatFits({{place.latitude(), place.longitude()},
                                                      {kDefaultSpanDegrees, kDefaultSpanDegrees}}),
                            false);
    }
}

void MapViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), screenBackgroundColor());
    painter.fillRect(QRect(0, panel_->y(), width(), 1), QColor(255, 255, 255, 30));
}

// --- set-up -----------------------------------------------------------------------------------------

void MapViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    KeyboardNavigation::setButtonActions(this, {{KeyAction::PreviousDay, decrementDateButton_},
                                                {KeyAction::NextDay, incrementDateButton_},
                                                {KeyAction::Now, nowButton_},
                                                {KeyAction::SunMoon, sunMoonSwitch_}});
    skyObject_ = std::make_unique<SunObject>();
    skyObjectType_ = SkyObjectTypeSun;

    cachedCalendar_ = Calendar();
    timeFormatter_ = TRDateFormatterProvider::preferredTimeFormatter(LocationScreenServices::settingsManager());

    selectedDate_ = Instant::now();
    selectedDateButton_->setTitle(qtext(dateFormatter_.stringFromDate(selectedDate_)));
    selectedTimeLabel_->setText(qtext(timeFormatter_->stringFromDate(selectedDate_)));
    const DateComponents now = cachedCalendar_.components(selectedDate_);
    setTimeSliderValue(now.hour + now.minute / 60.0);
    followsCurrentTime_ = true;

    applyMapScreenStyle(*mapOverlayView_);

    performSegueWithIdentifier(QString::fromLatin1(kSegueEmbedHeader), nullptr, headerHost_);
    layoutViews();

    setSelectedLocation(LocationScreenServices::locationManager().selectedLocation());
    // The calendar takes the place's zone as well, so the slider's clock is the one the labels show.
    applyPlaceTimeZone();
    setTimeSliderValue(sliderValueForInstant(selectedDate_, cachedCalendar_));
    reloadTileSource();
    if (selectedLocation_) {
        moveToLocationAtDefaultZoomLevel(selectedLocation_->clLocation());
        defaultRegionPending_ = true;
    }

    mapView_->setRotateEnabled(false);
    setTrackingDeviceRotation(false);
    mapView_->setShowsCompass(false);
    mapView_->setScrollEnabled(true);
    mapView_->setZoomEnabled(true);
    mapView_->setDelegate(this);

    updateMapDisplaySettings();
    QPointer<MapViewController> self(this);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const char* notice :
         {TRMapShowEquinoxPreferenceChangedNotification, TRMapShowSummerSolsticePreferenceChangedNotification,
          TRMapShowWinterSolsticePreferenceChangedNotification, TRMapShowCompassRingPreferenceChangedNotification,
          TRMapShowLegendPreferenceChangedNotification}) {
        observations_.push_back(center.addObserver(notice, [self](const Notification&) {
            if (self)
                self->updateMapDisplaySettings();
        }));
    }
    observations_.push_back(center.addObserver(TRLocationManagerDidUpdateSelectedLocationNotification,
                                               [self](const Notification& n) {
                                                   if (self)
                                                       self->locationManagerDidUpdateSelectedLocation(n);
                                               }));
    observations_.push_back(center.addObserver(TRLocationManagerDidUpdateHeadingNotification, [self](const Notification& n) {
        if (self)
            self->locationManagerDidUpdateHeading(n);
    }));
    observations_.push_back(center.addObserver(TRTimeFormatPreferenceChangedNotification, [self](const Notification&) {
        if (self)
            self->timeFormatPreferenceDidChange();
    }));
    PreferenceStore& store = LocationScreenServices::settingsManager().standardStore();
    for (const char* key : {TRMapTileURLTemplatePreferenceKey, TRMapTileAttributionPreferenceKey, TRMapMBTilesPathPreferenceKey}) {
        observations_.push_back(store.observeKey(key, [self](const std::string&) {
            if (self)
                QMetaObject::invokeMethod(self.data(), [self] {
                    if (self)
                        self->reloadTileSource();
                }, Qt::QueuedConnection);
        }));
    }

    updateSkyObjectPaths();
    timeSliderValueChanged(false);
}

void MapViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    defaultRegionPending_ = false;
    handleWalkthrough();
    updateUI();
}

void MapViewController::reloadTileSource()
{
    mapView_->setTileSource(makeMapTileSource(LocationScreenServices::settingsManager().standardStore()));
}

// --- place --------------------------------------------------------------------------------------------

void MapViewController::setSelectedLocation(std::shared_ptr<TRLocation> location)
{
    placemarkObservation_.reset();
    selectedLocation_ = std::move(location);
    if (selectedLocation_) {
        mapView_->setMarkedCoordinate(
            MapCoordinate{selectedLocation_->clLocation().latitude(), selectedLocation_->clLocation().longitude()});
        observePlacemarkStatus();
    } else {
        mapView_->setMarkedCoordinate(std::nullopt);
    }
}

void MapViewController::observePlacemarkStatus()
{
    QPointer<MapViewController> self(this);
    std::weak_ptr<TRLocation> reporter = selectedLocation_;
    placemarkObservation_ = selectedLocation_->observePlacemarkStatus([self, reporter](const auto&) {
        if (self)
            self->placemarkStatusChanged(reporter);
    });
}

void MapViewController::placemarkStatusChanged(const std::weak_ptr<TRLocation>& reporter)
{
    const auto place = reporter.lock();
    if (!place || place != selectedLocation_)
        return;
    if (place->placemarkStatus() == TRPlacemarkStatusFound)
        placeTimeZoneBecameKnown();
}

void MapViewController::applyPlaceTimeZone()
{
    if (!selectedLocation_ || selectedLocation_->placemarkStatus() != TRPlacemarkStatusFound ||
        !selectedLocation_->placemark() || !selectedLocation_->placemark()->timeZone)
        return;
    const TimeZone& zone = *selectedLocation_->placemark()->timeZone;
    timeFormatter_->setTimeZone(zone);
    dateFormatter_.setTimeZone(zone);
    cachedCalendar_.setTimeZone(zone);
}

void MapViewController::placeTimeZoneBecameKnown()
{
    if (!selectedLocation_ || selectedLocation_->placemarkStatus() != TRPlacemarkStatusFound ||
        !selectedLocation_->placemark() || !selectedLocation_->placemark()->timeZone)
        return;
    applyPlaceTimeZone();
    if (followsCurrentTime_) {
        // the instant stays; the slider shows its clock time in the new zone
        updateUIIncludingTimeSlider();
    } else {
        // the planned local day and the slider's clock time stay: the instant is built again
        timeSliderValueChanged(false);
        updateUI();
    }
    // the season dates were recomputed by the refresh; their markers follow them
    updateUIWIthoutRecalculatingPositions();
}

void MapViewController::locationManagerDidUpdateSelectedLocation(const Notification& notification)
{
    const auto* place = notification.value<std::shared_ptr<TRLocation>>(TRLocationManagerNewLocationKey);
    if (!place || !*place)
        return;
    setSelectedLocation(*place);
    moveToLocationAtCurrentZoomLevel(selectedLocation_->clLocation());
    if (selectedLocation_->placemarkStatus() == TRPlacemarkStatusFound)
        placeTimeZoneBecameKnown();
    else
        updateUI(); // the new place in the zone shown so far, until its address arrives
}

void MapViewController::moveToLocationAtDefaultZoomLevel(const Location& location)
{
    const MapCoordinateRegion region{{location.latitude(), location.longitude()},
                                     {kDefaultSpanDegrees, kDefaultSpanDegrees}};
    mapView_->setRegion(mapView_->regionThatFits(region), true);
}

void MapViewController::moveToLocationAtCurrentZoomLevel(const Location& location)
{
    defaultRegionPending_ = false;
    mapView_->setCenterCoordinate({location.latitude(), location.longitude()}, true);
}

void MapViewController::mapViewRegionDidChangeAnimated(MapView* mapView, bool animated)
{
    if (animated || !selectedLocation_)
        return;
    defaultRegionPending_ = false;
    const MapCoordinate centre = mapView->centerCoordinate();
    const MapRect visible = mapView->visibleMapRect();
    const double width = metersBetweenMapPoints({visible.minX(), visible.midY()}, {visible.maxX(), visible.midY()});
    const MapCoordinate place{selectedLocation_->clLocation().latitude(), selectedLocation_->clLocation().longitude()};
    if (metersBetweenCoordinates(centre, place) > width / 20.0) {
        TRLocationManager& manager = LocationScreenServices::locationManager();
        manager.setTrackUserLocation(false);
        if (auto next = TRLocation::initWithCLLocation(Location(centre.latitude, centre.longitude)))
            manager.setSelectedLocation(std::move(next));
    }
}

void MapViewController::revealButtonPressed() { LocationScreenServices::toggleSideMenu(this); }

// --- preferences --------------------------------------------------------------------------------------

void MapViewController::timeFormatPreferenceDidChange()
{
    auto formatter = TRDateFormatterProvider::preferredTimeFormatter(LocationScreenServices::settingsManager());
    formatter->keepTimeZoneOf(timeFormatter_.get());
    timeFormatter_ = std::move(formatter);
    updateUI();
}

void MapViewController::setShowsEquinoxPath(bool shows)
{
    showsEquinoxPath_ = shows;
    mapOverlayView_->setShowsEquinoxPath(shows);
}

void MapViewController::setShowsSummerSolsticePath(bool shows)
{
    showsSummerSolsticePath_ = shows;
    mapOverlayView_->setShowsSummerSolsticePath(shows);
}

void MapViewController::setShowsWinterSolsticePath(bool shows)
{
    showsWinterSolsticePath_ = shows;
    mapOverlayView_->setShowsWinterSolsticePath(shows);
}

void MapViewController::setShowsCompassRing(bool shows)
{
    showsCompassRing_ = shows;
    mapOverlayView_->setShowsCompassRing(shows);
}

void MapViewController::updateMapDisplaySettings()
{
    const TRSettingsManager& settings = LocationScreenServices::settingsManager();
    setShowsEquinoxPath(settings.mapShouldShowEquinoxPath());
    setShowsSummerSolsticePath(settings.mapShouldShowSummerSolsticePath());
    setShowsWinterSolsticePath(settings.mapShouldShowWinterSolsticePath());
    setShowsCompassRing(settings.mapShouldShowCompassRing());
    legendView_->setHidden(!settings.mapShouldShowLegend());
    layoutViews();
    mapOverlayView_->update();
    update();
}

// --- computation --------------------------------------------------------------------------------------

Instant MapViewController::dayAt(Instant date, int hour, int minute) const
{
    DateComponents c = cachedCalendar_.components(date);
    c.hour = hour;
    c.minute = minute;
    c.second = 0;
    return cachedCalendar_.dateFromComponents(c);
}

std::vector<TRARSkyObjectPosition> MapViewController::hourlySamples(Instant day) const
{
    std::vector<TRARSkyObjectPosition> samples;
    if (!selectedLocation_)
        return samples;
    const DateComponents d = cachedCalendar_.components(day);
    samples.reserve(25);
    for (int hour = 0; hour <= 24; ++hour) {
        DateComponents c{d.year, d.month, d.day, hour, 0, 0};
        const Instant at = cachedCalendar_.dateFromComponents(c);
        TRARSkyObjectPosition sample(skyObject_->horizontalCoordinatesForTime(at, selectedLocation_->clLocation()), at);
        sample.setIsMajorPosition(true);
        samples.push_back(sample);
    }
    return samples;
}

double MapViewController::seasonAngle(std::optional<Instant> event) const
{
    if (!event || !selectedLocation_)
        return 361.0;
    const auto c = skyObject_->horizontalCoordinatesForTime(*event, selectedLocation_->clLocation());
    return c ? c->azimuth() * 180.0 / kPi - 90.0 : 361.0;
}

DateComponents MapViewController::drawnDay() const
{
    return drawnDay_ ? *drawnDay_ : cachedCalendar_.components(selectedDate_);
}

void MapViewController::updateSkyObjectPaths()
{
    drawnDay_ = cachedCalendar_.components(selectedDate_);
    mapOverlayView_->setSkyObjectPositions(hourlySamples(selectedDate_));
    if (skyObjectType_ != SkyObjectTypeSun || !selectedLocation_)
        return;
    const DateComponents selected = cachedCalendar_.components(selectedDate_);
    equinoxDate_ = dayAt(SunObject::vernalEquinoxForYear(selectedDate_), selected.hour, selected.minute);
    summerSolsticeDate_ = dayAt(SunObject::summerSolsticeForYear(selectedDate_), selected.hour, selected.minute);
    winterSolsticeDate_ = dayAt(SunObject::winterSolsticeForYear(selectedDate_), selected.hour, selected.minute);
    const Location& place = selectedLocation_->clLocation();
    const Instant seasons[3] = {equinoxDate_, summerSolsticeDate_, winterSolsticeDate_};
    for (int s = 0; s < 3; ++s) {
        const TRRiseSetTimes times = skyObject_->riseSetTimesForDate(eventDayInstant(seasons[s], cachedCalendar_), place);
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

void MapViewController::updateOverlayForLocation(const std::shared_ptr<TRLocation>& location)
{
    if (!location)
        return;
    // The day's events: 12:00 GMT of the shown local date names that date in every zone.
    const Instant day = eventDayInstant(selectedDate_, cachedCalendar_);
    mapOverlayView_->setHValue(skyObject_->hValueForKindAtTime(day));
    const TRRiseSetTimes times = skyObject_->riseSetTimesForDate(day, location->clLocation());
    const auto rise = times.riseTime();
    const auto set = times.setTime();
    mapOverlayView_->setAngleAtRise(seasonAngle(rise));
    riseTimeLabel_->setText(rise ? qtext(timeFormatter_->stringFromDate(*rise)) : QStringLiteral("- - -"));
    mapOverlayView_->setAngleAtSet(seasonAngle(set));
    setTimeLabel_->setText(set ? qtext(timeFormatter_->stringFromDate(*set)) : QStringLiteral("- - -"));
    mapOverlayView_->setSetBeforeRise(rise && set && !(*rise < *set));
    updateSkyObjectPaths();
    mapOverlayView_->update();
}

// --- refresh ------------------------------------------------------------------------------------------

void MapViewController::updateUIWIthoutRecalculatingPositions()
{
    if (!skyObject_)
        return;
    if (selectedLocation_ && selectedLocation_->placemarkStatus() == TRPlacemarkStatusFound &&
        selectedLocation_->placemark() && selectedLocation_->placemark()->timeZone)
        timeFormatter_->setTimeZone(*selectedLocation_->placemark()->timeZone);
    std::optional<HorizontalCoordinate> now;
    if (selectedLocation_) {
        const Location& place = selectedLocation_->clLocation();
        now = skyObject_->horizontalCoordinatesForTime(selectedDate_, place);
        if (now) {
            mapOverlayView_->setCurrentAngle(now->azimuth() * 180.0 / kPi - 90.0);
            mapOverlayView_->setCurrentAltitude(now->altitude() * 180.0 / kPi);
        }
        mapOverlayView_->setEquinoxCurrentPosition(
            TRARSkyObjectPosition(skyObject_->horizontalCoordinatesForTime(equinoxDate_, place), equinoxDate_));
        mapOverlayView_->setSummerSolsticeCurrentPosition(TRARSkyObjectPosition(
            skyObject_->horizontalCoordinatesForTime(summerSolsticeDate_, place), summerSolsticeDate_));
        mapOverlayView_->setWinterSolsticeCurrentPosition(TRARSkyObjectPosition(
            skyObject_->horizontalCoordinatesForTime(winterSolsticeDate_, place), winterSolsticeDate_));
    }
    elevationLabel_->setText(now ? QString::asprintf("%.1f\u00B0", now->altitude() * 180.0 / kPi) : QStringLiteral("- - -"));
    angleLabel_->setText(now ? QString::asprintf("%.1f\u00B0", now->azimuth() * 180.0 / kPi) : QStringLiteral("- - -"));
    selectedTimeLabel_->setText(qtext(timeFormatter_->stringFromDate(selectedDate_)));
    selectedDateButton_->setTitle(qtext(dateFormatter_.stringFromDate(selectedDate_)));
    mapOverlayView_->update();
}

void MapViewController::updateUI()
{
    if (!skyObject_)
        return;
    updateUIWIthoutRecalculatingPositions();
    updateOverlayForLocation(selectedLocation_);
}

void MapViewController::updateUIIncludingTimeSlider()
{
    updateUI();
    setTimeSliderValue(sliderValueForInstant(selectedDate_, cachedCalendar_));
}

// --- controls -----------------------------------------------------------------------------------------

double MapViewController::timeSliderValue() const
{
    return static_cast<double>(timeSlider_->value()) / (kSliderSteps / 24);
}

void MapViewController::setTimeSliderValue(double hours)
{
    settingSlider_ = true;
    timeSlider_->setValue(static_cast<int>(std::lround(hours * (kSliderSteps / 24))));
    settingSlider_ = false;
}

void MapViewController::timeSliderValueChanged(bool byUser)
{
    if (!skyObject_)
        return;
    // The nearest minute (the slider's end is the day's last minute) on the day the paths are drawn
    // for, so a drag to the end and back never moves the day.
    const int minuteOfDay = minuteOfDayForSliderValue(timeSliderValue());
    const int hour = minuteOfDay / 60;
    const int minute = minuteOfDay % 60;
    selectedDate_ = instantAtMinuteOfDay(drawnDay(), minuteOfDay, cachedCalendar_);
    if (byUser)
        followsCurrentTime_ = false;
    equinoxDate_ = dayAt(equinoxDate_, hour, minute);
    summerSolsticeDate_ = dayAt(summerSolsticeDate_, hour, minute);
    winterSolsticeDate_ = dayAt(winterSolsticeDate_, hour, minute);
    updateUIWIthoutRecalculatingPositions();
    // Only a move of the slider itself completes its tutorial step; set-up and the place handlers
    // also come through here and must leave the step to be shown.
    if (byUser)
        CustomWalkthroughView::setComplete(CustomWalkthroughView::TRSliderWalkthroughCompleteKey(), true);
}

void MapViewController::timeSliderActionStarted()
{
    if (WalkthroughOverlay* overlay = Walkthrough::runningOverlay())
        overlay->setDimColor(Qt::transparent);
}

void MapViewController::timeSliderActionFinished()
{
    if (WalkthroughOverlay* overlay = Walkthrough::runningOverlay())
        overlay->setDimColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    // (the store writes every change at once, so there is nothing to synchronise)
    handleWalkthrough();
}

void MapViewController::incrementDate()
{
    TRAnalytics::logEvent("Incremented_date", kScreenName);
    selectedDate_ = cachedCalendar_.addingDays(selectedDate_, 1);
    followsCurrentTime_ = false;
    updateUI();
    if (Walkthrough::isRunning())
        CustomWalkthroughView::setComplete(CustomWalkthroughView::TRIncrementWalkthroughCompleteKey(), true);
    handleWalkthrough();
}

void MapViewController::decrementDate()
{
    TRAnalytics::logEvent("Decremented_date", kScreenName);
    selectedDate_ = cachedCalendar_.addingDays(selectedDate_, -1);
    followsCurrentTime_ = false;
    updateUI();
    if (Walkthrough::isRunning())
        CustomWalkthroughView::setComplete(CustomWalkthroughView::TRIncrementWalkthroughCompleteKey(), true);
    handleWalkthrough();
}

void MapViewController::performSunMoonSwitch()
{
    const bool toMoon = skyObjectType_ == SkyObjectTypeSun;
    TRAnalytics::logEvent(toMoon ? "Switched_to_moon_view" : "Switched_to_sun_view", kScreenName);
    if (toMoon)
        skyObject_ = std::make_unique<MoonObject>();
    else
        skyObject_ = std::make_unique<SunObject>();
    skyObjectType_ = toMoon ? SkyObjectTypeMoon : SkyObjectTypeSun;
    sunMoonSwitch_->setImage(AssetCatalog::icon(QString::fromLatin1(toMoon ? kImageMoonSelectedIcon : kImageSunSelectedIcon)),
                             Button::ControlState::Normal, QSizeF(26, 26));
    mapOverlayView_->setSkyObjectType(skyObjectType_);
    setSwatchColour(selectedDateLegendSwatch_, colorWithHex(toMoon ? TRPalette::kMoon : TRPalette::kSun));
    updateUI();
}

void MapViewController::dateButtonPressed()
{
    presentDateSelection(this, this, selectedDate_, kScreenName);
}

void MapViewController::dateSelectionViewController(DateSelectionViewController* picker, Instant didSelectDate)
{
    TRAnalytics::logEvent("Selected_new_date", kScreenName, {{"New_date", dateFormatter_.stringFromDate(didSelectDate)}});
    const DateComponents old = cachedCalendar_.components(selectedDate_);
    selectedDate_ = dayAt(didSelectDate, old.hour, old.minute);
    followsCurrentTime_ = false;
    updateUI();
    if (picker && presentedViewController() == picker)
        dismissViewControllerAnimated(true);
}

void MapViewController::nowButtonPressed()
{
    TRAnalytics::logEvent("Jumped_to_'now'", kScreenName);
    selectedDate_ = Instant::now();
    followsCurrentTime_ = true;
    const DateComponents now = cachedCalendar_.components(selectedDate_);
    equinoxDate_ = dayAt(equinoxDate_, now.hour, now.minute);
    summerSolsticeDate_ = dayAt(summerSolsticeDate_, now.hour, now.minute);
    winterSolsticeDate_ = dayAt(winterSolsticeDate_, now.hour, now.minute);
    updateUIIncludingTimeSlider();
    if (Walkthrough::isRunning())
        CustomWalkthroughView::setComplete(CustomWalkthroughView::TRNowWalkthroughCompleteKey(), true);
    handleWalkthrough();
}

void MapViewController::detailsButtonTapped()
{
    TRAnalytics::logEvent("detailed_ephemeris_opened", kScreenName);
    const Instant noon = dayAt(selectedDate_, 12, 0);
    presentEphemerisPage(this, skyObjectType_ == SkyObjectTypeSun ? EphemerisPageKind::Solar : EphemerisPageKind::Lunar,
                         noon, AssetCatalog::pixmap(QString::fromLatin1(kImageMapBlue), QSize(24, 24)));
}

void MapViewController::settingsButtonTapped()
{
    auto* settings = Storyboard::named(QString::fromLatin1(kStoryboardMain))
                         ->instantiate<MapSettingsViewController>(QString::fromLatin1(kSceneMapSettingsViewController));
    if (settings)
        settings->presentFromViewController(this, true);
}

void MapViewController::rotationButtonPressed()
{
    TRAnalytics::logEvent("Map_view_toggled_rotation");
    setTrackingDeviceRotation(!trackingDeviceRotation_);
}

// --- rotation -----------------------------------------------------------------------------------------

void MapViewController::applyHeading(double heading)
{
    mapView_->setCameraHeading(heading);
    mapOverlayView_->setHeading(heading);
    mapOverlayView_->update();
    const char* image = trackingDeviceRotation_ ? kImageCompassBlue : kImageCompassWhite;
    QPixmap picture = AssetCatalog::pixmap(QString::fromLatin1(image), QSize(26, 26), 2.0);
    if (heading != 0.0) {
        picture = picture.transformed(QTransform().rotate(-heading), Qt::SmoothTransformation);
        picture.setDevicePixelRatio(2.0);
    }
    rotationButton_->setImage(QIcon(picture), Button::ControlState::Normal, QSizeF(26, 26));
}

void MapViewController::setTrackingDeviceRotation(bool tracking)
{
    trackingDeviceRotation_ = tracking;
    rotationButton_->setSelected(tracking);
    // a report without a true heading (uncalibrated compass) counts as none
    const double heading =
        tracking && currentDeviceHeading_ && currentDeviceHeading_->trueHeading >= 0 ? currentDeviceHeading_->trueHeading : 0.0;
    applyHeading(heading);
}

void MapViewController::locationManagerDidUpdateHeading(const Notification& notification)
{
    const auto* heading = notification.value<Heading>(TRLocationManagerHeadingKey);
    if (!heading)
        return;
    currentDeviceHeading_ = *heading;
    if (trackingDeviceRotation_ && heading->trueHeading >= 0)
        applyHeading(heading->trueHeading);
}

// --- tutorial -----------------------------------------------------------------------------------------

void MapViewController::handleWalkthrough()
{
    const bool slider = CustomWalkthroughView::isComplete(CustomWalkthroughView::TRSliderWalkthroughCompleteKey());
    const bool increment = CustomWalkthroughView::isComplete(CustomWalkthroughView::TRIncrementWalkthroughCompleteKey());
    const bool now = CustomWalkthroughView::isComplete(CustomWalkthroughView::TRNowWalkthroughCompleteKey());
    if (!slider)
        sliderWalkthrough();
    else if (!increment)
        incrementWalkthrough();
    else if (!now)
        nowWalkthrough();
    else if (Walkthrough::isRunning())
        Walkthrough::finish();
}

void MapViewController::showWalkthroughStep(const std::vector<QWidget*>& views, double bubbleHeight, const QString& text)
{
    auto* overlay = qobject_cast<CustomWalkthroughView*>(Walkthrough::runningOverlay());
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
    const QPoint centre(overlay->width() / 2, h / 2 + safeAreaInsets().top() + 20);
    bubble->setGeometry(centre.x() - 150, centre.y() - h / 2, 300, h);
}

void MapViewController::sliderWalkthrough()
{
    showWalkthroughStep({timeSlider_}, 190,
                        QStringLiteral("Here you can view the angle of the sun/moon at any time of day. Drag the slider "
                                       "to see it in action!"));
}

void MapViewController::incrementWalkthrough()
{
    showWalkthroughStep({incrementDateButton_, decrementDateButton_}, 215,
                        QStringLiteral("You can also change the date! In addition to the date selector you saw on the Sky "
                                       "View, you can also quickly jump to the next or previous day. Try it out below!"));
}

void MapViewController::nowWalkthrough()
{
    showWalkthroughStep({nowButton_}, 350,
                        QStringLiteral("One last thing... No matter what date or time you've selected, you can always "
                                       "jump back to the present with the \"now\" button. Give it a shot, and then have "
                                       "fun exploring the rest of the app! ") +
                            QStringLiteral("\n\n(You can always repeat this tutorial by selecting \"Repeat Tutorial\" "
                                           "from the navigation menu.)"));
}

void MapViewController::skipTutorial()
{
    CustomWalkthroughView::setAllWalkthroughFlags(true);
    if (Walkthrough::isRunning())
        Walkthrough::finish();
}

} // namespace tarvo
