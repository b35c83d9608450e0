/*
 * Shows the shadow a body casts at a chosen time and place, and works as a two-way calculator. In
 * one mode a typed object height gives the shadow length; in the other a typed shadow length gives
 * the object height. A TimePanel drives the slider, date and body controls, and its timeChanged
 * and bodyChanged signals run showShadow. showShadow turns the body's apparent altitude into
 * shadowRatio_ and passes it to setShadowRatio, which redraws the shadow and rewrites the computed
 * figure. layoutParts places every widget by hand and records the panel rectangles that paintEvent
 * fills. While the keyboard is up, event filters make a tap outside the fields put it away.
 */
#include "events/ShadowLengthViewController.h"

#include "platform/ui/KeyboardNavigation.h"
#include "astronomy/AstroUtilities.h"
#include "events/EventScreenSupport.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/assets/AssetNames.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PanelPainting.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TimeOfDaySlider.h"
#include "services/TRAnalytics.h"
#include "services/TRLocation.h"
#include "services/TRNumberText.h"
#include "services/TRSettingsManager.h"
#include "shell/EphemerisPageOpening.h"
#include "shell/LocationHeaderViewController.h"
#include "shell/LocationScreenServices.h"
#include "platform/ui/TRColors.h"
#include "shell/TRDesignableButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvo {

// Registers this class as the controller made for its scene in the main storyboard.
TARVO_REGISTER_SCENE(kStoryboardMain, kSceneShadowLengthViewController, ShadowLengthViewController);

namespace {
const QColor kSecondaryText(0xBE, 0xBE, 0xBE);
const QColor kGround(0x5B, 0x7A, 0x4E);

using eventscreens::makeLabel;

// Typing makes a number (digits and one point) of at most four characters; a longer value the tool
// carries over itself (the other mode's result, "%.1f" whole) is kept as it is and can be shortened or
// edited in place.
constexpr const char* kTypedLimitProperty = "tarvoTypedLimit";

// Accepts an edit only when the whole new text is digits with at most one point, and is no longer
// than the larger of kFieldCharacterLimit and the field's stored carried length. A field that
// never took a carried value has no property, which toInt reads as 0, so the class limit applies.
// Empty text matches, so a field can be cleared.
class TypedLengthLimit final : public TextFieldDelegate {
public:
    bool textFieldShouldChangeText(TextField* field, const QString&, const QString& newText) override {
        static const QRegularExpression number(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
        const int limit =
            std::max(ShadowLengthViewController::kFieldCharacterLimit, field->property(kTypedLimitProperty).toInt());
        // newText is the field's full text after the edit, not only the typed characters, so
        // pasting is judged the same way as typing.
        return number.match(newText).hasMatch() && newText.size() <= limit;
    }
};

// Puts a value the tool computed into a field whole; typing there may then reach its length.
void carryInto(TextField* field, const QString& value) {
    // The carried value's length becomes this field's edit limit; for example, carrying "1234.5"
    // sets 6, so the value can be edited at that length. Each later carry replaces the stored
    // length.
    field->setProperty(kTypedLimitProperty, static_cast<int>(value.size()));
    field->setText(value);
    // The cursor goes to the start so the value's leading digits are the part in view.
    field->setCursorPosition(0);
}

// A number field's width: room for four typed characters, wider for a longer carried value, so
// its text is seen whole and never scrolled out at the left.
int fittedFieldWidth(const TextField* field) {
    // Worked through: kFrame is 16 + 2 + 4 + 4 = 26, so text 100 px wide gives a width of 126,
    // while text 50 px wide keeps the typed width of 86.
    constexpr int kTypedWidth = 86;
    // the style's padding (8 each side) and border, the line edit's own margins and the cursor
    constexpr int kFrame = 2 * 8 + 2 + 2 * 2 + 4;
    return std::max(kTypedWidth, field->fontMetrics().horizontalAdvance(field->text()) + kFrame);
}

TextField* makeNumberField(QWidget* parent, const char* name, const QString& accessibleName) {
    auto* field = new TextField(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(accessibleName);
    field->setFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 20));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #0F1C2C; color: white; border: 1px solid #2486F8;"
                                        " border-radius: 8px; padding: 0 8px; selection-background-color: #2486F8; }"));
    // Both fields start at "10", so the first figure is computed from a height of 10 before
    // anything is typed.
    field->setText(QStringLiteral("10"));
    // digits and one point; typing stops at four characters (not a cap on the field's text, which would
    // cut a carried value)
    static TypedLengthLimit typedLengthLimit;
    field->setDelegate(&typedLengthLimit);
    field->setToolTip(QString::fromLatin1(ShadowLengthViewController::kFieldLimitText));
    return field;
}

