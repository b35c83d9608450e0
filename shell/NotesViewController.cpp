/*
 * Shows a popup for editing the notes of one place: its nickname as a heading, a notes box, and
 * cancel and save buttons. setLocation and viewDidLoad both call fillFields, which does nothing
 * until a place is set, so either call can come first. Save writes the box's text into the place
 * and rewrites the saved place before the popup closes; cancel only closes it. The text view's
 * editing callbacks report which field is active to the popup base.
 */
#include "shell/NotesViewController.h"

#include "platform/assets/SceneIdentifiers.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Storyboard.h"
#include "services/TRLocation.h"
#include "shell/LocationLabel.h"
#include "shell/LocationPopupStyle.h"
#include "shell/LocationScreenServices.h"
#include "shell/TRDesignableButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarvo {

TARVO_REGISTER_SCENE(kStoryboardMain, kSceneNotesViewController, NotesViewController);

NotesViewController::NotesViewController(QWidget* parent) : TRPopupViewController(parent) {
    namespace style = locationpopupstyle;
    setObjectName(QStringLiteral("NotesViewController"));
    QWidget* panel = contentView();
    QVBoxLayout* layout = style::makeFormColumn(panel);
    nicknameLabel_ = style::makeValue(panel, 20, true);
    nicknameLabel_->setObjectName(QStringLiteral("nicknameLabel"));
    nicknameLabel_->setAlignment(Qt::AlignCenter);
    layout->addWidget(nicknameLabel_);
    notesTextView_ = new TextView(panel);
    notesTextView_->setObjectName(QStringLiteral("notesTextView"));
    notesTextView_->setPlaceholderText(QStringLiteral("Notes"));
    notesTextView_->setFont(Fonts::font(QStringLiteral("AvenirNext-Medium"), 16));
    notesTextView_->setStyleSheet(style::fieldStyleSheet("QPlainTextEdit"));
    QPalette p = notesTextView_->palette();
    p.setColor(QPalette::PlaceholderText, QColor(0x8A, 0x9B, 0xAE));
    p.setColor(QPalette::Text, Qt::white);
    notesTextView_->setPalette(p);
    notesTextView_->setFixedHeight(170);
    // Tab moves focus to the buttons instead of typing a tab into the notes.
    notesTextView_->setTabChangesFocus(true);
    notesTextView_->setDelegate(this);
    layout->addWidget(notesTextView_);
    const style::ActionRow row =
        style::makeCancelConfirmRow(QStringLiteral("Save"), QStringLiteral("saveButton"), panel);
    cancelButton_ = row.cancel;
    saveButton_ = row.confirm;
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelButtonAction(); });
    connect(saveButton_, &QAbstractButton::clicked, this, [this] { saveButtonAction(); });
    layout->addSpacing(4);
    layout->addLayout(row.layout);
}

NotesViewController::~NotesViewController() = default;

void NotesViewController::viewDidLoad() {
    TRPopupViewController::viewDidLoad();
    // Fills the fields if setLocation already gave a place; otherwise fillFields returns at once
    // and setLocation fills them later.
    fillFields();
    notesTextView_->setInputAccessoryView(doneAccessoryToolbar());
}

void NotesViewController::viewDidAppear(bool animated) {
    TRPopupViewController::viewDidAppear(animated);
    notesTextView_->becomeFirstResponder(); // typing goes on from the end of the notes at once
    notesTextView_->moveCursor(QTextCursor::End);
}

void NotesViewController::setLocation(std::shared_ptr<TRLocation> location) {
    location_ = std::move(location);
    fillFields();
}

void NotesViewController::fillFields() {
    if (!location_)
        return;
    // A place with no nickname shows an empty heading.
    nicknameLabel_->setText(QString::fromStdString(location_->nickname().value_or(std::string())));
    const auto& notes = location_->notes();
    // Empty or absent notes leave the box as it is, so the placeholder shows in a fresh box.
    if (notes && !notes->empty())
        notesTextView_->setText(QString::fromStdString(*notes));
}

void NotesViewController::saveButtonAction() {
    if (location_) {
        // The box's full text replaces the notes, so an emptied box saves an empty string.
        location_->setNotes(notesTextView_->text().toStdString());
        // Only a place that is still saved is written again; a deleted place stays deleted.
        LocationScreenServices::rewriteSavedPlace(location_);
    }
    // The popup closes on save even when no place was set.
    dismiss();
}

void NotesViewController::cancelButtonAction() { dismiss(); }

void NotesViewController::textViewDidBeginEditing(TextView* view) { setActiveField(view); }

void NotesViewController::textViewDidEndEditing(TextView*) { setActiveField(nullptr); }

} // namespace tarvo
