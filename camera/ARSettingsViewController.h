#pragma once
// The camera view's overlay switches: the equinox path, the June and December solstice paths, the
// season date labels and the horizon. Each switch stores its preference, which posts the change
// notice the camera screen listens to. Scene "ARSettingsViewController".
#include "shell/TRPopupViewController.h"

namespace tarvo {

class Switch;
class TRDesignableButton;

class ARSettingsViewController : public TRPopupViewController {
    Q_OBJECT
public:
    explicit ARSettingsViewController(QWidget* parent = nullptr);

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
    Switch* addRow(const QString& title, const QString& name, const QColor& swatch, bool dashed);
    Switch* equinoxPathSwitch_ = nullptr;
    Switch* summerSolsticeSwitch_ = nullptr;
    Switch* winterSolsticeSwitch_ = nullptr;
    Switch* equinoxSolsticeDateSwitch_ = nullptr;
    Switch* horizonSwitch_ = nullptr;
    TRDesignableButton* doneButton_ = nullptr;
};

} // namespace tarvo
