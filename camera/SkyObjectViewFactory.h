#pragma once
// The marker views a sky body makes for the camera view, chosen by the body's kind: the sun gives
// sun pictures, the moon pictures of its phase at the given time. Each returns a new view with its
// frame at the origin; a body of another kind gives none.
#include "astronomy/SkyObject.h"
#include "camera/SkyObjectView.h"
#include <memory>

namespace tarvo {

// The 30 x 30 marker of a whole hour.
std::shared_ptr<SkyObjectView> majorViewForTime(const SkyObject& body, Instant time);
// The 60 x 60 marker of the selected instant.
std::shared_ptr<SkyObjectView> selectedViewForTime(const SkyObject& body, Instant time);
// The 10 x 10 dot of a half hour.
std::shared_ptr<SkyObjectView> minorViewForTime(const SkyObject& body, Instant time);

} // namespace tarvo
