/*
 * Draws the sun's or the moon's path for the selected day over the panorama of the selected place,
 * with the time controls below it. All time and body state lives in the TimePanel, whose signals
 * call timeChanged, bodyChanged and dateButtonPressed. Place and zone changes come through
 * place_.follow, and panorama results come through the PanoramaViewDelegate callbacks. A search
 * for a panorama is a chain of moveNearCoordinate calls, first with the view's own radius, then
 * 100, then 500, tracked by the attempt flags. Camera moves only set overlayUpdateNeeded_, and the
 * display link, alive between viewWillAppear and viewWillDisappear, turns that into at most one
 * overlay repaint per frame.
 */
#include "platform/core/Angles.h"
#include "mapviews/TRSVViewController.h"
#include "skydrawing/ARScreenArithmetic.h"
#include "skydrawing/TRAROverlayPath.h"
#include "platform/ui/KeyboardNavigation.h"
#include "astronomy/MoonObject.h"
#include "astronomy/SunObject.h"
#include "mapviews/TRSVSettingsViewController.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/motion/DisplayLink.h"
#include "platform/panorama/PanoramaService.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "platform/ui/Toast.h"
#include "services/SkyReadout.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRLocationManager.h"
#include "services/TRSettingsManager.h"
#include "shell/EphemerisPageOpening.h"
#include "shell/LocationHeaderViewController.h"
#include "shell/LocationScreenServices.h"
#include "platform/ui/TRColors.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <cmath>

