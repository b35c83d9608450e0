// Web Mercator geometry and the map view's region arithmetic.
#include "platform/map/MapGeometry.h"
#include "platform/map/MapView.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(MapGeometry, MapPointsAndDistances) {
    const MapPoint origin = mapPointForCoordinate({0, 0});
    EXPECT_DOUBLE_EQ(origin.x, kMapWorldSize / 2);
    EXPECT_NEAR(origin.y, kMapWorldSize / 2, 1e-6);
    const MapCoordinate back = coordinateForMapPoint(mapPointForCoordinate({48.8566, 2.3522}));
    EXPECT_NEAR(back.latitude, 48.8566, 1e-9);
    EXPECT_NEAR(back.longitude, 2.3522, 1e-9);
    // beyond the Mercator limit a latitude is held at it
    EXPECT_NEAR(mapPointForCoordinate({90, 0}).y, 0, 1e-6);
    // a degree of longitude on the equator, and Paris to London
    EXPECT_NEAR(metersBetweenMapPoints(mapPointForCoordinate({0, 0}), mapPointForCoordinate({0, 1})), 111195, 5);
    EXPECT_NEAR(metersBetweenCoordinates({48.8566, 2.3522}, {51.5074, -0.1278}), 343500, 1000);
}

TEST(MapGeometry, RegionsFitTheViewsShape) {
    MapView map;
    map.resize(400, 200);
    const MapCoordinateRegion asked{{10, 20}, {1, 1}};
    const MapCoordinateRegion fitted = map.regionThatFits(asked);
    EXPECT_NEAR(fitted.span.latitudeDelta, 1, 1e-4);
    EXPECT_NEAR(fitted.span.longitudeDelta, 2 * 1 / std::cos(10 * 3.14159265358979 / 180), 0.02);
    map.setRegion(asked, false);
    const MapCoordinateRegion shown = map.region();
    EXPECT_NEAR(shown.center.latitude, 10, 1e-9);
    EXPECT_NEAR(shown.center.longitude, 20, 1e-9);
    EXPECT_NEAR(shown.span.latitudeDelta, fitted.span.latitudeDelta, 1e-9);
    EXPECT_NEAR(shown.span.longitudeDelta, fitted.span.longitudeDelta, 1e-9);

    // a turned map shows the bounding rectangle of the turned view
    const MapRect straight = map.visibleMapRect();
    map.setCameraHeading(90);
    const MapRect turned = map.visibleMapRect();
    EXPECT_NEAR(turned.size.width, straight.size.height, 1e-6);
    EXPECT_NEAR(turned.size.height, straight.size.width, 1e-6);
    // view and map points agree both ways, turned or not
    const QPointF v(300, 40);
    const QPointF again = map.viewPointForMapPoint(map.mapPointForViewPoint(v));
    EXPECT_NEAR(again.x(), v.x(), 1e-6);
    EXPECT_NEAR(again.y(), v.y(), 1e-6);

    // bad regions change nothing
    map.setRegion({{NAN, 0}, {1, 1}}, false);
    map.setRegion({{0, 0}, {0, 1}}, false);
    EXPECT_NEAR(map.centerCoordinate().latitude, 10, 1e-9);
}

TEST(MapGeometry, WantedTilesAreTheVisibleOnesThenOneRing) {
    MapView map;
    map.resize(512, 512);
    map.setCenterCoordinate(coordinateForMapPoint({kMapWorldSize / 2 + 1, kMapWorldSize / 2 + 1}), false);
    map.setZoomLevel(4);
    const std::vector<TileKey> wanted = map.wantedTiles();
    // 512 points at zoom 4 span two tiles and a bit: 3 x 3 visible, a ring of 16 around them
    EXPECT_EQ(wanted.size(), 25u);
    EXPECT_EQ(wanted.front().z, 4);
    EXPECT_EQ(wanted.front().x, 8);
    EXPECT_EQ(wanted.front().y, 8);
}

} // namespace
} // namespace tarvo
