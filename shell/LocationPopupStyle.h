#pragma once
// The shared look of the location popups' panels: titles, captions, text fields and the action
// buttons at their feet.
#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace tarvo {

class LocationLabel;
class TextField;
class TRDesignableButton;

namespace locationpopupstyle {

inline constexpr int kPanelWidth = 350;
inline constexpr int kActionButtonHeight = 46;

// A centred title in white.
QLabel* makeTitle(const QString& text, QWidget* parent);
// A small caption in the secondary colour.
QLabel* makeCaption(const QString& text, QWidget* parent);
// A value label for user-supplied or computed text (plain text, elided).
LocationLabel* makeValue(QWidget* parent, int points = 15, bool bold = true);
// A text field on the dark field colour with white text.
TextField* makeTextField(const QString& placeholder, QWidget* parent);
// A rounded button: filled blue when primary, outlined otherwise.
TRDesignableButton* makeActionButton(const QString& title, bool primary, QWidget* parent);
// Readies a form popup's panel (its width, margins and spacing); returns the panel's column.
QVBoxLayout* makeFormColumn(QWidget* panel);

// A row of two equal buttons at a form's foot: "Cancel" (outlined, "cancelButton") and the primary
// `confirmTitle` (named `confirmName`). The row is added by the caller.
struct ActionRow {
    QHBoxLayout* layout = nullptr;
    TRDesignableButton* cancel = nullptr;
    TRDesignableButton* confirm = nullptr;
};
ActionRow makeCancelConfirmRow(const QString& confirmTitle, const QString& confirmName, QWidget* panel);

// A thin line across the panel.
QWidget* makeSeparator(QWidget* parent);
// The field look for editors made elsewhere (the notes text view).
QString fieldStyleSheet(const char* widgetClass);

} // namespace locationpopupstyle
} // namespace tarvo