namespace tarvo {

// Binds kSceneStreetViewViewController in the main storyboard to this class, so that scene is
// built as a TRSVViewController.
TARVO_REGISTER_SCENE(kStoryboardMain, kSceneStreetViewViewController, TRSVViewController);

namespace {

// Height of the three control rows, not counting the bottom safe-area inset: the rows start at 6,
// 52 and 92, and row 3's values end at 92 + 16 + 24 = 132.
constexpr int kControlsHeight = 150;

// Returns a centred plain-text label. The colour is set on the palette's WindowText role, which
// QLabel paints its text with.
QLabel* makeLabel(QWidget* parent, const char* face, double points, std::uint32_t colour, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    QFont font = Fonts::font(QString::fromLatin1(face), points);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorWithHex(colour));
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The accessible name is also the tooltip, and the image is set for the normal state only, at
// 24x24. Callers may replace it, as sunMoonSwitch_ does at 30x30.
Button* makeIconButton(QWidget* parent, const char* image, const char* name, const QString& accessibleName) {
    auto* button = new Button(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setImage(AssetCatalog::icon(QString::fromLatin1(image)), Button::ControlState::Normal, QSizeF(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// ------------------------------------------------------------------------------------------------

TRSVViewController::TRSVViewController(QWidget* parent) : ViewController(parent) { buildLayout(); }

// The display link is invalidated before members are destroyed, so no frame callback runs while
// the object is being torn down.
TRSVViewController::~TRSVViewController() {
    if (displayLink_)
        displayLink_->invalidate();
    place_.reset();
}

// The 500 m in the sentence matches the radius of the last search in the error callback. %1 is
// filled by Toast::folderText(folder).
QString TRSVViewController::noPanoramaText(const std::filesystem::path& folder) {
    return QStringLiteral("There is no panorama within 500 m of this place. Add your own 360\u00B0 photos of it to "
                          "your Panoramas folder, %1, or choose a place near one of them. The sample photos "
                          "stand at the Royal Observatory in Greenwich, London.")
        .arg(Toast::folderText(folder));
}

// Creates the widgets and connections only; layoutParts gives them their geometry. Qt stacks
// later-created siblings on top, so the overlay lies over the panorama view and the error view
// over both.
void TRSVViewController::buildLayout() {
    setObjectName(QStringLiteral("StreetViewViewController"));
    setAutoFillBackground(false);

    panoramaView_ = new PanoramaView(nullptr, this);
    panoramaView_->setObjectName(QStringLiteral("panoramaView"));
    overlayView_ = new TRSVOverlayView(this);
    overlayView_->setObjectName(QStringLiteral("overlayView"));

    errorView_ = new QWidget(this);
    errorView_->setObjectName(QStringLiteral("errorView"));
    // A plain QWidget paints a style-sheet background only with WA_StyledBackground set.
    errorView_->setAttribute(Qt::WA_StyledBackground, true);
    errorView_->setStyleSheet(QStringLiteral("#errorView { background: #0F1C2C; }"));
    errorLabel_ = makeLabel(errorView_, "AvenirNext-Medium", 17, 0xFFFFFF, "errorLabel");
    errorLabel_->setWordWrap(true);
    errorLabel_->setTextFormat(Qt::PlainText);
    openFolderButton_ = new Button(QString::fromLatin1(kOpenPanoramaFolderTitle), errorView_);
    openFolderButton_->setObjectName(QStringLiteral("openPanoramaFolderButton"));
    openFolderButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    openFolderButton_->setTitleColor(colorWithHex(TRPalette::kBlue));
    // The folder is read at click time, not when the button is built, and a failure to open it is
    // reported under the label "Folder".
    connect(openFolderButton_, &QAbstractButton::clicked, this, [] {
        const std::filesystem::path folder = PanoramaService::shared().folder();
        ApplicationLinks::openURLSayingFailure(
            QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString().toStdString(), "Folder");
    });
    // Stays hidden until the last search step fails; a panorama found later hides it again.
    errorView_->hide();

    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("controls"));

    sunMoonSwitch_ = makeIconButton(controls_, kImageSunSelectedIcon, "sunMoonSwitch", QStringLiteral("Sun or moon"));
    // Replaces the 24x24 image from makeIconButton with a 30x30 one.
    sunMoonSwitch_->setImage(AssetCatalog::icon(QString::fromLatin1(kImageSunSelectedIcon)),
                             Button::ControlState::Normal, QSizeF(30, 30));
    decrementDateButton_ =
        makeIconButton(controls_, kImageChevronLeftWhite, "decrementDateButton", QStringLiteral("Previous day"));
    incrementDateButton_ =
        makeIconButton(controls_, kImageChevronRightWhite, "incrementDateButton", QStringLiteral("Next day"));
    selectedDateButton_ = new Button(controls_);
    selectedDateButton_->setObjectName(QStringLiteral("selectedDateButton"));
    selectedDateButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 17));
    selectedDateButton_->setTitleColor(Qt::white);
    nowButton_ = makeIconButton(controls_, kImageNowWhite, "nowButton", QStringLiteral("Now"));
    detailsButton_ = makeIconButton(controls_, kImageDetailsWhite, "detailsButton", QStringLiteral("Details"));
    settingsButton_ =
        makeIconButton(controls_, kImageOverlaySettingsWhite, "settingsButton", QStringLiteral("Settings"));

    timeSlider_ = new TimeOfDaySlider(controls_);
    timeSlider_->setObjectName(QStringLiteral("timeSlider"));
    timeSlider_->setMinimumTrackTintColor(colorWithHex(TRPalette::kBlue));
    selectedTimeLabel_ = makeLabel(controls_, "AvenirNext-DemiBold", 17, 0xFFFFFF, "selectedTimeLabel");

    // The order of the captions must match the values array in layoutParts, which places
    // captions_[i] above values[i].
    for (const char* caption : {"ELEVATION", "AZIMUTH", "RISE", "SET"}) {
        QLabel* label = makeLabel(controls_, "AvenirNext-Medium", 11, TRPalette::kMoon, "caption");
        label->setText(QString::fromLatin1(caption));
        captions_.push_back(label);
    }
    elevationLabel_ = makeLabel(controls_, "AvenirNext-DemiBold", 16, 0xFFFFFF, "elevationLabel");
    angleLabel_ = makeLabel(controls_, "AvenirNext-DemiBold", 16, 0xFFFFFF, "angleLabel");
    riseTimeLabel_ = makeLabel(controls_, "AvenirNext-DemiBold", 16, 0xFFFFFF, "riseTimeLabel");
    setTimeLabel_ = makeLabel(controls_, "AvenirNext-DemiBold", 16, 0xFFFFFF, "setTimeLabel");

    connect(detailsButton_, &Button::clicked, this, [this] { detailsButtonTapped(); });
    connect(settingsButton_, &Button::clicked, this, [this] { settingsButtonTapped(); });

    // From here on the panel drives these controls; selectedDate, body and calendar are all read
    // back from it.
    TimePanel::Options options;
    options.screenName = kScreenName;
    options.datePattern = "M/d/yy"; // the panorama's own fixed pattern
    options.bodyIconSize = QSizeF(30, 30);
    panel_ =
        new TimePanel({timeSlider_, decrementDateButton_, incrementDateButton_, selectedDateButton_, nowButton_,
                       sunMoonSwitch_, selectedTimeLabel_, elevationLabel_, angleLabel_, riseTimeLabel_, setTimeLabel_},
                      options, place_, this);
    // A Minute change only moves the current position, while day and body changes redraw every
    // path (see timeChanged).
    connect(panel_, &TimePanel::timeChanged, this, [this](TimePanel::Change change) { timeChanged(change); });
    connect(panel_, &TimePanel::bodyChanged, this, [this] { bodyChanged(); });
    connect(panel_, &TimePanel::dateButtonPressed, this, [this] { dateButtonPressed(); });
}

// Example with w = 400, h = 800 and a bottom inset of 34: controlsTop = 800 − 150 − 34 = 616, and
// the panorama, overlay and error view share the band from the header's bottom to 616.
void TRSVViewController::layoutParts() {
    const int w = width();
    const int h = height();
    const int headerHeight = header_ ? LocationHeaderViewController::kPreferredHeight : 0;
    if (header_)
        header_->setGeometry(0, 0, w, headerHeight);
    const int bottom = safeAreaInsets().bottom();
    const int controlsTop = h - kControlsHeight - bottom;
    const QRect area(0, headerHeight, w, std::max(0, controlsTop - headerHeight));
    panoramaView_->setGeometry(area);
    overlayView_->setGeometry(area);
    errorView_->setGeometry(area);
    // The folder button is its size hint plus 16 px each way. The label leaves room for it plus 24
    // px, and the button is centred just under the label (bottom() is inclusive, hence +1).
    const QSize folderButton = openFolderButton_->sizeHint() + QSize(16, 16);
    errorLabel_->setGeometry(errorView_->rect().adjusted(32, 0, -32, -folderButton.height() - 24));
    openFolderButton_->setGeometry((w - folderButton.width()) / 2, errorLabel_->geometry().bottom() + 1,
                                   folderButton.width(), folderButton.height());
    // The controls reach down through the safe-area inset, which the paint event's navy fill shows
    // through.
    controls_->setGeometry(0, controlsTop, w, kControlsHeight + bottom);

    // Row 1: sun/moon, day back, date, day forward, now, details, settings.
    const int row1 = 6;
    // Below 360 px the buttons and chevrons shrink. At w = 400: rightStart = 400 − 8 − 132 = 260,
    // so now, details and settings sit at 260, 304 and 348.
    const int button = w < 360 ? 38 : 44;
    const int chevron = w < 360 ? 28 : 36;
    sunMoonSwitch_->setGeometry(8, row1, 44, 44);
    const int rightStart = w - 8 - 3 * button;
    nowButton_->setGeometry(rightStart, row1, button, 44);
    detailsButton_->setGeometry(rightStart + button, row1, button, 44);
    settingsButton_->setGeometry(rightStart + 2 * button, row1, button, 44);
    // Continuing w = 400: the date band runs from 54 to 258, the chevrons take 36 px at each end,
    // and the date button gets 258 − 54 − 72 = 132 px.
    const int dateLeft = 8 + 44 + 2;
    const int dateRight = rightStart - 2;
    decrementDateButton_->setGeometry(dateLeft, row1, chevron, 44);
    incrementDateButton_->setGeometry(dateRight - chevron, row1, chevron, 44);
    selectedDateButton_->setGeometry(dateLeft + chevron, row1, std::max(0, dateRight - dateLeft - 2 * chevron), 44);

    // Row 2: the slider and the time it shows.
    const int row2 = row1 + 44 + 2;
    // The time label takes 84 px ending 8 px from the right edge, and the slider ends at w − 96,
    // leaving a 4 px gap.
    selectedTimeLabel_->setGeometry(w - 92, row2, 84, 36);
    timeSlider_->setGeometry(8, row2, std::max(0, w - 8 - 96), 36);

    // Row 3: elevation, azimuth, rise, set.
    const int row3 = row2 + 40;
    // Integer division, so up to three pixels at the right stay unused, e.g. w = 403 gives cells
    // of 100.
    const int cell = w / 4;
    QLabel* values[] = {elevationLabel_, angleLabel_, riseTimeLabel_, setTimeLabel_};
    for (int i = 0; i < 4; ++i) {
        captions_[i]->setGeometry(i * cell, row3, cell, 16);
        values[i]->setGeometry(i * cell, row3 + 16, cell, 24);
    }

    // The panorama's projection changed with its size: the overlay's points follow.
    overlayView_->updateWithPanoramaView(*panoramaView_);
    // The repaint is asked for at once here rather than through overlayUpdateNeeded_, since a
    // layout can happen while no display link runs.
    overlayView_->setNeedsDisplay();
}

void TRSVViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutParts();
}

void TRSVViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The navy fill shows behind the widgets and under the safe-area inset.
    p.fillRect(rect(), colorWithHex(TRPalette::kNavy));
    // A hairline between the panorama and the controls.
    p.fillRect(QRect(0, controls_->y(), width(), 1), colorWithHexAlpha(0xFFFFFF, 0.12));
}

// Shift+Left/Right moves the slider by 10 minutes. Shift with other keys falls through, and Shift
// is not excluded below, so Shift+A turns the view just as A does.
void TRSVViewController::keyPressEvent(QKeyEvent* event) {
    // Arrows with Shift move the time; plain arrows turn the panorama (its own keys).
    if (event->modifiers() & Qt::ShiftModifier) {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            timeSlider_->moveTo(timeSlider_->minute() + (event->key() == Qt::Key_Left ? -10 : 10));
            return;
        }
    }
    // The keys of the simulated device on the camera screen look around the panorama the same way:
    // A/D turn, W/S tilt, Home levels the view.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // The steps act on a copy of the camera, in 5-degree units, which is set back whole only
        // when a key matched. Home zeroes the pitch and keeps the heading.
        PanoramaCamera c = panoramaView_->camera();
        bool moved = true;
        switch (event->key()) {
        case Qt::Key_A:
            c.heading -= 5;
            break;
        case Qt::Key_D:
            c.heading += 5;
            break;
        case Qt::Key_W:
            c.pitch += 5;
            break;
        case Qt::Key_S:
            c.pitch -= 5;
            break;
        case Qt::Key_Home:
            c.pitch = 0;
            break;
        default:
            moved = false;
            break;
        }
        if (moved) {
            panoramaView_->setCamera(c);
            event->accept();
            return;
        }
    }
    // Unmatched keys, and any key with Ctrl, Alt or Meta, go to the base class.
    ViewController::keyPressEvent(event);
}

