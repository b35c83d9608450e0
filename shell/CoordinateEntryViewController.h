#pragma once
// The coordinate entry popup: a latitude and a longitude typed in degrees (north and east
// positive) become the selected place, by Go (the default button) or Return in either field.
#include "shell/TRPopupViewController.h"

class QLabel;

namespace tarvo {

class TRDesignableButton;

inline constexpr const char* kInvalidLatitudeMessage = "Please enter a valid latitude.";
inline constexpr const char* kInvalidLongitudeMessage = "Please enter a valid longitude.";
inline constexpr const char* kCoordinateHint = "Degrees; north and east are positive.";

class CoordinateEntryViewController : public TRPopupViewController {
    Q_OBJECT
public:
    explicit CoordinateEntryViewController(QWidget* parent = nullptr);
    ~CoordinateEntryViewController() override;

    TextField* latitudeField() const { return latitudeField_; }
    TextField* longitudeField() const { return longitudeField_; }
    TRDesignableButton* goButton() const { return goButton_; }
    TRDesignableButton* cancelButton() const { return cancelButton_; }
    // The line under the fields: the hint, or which field refused what was typed and why.
    QLabel* hintLabel() const { return hintLabel_; }

    void goButtonPressed();
    void cancelButtonPressed();

    bool textFieldShouldReturn(TextField* field) override;
    bool textFieldShouldChangeText(TextField* field, const QString& oldText, const QString& newText) override;

protected:
    void viewDidAppear(bool animated) override;

private:
    void refuse(const char* message);

    TextField* latitudeField_ = nullptr;
    TextField* longitudeField_ = nullptr;
    TRDesignableButton* goButton_ = nullptr;
    TRDesignableButton* cancelButton_ = nullptr;
    QLabel* hintLabel_ = nullptr;
};

} // namespace tarvo
