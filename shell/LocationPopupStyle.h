#pragma once
// The shared look of the location popups' panels: titles, captions, text fields and the action
// buttons at their feet.
#include <QString>

class QLabel;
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
// A thin line across the panel.
QWidget* makeSeparator(QWidget* parent);
// The field look for editors made elsewhere (the notes text view).
QString fieldStyleSheet(const char* widgetClass);

} // namespace locationpopupstyle
} // namespace tarvo