// --- set-up ---------------------------------------------------------------------------------------

void TRSVViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // These keys press the same buttons the panel drives, so they behave exactly like clicks.
    KeyboardNavigation::setButtonActions(this, {{KeyAction::PreviousDay, decrementDateButton_},
                                                {KeyAction::NextDay, incrementDateButton_},
                                                {KeyAction::Now, nowButton_},
                                                {KeyAction::SunMoon, sunMoonSwitch_}});
    // qobject_cast yields null if the segue gives anything else, and layoutParts then reserves no
    // header height. The header must exist before this layoutParts call for its height to count.
    header_ = qobject_cast<LocationHeaderViewController*>(performSegueWithIdentifier(kSegueEmbedHeader));
    layoutParts();

    overlayView_->setSkyObjectType(SkyObjectTypeSun);
    overlayView_->setSkyObjectImage(QString::fromLatin1(SunObject::sunImage()));

    // The first callback handles place changes, and the second handles zone changes for both the
    // overlay and the panel.
    place_.follow(LocationScreenServices::locationManager(),
                  {[this](const std::shared_ptr<TRLocation>& place) { selectedLocationChanged(place); },
                   [this](const TimeZone& zone) {
                       overlayView_->setTimeZone(zone);
                       panel_->setTimeZone(zone); // following now: the new place's now, else the day and clock time
                   }});
    // A zone already known at load is given to the overlay here as well.
    if (const auto zone = place_.timeZone())
        overlayView_->setTimeZone(*zone);
    panel_->start(); // following now, in the place's zone when known

    // The delegate is set before the first search, so its result reaches the callbacks below.
    panoramaView_->setDelegate(this);
    movePanoramaToSelectedLocation();
    updateUI();
    // settingsButtonTapped hands this same pointer to the popup, so the popup's writes and the
    // overlay's drawing share one set of switches.
    displaySwitches_ = LocationScreenServices::displaySwitches(SkyDisplaySwitches::Screen::Panorama);
    overlayView_->setDisplaySwitches(displaySwitches_);
}

