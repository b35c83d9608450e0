#pragma once
// The save popup: gives a copy of the place a nickname and stores it as a saved place, which then
// becomes the selected place. At a coordinate already saved it renames that saved place (the same
// place; its notes stay). A save that fails leaves the selected place as it was and the popup open
// with the name typed (the store has said where and why).
#include "shell/TRPopupViewController.h"

#include <memory>

namespace tarvo {

class TRDesignableButton;
class TRLocation;

class SaveLocationViewController : public TRPopupViewController {
    Q_OBJECT
public:
    explicit SaveLocationViewController(QWidget* parent = nullptr);
    ~SaveLocationViewController() override;

    TextField* nicknameField() const { return nicknameField_; }
    TRDesignableButton* saveButton() const { return saveButton_; }
    TRDesignableButton* cancelButton() const { return cancelButton_; }

    const std::shared_ptr<TRLocation>& location() const { return location_; }
    void setLocation(std::shared_ptr<TRLocation> location) { location_ = std::move(location); }

    void saveButtonPressed();
    void cancelButtonPressed();

    bool textFieldShouldReturn(TextField* field) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    TextField* nicknameField_ = nullptr;
    TRDesignableButton* saveButton_ = nullptr;
    TRDesignableButton* cancelButton_ = nullptr;
    std::shared_ptr<TRLocation> location_;
};

} // namespace tarvo
