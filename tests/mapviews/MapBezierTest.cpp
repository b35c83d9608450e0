// Control points of the smooth curves the map overlay draws through a path's points.
#include "mapviews/BezierConfiguration.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

// Both coordinates must match to within 1e-12, so the table's exact fractions, such as 5.0/9, have
// to come out right up to rounding error.
void expectPoint(QPointF actual, QPointF expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-12);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-12);
}

// One table row: the input points and, for each segment between neighbouring points, the expected
// first and second control points. A path of n points expects n-1 pairs, and none when it has
// fewer than two.
struct Case {
    const char* name;
    std::vector<QPointF> points;
    std::vector<std::pair<QPointF, QPointF>> controls;
};

TEST(MapBezier, ControlPointTables) {
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"one point", {{4, 2}}, {}},
        {"two points", {{0, 0}, {3, 3}}, {{{0, 0}, {3, 3}}}},
        {"three points", {{0, 0}, {1, 1}, {2, 0}}, {{{1.0 / 3, 0.5}, {2.0 / 3, 1}}, {{4.0 / 3, 1}, {5.0 / 3, 0.5}}}},
        {"four points",
         {{0, 0}, {1, 1}, {2, 0}, {3, 1}},
         {{{1.0 / 3, 5.0 / 9}, {2.0 / 3, 10.0 / 9}},
          {{4.0 / 3, 8.0 / 9}, {5.0 / 3, 1.0 / 9}},
          {{7.0 / 3, -1.0 / 9}, {8.0 / 3, 4.0 / 9}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new configuration, so no row's result can depend on an earlier row.
        BezierConfiguration configuration;
        const auto segments = configuration.configureControlPointsWithData(c.points);
        // The count is asserted before indexing, so a wrong number of segments stops the case
        // instead of reading past the table.
        ASSERT_EQ(segments.size(), c.controls.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            expectPoint(segments[i].firstControlPoint(), c.controls[i].first);
            expectPoint(segments[i].secondControlPoint(), c.controls[i].second);
        }
    }
}

// Seven points on a line, each one step of (2, 3) from the last. For segment 0, from (0, 1) to (2,
// 4), the controls must be (2/3, 2) and (4/3, 3).
TEST(MapBezier, PointsOnALineGiveThirdsAlongIt) {
    std::vector<QPointF> points;
    for (int i = 0; i < 7; ++i)
        points.emplace_back(2.0 * i, 1.0 + 3.0 * i);
    BezierConfiguration configuration;
    const auto segments = configuration.configureControlPointsWithData(points);
    ASSERT_EQ(segments.size(), 6u);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const QPointF a = points[i], b = points[i + 1];
        EXPECT_NEAR(segments[i].firstControlPoint().x(), (a + (b - a) / 3).x(), 1e-9);
        EXPECT_NEAR(segments[i].firstControlPoint().y(), (a + (b - a) / 3).y(), 1e-9);
        EXPECT_NEAR(segments[i].secondControlPoint().x(), (a + 2 * (b - a) / 3).x(), 1e-9);
        EXPECT_NEAR(segments[i].secondControlPoint().y(), (a + 2 * (b - a) / 3).y(), 1e-9);
    }
}

TEST(MapBezier, ARepeatedComputationEqualsAFreshOne) {
    const std::vector<QPointF> first = {{0, 0}, {5, 2}, {7, 9}, {1, 4}, {-3, 3}};
    const std::vector<QPointF> second = {{1, 1}, {2, 5}, {4, 0}};
    BezierConfiguration reused;
    // The result is thrown away. This call only leaves its state in the reused object.
    reused.configureControlPointsWithData(first);
    // The reused object must give the same answer for the three-point path as a new one, so
    // nothing from the five-point call may carry over.
    const auto again = reused.configureControlPointsWithData(second);
    BezierConfiguration fresh;
    const auto expected = fresh.configureControlPointsWithData(second);
    ASSERT_EQ(again.size(), expected.size());
    for (std::size_t i = 0; i < again.size(); ++i) {
        expectPoint(again[i].firstControlPoint(), expected[i].firstControlPoint());
        expectPoint(again[i].secondControlPoint(), expected[i].secondControlPoint());
    }
}

} // namespace
} // namespace tarvo