TRDesignableButton* makeModeButton(QWidget* parent, const char* name, const QString& title) {
    auto* button = new TRDesignableButton(title, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCornerRadius(8);
    button->setBorderWidth(1);
    button->setBorderColor(colorWithHex(TRPalette::kBlue));
    button->setTitleFont(Fonts::font(QStringLiteral("AvenirNext-DemiBold"), 14));
    return button;
}

} // namespace

// The layout is built in the constructor, so every widget exists before viewDidLoad and before any
// resize.
ShadowLengthViewController::ShadowLengthViewController(QWidget* parent) : ViewController(parent) {
    setObjectName(QStringLiteral("ShadowLengthViewController"));
    buildLayout();
}

ShadowLengthViewController::~ShadowLengthViewController() {
    // place_ is reset before the rest of the object goes, because the callbacks given to it in
    // viewDidLoad use this screen.
    place_.reset();
    // The keyboard connections are to the shared Keyboard instance; they are disconnected here,
    // during this class's destructor, instead of waiting for QObject's destructor to drop them.
    disconnect(keyboardShown_);
    disconnect(keyboardHidden_);
}

void ShadowLengthViewController::buildLayout() {
    const QString demi = QStringLiteral("AvenirNext-DemiBold");
    const QString medium = QStringLiteral("AvenirNext-Medium");

    selectedTimeLabel_ = makeLabel(this, "selectedTimeLabel", demi, 40, Qt::white);
    selectedDateButton_ = new TRDesignableButton(this);
    selectedDateButton_->setObjectName(QStringLiteral("selectedDateButton"));
    selectedDateButton_->setTitleFont(Fonts::font(demi, 16));
    selectedDateButton_->setTitleColor(colorWithHex(TRPalette::kBlue));
    selectedDateButton_->setTitleColor(Qt::white, Button::ControlState::Highlighted);

    elevationCaption_ = makeLabel(this, "elevationCaption", demi, 11, kSecondaryText);
    elevationCaption_->setText(QStringLiteral("ELEVATION"));
    angleCaption_ = makeLabel(this, "angleCaption", demi, 11, kSecondaryText);
    angleCaption_->setText(QStringLiteral("AZIMUTH"));
    riseCaption_ = makeLabel(this, "riseCaption", demi, 11, kSecondaryText);
    riseCaption_->setText(QStringLiteral("RISE"));
    setCaption_ = makeLabel(this, "setCaption", demi, 11, kSecondaryText);
    setCaption_->setText(QStringLiteral("SET"));
    apparentNote_ = makeLabel(this, "apparentNote", medium, 11, kSecondaryText, Qt::AlignRight | Qt::AlignTop);
    elevationLabel_ = makeLabel(this, "elevationLabel", demi, 19, Qt::white);
    angleLabel_ = makeLabel(this, "angleLabel", demi, 19, Qt::white);
    riseTimeLabel_ = makeLabel(this, "riseTimeLabel", demi, 19, Qt::white);
    setTimeLabel_ = makeLabel(this, "setTimeLabel", demi, 19, Qt::white);

    treeView_ = new QLabel(this);
    treeView_->setObjectName(QStringLiteral("treeView"));
    treeView_->setScaledContents(true);
    shadowView_ = new QLabel(this);
    shadowView_->setObjectName(QStringLiteral("shadowView"));
    shadowView_->setScaledContents(true);

    objectHeightCaption_ =
        makeLabel(this, "objectHeightCaption", medium, 16, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    objectHeightCaption_->setText(QStringLiteral("Object height"));
    shadowLengthCaption_ =
        makeLabel(this, "shadowLengthCaption", medium, 16, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    shadowLengthCaption_->setText(QStringLiteral("Shadow length"));
    // One loop makes both hints; comparing the pointer's address picks the object name, and both
    // hints get the same limit text.
    for (QLabel** hint : {&objectHeightHint_, &shadowLengthHint_}) {
        *hint = makeLabel(this, hint == &objectHeightHint_ ? "objectHeightHint" : "shadowLengthHint", medium, 11,
                          kSecondaryText, Qt::AlignLeft | Qt::AlignTop);
        (*hint)->setText(QString::fromLatin1(kFieldLimitText));
    }
    objectHeightField_ = makeNumberField(this, "objectHeightField", QStringLiteral("Object height"));
    shadowLengthField_ = makeNumberField(this, "shadowLengthField", QStringLiteral("Shadow length"));
    objectHeightUnitLabel_ =
        makeLabel(this, "objectHeightUnitLabel", medium, 16, kSecondaryText, Qt::AlignLeft | Qt::AlignVCenter);
    shadowLengthUnitLabel_ =
        makeLabel(this, "shadowLengthUnitLabel", medium, 16, kSecondaryText, Qt::AlignLeft | Qt::AlignVCenter);
    objectHeightLabel_ = makeLabel(this, "objectHeightLabel", demi, 20, colorWithHex(TRPalette::kSun),
                                   Qt::AlignRight | Qt::AlignVCenter);
    shadowLengthLabel_ = makeLabel(this, "shadowLengthLabel", demi, 20, colorWithHex(TRPalette::kSun),
                                   Qt::AlignRight | Qt::AlignVCenter);
    // The starting mode computes the shadow from a typed height.
    objectHeightLabel_->hide();
    // Only the height field and its unit start visible; the shadow length is a computed label
    // until the mode changes.
    shadowLengthField_->hide();
    shadowLengthUnitLabel_->hide();
    // textEdited fires only for user edits, not for setText, so a value carried in by toggleMode
    // does not recompute the figure on its own.
    connect(objectHeightField_, &QLineEdit::textEdited, this, [this] { objectHeightFieldDidChange(); });
    connect(shadowLengthField_, &QLineEdit::textEdited, this, [this] { shadowLengthFieldDidChange(); });
    for (TextField* field : {objectHeightField_, shadowLengthField_})
        connect(field, &QLineEdit::returnPressed, this, [this] { dismissKeyboard(); });

    shadowModeButton_ = makeModeButton(this, "shadowModeButton", QStringLiteral("Find shadow"));
    heightModeButton_ = makeModeButton(this, "heightModeButton", QStringLiteral("Find height"));
    // Each mode button toggles only when its mode is not the current one, so clicking the active
    // mode does nothing.
    connect(shadowModeButton_, &QAbstractButton::clicked, this, [this] {
        if (calculatingObjectHeight_)
            toggleMode();
    });
    connect(heightModeButton_, &QAbstractButton::clicked, this, [this] {
        if (!calculatingObjectHeight_)
            toggleMode();
    });

    timeSlider_ = new TimeOfDaySlider(this);
    timeSlider_->setObjectName(QStringLiteral("timeSlider"));
    timeSlider_->setMinimumTrackTintColor(colorWithHex(TRPalette::kBlue));

    decrementDateButton_ = eventscreens::makeGlyphButton(kImageChevronLeftWhite, QStringLiteral("Previous day"), this);
    incrementDateButton_ = eventscreens::makeGlyphButton(kImageChevronRightWhite, QStringLiteral("Next day"), this);
    nowButton_ = eventscreens::makeGlyphButton(kImageNowWhite, QStringLiteral("Now"), this);
    detailsButton_ = eventscreens::makeGlyphButton(kImageDetailsWhite, QStringLiteral("Details"), this);
    sunMoonSwitch_ = eventscreens::makeSunMoonSwitch(this);
    connect(detailsButton_, &QAbstractButton::clicked, this, [this] { detailsButtonTapped(); });

    TimePanel::Options options;
    options.screenName = eventscreens::kShadowScreenName;
    options.bodyIconSize = QSizeF(64, 32);
    options.apparentAltitude = true; // a shadow is cast by the body as it is seen
    // The panel is given the time controls and shares place_ with this screen; the figures are
    // recomputed from its signals, not from the slider directly.
    panel_ =
        new TimePanel({timeSlider_, decrementDateButton_, incrementDateButton_, selectedDateButton_, nowButton_,
                       sunMoonSwitch_, selectedTimeLabel_, elevationLabel_, angleLabel_, riseTimeLabel_, setTimeLabel_},
                      options, place_, this);
    connect(panel_, &TimePanel::timeChanged, this, [this] { showShadow(); });
    connect(panel_, &TimePanel::bodyChanged, this, [this] { showShadow(); });
    connect(panel_, &TimePanel::dateButtonPressed, this, [this] { dateButtonPressed(); });
    // Colours the mode buttons for the starting mode before the screen is first shown.
    showMode();
}

void ShadowLengthViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    KeyboardNavigation::setButtonActions(this, {{KeyAction::PreviousDay, decrementDateButton_},
                                                {KeyAction::NextDay, incrementDateButton_},
                                                {KeyAction::Now, nowButton_},
                                                {KeyAction::SunMoon, sunMoonSwitch_}});
    // The embedded header may not be made; every later use of header_ checks for null.
    header_ = qobject_cast<LocationHeaderViewController*>(performSegueWithIdentifier(kSegueEmbedHeader));
    if (header_) {
        // The header's menu button toggles the menu itself; the keyboard goes first.
        connect(header_->revealButton(), &QAbstractButton::pressed, this, [this] { dismissKeyboard(); });
    }
    // The tree is drawn scaled to its label's geometry, so the size asked for here does not fix
    // its size on screen.
    treeView_->setPixmap(AssetCatalog::pixmap(QString::fromLatin1(kImageTree), QSize(120, 200)));
    shadowView_->setPixmap(AssetCatalog::pixmap(QString::fromLatin1(kImageTreeShadow), QSize(200, 32), 0,
                                                AssetCatalog::AspectMode::Stretch));
    // The layout runs before determineLengthUnit, because determineLengthUnit calls
    // setShadowRatio, which reads the tree's height to size the shadow.
    layoutParts();
    determineLengthUnit();

    // Following now from here, in the place's zone when known (else the default zone until it is).
    place_.follow(LocationScreenServices::locationManager(),
                  {[this](const std::shared_ptr<TRLocation>&) { updateUI(); },
                   [this](const TimeZone& zone) { panel_->setTimeZone(zone); }});
    panel_->start();
    unitObservation_ = eventscreens::observeWhileAlive(TRUnitTypePreferenceChangedNotification, this,
                                                       [this](const Notification&) { determineLengthUnit(); });
    // The connections are stored so the destructor can drop them.
    keyboardShown_ = connect(&Keyboard::instance(), &Keyboard::didShow, this, [this] { keyboardWasShown(); });
    keyboardHidden_ = connect(&Keyboard::instance(), &Keyboard::willHide, this, [this] { keyboardWillBeHidden(); });
}

void ShadowLengthViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    updateUI();
    // The arrow keys move the time slider unless the user is typing.
    QWidget* focused = QApplication::focusWidget();
    // Focus goes to the slider only when nothing inside this screen already has it, so a field
    // being typed in keeps its focus.
    if (!focused || !isAncestorOf(focused))
        timeSlider_->setFocus(Qt::OtherFocusReason);
}

