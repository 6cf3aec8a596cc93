#pragma once

#include <QByteArray>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

// Outlines decoded from a TopoJSON topology (quantised, delta-encoded arcs): every ring of the
// polygons of one object, as longitude/latitude points. Malformed input gives fewer rings,
// never a crash: arc indexes and nesting are checked.
namespace TopoJson {

struct Ring {
    QPolygonF points; // x longitude, y latitude, degrees
    QRectF bounds;
};

QList<Ring> decodeRings(const QByteArray &json, const QString &objectName);

} // namespace TopoJson
