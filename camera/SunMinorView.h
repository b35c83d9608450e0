#pragma once
// The half-hour dot of a sun path.
#include "camera/MinorDotView.h"

namespace tarvo {

class SunMinorView : public MinorDotView {
public:
    using MinorDotView::MinorDotView;
};

} // namespace tarvo