// --- layout -------------------------------------------------------------------------------------

void ShadowLengthViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutParts();
}

void ShadowLengthViewController::layoutParts() {
    // Places everything top to bottom from the window size: header, time and date, the four
    // figures, the picture, the calculator, the slider, and the bottom row of controls.
    const int w = width();
    const int h = height();
    const int margin = 16;
    int y = 0;
    if (header_) {
        header_->setGeometry(0, 0, w, LocationHeaderViewController::kPreferredHeight);
        y = LocationHeaderViewController::kPreferredHeight;
    }
    // The bottom: the slider over the row of time controls.
    const int controlsHeight = 56;
    // Worked through with a height of 800: controlsY is 800 - 56 - 8 = 736 and the slider sits at
    // 696.
    const int controlsY = h - controlsHeight - 8;
    const int sliderY = controlsY - 40;
    // What remains is shared by the time and figures, the picture and the calculator. On a short
    // screen the time and the date share one line and the rows tighten, so the picture keeps room.
    const bool compact = h < 700;
    const QString demi = QStringLiteral("AvenirNext-DemiBold");
    if (compact) {
        selectedTimeLabel_->setFont(Fonts::font(demi, 30));
        selectedTimeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        selectedTimeLabel_->setGeometry(margin + 4, y + 4, (w - 2 * margin) / 2, 44);
        selectedDateButton_->setTitleAlignment(Qt::AlignRight | Qt::AlignVCenter);
        selectedDateButton_->setGeometry(w / 2, y + 4, w / 2 - margin - 4, 44);
        y += 52;
    } else {
        selectedTimeLabel_->setFont(Fonts::font(demi, 40));
        selectedTimeLabel_->setAlignment(Qt::AlignCenter);
        selectedTimeLabel_->setGeometry(margin, y + 6, w - 2 * margin, 58);
        selectedDateButton_->setTitleAlignment(Qt::AlignCenter);
        selectedDateButton_->setGeometry(w / 2 - 90, y + 64, 180, 30);
        y += 98;
    }

    const int statHeight = compact ? 46 : 50;
    // The four figures share the width in equal columns; the division truncates, so up to 3 pixels
    // can be left at the right.
    const int columnWidth = (w - 2 * margin) / 4;
    QLabel* captions[4] = {elevationCaption_, angleCaption_, riseCaption_, setCaption_};
    QLabel* values[4] = {elevationLabel_, angleLabel_, riseTimeLabel_, setTimeLabel_};
    // The figures' panel rectangle is kept for paintEvent; it is 8 pixels taller than the figures.
    infoPanel_ = QRect(margin, y, w - 2 * margin, statHeight + 8);
    for (int i = 0; i < 4; ++i) {
        values[i]->setFont(Fonts::font(demi, compact ? 16 : 19));
        captions[i]->setGeometry(margin + i * columnWidth, y + 6, columnWidth, 16);
        values[i]->setGeometry(margin + i * columnWidth, y + 22, columnWidth, statHeight - 20);
    }
    y += statHeight + 8 + 10;

    const int rowHeight = compact ? 40 : 48;
    const int buttonHeight = compact ? 30 : 34;
    // Not compact: 2 * 48 + 34 + 20 = 150; compact: 2 * 40 + 30 + 20 = 130.
    const int calculatorHeight = 2 * rowHeight + buttonHeight + 20;
    // The picture ends where the calculator and slider begin: with a height of 800, 696 - 12 - 150
    // - 10 = 524.
    const int sceneBottom = sliderY - 12 - calculatorHeight - 10;
    // The picture keeps at least 60 pixels of height even when the figures above have used up the
    // room.
    scenePanel_ = QRect(margin, y, w - 2 * margin, std::max(60, sceneBottom - y));
    // The ground strip is a sixth of the picture's height, but no more than 22 pixels.
    groundY_ = scenePanel_.bottom() - std::min(22, scenePanel_.height() / 6);
    // The tree is the picture's unit of height: about half the panel, never above 120 points.
    const int treeHeight = std::clamp(scenePanel_.height() / 2, 36, 120);
    // The width is three fifths of the height: a tree 120 high is 72 wide.
    const int treeWidth = treeHeight * 3 / 5;
    treeView_->setGeometry(scenePanel_.left() + 24, groundY_ - treeHeight, treeWidth, treeHeight);
    apparentNote_->setGeometry(scenePanel_.left() + 8, scenePanel_.top() + 6, scenePanel_.width() - 16, 16);
    // The shadow is placed from the tree's geometry and groundY_, so it must come after both are
    // set.
    placeShadow();

    // QRect::bottom() is top + height - 1, so the +11 leaves a 10-pixel gap below the picture.
    calculatorPanel_ = QRect(margin, scenePanel_.bottom() + 11, w - 2 * margin, calculatorHeight);
    const int cx = calculatorPanel_.left() + 14;
    const int right = calculatorPanel_.right() - 14;
    int ry = calculatorPanel_.top() + 4;
    for (int row = 0; row < 2; ++row) {
        QLabel* caption = row == 0 ? objectHeightCaption_ : shadowLengthCaption_;
        TextField* field = row == 0 ? objectHeightField_ : shadowLengthField_;
        QLabel* unit = row == 0 ? objectHeightUnitLabel_ : shadowLengthUnitLabel_;
        QLabel* computed = row == 0 ? objectHeightLabel_ : shadowLengthLabel_;
        QLabel* hint = row == 0 ? objectHeightHint_ : shadowLengthHint_;
        caption->setGeometry(cx, ry, 130, rowHeight - 14);
        hint->setGeometry(cx, ry + rowHeight - 18, 130, 16);
        // A hint shows only with its field, so only the editable row shows the limit. isVisibleTo
        // works before the screen itself is shown.
        hint->setVisible(field->isVisibleTo(this));
        unit->setGeometry(right - 28, ry, 28, rowHeight);
        const int fieldWidth = fittedFieldWidth(field);
        // Each field sits right-aligned against its unit label, growing leftwards as
        // fittedFieldWidth widens it.
        field->setGeometry(right - 28 - 6 - fieldWidth, ry + 5, fieldWidth, rowHeight - 10);
        computed->setGeometry(cx + 130, ry, right - cx - 130, rowHeight);
        ry += rowHeight;
    }
    // The two mode buttons split the inner width: 14 pixels of margin on each side and a 10-pixel
    // gap between them.
    const int buttonWidth = (calculatorPanel_.width() - 28 - 10) / 2;
    shadowModeButton_->setGeometry(cx, ry + 6, buttonWidth, buttonHeight);
    heightModeButton_->setGeometry(cx + buttonWidth + 10, ry + 6, buttonWidth, buttonHeight);

    timeSlider_->setGeometry(margin, sliderY, w - 2 * margin, 36);
    const int side = 44;
    const int cy = controlsY + (controlsHeight - side) / 2;
    sunMoonSwitch_->setGeometry(margin - 4, controlsY + (controlsHeight - 40) / 2, 72, 40);
    detailsButton_->setGeometry(w - margin - side + 4, cy, side, side);
    nowButton_->setGeometry(detailsButton_->x() - side - 4, cy, side, side);
    // The day steps sit in the middle of what is left.
    const int left = sunMoonSwitch_->geometry().right();
    // The day buttons are centred between the right edge of the sun/moon switch and the Now
    // button.
    const int mid = (left + nowButton_->x()) / 2;
    decrementDateButton_->setGeometry(mid - side - 8, cy, side, side);
    incrementDateButton_->setGeometry(mid + 8, cy, side, side);
    update();
}

