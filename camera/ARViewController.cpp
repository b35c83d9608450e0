/*
 * Builds and runs the camera screen, which lays its controls over the camera sky view (ARView).
 * buildLayout, run from the constructor, makes every child: the view at the bottom, then the
 * camera-disabled notice, the header slot, the info bar, the tool column, the calibration pill and
 * panel, the time panel and the screenshot notice. viewDidLoad, which must follow it, wires in the
 * place, its zone, the body, the day, notifications and display switches. A TimePanel drives the
 * time controls, and its signals reach timeChanged, which hands the day and the selected position
 * to the view. CameraFeed paints into the view's captureView; appearing starts location, view and
 * camera, and disappearing stops them.
 */
#include "camera/ARViewController.h"

#include "camera/ARSettingsViewController.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/MinuteTicker.h"
#include "skydrawing/ARScreenArithmetic.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/motion/SimulatedDevice.h"
#include "platform/motion/SimulatedDeviceController.h"
#include "platform/system/ApplicationLinks.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/PaintCache.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "platform/ui/StaticLabel.h"
#include "platform/ui/Storyboard.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "shell/CustomWalkthroughView.h"
#include "shell/EphemerisPageOpening.h"
#include "shell/LocationHeaderViewController.h"
#include "services/TRLocationManager.h"
#include "shell/LocationScreenServices.h"
#include "platform/ui/TRColors.h"
#include "shell/TRPopupViewController.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneARViewController, ARViewController);

