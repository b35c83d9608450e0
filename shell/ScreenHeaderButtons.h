#pragma once
// The controls of the leading slot of a screen header: the menu button (three lines) and the back
// button (an arrow), both glyph-only with an accessible name, sized for ScreenHeader's slot.
#include <QWidget>

namespace tarvo {

class Button;

// "Menu", named revealButton; the caller connects what it opens.
Button* makeHeaderMenuButton(QWidget* parent);
// "Back", named backButton; the caller connects where it goes.
Button* makeHeaderBackButton(QWidget* parent);

} // namespace tarvo