void ShadowLengthViewController::placeShadow() {
    const QRect tree = treeView_->geometry();
    // The shadow is at least 8 pixels thick, or a seventh of the tree: a tree 120 high gives 17.
    const int thickness = std::max(8, tree.height() / 7);
    // The shadow starts at the trunk and runs away from the body, clipped by the panel.
    const int startX = tree.center().x();
    const int available = std::max(0, scenePanel_.right() - 8 - startX);
    // The drawn length is shadowLengthConstant_ rounded, cut to the room between the trunk and 8
    // pixels inside the picture's right edge.
    const int length = std::min(available, static_cast<int>(std::lround(shadowLengthConstant_)));
    shadowView_->setGeometry(startX, groundY_ - thickness / 2, length, thickness);
    // A zero length, from the body being down or no room left, hides the shadow instead of leaving
    // a zero-width widget.
    shadowView_->setVisible(length > 0);
    // The tree is raised above the shadow, so the trunk covers where the shadow starts.
    treeView_->raise();
    update();
}

void ShadowLengthViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), colorWithHex(TRPalette::kNavy));
    fillRoundedPanel(p, infoPanel_, 12, colorWithHex(TRPalette::kPanel));
    fillRoundedPanel(p, calculatorPanel_, 12, colorWithHex(TRPalette::kPanel));

    // The picture: a dusk-to-day sky over a strip of ground.
    p.save();
    QPainterPath panel;
    panel.addRoundedRect(scenePanel_, 12, 12);
    p.setClipPath(panel);
    // setShadowRatio leaves a ratio of 0 for a body that is down or has no position, so that is
    // the only case drawn as night.
    const bool up = shadowRatio_ > 0.0;
    QLinearGradient sky(scenePanel_.topLeft(), scenePanel_.bottomLeft());
    sky.setColorAt(0, up ? QColor(0x2B, 0x5F, 0x9E) : QColor(0x16, 0x2A, 0x45));
    sky.setColorAt(1, up ? QColor(0x8F, 0xB8, 0xE0) : QColor(0x24, 0x3B, 0x5C));
    p.fillRect(scenePanel_, sky);
    p.fillRect(QRect(scenePanel_.left(), groundY_, scenePanel_.width(), scenePanel_.bottom() - groundY_ + 1), kGround);
    p.fillRect(QRect(scenePanel_.left(), groundY_, scenePanel_.width(), 2), kGround.darker(130));

    const QRect tree = treeView_->geometry();
    // The ray needs the tree to have a height; with none, the message branch is drawn.
    if (up && tree.height() > 0) {
        // The ray that grazes the top of the tree and ends at the tip of the shadow, with the body
        // where it comes from.
        const QPointF top(tree.center().x(), tree.top() + 2);
        const double dx = shadowLengthConstant_;
        const double dy = groundY_ - top.y();
        const double len = std::hypot(dx, dy);
        if (len > 0) {
            // The direction runs from the top of the tree back towards the body, up and to the
            // left, against the shadow.
            const QPointF dir(-dx / len, -dy / len);
            const QPointF tip(top.x() + dx, static_cast<double>(groundY_));
            // The line runs from the shadow's tip to a point 2000 pixels along the ray; the
            // panel's clip path cuts it at the edge.
            const QPointF body = top + dir * 2000.0;
            QPen ray(QColor(255, 255, 255, 110), 1.5, Qt::DashLine);
            p.setPen(ray);
            p.drawLine(tip, body);
            // The body's picture where the ray leaves the panel (clamped inside it).
            double t = 1e9;
            if (dir.x() < 0)
                t = std::min(t, (top.x() - scenePanel_.left() - 22) / -dir.x());
            if (dir.y() < 0)
                t = std::min(t, (top.y() - scenePanel_.top() - 22) / -dir.y());
            // A negative t, when the tree's top is already within 22 pixels of an edge, is raised
            // to 0, so the picture sits at the tree's top.
            t = std::max(0.0, t);
            const QPointF at = top + dir * t;
            const char* icon = skyObjectType() == SkyObjectTypeMoon ? kImageMoonFull : kImageSun;
            const QPixmap picture = AssetCatalog::pixmap(QString::fromLatin1(icon), QSize(30, 30));
            p.drawPixmap(QPointF(at.x() - 15, at.y() - 15), picture);
        }
    } else {
        p.setPen(kSecondaryText);
        p.setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 14));
        const QString body = skyObjectType() == SkyObjectTypeMoon ? QStringLiteral("moon") : QStringLiteral("sun");
        // The message takes the space to the right of the tree, above the ground.
        p.drawText(QRect(tree.right() + 12, scenePanel_.top() + 8, scenePanel_.right() - tree.right() - 24,
                         groundY_ - scenePanel_.top() - 16),
                   Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("The %1 is below the horizon: no shadow is cast. Move the time slider to a time "
                                  "when it is up.")
                       .arg(body));
    }
    p.restore();
}