// --- redraw coalescing ----------------------------------------------------------------------------

void TRSVViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Drops any earlier link, so two links never drive displayLinkEvent at once.
    if (displayLink_)
        displayLink_->invalidate();
    // The QPointer makes a frame that arrives after destruction do nothing.
    QPointer<TRSVViewController> self(this);
    displayLink_ = std::make_unique<DisplayLink>([self](DisplayLink&) {
        if (self)
            self->displayLinkEvent();
    });
    displayLink_->setPreferredFramesPerSecond(60);
    displayLink_->addToRunLoop();
}

void TRSVViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // A popup owed by a 500 m success that came while the screen was hidden is shown once, now.
    if (shouldShowLocationPrecisionPopup_) {
        shouldShowLocationPrecisionPopup_ = false;
        showLocationPrecisionPopup();
    }
}

void TRSVViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // No frames run while hidden. Camera moves still set overlayUpdateNeeded_, and the first frame
    // after the next viewWillAppear paints them.
    if (displayLink_) {
        displayLink_->invalidate();
        displayLink_.reset();
    }
}

void TRSVViewController::displayLinkEvent() {
    // Many camera moves within one frame end in a single setNeedsDisplay.
    if (overlayUpdateNeeded_) {
        overlayView_->setNeedsDisplay();
        overlayUpdateNeeded_ = false;
    }
}

