/*
 * Shows a popup of five rows, each with a colour swatch, a title and a TRSVSwitch bound to one of
 * the panorama screen's display switches, and a Done button below them. viewDidLoad sets the
 * toggles from the shared switches. A click logs an analytics event named for the new state and
 * writes that state back into the switches. Done dismisses the popup.
 */
#include "mapviews/TRSVSettingsViewController.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "services/TRAnalytics.h"
#include "shell/LocationPopupStyle.h"
#include "shell/LocationScreenServices.h"
#include "platform/ui/TRColors.h"
#include "shell/TRDesignableButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneSVSettingsViewController, TRSVSettingsViewController);

// Because the button is checkable, a click flips the checked state that paintEvent reads.
TRSVSwitch::TRSVSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void TRSVSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track is inset by one pixel and rounded by half its height into a pill. The knob is as
    // wide as the track height less 4 and sits 2 in from either end. For a 51 by 31 widget the
    // track spans x 1 to 50 and is 29 high, so the knob is 25 wide, at x 3 when off and x 23 when
    // on.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? colorWithHex(TRPalette::kBlue) : colorWithHexAlpha(0xFFFFFF, 0.2));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double d = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
    if (hasFocus()) {
        p.setPen(QPen(colorWithHex(TRPalette::kBlue), 1));
        p.setBrush(Qt::NoBrush);
        // The ring is inset by half a pixel so its one-pixel pen falls inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
}

TRSVSettingsViewController::TRSVSettingsViewController(QWidget* parent) : TRPopupViewController(parent) {
    // Rows go into the column in call order, title first and Done last; the toggles stay unset
    // until viewDidLoad reads the switches fetched below.
    column_ = locationpopupstyle::makeFormColumn(contentView());
    column_->addWidget(locationpopupstyle::makeTitle(QStringLiteral("Panorama Settings"), contentView()));
    using enum DisplaySwitch;
    equinoxPathSwitch_ = addRow(EquinoxPath, QStringLiteral("Equinox path"), TRPalette::kEquinox);
    summerSolsticeSwitch_ = addRow(SummerSolsticePath, QStringLiteral("June solstice path"), TRPalette::kJuneSolstice);
    winterSolsticeSwitch_ =
        addRow(WinterSolsticePath, QStringLiteral("December solstice path"), TRPalette::kDecemberSolstice);
    equinoxSolsticeDateSwitch_ = addRow(EquinoxSolsticeDates, QStringLiteral("Equinox and solstice dates"), 0xFFFFFF);
    horizonSwitch_ = addRow(Horizon, QStringLiteral("Horizon"), TRPalette::kBlue);
    switches_ = LocationScreenServices::displaySwitches(SkyDisplaySwitches::Screen::Panorama);
    doneButton_ = locationpopupstyle::makeActionButton(QStringLiteral("Done"), true, contentView());
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    column_->addSpacing(6);
    column_->addWidget(doneButton_);

    // clicked is emitted after a checkable button has flipped its checked state, so each handler
    // sees the new state.
    connect(equinoxPathSwitch_, &QAbstractButton::clicked, this, [this] { equinoxSwitchToggled(); });
    connect(summerSolsticeSwitch_, &QAbstractButton::clicked, this, [this] { summerSolsticeSwitchToggled(); });
    connect(winterSolsticeSwitch_, &QAbstractButton::clicked, this, [this] { winterSolsticeSwitchToggled(); });
    connect(equinoxSolsticeDateSwitch_, &QAbstractButton::clicked, this,
            [this] { equinoxSolsticeDateSwitchToggled(); });
    connect(horizonSwitch_, &QAbstractButton::clicked, this, [this] { horizonSwitchToggled(); });
    connect(doneButton_, &QAbstractButton::clicked, this, [this] { doneButtonAction(); });
}

TRSVSwitch* TRSVSettingsViewController::addRow(DisplaySwitch which, const QString& title, std::uint32_t colour) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 2);
    auto* swatch = new QLabel(contentView());
    swatch->setFixedSize(14, 14);
    // A 14-pixel square with a 7-pixel corner radius, which is a dot in the row's colour.
    swatch->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;").arg(colorWithHex(colour).name()));
    auto* label = new QLabel(title, contentView());
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 16));
    label->setStyleSheet(QStringLiteral("color: white;"));
    auto* toggle = new TRSVSwitch(contentView());
    row->addWidget(swatch);
    row->addSpacing(8);
    row->addWidget(label, 1);
    row->addWidget(toggle);
    column_->addLayout(row);
    // rows_ pairs each toggle with its switch, so viewDidLoad can set every toggle in one loop.
    rows_.emplace_back(toggle, which);
    return toggle;
}

void TRSVSettingsViewController::viewDidLoad() {
    TRPopupViewController::viewDidLoad();
    // Each run of viewDidLoad copies the current switch states, including changes made elsewhere,
    // onto the toggles.
    for (const auto& [toggle, which] : rows_)
        toggle->setOn(switches_->shows(which));
}

void TRSVSettingsViewController::toggled(TRSVSwitch* toggle, const char* enabled, const char* disabled,
                                         DisplaySwitch which) {
    // One event per click is logged before the switch is written, named by the state the toggle
    // now shows.
    const bool on = toggle->isOn();
    TRAnalytics::logEvent(on ? enabled : disabled);
    // A TRSVOverlayView holding this same set observes it and asks for a redraw on the change.
    switches_->setShows(which, on);
}

void TRSVSettingsViewController::equinoxSwitchToggled() {
    toggled(equinoxPathSwitch_, "street_view_enabled_equinox", "street_view_disabled_equinox",
            DisplaySwitch::EquinoxPath);
}

void TRSVSettingsViewController::summerSolsticeSwitchToggled() {
    toggled(summerSolsticeSwitch_, "street_view_enabled_summer_solstice", "street_view_disabled_summer_solstice",
            DisplaySwitch::SummerSolsticePath);
}

void TRSVSettingsViewController::winterSolsticeSwitchToggled() {
    toggled(winterSolsticeSwitch_, "street_view_enabled_winter_solstice", "street_view_disabled_winter_solstice",
            DisplaySwitch::WinterSolsticePath);
}

void TRSVSettingsViewController::equinoxSolsticeDateSwitchToggled() {
    toggled(equinoxSolsticeDateSwitch_, "street_view_enabled_date_labels", "street_view_disabled_date_labels",
            DisplaySwitch::EquinoxSolsticeDates);
}

void TRSVSettingsViewController::horizonSwitchToggled() {
    toggled(horizonSwitch_, "street_view_enabled_horizon", "street_view_disabled_horizon", DisplaySwitch::Horizon);
}

// Closes the popup with animation; each click has already written its switch, so nothing is saved
// here.
void TRSVSettingsViewController::doneButtonAction() { dismissViewControllerAnimated(true); }

} // namespace tarvo