// --- time -----------------------------------------------------------------------------------------

int ShadowLengthViewController::timeSliderMinutes() const { return timeSlider_->minuteOfDay(); }

void ShadowLengthViewController::timeSliderValueChanged() {
    // Slider moves before the view has loaded are ignored.
    if (isViewLoaded())
        panel_->sliderMoved();
}

void ShadowLengthViewController::dateButtonPressed() {
    presentDateSelection(this, this, selectedDate(), eventscreens::kShadowScreenName);
}

void ShadowLengthViewController::dateSelectionViewController(DateSelectionViewController* picker, Instant day) {
    panel_->pickDay(day);
    // The picker is closed only when it is still presented, so a picker already gone is left
    // alone.
    if (picker && picker->presentingViewController())
        picker->dismissViewControllerAnimated(true);
}

void ShadowLengthViewController::detailsButtonTapped() {
    TRAnalytics::logEvent("detailed_ephemeris_opened", eventscreens::kShadowScreenName);
    const EphemerisPageKind kind =
        skyObjectType() == SkyObjectTypeMoon ? EphemerisPageKind::Lunar : EphemerisPageKind::Solar;
    // The details open at noon of the selected day, whatever time the slider shows.
    presentEphemerisPage(this, kind, panel_->atTimeOfDay(selectedDate(), 12, 0),
                         AssetCatalog::pixmap(QString::fromLatin1(kImageShadowBlue), QSize(24, 24)));
}

