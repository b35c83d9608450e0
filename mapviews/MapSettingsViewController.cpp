/*
 * Builds the map screen's settings popup. viewDidLoad lays out a title, one labelled switch row
 * per display switch through addRow, and a Done button, then sets each switch from the shared
 * SkyDisplaySwitches and connects it to its handler. addRow records each switch with its
 * DisplaySwitch in rows_, and that list is what the start-up loop walks. Each handler reads the
 * switch's new state, logs an enabled or disabled event, and writes the state through switches_.
 * The constructor takes the map screen's switches from the shared services, and setDisplaySwitches
 * may replace them before the popup loads.
 */
#include "mapviews/MapSettingsViewController.h"
#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "services/TRAnalytics.h"
#include "shell/LocationPopupStyle.h"
#include "shell/LocationScreenServices.h"
#include "shell/TRDesignableButton.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvo {

// Lets the main storyboard build this controller by its scene identifier, which is how the map
// screen's settings button creates it.
TARVO_REGISTER_SCENE(kStoryboardMain, kSceneMapSettingsViewController, MapSettingsViewController);

namespace style = locationpopupstyle;

namespace {
// Chooses between the two event names by the switch's new state.
void logSwitch(bool on, const char* enabled, const char* disabled) { TRAnalytics::logEvent(on ? enabled : disabled); }
} // namespace

MapSettingsViewController::MapSettingsViewController(QWidget* parent) : TRPopupViewController(parent) {
    setObjectName(QStringLiteral("MapSettingsViewController"));
    // A default taken from the shared services, so the popup has switches even if none are handed
    // to it.
    switches_ = LocationScreenServices::displaySwitches(SkyDisplaySwitches::Screen::Map);
}

// The static_cast treats the content view's layout as a QVBoxLayout, so rows can only be added
// after viewDidLoad has installed the form column.
Switch* MapSettingsViewController::addRow(DisplaySwitch which, const QString& title, const char* name) {
    QWidget* panel = contentView();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(title, panel);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 16));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    auto* toggle = new Switch(panel);
    // The object name lets the switch be found by name, and the accessible name reads out the
    // row's title.
    toggle->setObjectName(QString::fromLatin1(name));
    toggle->setAccessibleName(title);
    row->addWidget(label, 1);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(panel->layout())->addLayout(row);
    // Pairing each switch with its DisplaySwitch lets viewDidLoad set every row's starting state
    // in one loop.
    rows_.emplace_back(toggle, which);
    return toggle;
}

void MapSettingsViewController::viewDidLoad() {
    TRPopupViewController::viewDidLoad();
    QWidget* panel = contentView();
    QVBoxLayout* column = style::makeFormColumn(panel);
    column->addWidget(style::makeTitle(QStringLiteral("Map Settings"), panel));
    column->addSpacing(6);
    using enum DisplaySwitch;
    equinoxPathSwitch_ = addRow(EquinoxPath, QStringLiteral("Equinox path"), "equinoxPathSwitch");
    summerSolsticeSwitch_ = addRow(SummerSolsticePath, QStringLiteral("June solstice path"), "summerSolsticeSwitch");
    winterSolsticeSwitch_ =
        addRow(WinterSolsticePath, QStringLiteral("December solstice path"), "winterSolsticeSwitch");
    compassRingSwitch_ = addRow(CompassRing, QStringLiteral("Compass ring"), "compassRingSwitch");
    legendSwitch_ = addRow(Legend, QStringLiteral("Legend"), "legendSwitch");
    column->addSpacing(8);
    doneButton_ = style::makeActionButton(QStringLiteral("Done"), true, panel);
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    doneButton_->setFixedHeight(style::kActionButtonHeight);
    column->addWidget(doneButton_);

    // The states are set before any connection is made, so setting them runs no handler and logs
    // nothing.
    for (const auto& [toggle, which] : rows_)
        toggle->setOn(switches_->shows(which));

    connect(equinoxPathSwitch_, &Switch::toggledByUser, this, [this] { equinoxSwitchToggled(); });
    connect(summerSolsticeSwitch_, &Switch::toggledByUser, this, [this] { summerSolsticeSwitchToggled(); });
    connect(winterSolsticeSwitch_, &Switch::toggledByUser, this, [this] { winterSolsticeSwitchToggled(); });
    connect(compassRingSwitch_, &Switch::toggledByUser, this, [this] { compassRingSwitchToggled(); });
    connect(legendSwitch_, &Switch::toggledByUser, this, [this] { legendSwitchToggled(); });
    connect(doneButton_, &QAbstractButton::clicked, this, [this] { doneButtonAction(); });
}

void MapSettingsViewController::equinoxSwitchToggled() {
    const bool on = equinoxPathSwitch_->isOn();
    logSwitch(on, "map_view_enabled_equinox", "map_view_disabled_equinox");
    // The map screen observes this same switches object, so the write reaches the map at once.
    switches_->setShows(DisplaySwitch::EquinoxPath, on);
}

void MapSettingsViewController::summerSolsticeSwitchToggled() {
    const bool on = summerSolsticeSwitch_->isOn();
    logSwitch(on, "map_view_enabled_summer_solstice", "map_view_disabled_summer_solstice");
    switches_->setShows(DisplaySwitch::SummerSolsticePath, on);
}

void MapSettingsViewController::winterSolsticeSwitchToggled() {
    const bool on = winterSolsticeSwitch_->isOn();
    logSwitch(on, "map_view_enabled_winter_solstice", "map_view_disabled_winter_solstice");
    switches_->setShows(DisplaySwitch::WinterSolsticePath, on);
}

void MapSettingsViewController::compassRingSwitchToggled() {
    const bool on = compassRingSwitch_->isOn();
    logSwitch(on, "map_view_enabled_compass_ring", "map_view_disabled_compass_ring");
    switches_->setShows(DisplaySwitch::CompassRing, on);
}

void MapSettingsViewController::legendSwitchToggled() {
    const bool on = legendSwitch_->isOn();
    logSwitch(on, "map_view_enabled_legend", "map_view_disabled_legend");
    switches_->setShows(DisplaySwitch::Legend, on);
}

// Done only closes the popup, because each switch already wrote its change when it moved.
void MapSettingsViewController::doneButtonAction() { dismiss(); }

} // namespace tarvo
