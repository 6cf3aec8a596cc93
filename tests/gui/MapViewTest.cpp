// The offline map: TopoJSON decoding, the region and pin, the web map link.
#include "ui/MapView.h"
#include "ui/TopoJson.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(TopoJsonTest, DecodesDeltaArcsReversedArcsAndSkipsBadIndexes) {
    // Two arcs of one square ring (the second reversed), scale 0.5 and an offset; a third
    // polygon points at an arc that does not exist.
    const QByteArray json = R"({"type":"Topology",
        "transform":{"scale":[0.5,0.5],"translate":[10,20]},
        "objects":{"land":{"type":"GeometryCollection","geometries":[
            {"type":"Polygon","arcs":[[0,-2]]},
            {"type":"MultiPolygon","arcs":[[[7]]]}]}},
        "arcs":[[[0,0],[2,0],[0,2]],[[0,0],[0,2],[2,0]]]})";
    const QList<TopoJson::Ring> rings = TopoJson::decodeRings(json, QStringLiteral("land"));
    ASSERT_EQ(rings.size(), 1);
    const QPolygonF expected = {QPointF(10, 20), QPointF(11, 20), QPointF(11, 21), QPointF(10, 21),
                                QPointF(10, 20)};
    EXPECT_EQ(rings[0].points, expected);
    EXPECT_EQ(rings[0].bounds, QRectF(10, 20, 1, 1));
    EXPECT_TRUE(TopoJson::decodeRings("not json", QStringLiteral("land")).isEmpty());
    EXPECT_TRUE(TopoJson::decodeRings(json, QStringLiteral("countries")).isEmpty());
}

TEST(MapViewTest, CentresOnThePositionWithOnePinAndLinksToAWebMap) {
    MapView map;
    map.resize(340, 220);
    map.setRegion(-33.8568, -70.6483, 0.1255, 0.234, true);
    map.setZoomEnabled(true);
    map.removeAllPins();
    map.addPin(-33.8568, -70.6483);
    EXPECT_DOUBLE_EQ(map.center().x(), -33.8568);
    EXPECT_DOUBLE_EQ(map.center().y(), -70.6483);
    EXPECT_DOUBLE_EQ(map.span().width(), 0.1255);
    EXPECT_DOUBLE_EQ(map.span().height(), 0.234);
    ASSERT_EQ(map.pins().size(), 1);
    const QUrlQuery query(map.webMapUrl());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("mlat")), QStringLiteral("-33.856800"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("mlon")), QStringLiteral("-70.648300"));

    map.zoomBy(2);
    EXPECT_DOUBLE_EQ(map.span().height(), 0.117);
    map.setZoomEnabled(false);
    map.zoomBy(2);
    EXPECT_DOUBLE_EQ(map.span().height(), 0.117);
}

TEST(MapViewTest, DrawsTheBundledOutlinesAtEveryScale) {
    MapView map;
    map.resize(300, 200);
    // Land at the pin in Madrid; sea in the middle of the Pacific.
    for (double span : {0.234, 20.0, 300.0}) {
        map.setRegion(40.4168, -3.7038, span / 2, span);
        const QImage land = map.grab().toImage();
        map.setRegion(-20, -140, span / 2, span);
        const QImage sea = map.grab().toImage();
        EXPECT_NE(land.pixelColor(150, 100), sea.pixelColor(150, 100)) << span;
    }
}
