#pragma once
// The first window on the screen it opens on: the phone's size where the screen has room for it,
// else as large as the screen's free area allows with the phone's proportions where they fit (and
// never narrower than the narrowest phone unless the screen itself is), frame and all.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace tarvo {

// The window's inner size for a screen whose free area is `available` (logical pixels) when the
// window manager adds `frame` around it.
QSize fittedWindowSize(const QRect& available, const QMargins& frame);

// Sizes and places the window within its screen's free area before it is shown, the title bar
// reckoned in; once the window manager has framed it, corrects for the frame it really has.
void fitWindowToScreen(QWidget* window);

} // namespace tarvo
