#pragma once
// The map screen's display settings: switches for the equinox, June and December solstice paths, the
// compass ring and the legend. Each switch logs its event and writes through the map screen's
// switches, which store its preference. Scene "MapSettingsViewController".
#include "services/SkyDisplaySwitches.h"
#include "shell/TRPopupViewController.h"

#include <memory>
#include <utility>
#include <vector>

namespace tarvo {

class Switch;
class TRDesignableButton;

class MapSettingsViewController : public TRPopupViewController {
    Q_OBJECT
public:
    explicit MapSettingsViewController(QWidget* parent = nullptr);

    // The screen's switches, handed before the popup shows (until then its own, on the same keys).
    void setDisplaySwitches(std::shared_ptr<SkyDisplaySwitches> switches) { switches_ = std::move(switches); }

    Switch* equinoxPathSwitch() const { return equinoxPathSwitch_; }
    Switch* summerSolsticeSwitch() const { return summerSolsticeSwitch_; }
    Switch* winterSolsticeSwitch() const { return winterSolsticeSwitch_; }
    Switch* compassRingSwitch() const { return compassRingSwitch_; }
    Switch* legendSwitch() const { return legendSwitch_; }
    TRDesignableButton* doneButton() const { return doneButton_; }

    void equinoxSwitchToggled();
    void summerSolsticeSwitchToggled();
    void winterSolsticeSwitchToggled();
    void compassRingSwitchToggled();
    void legendSwitchToggled();
    void doneButtonAction();

protected:
    void viewDidLoad() override;

private:
    Switch* addRow(DisplaySwitch which, const QString& title, const char* name);

    Switch* equinoxPathSwitch_ = nullptr;
    Switch* summerSolsticeSwitch_ = nullptr;
    Switch* winterSolsticeSwitch_ = nullptr;
    Switch* compassRingSwitch_ = nullptr;
    Switch* legendSwitch_ = nullptr;
    TRDesignableButton* doneButton_ = nullptr;
    std::vector<std::pair<Switch*, DisplaySwitch>> rows_;
    std::shared_ptr<SkyDisplaySwitches> switches_;
};

} // namespace tarvo