namespace {

// The screen's name, sent with every analytics event from logEvent and handed to the TimePanel's
// options.
constexpr const char* kScreenName = "AR_view";
constexpr const char* kCameraDisabledAlertTitle = "Camera Disabled";
// Shown in the alert only when the camera state calls for a trip to Settings, not when no camera
// is present.
constexpr const char* kCameraDisabledAlertMessage =
    "This application requires camera access in order to display the augmented reality overlay. Please "
    "enable camera access for Tarvo in Settings/Privacy/Camera.  The app may not function properly until "
    "this is done.";
// Taken from the header controller so that the embedded header, the info bar below it and the tool
// column all start at matching heights.
constexpr int kHeaderHeight = LocationHeaderViewController::kPreferredHeight;
// kPanelHeight plus the safe-area bottom inset gives the bottom panel's height; layoutParts also
// uses that sum for the view's covered bottom, the tool column's room and the centring of the
// camera-disabled text.
constexpr int kInfoBarHeight = 50;
constexpr int kToolButtonSide = 44;
constexpr int kToolColumnMargin = 10;
constexpr int kPanelHeight = 122;
// The calibration panel's fixed height; its Reset and Done buttons sit 44 points above its bottom
// edge, which leaves 10 points below their 34-point height.
constexpr int kCalibrationPanelHeight = 118;

// The muted colour used by the info bar's captions and by the calibration offset label.
QColor secondaryText() { return colorWithHex(TRPalette::kMoon); }

// A translucent navy plate behind the controls that lie over the camera picture.
// Its colour is the palette's window colour.
class Plate : public QWidget {
public:
    // The colour goes into the palette's Window role, so paintEvent reads it back from there. A
    // radius of 0 gives a plain rectangle, and roundBottom false keeps only the top corners round.
    Plate(QWidget* parent, QColor color, double radius, bool roundBottom = true)
        : QWidget(parent), radius_(radius), roundBottom_(roundBottom) {
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor color = palette().color(QPalette::Window);
        QPainter painter(this);
        // painted again at every frame of the moving picture under it: the look is kept
        look_.draw(painter, size(), color.name(QColor::HexArgb), [this, color](QPainter& p) {
            // A radius of zero or less skips the rounded path and fills the whole widget
            // rectangle.
            if (radius_ <= 0) {
                p.fillRect(rect(), color);
                return;
            }
            // For a panel 122 high with radius 18, the rounded rect becomes 140 high. Its lower
            // arcs then fall below the widget's edge and are clipped, leaving a flat bottom.
            QRectF r(rect());
            if (!roundBottom_)
                r.adjust(0, 0, 0, radius_); // the lower corners fall outside the widget
            fillRoundedPanel(p, r, radius_, color);
        });
    }

private:
    double radius_;
    bool roundBottom_;
    PaintCache look_;
};

// Uses the same text for the accessible name and the tooltip. The catalogue icon is prepared at
// the image size rounded to whole pixels, while the button draws it at the unrounded size.
Button* makeIconButton(QWidget* parent, const char* image, const QString& name, const QString& accessible,
                       QSizeF imageSize = QSizeF(24, 24)) {
    auto* b = new Button(parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setToolTip(accessible);
    b->setImage(AssetCatalog::preparedIcon(QString::fromLatin1(image), imageSize.toSize()),
                Button::ControlState::Normal, imageSize);
    return b;
}

// Plain text format keeps label strings from being read as rich text. The text colour goes through
// the WindowText palette role, not a style sheet.
QLabel* makeLabel(QWidget* parent, const QString& name, const QFont& font, const QColor& color,
                  Qt::Alignment alignment = Qt::AlignCenter) {
    auto* l = new StaticLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setAlignment(alignment);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// The icon of a view shown only now and then (the camera-disabled notice, the screenshot
// confirmation): its picture is drawn from the catalogue when it first shows, not with the screen.
class OccasionalIcon : public QLabel {
public:
    // Keeps only the catalogue name and size; no picture is loaded until the widget is first
    // shown.
    OccasionalIcon(const char* image, QSize size, QWidget* parent) : QLabel(parent), image_(image), size_(size) {
        setAlignment(Qt::AlignCenter);
    }

protected:
    void showEvent(QShowEvent* event) override {
        // The pixmap is loaded only while none is set, so the first show loads it and later shows
        // reuse it.
        if (pixmap().isNull())
            setPixmap(AssetCatalog::pixmap(QString::fromLatin1(image_), size_));
        QLabel::showEvent(event);
    }

private:
    const char* image_;
    QSize size_;
};

// A button whose tool discs are round.
class RoundToolButton : public Button {
public:
    using Button::Button;

protected:
    // The disc is inset by half a point on every side so the antialiased edge stays inside the
    // widget's rectangle and is not cut flat.
    void paintBackground(QPainter& painter) override {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(backgroundColor());
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// image may be null: the zoom button passes none and shows its title text ("1x") instead. Every
// tool is a fixed 44-point navy disc at 0.72 alpha with a white bold title.
Button* makeRoundToolButton(QWidget* parent, const char* image, const QString& name, const QString& accessible) {
    auto* b = new RoundToolButton(parent);
    b->setObjectName(name);
    b->setAccessibleName(accessible);
    b->setToolTip(accessible);
    if (image)
        b->setImage(AssetCatalog::preparedIcon(QString::fromLatin1(image), QSize(24, 24)), Button::ControlState::Normal,
                    QSizeF(24, 24));
    b->setBackgroundColor(colorWithHexAlpha(TRPalette::kNavy, 0.72));
    b->setFixedSize(kToolButtonSide, kToolButtonSide);
    b->setTitleColor(Qt::white);
    b->setTitleFont(Fonts::font(QStringLiteral("AvenirNextCondensed-Bold"), 15));
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Making the screen

ARViewController::ARViewController(QWidget* parent) : ViewController(parent) { buildLayout(); }

// Qt deletes this widget's children only after this body has run, so the connections and followers
// that reach into arView_ are cut here first.
ARViewController::~ARViewController() {
    // the camera view (a child, deleted after this) reports its last picture change while it goes
    disconnect(pictureShapeConnection_);
    // the camera stops handing frames to this screen before it goes
    camera_->setFrameReceiver(nullptr);
    // Drops the place following and the notification observers, whose callbacks call into arView_,
    // before the base destructor deletes the children.
    place_.reset();
    locationObservations_.clear();
    panGesture_.reset();
}

// currentTime reads the same ScreenClock, so a source set here changes every time this screen
// reads as now.
void ARViewController::setCurrentTimeSource(std::function<Instant()> source) {
    ScreenClock::setSource(std::move(source));
}

Instant ARViewController::currentTime() { return ScreenClock::now(); }

void ARViewController::buildLayout() {
    setObjectName(QStringLiteral("ARViewController"));
    setFocusPolicy(Qt::StrongFocus);

    // Made first, so later siblings stack above it: Qt paints children in creation order, and the
    // notice, bars and tools must cover the camera picture.
    arView_ = new ARView(this);
    arView_->setObjectName(QStringLiteral("arView"));
    // On machines without motion sensors the simulated device follows the mouse and the keyboard.
    auto* deviceController = new SimulatedDeviceController(SimulatedDevice::shared(), this);
    deviceController->attach(arView_);
    // its keys work whenever the screen is in front: the screen (or a control of it) has the focus,
    // or keys meant for no control are handed to it
    deviceController->attachKeys(this);

    // Covers the whole screen with the screen background while the camera cannot be used. The
    // filter installed below sends its clicks to eventFilter.
    cameraDisabledView_ = new Plate(this, screenBackgroundColor(), 0);
    cameraDisabledView_->setObjectName(QStringLiteral("cameraDisabledView"));
    cameraDisabledView_->setCursor(Qt::PointingHandCursor);
    {
        auto* icon = new OccasionalIcon(kImageCameraDisabled, QSize(56, 56), cameraDisabledView_);
        icon->setObjectName(QStringLiteral("cameraDisabledIcon"));
        icon->setGeometry(0, 0, 56, 56);
        cameraDisabledMessageLabel_ = makeLabel(cameraDisabledView_, QStringLiteral("cameraDisabledMessage"),
                                                Fonts::font(QStringLiteral("AvenirNext-Medium"), 16), Qt::white);
        cameraDisabledMessageLabel_->setWordWrap(true);
        // The filter turns a left-button release on the notice into a trip to Settings and
        // swallows presses.
        cameraDisabledView_->installEventFilter(this);
    }
    cameraDisabledView_->hide();

    headerContainer_ = new QWidget(this);
    headerContainer_->setObjectName(QStringLiteral("headerContainer"));

    // ---- elevation, azimuth, rise and set under the header
    infoBar_ = new Plate(this, colorWithHexAlpha(TRPalette::kNavy, 0.78), 0);
    infoBar_->setObjectName(QStringLiteral("infoBar"));
    const QFont caption = Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 11);
    const QFont value = Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 18);
    const QStringList captions{QStringLiteral("ELEVATION"), QStringLiteral("AZIMUTH"), QStringLiteral("RISE"),
                               QStringLiteral("SET")};
    // Pointers to the member pointers let the loop fill each value label in place. Index i ties
    // together captions[i], values[i] and names[i]: elevation, azimuth, rise, set.
    QLabel** values[] = {&elevationLabel_, &angleLabel_, &riseTimeLabel_, &setTimeLabel_};
    const QStringList names{QStringLiteral("elevationLabel"), QStringLiteral("angleLabel"),
                            QStringLiteral("riseTimeLabel"), QStringLiteral("setTimeLabel")};
    for (int i = 0; i < 4; ++i) {
        // The "Caption" suffix matters: layoutParts pairs each caption with its value's column by
        // that name.
        auto* c = makeLabel(infoBar_, names[i] + QStringLiteral("Caption"), caption, secondaryText());
        c->setText(captions[i]);
        *values[i] = makeLabel(infoBar_, names[i], value, Qt::white);
        (*values[i])->setText(QStringLiteral("- - -"));
    }

    // ---- the tools at the right edge
    toolColumn_ = new QWidget(this);
    toolColumn_->setObjectName(QStringLiteral("toolColumn"));
    // Only the round discs of the buttons show over the camera picture, not the column itself.
    toolColumn_->setAttribute(Qt::WA_TranslucentBackground);
    settingsButton_ = makeRoundToolButton(toolColumn_, kImageOverlaySettingsWhite, QStringLiteral("settingsButton"),
                                          QStringLiteral("Overlay settings"));
    visualCalibrationButton_ = makeRoundToolButton(
        toolColumn_, kImageCalibrateWhite, QStringLiteral("visualCalibrationButton"), QStringLiteral("Calibrate"));
    screenshotButton_ = makeRoundToolButton(toolColumn_, kImageScreenshotWhite, QStringLiteral("screenshotButton"),
                                            QStringLiteral("Screenshot"));
    recordButton_ = makeRoundToolButton(toolColumn_, kImageRecordCircle, QStringLiteral("recordButton"),
                                        QStringLiteral("Record the screen"));
    // No image; its title shows the zoom factor. It stays hidden until the camera's configuration
    // reports more than one lens.
    zoomButton_ = makeRoundToolButton(toolColumn_, nullptr, QStringLiteral("zoomButton"), QStringLiteral("Zoom"));
    zoomButton_->setTitle(QStringLiteral("1x"));
    zoomButton_->hide();

    // ---- calibration: the offset pill beside its button, and the panel that opens over it
    visualCalibrationBackgroundView_ = new Plate(this, colorWithHexAlpha(TRPalette::kPanel, 0), 14);
    visualCalibrationBackgroundView_->setObjectName(QStringLiteral("visualCalibrationBackgroundView"));
    visualCalibrationInstructionLabel_ =
        makeLabel(visualCalibrationBackgroundView_, QStringLiteral("visualCalibrationInstructionLabel"),
                  Fonts::font(QStringLiteral("AvenirNext-Medium"), 14), Qt::white, Qt::AlignLeft | Qt::AlignTop);
    visualCalibrationInstructionLabel_->setWordWrap(true);
    visualCalibrationInstructionLabel_->setText(
        QStringLiteral("Drag left or right to align the sun projection with the real sun."));
    resetCalibrationButton_ = new Button(QStringLiteral("Reset"), visualCalibrationBackgroundView_);
    resetCalibrationButton_->setObjectName(QStringLiteral("resetCalibrationButton"));
    closeCalibrationButton_ = new Button(QStringLiteral("Done"), visualCalibrationBackgroundView_);
    closeCalibrationButton_->setObjectName(QStringLiteral("closeCalibrationButton"));
    // Done gets a white title on a filled blue ground; Reset gets a blue title on a transparent
    // ground.
    for (Button* b : {resetCalibrationButton_, closeCalibrationButton_}) {
        b->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 15));
        b->setTitleColor(b == closeCalibrationButton_ ? QColor(Qt::white) : colorWithHex(TRPalette::kBlue));
        b->setBackgroundColor(b == closeCalibrationButton_ ? colorWithHex(TRPalette::kBlue) : QColor(Qt::transparent));
    }
    calibrationOffsetLabelBackgroundView_ = new Plate(this, colorWithHexAlpha(TRPalette::kPanel, 0.5), 11);
    calibrationOffsetLabelBackgroundView_->setObjectName(QStringLiteral("calibrationOffsetLabelBackgroundView"));
    calibrationOffsetLabel_ =
        makeLabel(calibrationOffsetLabelBackgroundView_, QStringLiteral("calibrationOffsetLabel"),
                  Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 15), secondaryText());
    // The pill starts with the text for a zero offset.
    calibrationOffsetLabel_->setText(QString::fromStdString(calibrationOffsetText(0)));

    // ---- the time and date controls at the foot
    controlPanel_ = new Plate(this, colorWithHexAlpha(TRPalette::kNavy, 0.9), 18, false);
    controlPanel_->setObjectName(QStringLiteral("controlPanel"));
    decrementDateButton_ = makeIconButton(controlPanel_, kImageChevronLeftWhite, QStringLiteral("decrementDateButton"),
                                          QStringLiteral("Previous day"));
    incrementDateButton_ = makeIconButton(controlPanel_, kImageChevronRightWhite, QStringLiteral("incrementDateButton"),
                                          QStringLiteral("Next day"));
    selectedDateButton_ = new Button(controlPanel_);
    selectedDateButton_->setObjectName(QStringLiteral("selectedDateButton"));
    selectedDateButton_->setAccessibleName(QStringLiteral("Date"));
    selectedDateButton_->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 18));
    selectedDateButton_->setTitleColor(colorWithHex(0x5AA8FF));
    selectedDateButton_->setAdjustsFontSizeToFitWidth(true, 0.6);
    nowButton_ = makeIconButton(controlPanel_, kImageNowWhite, QStringLiteral("nowButton"), QStringLiteral("Now"));
    detailsButton_ =
        makeIconButton(controlPanel_, kImageDetailsWhite, QStringLiteral("detailsButton"), QStringLiteral("Details"));
    sunMoonSwitch_ = makeIconButton(controlPanel_, kImageSunSelectedIcon, QStringLiteral("sunMoonSwitch"),
                                    QStringLiteral("Sun or moon"), QSizeF(34, 34));
    selectedTimeLabel_ = makeLabel(controlPanel_, QStringLiteral("selectedTimeLabel"),
                                   Fonts::font(QStringLiteral("AvenirNextCondensed-Bold"), 28), Qt::white,
                                   Qt::AlignLeft | Qt::AlignVCenter);
    // Handed to the TimePanel together with the other controls; the arrow keys in keyPressEvent
    // also step it.
    timeSlider_ = new TimeOfDaySlider(controlPanel_);
    timeSlider_->setObjectName(QStringLiteral("timeSlider"));
    timeSlider_->setMinimumTrackTintColor(colorWithHex(TRPalette::kBlue));

    // ---- the screenshot confirmation in the middle
    screenshotConfirmationView_ = new Plate(this, colorWithHexAlpha(TRPalette::kPanel, 0.94), 16);
    screenshotConfirmationView_->setObjectName(QStringLiteral("screenshotConfirmationView"));
    {
        auto* icon = new OccasionalIcon(kImageScreenshotWhite, QSize(36, 36), screenshotConfirmationView_);
        icon->setGeometry(0, 18, 200, 40);
        auto* text = makeLabel(screenshotConfirmationView_, QStringLiteral("screenshotConfirmationLabel"),
                               Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 16), Qt::white);
        text->setText(QStringLiteral("Screenshot saved"));
        text->setGeometry(0, 64, 200, 28);
    }
    screenshotConfirmationView_->setFixedSize(200, 108);
    screenshotConfirmationView_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // the camera shows its frames in the camera view, which takes the shape of the camera's picture
    camera_ = std::make_unique<CameraFeed>();
    camera_->setCaptureView(arView_->captureView());
    pictureShapeConnection_ = connect(arView_->captureView()->previewLayer(), &CaptureVideoPreviewLayer::frameChanged,
                                      this, [this] { pictureShapeMayHaveChanged(); });
    // On configuration, the view's perspective takes the active lens's field of view and zoom
    // factor. Because the zoom button's visibility changes the tool column's height, the layout
    // runs again.
    connect(camera_.get(), &CameraFeed::cameraConfigured, this, [this] {
        const CaptureDevicePtr& lens = camera_->activeCamera();
        arView_->configureProjection(lens->fieldOfView(), lens->videoZoomFactor());
        zoomButton_->setHidden(!camera_->hasMultipleCameras()); // the lens switch needs several lenses
        layoutParts();
    });
    connect(camera_.get(), &CameraFeed::stateReported, this, [this](CameraState state) { cameraStateReported(state); });

    // ---- the controls' actions
    TimePanel::Options options;
    options.screenName = kScreenName;
    options.bodyIconSize = QSizeF(34, 34);
    options.compactRiseSet = true;
    options.noRiseSetAtZeroZero = true;
    // The panel drives the slider, buttons and readout labels and follows the same place_. Its
    // time, body and date-button signals come back to the handlers below.
    panel_ =
        new TimePanel({timeSlider_, decrementDateButton_, incrementDateButton_, selectedDateButton_, nowButton_,
                       sunMoonSwitch_, selectedTimeLabel_, elevationLabel_, angleLabel_, riseTimeLabel_, setTimeLabel_},
                      options, place_, this);
    connect(panel_, &TimePanel::timeChanged, this, [this](TimePanel::Change change) { timeChanged(change); });
    connect(panel_, &TimePanel::bodyChanged, this, [this] { bodyChanged(); });
    connect(panel_, &TimePanel::dateButtonPressed, this, [this] { dateButtonAction(); });
    connect(detailsButton_, &Button::clicked, this, [this] { detailsButtonTapped(); });
    connect(settingsButton_, &Button::clicked, this, [this] { settingsButtonTapped(); });
    connect(zoomButton_, &Button::clicked, this, [this] { zoomButtonTapped(); });
    connect(screenshotButton_, &Button::clicked, this, [this] { screenshotButtonPressed(); });
    connect(recordButton_, &Button::clicked, this, [this] { recordButtonTapped(); });
    connect(visualCalibrationButton_, &Button::clicked, this, [this] { visualCalibrationButtonTapped(); });
    // Done and the calibration tool both call the same handler, so each can close an open panel.
    connect(closeCalibrationButton_, &Button::clicked, this, [this] { visualCalibrationButtonTapped(); });
    connect(resetCalibrationButton_, &Button::clicked, this, [this] { resetCalibration(); });

    // 1000 / 30 is 33 ms in integer arithmetic, about 30.3 frames per second, for appending
    // recording frames.
    recordingFrameTimer_ = new QTimer(this);
    recordingFrameTimer_->setInterval(1000 / 30);
    connect(recordingFrameTimer_, &QTimer::timeout, this, [this] { appendRecordingFrame(); });

    // Sets a starting size (the default phone window less its status bar) and lays the children
    // out for it before any resize event arrives.
    resize(PhoneWindow::kDefaultWidth, PhoneWindow::kDefaultHeight - PhoneWindow::kStatusBarHeight);
    layoutParts();
}