void ShadowLengthViewController::revealButtonPressed() {
    dismissKeyboard();
    LocationScreenServices::toggleSideMenu(this);
}

// --- the figures ----------------------------------------------------------------------------------

void ShadowLengthViewController::updateUI() {
    // Before loading, there is no laid-out tree and no started panel to read from.
    if (!isViewLoaded())
        return;
    panel_->refresh();
    showShadow();
}

void ShadowLengthViewController::showShadow() {
    // No position becomes a NaN altitude instead of an early return; when that yields a NaN ratio,
    // setShadowRatio's NaN case gives no shadow.
    const HorizontalCoordinate position =
        panel_->readout().position.value_or(HorizontalCoordinate(std::nan(""), std::nan("")));
    // A shadow follows the body as it is seen: refraction lifts it, by half a degree at the
    // horizon, which shortens a long shadow by a fifth. The direction is not changed.
    HorizontalCoordinate seen = position;
    seen.setAltitude(AstroUtilities::apparentAltitude(position.altitude()));
    setShadowRatio(AstroUtilities::shadowRatioForHorizontalCoordinate(seen));
    apparentNote_->setText(skyObjectType() == SkyObjectTypeMoon ? QStringLiteral("Apparent moon, refraction included")
                                                                : QStringLiteral("Apparent sun, refraction included"));
    update();
}

