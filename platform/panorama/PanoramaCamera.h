#pragma once
// The panorama view's camera: the heading and pitch it looks at and its horizontal field of view,
// and the rectilinear (pinhole) projection between directions and points of a view.
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace tarvo {

struct PanoramaOrientation {
    double heading = 0; // degrees from north through east
    double pitch = 0;   // degrees above the horizon
};

struct PanoramaCamera {
    static constexpr double kMinimumFieldOfView = 30;
    static constexpr double kMaximumFieldOfView = 120;
    static constexpr double kMaximumPitch = 85;

    double heading = 0;      // degrees, 0 to 360
    double pitch = 0;        // degrees, -85 to 85
    double fieldOfView = 90; // horizontal, degrees

    // The same camera with its heading brought to 0..360 and pitch and field of view to their ranges.
    PanoramaCamera normalized() const;

    // Focal length in points for a view `width` points wide.
    double focalLength(double width) const;

    // The point of a direction in a view of `size`: any direction in front of the camera has one,
    // also when it falls outside the view (so lines run on to the edges); a direction behind the
    // camera (or not finite) gives (NaN, NaN).
    QPointF pointForOrientation(PanoramaOrientation orientation, QSizeF size) const;

    // The direction seen at a point of the view.
    PanoramaOrientation orientationForPoint(QPointF point, QSizeF size) const;

    bool operator==(const PanoramaCamera&) const = default;
};

// Great-circle distance in metres and initial bearing in degrees between two places.
double panoramaDistanceMetres(double lat1, double lon1, double lat2, double lon2);
double panoramaBearingDegrees(double lat1, double lon1, double lat2, double lon2);

} // namespace tarvo
