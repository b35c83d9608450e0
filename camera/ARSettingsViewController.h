#pragma once
// The camera view's overlay switches: the equinox path, the June and December solstice paths, the
// season date labels and the horizon. Each switch writes through the camera screen's switches, which
// store its preference and post its change notice. Scene "ARSettingsViewController".
#include "services/SkyDisplaySwitches.h"
#include "shell/TRPopupViewController.h"

#include <memory>
#include <utility>
#include <vector>

namespace tarvo {

class Switch;
class TRDesignableButton;

class ARSettingsViewController : public TRPopupViewController {
    Q_OBJECT
public:
    explicit ARSettingsViewController(QWidget* parent = nullptr);

    // The screen's switches, handed before the popup shows (until then its own, on the same keys).
    void setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches) { switches_ = std::move(switches); }

    Switch* equinoxPathSwitch() const { return equinoxPathSwitch_; }
    Switch* summerSolsticeSwitch() const { return summerSolsticeSwitch_; }
    Switch* winterSolsticeSwitch() const { return winterSolsticeSwitch_; }
    Switch* equinoxSolsticeDateSwitch() const { return equinoxSolsticeDateSwitch_; }
    Switch* horizonSwitch() const { return horizonSwitch_; }
    TRDesignableButton* doneButton() const { return doneButton_; }

    void equinoxSwitchToggled(Switch* sender);
    void summerSolsticeSwitchToggled(Switch* sender);
    void winterSolsticeSwitchToggled(Switch* sender);
    void equinoxSolsticeDateSwitchToggled(Switch* sender);
    void horizonSwitchToggled(Switch* sender);
    void doneButtonAction();

protected:
    void viewDidLoad() override;

private:
    Switch* addRow(DisplaySwitch which, const QString& title, const QString& name, const QColor& swatch, bool dashed);
    Switch* equinoxPathSwitch_ = nullptr;
    Switch* summerSolsticeSwitch_ = nullptr;
    Switch* winterSolsticeSwitch_ = nullptr;
    Switch* equinoxSolsticeDateSwitch_ = nullptr;
    Switch* horizonSwitch_ = nullptr;
    TRDesignableButton* doneButton_ = nullptr;
    std::vector<std::pair<Switch*, DisplaySwitch>> rows_;
    std::shared_ptr<SkyDisplaySwitches> switches_;
};

} // namespace tarvo