void ARViewController::layoutParts() {
    const int w = width();
    const int h = height();
    const int bottomInset = safeAreaInsets().bottom();
    headerContainer_->setGeometry(0, 0, w, kHeaderHeight);
    // The camera view covers the whole screen, behind the header and the bars. Once the picture's
    // shape is known the view takes that shape (centred, the overflow cut off by the screen), so the
    // picture fills it without being cropped and the drawing's perspective matches the picture's.
    QRect cameraFrame(0, 0, w, h);
    // Until the first picture gives an aspect (pictureAspect_ is 0), the view just fills the
    // screen.
    if (pictureAspect_ > 0 && w > 0 && h > 0) {
        // The frame is the smallest picture-shaped box that covers the screen. For w 390, h 800
        // and aspect 0.75: coverWidth = max(390, 600) = 600, coverHeight = max(800, 520) = 800,
        // giving the frame (-105, 0, 600, 800).
        const int coverWidth = std::max(w, static_cast<int>(std::lround(h * pictureAspect_)));
        const int coverHeight = std::max(h, static_cast<int>(std::lround(w / pictureAspect_)));
        cameraFrame = QRect((w - coverWidth) / 2, (h - coverHeight) / 2, coverWidth, coverHeight);
    }
    // (the view makes its perspective anew for every new shape)
    if (arView_->geometry() != cameraFrame)
        arView_->setGeometry(cameraFrame);
    // what the screen shows of it: the arrow stands there, and markers count as on screen by its edges
    arView_->setCoveredBottom(kPanelHeight + bottomInset);
    // The screen's rectangle in the view's own coordinates. With the frame at x -105 this is (105,
    // 0, 390, 800).
    arView_->setVisibleRect(QRectF(-cameraFrame.x(), -cameraFrame.y(), w, h));
    cameraDisabledView_->setGeometry(0, 0, w, h);

    // info bar: four equal columns, caption over value
    infoBar_->setGeometry(0, kHeaderHeight, w, kInfoBarHeight);
    // Captions are matched by their value's name plus "Caption" and values by pointer. Any other
    // direct child gets index -1 and is left where it is.
    const QList<QLabel*> labels = infoBar_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    const double column = w / 4.0;
    for (QLabel* l : labels) {
        int index = -1;
        for (int i = 0; i < 4; ++i) {
            QLabel* v = i == 0 ? elevationLabel_ : i == 1 ? angleLabel_ : i == 2 ? riseTimeLabel_ : setTimeLabel_;
            if (l == v || l->objectName() == v->objectName() + QStringLiteral("Caption"))
                index = i;
        }
        if (index < 0)
            continue;
        const bool isCaption = l->objectName().endsWith(QStringLiteral("Caption"));
        // Each column edge is rounded on its own and the width runs to the next edge, so the
        // columns tile with no gap. With w 390: x = 0, 98, 195, 293 and widths 98, 97, 98, 97.
        const int x = static_cast<int>(std::lround(index * column));
        const int cw = static_cast<int>(std::lround((index + 1) * column)) - x;
        // Inside the 50-point bar, captions take y 6 to 20 and values y 19 to 45.
        l->setGeometry(x, isCaption ? 6 : 19, cw, isCaption ? 14 : 26);
    }

    // tool column
    const int toolX = w - kToolButtonSide - kToolColumnMargin;
    const int toolY = kHeaderHeight + kInfoBarHeight + 12;
    // in a low window the buttons close up so that the column ends above the bottom panel
    const int tools = zoomButton_->isHidden() ? 4 : 5;
    // Height from the column's top to 8 points above the bottom panel.
    const int room = h - kPanelHeight - bottomInset - 8 - toolY;
    // Spacing is the room left after the buttons, split between the gaps and kept within 0 to 10.
    // For example, room 200 with 4 tools gives (200 - 176) / 3 = 8. If the room is less than the
    // buttons need, the spacing is 0.
    const int spacing = std::clamp((room - tools * kToolButtonSide) / std::max(1, tools - 1), 0, 10);
    int y = 0;
    for (Button* b : {settingsButton_, visualCalibrationButton_, screenshotButton_, recordButton_, zoomButton_}) {
        b->move(0, y);
        // Every button moves down the column except a hidden zoom button, which does not advance
        // y. The column's height ends one spacing past the last counted button.
        if (!b->isHidden() || b != zoomButton_)
            y += kToolButtonSide + spacing;
    }
    toolColumn_->setGeometry(toolX, toolY, kToolButtonSide, y);

    // bottom panel
    const int panelHeight = kPanelHeight + bottomInset;
    controlPanel_->setGeometry(0, h - panelHeight, w, panelHeight);
    const int row1 = 10;
    decrementDateButton_->setGeometry(8, row1, 44, 44);
    // The date button gets what is left of the row between the left arrows and the three
    // right-hand buttons, kept within 80 to 150. At w 390 that is 134, so the next-day button sits
    // at 186 to 230 and Now starts at 234.
    const int dateWidth = std::clamp(w - 8 - 44 - 44 - 3 * 48 - 16, 80, 150);
    selectedDateButton_->setGeometry(52, row1, dateWidth, 44);
    incrementDateButton_->setGeometry(52 + dateWidth, row1, 44, 44);
    // From the right edge inward: the 52-wide body switch (2 points higher and 48 tall), then
    // details and now, each 48 wide.
    sunMoonSwitch_->setGeometry(w - 8 - 52, row1 - 2, 52, 48);
    detailsButton_->setGeometry(w - 8 - 52 - 48, row1, 48, 44);
    nowButton_->setGeometry(w - 8 - 52 - 96, row1, 48, 44);
    const int row2 = row1 + 44 + 8;
    selectedTimeLabel_->setGeometry(18, row2, 100, 44);
    // The slider runs from x 116 to 16 points short of the right edge, and is never less than 40
    // wide.
    timeSlider_->setGeometry(116, row2 + 5, std::max(40, w - 116 - 16), 34);

    // The pill and panel hang off the calibration button's place in the tool column, so they
    // follow any change to the column.
    applyCalibrationLayout(calibrationOpenness_);

    if (screenshotConfirmationView_)
        screenshotConfirmationView_->move((w - screenshotConfirmationView_->width()) / 2,
                                          (h - screenshotConfirmationView_->height()) / 2);

    // the camera-disabled text, centred in the camera's area between the bars
    const QRect area = cameraDisabledView_->rect();
    const int textWidth = std::max(0, area.width() - 72);
    if (auto* icon = cameraDisabledView_->findChild<QLabel*>(QStringLiteral("cameraDisabledIcon"))) {
        const int textHeight = cameraDisabledMessageLabel_->heightForWidth(textWidth);
        const int barsTop = kHeaderHeight + kInfoBarHeight;
        const int top = barsTop + (area.height() - barsTop - panelHeight - 56 - 16 - textHeight) / 2;
        icon->move((area.width() - 56) / 2, top);
        cameraDisabledMessageLabel_->setGeometry(36, top + 56 + 16, textWidth, std::max(textHeight, 0));
    }
}