void TRSVViewController::panoramaView(PanoramaView* view, const PanoramaCamera&) {
    // Projection is brought up to date at once; only the paint waits for the next frame.
    overlayView_->updateWithPanoramaView(*view);
    overlayUpdateNeeded_ = true;
}

// --- finding a panorama ---------------------------------------------------------------------------

void TRSVViewController::movePanoramaToSelectedLocation() {
    // Without a place nothing is searched, and the panorama shown stays.
    if (!selectedLocation())
        return;
    // A new search replaces whatever an earlier one left pending: the panorama view drops the
    // earlier answer, and no step or owed popup of the earlier search carries over.
    moveIsProgrammatic_ = true;
    isFirstPanoramaAttempt_ = true;
    isSecondPanoramaAttempt_ = false;
    isThirdPanoramaAttempt_ = false;
    shouldShowLocationPrecisionPopup_ = false;
    const Location& at = selectedLocation()->clLocation();
    // The first step passes no radius; the error callback widens the search to 100 and then 500.
    panoramaView_->moveNearCoordinate(at.latitude(), at.longitude());
}

void TRSVViewController::panoramaView(PanoramaView*, const PanoramaError&, const PanoramaCoordinate&) {
    // A failure cancels any popup still owed from an earlier search.
    shouldShowLocationPrecisionPopup_ = false;
    if (!selectedLocation())
        return;
    const Location& at = selectedLocation()->clLocation();
    // Chain: first failure → search within 100, second failure → within 500, third → error view.
    // Any error with neither the first nor the second flag set ends in the error view.
    if (isFirstPanoramaAttempt_) {
        isFirstPanoramaAttempt_ = false;
        isSecondPanoramaAttempt_ = true;
        panoramaView_->moveNearCoordinate(at.latitude(), at.longitude(), 100);
    } else if (isSecondPanoramaAttempt_) {
        isSecondPanoramaAttempt_ = false;
        isThirdPanoramaAttempt_ = true;
        panoramaView_->moveNearCoordinate(at.latitude(), at.longitude(), 500);
    } else {
        errorLabel_->setText(noPanoramaText(PanoramaService::shared().folder()));
        errorView_->show();
        errorView_->raise();
        // Every attempt flag is now false, so a later error shows the error view again rather than
        // restarting the chain.
        isThirdPanoramaAttempt_ = false;
    }
}

