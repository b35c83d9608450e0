/*
 * Declares the controller for a popup that edits a place's notes. It shows the nickname in a label
 * and the notes in a text view, with save and cancel buttons. It implements the text view's begin
 * and end editing callbacks.
 */
#pragma once
// The notes popup: edits the notes of a saved place.
#include "platform/ui/TextField.h"
#include "shell/TRPopupViewController.h"

#include <memory>

namespace tarvo {

class LocationLabel;
class TRDesignableButton;
class TRLocation;

class NotesViewController : public TRPopupViewController, public TextViewDelegate {
    Q_OBJECT
public:
    explicit NotesViewController(QWidget* parent = nullptr);
    ~NotesViewController() override;

    // These accessors return the stored widget pointers as they are, so each is null until it has
    // been set.
    LocationLabel* nicknameLabel() const { return nicknameLabel_; }
    TextView* notesTextView() const { return notesTextView_; }
    TRDesignableButton* saveButton() const { return saveButton_; }
    TRDesignableButton* cancelButton() const { return cancelButton_; }

    const std::shared_ptr<TRLocation>& location() const { return location_; }
    // Stores the place and fills the nickname and the notes.
    void setLocation(std::shared_ptr<TRLocation> location);

    // Public, so the buttons' click handlers can call these actions directly.
    void saveButtonAction();
    void cancelButtonAction();

    void textViewDidBeginEditing(TextView* view) override;
    void textViewDidEndEditing(TextView* view) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    // Private helper that copies the place's nickname and notes into the label and the text view.
    void fillFields();

    LocationLabel* nicknameLabel_ = nullptr;
    TextView* notesTextView_ = nullptr;
    TRDesignableButton* saveButton_ = nullptr;
    TRDesignableButton* cancelButton_ = nullptr;
    // Holds the place by shared ownership, so it stays alive while this popup holds it, whatever
    // the caller does with its own pointer.
    std::shared_ptr<TRLocation> location_;
};

} // namespace tarvo