// The calibration panel opens leftwards from beside its button: at 0 only the offset pill shows,
// at 1 the panel spans from the left margin to the tools.
void ARViewController::applyCalibrationLayout(double openness) {
    const int w = width();
    // The button's rectangle, moved from the tool column's coordinates into the screen's.
    const QRect button = visualCalibrationButton_->geometry().translated(toolColumn_->pos());
    const int pillWidth = 92;
    const int pillHeight = 30;
    // The pill (92 by 30) ends 8 points left of the button and is vertically centred on it.
    const int right = button.left() - 8;
    calibrationOffsetLabelBackgroundView_->setGeometry(right - pillWidth, button.center().y() - pillHeight / 2,
                                                       pillWidth, pillHeight);
    calibrationOffsetLabel_->setGeometry(calibrationOffsetLabelBackgroundView_->rect());
    const int openLeft = 12;
    const int closedLeft = right - pillWidth;
    // Moves linearly from the pill's left edge (closed) to 12 (open). With closedLeft 200 and
    // openness 0.5: 200 + (12 - 200) × 0.5 = 106.
    const int left = static_cast<int>(std::lround(closedLeft + (openLeft - closedLeft) * openness));
    const int top = button.top() - 6;
    // The panel reaches 6 points past the pill's right edge and starts 6 above the button.
    visualCalibrationBackgroundView_->setGeometry(left, top, std::max(0, right + 6 - left), kCalibrationPanelHeight);
    // The children are placed for the fully open width whatever the openness, so they do not move
    // while the panel widens. Anything beyond its current width is clipped by the panel.
    const int inner = right + 6 - openLeft;
    // The instruction's width stops 14 points short of the pill's span at the panel's right, where
    // the raised pill lies over it.
    visualCalibrationInstructionLabel_->setGeometry(14, 12, std::max(0, inner - 14 - pillWidth - 14), 62);
    // Two 86-wide buttons, 8 apart, with Done 14 points from the open inner width's right edge.
    resetCalibrationButton_->setGeometry(inner - 14 - 2 * 86 - 8, kCalibrationPanelHeight - 44, 86, 34);
    closeCalibrationButton_->setGeometry(inner - 14 - 86, kCalibrationPanelHeight - 44, 86, 34);
    // At openness 0 the panel hides and only the pill shows; raising the pill keeps it above the
    // panel while open.
    visualCalibrationBackgroundView_->setVisible(openness > 0);
    calibrationOffsetLabelBackgroundView_->raise();
    Q_UNUSED(w);
}