void TRSVViewController::panoramaView(PanoramaView*, const Panorama& panorama) {
    // Any success hides the error view, whichever search or walk led to it.
    errorView_->hide();
    shouldShowLocationPrecisionPopup_ = false;
    overlayView_->updateWithPanoramaView(*panoramaView_);
    overlayUpdateNeeded_ = true;
    // A search's answer: only a success on the 500 m step prompts the location-precision popup. If
    // the window or this view is hidden, the popup is deferred to viewDidAppear through the flag.
    if (moveIsProgrammatic_) {
        moveIsProgrammatic_ = false;
        isFirstPanoramaAttempt_ = false;
        isSecondPanoramaAttempt_ = false;
        if (isThirdPanoramaAttempt_) {
            isThirdPanoramaAttempt_ = false;
            if (window() && window()->isVisible() && isVisible())
                showLocationPrecisionPopup();
            else
                shouldShowLocationPrecisionPopup_ = true;
        }
        return;
    }
    // The user walked to another panorama: it becomes the selected place of the application.
    skipLocationUpdate_ = true;
    TRLocationManager& manager = LocationScreenServices::locationManager();
    manager.setTrackUserLocation(false);
    auto place = TRLocation::initWithCLLocation(Location(panorama.latitude, panorama.longitude));
    // If no place can be made, the flag is cleared so the next real place change is not skipped.
    if (!place) {
        skipLocationUpdate_ = false;
        return;
    }
    manager.setSelectedLocation(place);
}

// Taps on the panorama are ignored.
void TRSVViewController::panoramaView(PanoramaView*, QPointF) {}

void TRSVViewController::showLocationPrecisionPopup() {
    PreferenceStore& store = LocationScreenServices::settingsManager().standardStore();
    // Once the user has chosen "Don't show this again", the preference in the standard store stops
    // every later popup.
    if (TRSettingsManager::shouldHideSVLocationPopup(store))
        return;
    Alert alert;
    alert.title = "Showing Nearby Location";
    alert.message = "The panorama service has no street-level imagery for your selected location. You are seeing a "
                    "nearby street where it does have imagery.";
    alert.addAction("Don't show this again", AlertActionStyle::Destructive,
                    [&store] { TRSettingsManager::setShouldHideSVLocationPopup(store, true); });
    alert.addAction("Okay", AlertActionStyle::Default);
    presentViewController(new AlertController(std::move(alert)), true);
}

// --- selected place -------------------------------------------------------------------------------

void TRSVViewController::selectedLocationChanged(const std::shared_ptr<TRLocation>& place) {
    // A null place is ignored: no search and no UI update.
    if (!place)
        return;
    // The flag covers one change only and is cleared on its first use.
    if (skipLocationUpdate_)
        skipLocationUpdate_ = false; // the place of the panorama walked to: the view stays
    else
        movePanoramaToSelectedLocation();
    updateUI();
}

void TRSVViewController::settingsButtonTapped() {
    // Nothing is shown if the scene cannot be built.
    auto* popup = storyboard()->instantiate<TRSVSettingsViewController>(kSceneSVSettingsViewController);
    if (!popup)
        return;
    popup->setDisplaySwitches(displaySwitches_);
    popup->presentFromViewController(this, true);
}

// --- positions ------------------------------------------------------------------------------------

std::vector<TRSVSkyObjectPosition> TRSVViewController::positionsForDay(int year, int month, int day,
                                                                       int lastHour) const {
    // One sample per hour: the arguments 60 and lastHour × 60 with room for lastHour + 1. lastHour
    // 23 gives 00:00–23:00 (24 samples); 24 gives 25, ending at the next midnight.
    std::vector<TRSVSkyObjectPosition> positions;
    positions.reserve(static_cast<std::size_t>(lastHour + 1));
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    // A sample with no coordinate keeps its time and gets NaN heading and pitch, so the list stays
    // one entry per hour.
    const double nan = std::nan("");
    for (const SkySample& s :
         dayPathSamples(*skyObject(), selectedLocation()->clLocation(), c, cachedCalendar(), 60, lastHour * 60))
        positions.emplace_back(s.time, s.coordinate ? s.coordinate->azimuth() * kDegreesPerRadian : nan,
                               s.coordinate ? s.coordinate->altitude() * kDegreesPerRadian : nan);
    return positions;
}

void TRSVViewController::calculateSkyObjectPositions() {
    // A non-finite instant or no place leaves the overlay's earlier path in place.
    if (!std::isfinite(selectedDate().secondsSince1970()) || !selectedLocation())
        return;
    const DateComponents day = cachedCalendar().components(selectedDate());
    overlayView_->setSkyObjectPositions(positionsForDay(day.year, day.month, day.day, 23));
}

