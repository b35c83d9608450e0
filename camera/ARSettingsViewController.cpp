/*
 * Builds the camera overlay popup: a title, then five rows of swatch, label and switch, then a
 * Done button. Each row's switch is recorded with its DisplaySwitch. viewDidLoad sets every switch
 * from the current switches object, which is the one handed in by setDisplaySwitches if that came
 * first, or else the one fetched in the constructor. Each user toggle logs an analytics event and
 * then writes the new state through the same object. Done asks the presenting controller to
 * dismiss the popup.
 */
#include "camera/ARSettingsViewController.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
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

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneARSettingsViewController, ARSettingsViewController);

namespace {

// A short stroke in the colour of what the row switches, as the overlay draws it.
class Swatch : public QWidget {
public:
    Swatch(QWidget* parent, QColor color, bool dashed) : QWidget(parent), color_(color), dashed_(dashed) {
        // A fixed size gives every row's swatch the same width, so the labels line up.
        setFixedSize(26, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // With dashed_ set, the swatch is a rounded plate with a sample date instead of a stroke.
        if (dashed_) {
            // a small date label, as the overlay writes it on the paths
            p.setPen(QPen(QColor(255, 255, 255, 150), 1));
            p.setBrush(color_);
            // The half-point offsets put the 1-point outline on pixel centres, so it is drawn
            // crisp under antialiasing.
            p.drawRoundedRect(QRectF(0.5, 3.5, 25, 13), 3, 3);
            p.setPen(Qt::white);
            p.setFont(Fonts::font(QStringLiteral("AvenirNextCondensed-DemiBold"), 8));
            p.drawText(QRectF(0.5, 3.5, 25, 13), Qt::AlignCenter, QStringLiteral("6/21"));
            return;
        }
        // The 3-point inset leaves room for the round caps, which reach 1.5 points past each end:
        // at width 26 the line runs from x 3 to 23 at y 10.
        p.setPen(QPen(color_, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, height() / 2.0), QPointF(width() - 3, height() / 2.0));
    }

private:
    QColor color_;
    bool dashed_;
};

void logSwitch(const char* element, bool on) {
    // The event name is the prefix plus the element, e.g. turning "horizon" on logs
    // "ar_view_enabled_horizon".
    TRAnalytics::logEvent(std::string(on ? "ar_view_enabled_" : "ar_view_disabled_") + element);
}

} // namespace

ARSettingsViewController::ARSettingsViewController(QWidget* parent) : TRPopupViewController(parent) {
    QWidget* panel = contentView();
    QVBoxLayout* column = locationpopupstyle::makeFormColumn(panel);
    column->addWidget(locationpopupstyle::makeTitle(QStringLiteral("Camera Overlay"), panel));
    column->addSpacing(2);
    using enum DisplaySwitch;
    equinoxPathSwitch_ = addRow(EquinoxPath, QStringLiteral("Equinox path"), QStringLiteral("equinoxPathSwitch"),
                                colorWithHex(TRPalette::kEquinox), false);
    summerSolsticeSwitch_ =
        addRow(SummerSolsticePath, QStringLiteral("June solstice path"), QStringLiteral("summerSolsticeSwitch"),
               colorWithHex(TRPalette::kJuneSolstice), false);
    winterSolsticeSwitch_ =
        addRow(WinterSolsticePath, QStringLiteral("December solstice path"), QStringLiteral("winterSolsticeSwitch"),
               colorWithHex(TRPalette::kDecemberSolstice), false);
    equinoxSolsticeDateSwitch_ =
        addRow(EquinoxSolsticeDates, QStringLiteral("Season dates on the paths"),
               QStringLiteral("equinoxSolsticeDateSwitch"), colorWithHexAlpha(TRPalette::kNavy, 0.7), true);
    horizonSwitch_ = addRow(Horizon, QStringLiteral("Horizon and compass"), QStringLiteral("horizonSwitch"),
                            colorWithHex(TRPalette::kBlue), false);
    // Fetched after the rows are built, because building the rows never reads it; a later
    // setDisplaySwitches before the popup shows replaces it.
    switches_ = LocationScreenServices::displaySwitches(SkyDisplaySwitches::Screen::Camera);
    column->addSpacing(6);
    doneButton_ = locationpopupstyle::makeActionButton(QStringLiteral("Done"), true, panel);
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    column->addWidget(doneButton_);

    // Each lambda passes its own row's switch as the sender, so the handler reads the state that
    // was just toggled.
    connect(equinoxPathSwitch_, &Switch::toggledByUser, this, [this] { equinoxSwitchToggled(equinoxPathSwitch_); });
    connect(summerSolsticeSwitch_, &Switch::toggledByUser, this,
            [this] { summerSolsticeSwitchToggled(summerSolsticeSwitch_); });
    connect(winterSolsticeSwitch_, &Switch::toggledByUser, this,
            [this] { winterSolsticeSwitchToggled(winterSolsticeSwitch_); });
    connect(equinoxSolsticeDateSwitch_, &Switch::toggledByUser, this,
            [this] { equinoxSolsticeDateSwitchToggled(equinoxSolsticeDateSwitch_); });
    connect(horizonSwitch_, &Switch::toggledByUser, this, [this] { horizonSwitchToggled(horizonSwitch_); });
    connect(doneButton_, &TRDesignableButton::clicked, this, [this] { doneButtonAction(); });
}

// Appends a row to the panel's layout, so rows follow the title in the order of the calls. The
// static_cast requires that this layout is a QVBoxLayout.
Switch* ARSettingsViewController::addRow(DisplaySwitch which, const QString& title, const QString& name,
                                         const QColor& swatch, bool dashed) {
    QWidget* panel = contentView();
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new Swatch(panel, swatch, dashed));
    auto* label = new QLabel(title, panel);
    // Plain text, so a title is never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 16));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    row->addWidget(label, 1);
    auto* toggle = new Switch(panel);
    toggle->setObjectName(name);
    toggle->setAccessibleName(title);
    row->addWidget(toggle);
    static_cast<QVBoxLayout*>(panel->layout())->addLayout(row);
    // The pairing lets viewDidLoad set every switch in one loop, without naming them one by one.
    rows_.emplace_back(toggle, which);
    return toggle;
}

