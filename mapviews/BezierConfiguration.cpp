/*
 * Computes cubic Bezier control points for a smooth curve through a list of points.
 * configureControlPointsWithData builds one tridiagonal row per segment and hands the coefficients
 * to thomasAlgorithmWithBd. That solver finds each segment's first control point, then derives the
 * second from it and the data. Both member lists are cleared and refilled to mirror the returned
 * pairs.
 */
#include "mapviews/BezierConfiguration.h"

namespace tarvo {

std::vector<BezierSegmentControlPoints>
BezierConfiguration::configureControlPointsWithData(const std::vector<QPointF>& data) {
    firstControlPoints_.clear();
    secondControlPoints_.clear();
    // The segment count is one less than the number of points, so an empty list gives −1 and
    // returns empty.
    const int segments = static_cast<int>(data.size()) - 1;
    if (segments < 1)
        return {};
    // With one segment there is no system to solve: the control points are the two endpoints, so
    // the cubic draws a straight line.
    if (segments == 1) {
        firstControlPoints_.emplace_back(data[0]);
        secondControlPoints_.emplace_back(data[1]);
        return {BezierSegmentControlPoints(data[0], data[1])};
    }

    std::vector<double> ad, d, bd;
    std::vector<QPointF> rhs;
    ad.reserve(segments);
    d.reserve(segments);
    bd.reserve(segments);
    rhs.reserve(segments);
    for (int i = 0; i < segments; ++i) {
        const QPointF p0 = data[i];
        const QPointF p1 = data[i + 1];
        // Worked example, points (0,0), (1,1), (2,0): row 0 reads 2·x0 + x1 = (2,2) and the last
        // row reads 2·x0 + 7·x1 = (10,8). The solve gives first points (1/3, 1/2) and (4/3, 1),
        // and second points (2/3, 1) and (5/3, 1/2).
        if (i == 0) {
            bd.push_back(0);
            d.push_back(2);
            ad.push_back(1);
            rhs.push_back(p0 + 2 * p1);
        } else if (i == segments - 1) {
            bd.push_back(2);
            d.push_back(7);
            ad.push_back(0);
            rhs.push_back(8 * p0 + p1);
        } else {
            bd.push_back(1);
            d.push_back(4);
            ad.push_back(1);
            rhs.push_back(4 * p0 + 2 * p1);
        }
    }
    return thomasAlgorithmWithBd(std::move(bd), std::move(d), std::move(ad), std::move(rhs), segments, data);
}

std::vector<BezierSegmentControlPoints>
BezierConfiguration::thomasAlgorithmWithBd(std::vector<double> bd, std::vector<double> d, std::vector<double> ad,
                                           std::vector<QPointF> rhsArray, int segments,
                                           const std::vector<QPointF>& data) {
    firstControlPoints_.clear();
    secondControlPoints_.clear();
    const int n = segments;
    // A non-positive count, short arrays or fewer than segments + 1 points return empty rather
    // than read out of range.
    if (n < 1 || static_cast<int>(data.size()) < n + 1 || static_cast<int>(bd.size()) < n ||
        static_cast<int>(d.size()) < n || static_cast<int>(ad.size()) < n || static_cast<int>(rhsArray.size()) < n)
        return {};

    // forward sweep
    ad[0] = ad[0] / d[0];
    rhsArray[0] = rhsArray[0] / d[0];
    for (int i = 1; i < n - 1; ++i) {
        const double m = d[i] - bd[i] * ad[i - 1];
        ad[i] = ad[i] / m;
        rhsArray[i] = (rhsArray[i] - bd[i] * rhsArray[i - 1]) / m;
    }
    // The last row is reduced on its own because its super-diagonal is never divided; with one
    // row, the first-row division has already solved it.
    if (n > 1) {
        const int last = n - 1;
        rhsArray[last] = (rhsArray[last] - bd[last] * rhsArray[last - 1]) / (d[last] - bd[last] * ad[last - 1]);
    }

    // back substitution
    std::vector<QPointF> first(n);
    first[n - 1] = rhsArray[n - 1];
    for (int i = n - 2; i >= 0; --i)
        first[i] = rhsArray[i] - ad[i] * first[i + 1];

    std::vector<QPointF> second(n);
    // Each second control point mirrors the next segment's first about their shared point, so
    // tangents match at every joint; the last one lies halfway between the end point and its own
    // first control point.
    for (int i = 0; i < n - 1; ++i)
        second[i] = 2 * data[i + 1] - first[i + 1];
    second[n - 1] = (data[n] + first[n - 1]) * 0.5;

    std::vector<BezierSegmentControlPoints> result;
    result.reserve(n);
    for (int i = 0; i < n; ++i) {
        firstControlPoints_.emplace_back(first[i]);
        secondControlPoints_.emplace_back(second[i]);
        result.emplace_back(first[i], second[i]);
    }
    return result;
}

} // namespace tarvo