void TRSVViewController::calculateEquinoxAndSolstices() {
    // Season paths are drawn for the sun only; for the moon all three are cleared, so the overlay
    // shows none.
    if (panel_->body() != SkyObjectTypeSun) {
        overlayView_->setEquinoxSkyObjectPositions(std::nullopt);
        overlayView_->setSummerSolsticeSkyObjectPositions(std::nullopt);
        overlayView_->setWinterSolsticeSkyObjectPositions(std::nullopt);
        return;
    }
    if (!std::isfinite(selectedDate().secondsSince1970()) || !selectedLocation())
        return;
    // Each season day is the calendar day of the event's instant in the panel's calendar, sampled
    // through the next midnight with lastHour 24.
    auto seasonDay = [&](Instant event) {
        const DateComponents d = cachedCalendar().components(event);
        return positionsForDay(d.year, d.month, d.day, 24);
    };
    overlayView_->setEquinoxSkyObjectPositions(seasonDay(SunObject::vernalEquinoxForYear(selectedDate())));
    overlayView_->setSummerSolsticeSkyObjectPositions(seasonDay(SunObject::summerSolsticeForYear(selectedDate())));
    overlayView_->setWinterSolsticeSkyObjectPositions(seasonDay(SunObject::winterSolsticeForYear(selectedDate())));
}

void TRSVViewController::updateCurrentPositionUI() {
    if (!selectedLocation())
        return;
    // If the readout has no position, the overlay keeps its earlier one, but it is still
    // reprojected below.
    if (const auto& position = panel_->readout().position) {
        const double heading = position->azimuth() * kDegreesPerRadian;
        const double pitch = position->altitude() * kDegreesPerRadian;
        overlayView_->setCurrentSkyObjectPosition(TRSVSkyObjectPosition(std::nullopt, heading, pitch));
    }
    overlayView_->updateWithPanoramaView(*panoramaView_);
}

void TRSVViewController::updateUI() {
    // Does nothing before the view is loaded.
    if (!isViewLoaded())
        return;
    // The moon's image depends on its phase, so it is refreshed for the selected date on every
    // update.
    if (panel_->body() != SkyObjectTypeSun)
        overlayView_->setSkyObjectImage(QString::fromStdString(MoonObject::phaseImageForDate(selectedDate())));
    // panel_->refresh() runs before updateCurrentPositionUI, which reads panel_->readout().
    panel_->refresh();
    calculateSkyObjectPositions();
    calculateEquinoxAndSolstices();
    updateCurrentPositionUI();
}

void TRSVViewController::timeChanged(TimePanel::Change change) {
    // A minute within the same day keeps the paths; any other change recomputes everything.
    if (change == TimePanel::Change::Minute)
        updateCurrentPositionUI(); // a time of the same day: the paths stay
    else
        updateUI();
}

// This controller is both the presenter and the delegate; the chosen day comes back in
// dateSelectionViewController.
void TRSVViewController::dateButtonPressed() { presentDateSelection(this, this, selectedDate(), kScreenName); }

void TRSVViewController::dateSelectionViewController(DateSelectionViewController*, Instant didSelectDate) {
    // The panel takes the picked day, and the screen reacts to whatever it signals next.
    panel_->pickDay(didSelectDate);
}

void TRSVViewController::bodyChanged() {
    const bool moon = panel_->body() == SkyObjectTypeMoon;
    // Only the sun and the moon exist here: any body other than the moon is treated as the sun.
    overlayView_->setSkyObjectType(moon ? SkyObjectTypeMoon : SkyObjectTypeSun);
    overlayView_->setSkyObjectImage(moon ? QString::fromStdString(MoonObject::phaseImageForDate(selectedDate()))
                                         : QString::fromLatin1(SunObject::sunImage()));
    updateUI();
    overlayView_->updateWithPanoramaView(*panoramaView_);
}

void TRSVViewController::detailsButtonTapped() {
    TRAnalytics::logEvent("detailed_ephemeris_opened", kScreenName);
    // The page opens for 12:00 on the selected day, via the panel's atTimeOfDay, for the sun or
    // the moon as the panel shows.
    presentEphemerisPage(this, panel_->body() == SkyObjectTypeSun ? EphemerisPageKind::Solar : EphemerisPageKind::Lunar,
                         panel_->atTimeOfDay(selectedDate(), 12, 0),
                         AssetCatalog::pixmap(QString::fromLatin1(kImageStreetViewBlue), QSize(24, 24)));
}

// Opens or closes the side menu of the container this screen sits in.
void TRSVViewController::revealButtonPressed() { LocationScreenServices::toggleSideMenu(this); }

} // namespace tarvo