QString ShadowLengthViewController::lengthText(double value, bool plus) const {
    // For example, 12.345 with `plus` and unit "m" gives "12.3+ m"; without `plus` it gives "12.3
    // m".
    return QString::asprintf(plus ? "%.1f+ " : "%.1f ", value) + lengthUnit_;
}

void ShadowLengthViewController::setShadowRatio(double ratio) {
    // NaN and infinity are told apart explicitly: no position means no shadow, the horizon an
    // endless one.
    if (std::isnan(ratio) || ratio < 0.0)
        shadowRatio_ = 0.0;
    else
        shadowRatio_ = std::min(ratio, kMaximumShadowRatio);
    const double h = treeView_->height();
    // The drawn length in pixels is the tree's height times the ratio, capped separately; for
    // example, a tree 120 high and a ratio of 1.5 give 180 unless the drawn cap is lower.
    shadowLengthConstant_ = std::min(h * shadowRatio_, h * kMaximumDrawnRatio);
    placeShadow();

    if (!calculatingObjectHeight_) {
        const double height = parseLeadingNumber(objectHeightField_->text().toStdString());
        // A ratio equal to the cap was cut down, so the real shadow is longer, and "+" marks the
        // figure as a lower bound.
        if (shadowRatio_ == kMaximumShadowRatio)
            shadowLengthLabel_->setText(lengthText(shadowRatio_ * height, true));
        else if (shadowRatio_ == 0.0)
            shadowLengthLabel_->setText(QStringLiteral("N/A"));
        else
            shadowLengthLabel_->setText(lengthText(shadowRatio_ * height));
    } else {
        const double length = parseLeadingNumber(shadowLengthField_->text().toStdString());
        // Below a ratio of 0.01 the height would come from dividing by a tiny number, so "N/A" is
        // shown; for example, a ratio of 0.5 with a length of 10 gives "20.0".
        objectHeightLabel_->setText(shadowRatio_ < 0.01 ? QStringLiteral("N/A") : lengthText(length / shadowRatio_));
    }
}

void ShadowLengthViewController::determineLengthUnit() {
    lengthUnit_ =
        LocationScreenServices::settingsManager().preferredUnitType() == 1 ? QStringLiteral("m") : QStringLiteral("ft");
    // The figures are rewritten so they carry the new unit; the ratio itself does not change.
    setShadowRatio(shadowRatio_);
    objectHeightUnitLabel_->setText(lengthUnit_);
    shadowLengthUnitLabel_->setText(lengthUnit_);
}

float ShadowLengthViewController::typedNumber(TextField* field) {
    return parseLeadingNumber(field->text().toStdString());
}

void ShadowLengthViewController::objectHeightFieldDidChange() {
    const double height = typedNumber(objectHeightField_);
    // Recomputes on each user edit, with "N/A" below a ratio of 0.01.
    shadowLengthLabel_->setText(shadowRatio_ < 0.01 ? QStringLiteral("N/A") : lengthText(shadowRatio_ * height));
}

