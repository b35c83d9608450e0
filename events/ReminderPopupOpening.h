#pragma once
// The sign-up popup of one reminder type, as every screen with bells or reminder rows opens it: the
// days-before popup for types 16 to 21, the daily popup for 0 to 15, made from the storyboard with
// its type and the opener's dismiss callback set.
#include <functional>

namespace tarvo {

class Storyboard;
class TRPopupViewController;

// nullptr for a type outside 0 to 21 or a scene that cannot be made (logged). The caller presents it
// with presentFromViewController.
TRPopupViewController* makeReminderPopup(Storyboard* storyboard, long type, std::function<void()> dismissCallback);

} // namespace tarvo
