/*
 * Builds the camera view's markers for a body. labelView makes the square hour or selected marker
 * at a given side length. minorViewForTime makes the 10 x 10 half-hour dot. Each picks the view
 * type with a switch on the body's kind.
 */
#include "camera/SkyObjectViewFactory.h"
#include "camera/MoonLabelView.h"
#include "camera/MoonMinorView.h"
#include "camera/SunLabelView.h"
#include "camera/SunMinorView.h"

namespace tarvo {

namespace {
std::shared_ptr<SkyObjectView> labelView(const SkyObject& body, Instant time, double side) {
    const QRectF frame(0, 0, side, side);
    switch (body.skyObjectType()) {
    case SkyObjectTypeSun:
        // The time is dropped, so the sun marker's label text is empty and it shows only its
        // picture.
        return std::make_shared<SunLabelView>(frame, std::nullopt); // the sun's markers carry no time
    case SkyObjectTypeMoon:
        return std::make_shared<MoonLabelView>(frame, time);
    }
    // A kind other than sun or moon falls through the switch and gets nullptr.
    return nullptr;
}
} // namespace

std::shared_ptr<SkyObjectView> majorViewForTime(const SkyObject& body, Instant time) {
    return labelView(body, time, 30);
}

std::shared_ptr<SkyObjectView> selectedViewForTime(const SkyObject& body, Instant time) {
    return labelView(body, time, 60);
}

// Half-hour dots look the same at every time, so the instant is unused.
std::shared_ptr<SkyObjectView> minorViewForTime(const SkyObject& body, Instant) {
    std::shared_ptr<SkyObjectView> view;
    switch (body.skyObjectType()) {
    case SkyObjectTypeSun:
        view = std::make_shared<SunMinorView>(QStringLiteral("minor_sun_image"));
        break;
    case SkyObjectTypeMoon:
        view = std::make_shared<MoonMinorView>(QStringLiteral("minor_moon_image"));
        break;
    }
    // Only a view that was actually made gets a frame. Other kinds return nullptr.
    if (view)
        view->setFrame(QRectF(0, 0, 10, 10));
    return view;
}

} // namespace tarvo