void ShadowLengthViewController::shadowLengthFieldDidChange() {
    const double length = typedNumber(shadowLengthField_);
    objectHeightLabel_->setText(shadowRatio_ < 0.01 ? QStringLiteral("N/A") : lengthText(length / shadowRatio_));
}

// Swaps the two rows: the typed value is frozen into a label with its unit, and the computed value
// is carried into the other field, so both modes describe the same object.
void ShadowLengthViewController::toggleMode() {
    TRAnalytics::logEvent("Shadow_view_changed_mode");
    if (!calculatingObjectHeight_) {
        const QString typed = objectHeightField_->text();
        // The frozen label shows the text exactly as typed, for example "12.5 ft", not a
        // re-formatted number.
        objectHeightLabel_->setText(typed + QLatin1Char(' ') + lengthUnit_);
        objectHeightLabel_->show();
        objectHeightField_->hide();
        objectHeightUnitLabel_->hide();
        const double height = parseLeadingNumber(typed.toStdString());
        carryInto(shadowLengthField_,
                  shadowRatio_ > 0.01 ? QString::asprintf("%.1f", shadowRatio_ * height) : QStringLiteral("10"));
        shadowLengthLabel_->hide();
        shadowLengthField_->show();
        shadowLengthUnitLabel_->show();
        calculatingObjectHeight_ = true;
    } else {
        const QString typed = shadowLengthField_->text();
        shadowLengthLabel_->setText(typed + QLatin1Char(' ') + lengthUnit_);
        shadowLengthLabel_->show();
        shadowLengthUnitLabel_->hide();
        shadowLengthField_->hide();
        const double length = parseLeadingNumber(typed.toStdString());
        carryInto(objectHeightField_,
                  shadowRatio_ > 0.01 ? QString::asprintf("%.1f", length / shadowRatio_) : QStringLiteral("10"));
        objectHeightLabel_->hide();
        objectHeightField_->show();
        objectHeightUnitLabel_->show();
        calculatingObjectHeight_ = false;
    }
    objectHeightHint_->setVisible(!calculatingObjectHeight_);
    shadowLengthHint_->setVisible(calculatingObjectHeight_);
    showMode();
    // The layout runs again so the field with the carried value is widened to fit it, and the
    // hints follow the fields now shown.
    layoutParts(); // the field that took the carried value is as wide as it
    // Recomputes the figure for the new mode from the current ratio.
    setShadowRatio(shadowRatio_);
}

void ShadowLengthViewController::showMode() {
    const QColor blue = colorWithHex(TRPalette::kBlue);
    for (TRDesignableButton* b : {shadowModeButton_, heightModeButton_}) {
        // A button is lit when it names the current mode: the height button while computing the
        // height, and the shadow button otherwise.
        const bool on = (b == heightModeButton_) == calculatingObjectHeight_;
        b->setBackgroundColor(on ? blue : Qt::transparent);
        b->setTitleColor(on ? QColor(Qt::white) : blue);
        b->setSelected(on);
    }
}

// --- keyboard -------------------------------------------------------------------------------------

void ShadowLengthViewController::dismissKeyboard() {
    // The analytics event is named after the field in use in the current mode.
    TRAnalytics::logEvent(calculatingObjectHeight_ ? "Shadow_view_changed_shadow_length"
                                                   : "Shadow_view_changed_object_height");
    objectHeightField_->resignFirstResponder();
    shadowLengthField_->resignFirstResponder();
}

void ShadowLengthViewController::keyboardWasShown() {
    // The flag stops a second show from installing the filters twice. Every child present now gets
    // the filter, because a press goes to the widget under the pointer, not to this screen.
    if (!dismissKeyboardRecognizerInstalled_) {
        dismissKeyboardRecognizerInstalled_ = true;
        installEventFilter(this);
        for (QWidget* child : findChildren<QWidget*>())
            child->installEventFilter(this);
    }
}

void ShadowLengthViewController::keyboardWillBeHidden() {
    // The filters come off when the keyboard starts to hide; the flag makes a second hide do
    // nothing.
    if (dismissKeyboardRecognizerInstalled_) {
        dismissKeyboardRecognizerInstalled_ = false;
        removeEventFilter(this);
        for (QWidget* child : findChildren<QWidget*>())
            child->removeEventFilter(this);
    }
}

bool ShadowLengthViewController::eventFilter(QObject* watched, QEvent* event) {
    // While the keyboard is up, a tap anywhere but in a field puts it away.
    if (dismissKeyboardRecognizerInstalled_ && event->type() == QEvent::MouseButtonPress &&
        watched != objectHeightField_ && watched != shadowLengthField_)
        dismissKeyboard();
    // The event is still handed on rather than consumed, so the tap that puts the keyboard away
    // can also act on what it hit.
    return ViewController::eventFilter(watched, event);
}

} // namespace tarvo
