#pragma once
// The panorama screen's display settings: five switches (equinox path, June solstice path,
// December solstice path, their date labels, the horizon) written through the panorama screen's
// switches, which store them as preferences. Scene "SVSettingsViewController".
#include "services/SkyDisplaySwitches.h"
#include "shell/TRPopupViewController.h"

#include <QAbstractButton>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tarvo {

class TRDesignableButton;

// An on/off switch in the phone's shape: a rounded track, blue when on, with a white knob.
class TRSVSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit TRSVSwitch(QWidget* parent = nullptr);
    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }
    QSize sizeHint() const override { return {51, 31}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TRSVSettingsViewController : public TRPopupViewController {
    Q_OBJECT
public:
    explicit TRSVSettingsViewController(QWidget* parent = nullptr);

    // The screen's switches, handed before the popup shows (until then its own, on the same keys).
    void setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches) { switches_ = std::move(switches); }

    TRSVSwitch* equinoxPathSwitch() const { return equinoxPathSwitch_; }
    TRSVSwitch* summerSolsticeSwitch() const { return summerSolsticeSwitch_; }
    TRSVSwitch* winterSolsticeSwitch() const { return winterSolsticeSwitch_; }
    TRSVSwitch* equinoxSolsticeDateSwitch() const { return equinoxSolsticeDateSwitch_; }
    TRSVSwitch* horizonSwitch() const { return horizonSwitch_; }
    TRDesignableButton* doneButton() const { return doneButton_; }

    void equinoxSwitchToggled();
    void summerSolsticeSwitchToggled();
    void winterSolsticeSwitchToggled();
    void equinoxSolsticeDateSwitchToggled();
    void horizonSwitchToggled();
    void doneButtonAction();

protected:
    void viewDidLoad() override;

private:
    TRSVSwitch* addRow(DisplaySwitch which, const QString& title, std::uint32_t colour);
    void toggled(TRSVSwitch* toggle, const char* enabled, const char* disabled, DisplaySwitch which);

    TRSVSwitch* equinoxPathSwitch_ = nullptr;
    TRSVSwitch* summerSolsticeSwitch_ = nullptr;
    TRSVSwitch* winterSolsticeSwitch_ = nullptr;
    TRSVSwitch* equinoxSolsticeDateSwitch_ = nullptr;
    TRSVSwitch* horizonSwitch_ = nullptr;
    TRDesignableButton* doneButton_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::vector<std::pair<TRSVSwitch*, DisplaySwitch>> rows_;
    std::shared_ptr<SkyDisplaySwitches> switches_;
};

} // namespace tarvo
