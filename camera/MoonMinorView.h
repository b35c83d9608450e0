#pragma once
// The half-hour dot of a moon path.
#include "camera/MinorDotView.h"

namespace tarvo {

class MoonMinorView : public MinorDotView {
public:
    using MinorDotView::MinorDotView;
};

} // namespace tarvo