void ARSettingsViewController::viewDidLoad() {
    // The base class runs first; after that, each switch is set from the current switches object.
    TRPopupViewController::viewDidLoad();
    for (const auto& [toggle, which] : rows_)
        toggle->setOn(switches_->shows(which));
}

void ARSettingsViewController::equinoxSwitchToggled(Switch* sender) {
    // Logging and writing both read the switch's state after the toggle, so they always agree.
    logSwitch("equinox", sender->isOn());
    switches_->setShows(DisplaySwitch::EquinoxPath, sender->isOn());
}

void ARSettingsViewController::summerSolsticeSwitchToggled(Switch* sender) {
    logSwitch("summer_solstice", sender->isOn());
    switches_->setShows(DisplaySwitch::SummerSolsticePath, sender->isOn());
}

void ARSettingsViewController::winterSolsticeSwitchToggled(Switch* sender) {
    logSwitch("winter_solstice", sender->isOn());
    switches_->setShows(DisplaySwitch::WinterSolsticePath, sender->isOn());
}

void ARSettingsViewController::equinoxSolsticeDateSwitchToggled(Switch* sender) {
    logSwitch("date_labels", sender->isOn());
    switches_->setShows(DisplaySwitch::EquinoxSolsticeDates, sender->isOn());
}

void ARSettingsViewController::horizonSwitchToggled(Switch* sender) {
    logSwitch("horizon", sender->isOn());
    switches_->setShows(DisplaySwitch::Horizon, sender->isOn());
}

void ARSettingsViewController::doneButtonAction() {
    // When there is no presenting controller, Done does nothing.
    if (ViewController* presenter = presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}

} // namespace tarvo
