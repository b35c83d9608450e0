#pragma once
// Control points of a smooth curve through a list of points: a natural cubic spline written as one
// cubic Bezier segment per pair of consecutive points. Used by the map overlay to draw the sun and
// moon paths in plan.
#include <QPointF>
#include <optional>
#include <vector>

namespace tarvo {

class BezierSegmentControlPoints {
public:
    BezierSegmentControlPoints(QPointF firstControlPoint, QPointF secondControlPoint)
        : firstControlPoint_(firstControlPoint), secondControlPoint_(secondControlPoint) {}

    QPointF firstControlPoint() const { return firstControlPoint_; }
    void setFirstControlPoint(QPointF p) { firstControlPoint_ = p; }
    QPointF secondControlPoint() const { return secondControlPoint_; }
    void setSecondControlPoint(QPointF p) { secondControlPoint_ = p; }

private:
    QPointF firstControlPoint_;
    QPointF secondControlPoint_;
};

class BezierConfiguration {
public:
    BezierConfiguration() = default;

    // One pair of control points per consecutive pair of `data` (segment i runs from point i to
    // point i + 1): empty for fewer than two points, the two points themselves for exactly two.
    std::vector<BezierSegmentControlPoints> configureControlPointsWithData(const std::vector<QPointF>& data);

    // Solves the tridiagonal system of `segments` rows (sub-diagonal bd, diagonal d, super-diagonal
    // ad, right-hand sides rhsArray) for the first control points, then derives the second ones
    // from `data` (segments + 1 points). The coefficient arrays are used as working space.
    std::vector<BezierSegmentControlPoints> thomasAlgorithmWithBd(std::vector<double> bd, std::vector<double> d,
                                                                  std::vector<double> ad, std::vector<QPointF> rhsArray,
                                                                  int segments, const std::vector<QPointF>& data);

private:
    std::vector<std::optional<QPointF>> firstControlPoints_;
    std::vector<std::optional<QPointF>> secondControlPoints_;
};

} // namespace tarvo