// Called on every preview frame change. A null picture or one with zero height is ignored.
void ARViewController::pictureShapeMayHaveChanged() {
    const QImage& picture = arView_->captureView()->previewLayer()->currentImage();
    if (picture.isNull() || picture.height() <= 0)
        return;
    const double aspect = static_cast<double>(picture.width()) / picture.height();
    // Changes below 0.001 are ignored, so frames of an unchanged shape do not lay the screen out
    // again.
    if (std::fabs(aspect - pictureAspect_) < 1e-3)
        return;
    pictureAspect_ = aspect;
    layoutParts();
}

void ARViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutParts();
}

void ARViewController::paintEvent(QPaintEvent*) {
    // the camera's area stays dark until the first picture (never a blank white)
    QPainter p(this);
    // A fixed dark fill under everything, seen where no camera picture covers the screen.
    p.fillRect(rect(), QColor(0x0A, 0x12, 0x1C));
}

void ARViewController::keyPressEvent(QKeyEvent* event) {
    // the arrows move the time slider wherever the focus is on this screen
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Left steps the slider back and right steps it forward; all other keys go to the base
        // class.
        timeSlider_->stepBy(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    ViewController::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Set-up and appearance

void ARViewController::viewDidLoad() {
    // Binds the keyboard actions for day, now, body and screenshot to the buttons that already
    // handle them.
    KeyboardNavigation::setButtonActions(this, {{KeyAction::PreviousDay, decrementDateButton_},
                                                {KeyAction::NextDay, incrementDateButton_},
                                                {KeyAction::Now, nowButton_},
                                                {KeyAction::SunMoon, sunMoonSwitch_},
                                                {KeyAction::Screenshot, screenshotButton_}});
    ViewController::viewDidLoad();
    // calibration controls at rest
    visualCalibrationInstructionLabel_->hide();
    resetCalibrationButton_->hide();
    closeCalibrationButton_->hide();
    setCalibrationColors(0, 0.5);
    screenshotConfirmationView_->hide();
    // Embeds the location header into headerContainer_; prepareForSegue keeps the header
    // controller.
    performSegueWithIdentifier(QString::fromLatin1(kSegueEmbedHeader), this, headerContainer_);
    layoutParts();

    if (ApplicationDelegate* delegate = ApplicationDelegate::shared())
        delegate->setArViewController(this); // stopped in the background, resumed on activation
    // Camera frames come to this screen from here on; the destructor clears this receiver.
    camera_->setFrameReceiver(this);
    // a new place: its readouts, and the selected marker where its readout has the body
    arView_->setUpdateRiseSetTimes([this] {
        updateUI();
        if (arView_->date())
            showSelectedPosition();
    });
    // the floating tools and the calibration's pill or panel, where shown
    arView_->setCoveringControls([this] {
        std::vector<QRectF> covered;
        auto add = [&](const QWidget* w) {
            if (w && w->isVisible())
                covered.emplace_back(
                    QRectF(w->rect()).translated(QPointF(w->mapTo(this, QPoint(0, 0)) - arView_->pos())));
        };
        for (const QWidget* tool : toolColumn_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            add(tool);
        add(calibrationOffsetLabelBackgroundView_);
        add(visualCalibrationBackgroundView_);
        return covered;
    });

    // Following a zone that arrives: the panel's calendar and formatters, then the drawn day.
    // The view is handed the place and its zone; it watches no service itself.
    place_.follow(LocationScreenServices::locationManager(),
                  {[this](const std::shared_ptr<TRLocation>& place) { arView_->setSelectedLocation(place); },
                   [this](const TimeZone& zone) {
                       panel_->setTimeZone(zone);
                       arView_->setPlaceTimeZone(zone);
                   }});
    // The view gets the body and the day model before the panel starts, so its first change has
    // something to draw.
    arView_->setSkyObject(panel_->bodyObject());
    arView_->setDayModel(panel_->sharedDayModel()); // the paths are the panel's day, computed once
    panel_->start();                                // following now, in the place's zone when known

    // The callbacks keep only a guarded pointer, so any notification that arrives after this
    // screen is deleted does nothing.
    QPointer<ARViewController> self(this);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    locationObservations_.push_back(
        center.addObserver(TRLocationManagerDidFailNotification, [self](const Notification&) {
            if (self)
                self->arView_->locationDidFail();
        }));
    locationObservations_.push_back(
        center.addObserver(TRLocationManagerDidUpdateHeadingNotification, [self](const Notification& n) {
            // A heading notification with no heading under its key is ignored.
            if (const auto* heading = n.value<Heading>(TRLocationManagerHeadingKey); self && heading)
                self->arView_->headingDidChange(*heading);
        }));

    // The camera screen's switches, shared with the view's overlay and later handed to the
    // settings popup, so changes made there reach the drawing.
    displaySwitches_ = LocationScreenServices::displaySwitches(SkyDisplaySwitches::Screen::Camera);
    arView_->setDisplaySwitches(displaySwitches_);
}

bool ARViewController::eventFilter(QObject* watched, QEvent* event) {
    // a tap on the camera-disabled view opens the settings page
    if (watched == cameraDisabledView_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (cameraOpensSettings_)
            goToSettings();
        return true;
    }
    // Presses on the notice are swallowed as well, so nothing beneath it gets half a click.
    if (watched == cameraDisabledView_ && event->type() == QEvent::MouseButtonPress)
        return true;
    // The filter is installed on the window when the screen appears. While a recording asks to
    // hold, the close is ignored.
    if (watched == window() && event->type() == QEvent::Close && holdCloseForRecording()) {
        event->ignore();
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

void ARViewController::startCamera() {
    // Order: location updates, the current place to the view, motion and the frame loop, then the
    // camera. Setting the foreground last also wakes the frame loop.
    LocationScreenServices::locationManager().startUpdatingLocation();
    arView_->setSelectedLocation(place_.place());
    arView_->start();
    camera_->start();
    arView_->setInForeground(true);
}

void ARViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    startCamera();
}

void ARViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Installed at every appearance.
    window()->installEventFilter(this); // a close of the window waits for a running recording
    handleWalkthrough();
}

void ARViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    prepareForNewWalkthroughScreen();
}

void ARViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Unlike stop, this also drops the last stored frame.
    camera_->stop();
    arView_->stop();
    arView_->setInForeground(false);
    // the camera is closed: its last frame (a few MiB) is not kept behind another module
    mostRecentFrame_.store(CameraFrame());
}

// Stops the camera and view the same way as disappearing, but keeps the last frame.
void ARViewController::stop() {
    camera_->stop();
    arView_->stop();
    arView_->setInForeground(false);
}

bool ARViewController::isInFront() const {
    // Appeared and visible. Only a visible full-screen presentation anywhere down the chain hides
    // the screen; popups and other styles do not.
    if (appearance() != Appearance::Appeared || !isVisible())
        return false;
    // a full-screen presentation over this screen hides it
    for (ViewController* p = presentedViewController(); p; p = p->presentedViewController())
        if (p->modalPresentationStyle() == ModalPresentationStyle::FullScreen && p->isVisible())
            return false;
    return true;
}

void ARViewController::resumedFromBackground() {
    // The camera runs only while the user can see it; a screen kept behind another module stays
    // stopped until it appears again.
    if (isInFront())
        startCamera();
    // Runs whether or not the camera restarts.
    panel_->clockAdvanced(); // while following now: the current time
}

// ---------------------------------------------------------------------------------------------
// Time and date

void ARViewController::logEvent(const char* name) { TRAnalytics::logEvent(name, kScreenName); }

void ARViewController::showSelectedTime(bool newDay) {
    const Instant t = panel_->instant();
    const auto drawn = arView_->date();
    // The view's day is set anew only for a forced new day, when none is drawn, or when the
    // panel's instant falls on a different start of day. A move from 10:00 to 14:30 keeps the
    // drawn day; crossing midnight replaces it.
    if (newDay || !drawn || calendar().startOfDay(*drawn) != calendar().startOfDay(t))
        arView_->setDate(t);
    showSelectedPosition();
}

void ARViewController::showSelectedPosition() {
    // The readout's position may be empty, and the view then has no place for the selected marker.
    arView_->setSelectedPosition(panel_->instant(), panel_->readout().position);
}

void ARViewController::timeChanged(TimePanel::Change change) {
    switch (change) {
    case TimePanel::Change::Minute:
        // A minute step moves only the selected marker, never the day.
        showSelectedPosition(); // the day's path is not drawn again
        return;
    case TimePanel::Change::Day:
    case TimePanel::Change::Now:
    case TimePanel::Change::Zone: // the local day is another one in the new zone
        showSelectedTime(true);
        return;
    case TimePanel::Change::Clock:
    case TimePanel::Change::Instant:
        showSelectedTime();
        return;
    // A format change alters nothing the view draws.
    case TimePanel::Change::Format:
        return;
    }
}

void ARViewController::dateButtonAction() {
    // Opening the date picker ends a running walkthrough.
    if (Walkthrough::isRunning())
        Walkthrough::finish();
    logEvent("Opened_date_selector");
    if (!dateVC_) { // made when first opened, then kept for the life of the screen and shown again each time
        dateVC_ = Storyboard::named(QString::fromLatin1(kStoryboardMain))
                      ->instantiate<DateSelectionViewController>(QString::fromLatin1(kSceneDateViewController));
        // If the storyboard cannot make the picker, nothing opens and dateVC_ stays empty for the
        // next try.
        if (!dateVC_)
            return;
        dateVC_->setParent(this);
        dateVC_->hide();
        dateVC_->setDelegate(this);
        dateVC_->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
        dateVC_->loadViewIfNeeded();
    }
    // The picker starts on the view's drawn day, which may be empty.
    dateVC_->setCurrentDate(arView_->date());
    presentViewController(dateVC_, true);
}

void ARViewController::dateSelectionViewController(DateSelectionViewController*, Instant didSelectDate) {
    panel_->pickDay(didSelectDate);                // the time shown, on the picked day; following now is kept
    dateSelectionViewControllerDidCancel(nullptr); // the tutorial side is the same as a cancel's
}

// ---------------------------------------------------------------------------------------------
// The body, details, settings, zoom, menu

void ARViewController::bodyChanged() {
    const bool moon = panel_->body() == SkyObjectTypeMoon;
    // The arrow and its background switch with the body before the view's body changes, and the
    // selected position follows the new body.
    arView_->setArrowImage(QString::fromLatin1(moon ? kImageMoonArrow : kImageSunArrow));
    arView_->setArrowBackground(QString::fromLatin1(moon ? kImageMoonArrowBackground : kImageSunArrowBackground));
    arView_->setSkyObject(panel_->bodyObject());
    showSelectedPosition();
    visualCalibrationInstructionLabel_->setText(
        moon ? QStringLiteral("Drag left or right to align the moon projection with the real moon.")
             : QStringLiteral("Drag left or right to align the sun projection with the real sun."));
    updateUI();
    CustomWalkthroughView::setComplete(CustomWalkthroughView::TRSunMoonWalkthroughCompleteKey(), true);
    checkWalkthroughSoon();
}

void ARViewController::detailsButtonTapped() {
    logEvent("detailed_ephemeris_opened");
    // Solar unless a sky object is set and it is the moon.
    const bool moon = arView_->skyObject() && arView_->skyObject()->skyObjectType() == SkyObjectTypeMoon;
    // Noon of the drawn day, or of today when no day is drawn, at the panel's time of day.
    const Instant noon = panel_->atTimeOfDay(arView_->date().value_or(currentTime()), 12, 0);
    // Nothing opens (and nothing else happens) while the pages are not part of the program.
    presentEphemerisPage(this, moon ? EphemerisPageKind::Lunar : EphemerisPageKind::Solar, noon,
                         AssetCatalog::pixmap(QString::fromLatin1(kImageARIconBlue), QSize(24, 24)));
}

void ARViewController::settingsButtonTapped() {
    // A new popup is made at each tap; if the storyboard gives none, nothing happens.
    auto* popup = Storyboard::named(QString::fromLatin1(kStoryboardMain))
                      ->instantiate<ARSettingsViewController>(QString::fromLatin1(kSceneARSettingsViewController));
    if (!popup)
        return;
    popup->setDisplaySwitches(displaySwitches_);
    popup->presentFromViewController(this, true);
}

void ARViewController::prepareForSegue(StoryboardSegue& segue, QObject* sender) {
    ViewController::prepareForSegue(segue, sender);
    if (segue.identifier == QString::fromLatin1(kSegueEmbedHeader))
        locationHeader_ = qobject_cast<LocationHeaderViewController*>(segue.destinationViewController);
}

void ARViewController::revealButtonPressed() { LocationScreenServices::toggleSideMenu(this); }

void ARViewController::goToSettings() { ApplicationLinks::openSettings(); }

// ---------------------------------------------------------------------------------------------
// Camera reports

void ARViewController::cameraStateReported(CameraState state) {
    // Authorized only hides the notice; cameraOpensSettings_ and the message keep their last
    // values.
    if (state == CameraState::Authorized) {
        cameraDisabledView_->hide();
        return;
    }
    // only a missing permission is mended in Settings
    cameraOpensSettings_ = state != CameraState::Unavailable;
    QString message;
    if (cameraOpensSettings_) {
        QPointer<ARViewController> self(this);
        Alert alert;
        alert.title = kCameraDisabledAlertTitle;
        alert.message = kCameraDisabledAlertMessage;
        alert.addAction("Okay", AlertActionStyle::Cancel);
        alert.addAction("Go To Settings", AlertActionStyle::Default, [self] {
            if (self)
                self->goToSettings();
        });
        // while this screen presents something else the global presenter shows the alert
        if (!presentedViewController())
            presentViewController(new AlertController(std::move(alert)), true);
        else
            AlertPresenter::shared().present(std::move(alert));
        message = QStringLiteral("Tarvo may not use the camera. Tap here to allow camera access in Settings.");
    } else {
        // The message always ends with one full stop. An empty reason gives "No camera picture can
        // be shown."; a reason of "Device busy" gives "No camera picture can be shown: Device
        // busy."
        const QString reason = camera_->cameraFailureReason().trimmed();
        message = QStringLiteral("No camera picture can be shown");
        message += reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason;
        if (!message.endsWith(QLatin1Char('.')))
            message += QLatin1Char('.');
        message += QStringLiteral(" Connect a camera and open this view again.");
    }
    cameraDisabledMessageLabel_->setText(message);
    cameraDisabledView_->setCursor(cameraOpensSettings_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    cameraDisabledView_->show();
    // Lays out again so the centred text fits the new message's height.
    layoutParts();
}

void ARViewController::zoomButtonTapped() {
    TRAnalytics::logEvent("ar_view_toggled_zoom");
    // The returned factor of the newly chosen lens sets the button's title.
    const double z = camera_->toggleZoom();
    zoomButton_->setTitle(zoomButtonTitle(z));
}

} // namespace tarvo
