#pragma once
// How the map, panorama and shadow screens open the day picker: logged as "Opened_date_selector" for the
// screen, full screen over it, on the shown instant, reporting the chosen day to the screen.
#include "platform/core/Instant.h"

namespace tarvo {

class DateSelectionViewControllerDelegate;
class ViewController;

void presentDateSelection(ViewController* screen, DateSelectionViewControllerDelegate* delegate, Instant shown,
                          const char* screenName);

} // namespace tarvo
