/*
 * Turns TopoJSON text into one flat list of rings. decodeRings decodes all the shared arcs first,
 * then appendGeometry walks the named object and appendRing joins arcs by index into closed
 * outlines. Outer rings and holes land in the same list in document order, with nothing marking
 * which polygon they came from. A ring that fails its checks is left out while the rest are kept,
 * and text that does not parse gives an empty list.
 */
#include "ui/TopoJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace TopoJson {
namespace {

using Arc = std::vector<QPointF>;

// An arc's points: the running sum of its integer steps, mapped through the transform.
std::vector<Arc> decodeArcs(const QJsonArray &arcs, const QJsonObject &transform) {
    const QJsonArray scale = transform.value(QLatin1String("scale")).toArray();
    const QJsonArray translate = transform.value(QLatin1String("translate")).toArray();
    // Without a two-number scale and translate, the points are taken as absolute coordinates and
    // are not summed.
    const bool quantised = scale.size() == 2 && translate.size() == 2;
    const double sx = quantised ? scale[0].toDouble() : 1, sy = quantised ? scale[1].toDouble() : 1;
    const double tx = quantised ? translate[0].toDouble() : 0,
                 ty = quantised ? translate[1].toDouble() : 0;
    std::vector<Arc> decoded;
    decoded.reserve(arcs.size());
    for (const QJsonValue &arcValue : arcs) {
        Arc arc;
        const QJsonArray steps = arcValue.toArray();
        arc.reserve(steps.size());
        // The sum restarts for each arc and stays in unscaled steps. With scale 0.5 and translate
        // 10, x steps of 4 and -2 sum to 4 and 2, giving 12 and 11.
        double x = 0, y = 0;
        for (const QJsonValue &stepValue : steps) {
            const QJsonArray step = stepValue.toArray();
            if (step.size() < 2)
                continue;
            if (quantised) {
                x += step[0].toDouble();
                y += step[1].toDouble();
                arc.emplace_back(x * sx + tx, y * sy + ty);
            } else {
                arc.emplace_back(step[0].toDouble(), step[1].toDouble());
            }
        }
        // An empty arc is stored as well, since rings refer to arcs by their place in this list.
        decoded.push_back(std::move(arc));
    }
    return decoded;
}

// A ring from its arc indexes; ~i is arc i reversed. Each arc after the first repeats the
// previous one's last point, which is dropped.
bool appendRing(const QJsonArray &indexes, const std::vector<Arc> &arcs, QList<Ring> &rings) {
    Ring ring;
    for (const QJsonValue &value : indexes) {
        if (!value.isDouble())
            return false;
        const long long raw = value.toInteger();
        const bool reversed = raw < 0;
        // -1 means arc 0 reversed and -3 means arc 2 reversed; plain negation could not express a
        // reversed arc 0.
        const long long index = reversed ? ~raw : raw;
        if (index < 0 || index >= static_cast<long long>(arcs.size()))
            return false;
        const Arc &arc = arcs[static_cast<size_t>(index)];
        for (size_t i = 0; i < arc.size(); ++i) {
            // Arcs A B C and C D A join as A B C D A. For a reversed arc the point dropped is its
            // stored last one, because i counts in reading order.
            if (i == 0 && !ring.points.isEmpty())
                continue;
            ring.points << (reversed ? arc[arc.size() - 1 - i] : arc[i]);
        }
    }
    // Fewer than three points enclose no area. The ring is added to the list only after this
    // check, so a partly built one never gets in.
    if (ring.points.size() < 3)
        return false;
    ring.bounds = ring.points.boundingRect();
    rings << ring;
    return true;
}

void appendGeometry(const QJsonObject &geometry, const std::vector<Arc> &arcs, QList<Ring> &rings,
                    int depth) {
    // Collections can contain collections; the limit bounds the recursion on deeply nested input.
    if (depth > 8)
        return;
    const QString type = geometry.value(QLatin1String("type")).toString();
    const QJsonArray parts = geometry.value(QLatin1String("arcs")).toArray();
    if (type == QLatin1String("Polygon")) {
        for (const QJsonValue &ring : parts)
            appendRing(ring.toArray(), arcs, rings);
    } else if (type == QLatin1String("MultiPolygon")) {
        for (const QJsonValue &polygon : parts)
            for (const QJsonValue &ring : polygon.toArray())
                appendRing(ring.toArray(), arcs, rings);
    } else if (type == QLatin1String("GeometryCollection")) {
        for (const QJsonValue &child : geometry.value(QLatin1String("geometries")).toArray())
            appendGeometry(child.toObject(), arcs, rings, depth + 1);
    }
}

} // namespace

QList<Ring> decodeRings(const QByteArray &json, const QString &objectName) {
    QList<Ring> rings;
    const QJsonObject topology = QJsonDocument::fromJson(json).object();
    if (topology.value(QLatin1String("type")).toString() != QLatin1String("Topology"))
        return rings;
    const std::vector<Arc> arcs = decodeArcs(topology.value(QLatin1String("arcs")).toArray(),
                                             topology.value(QLatin1String("transform")).toObject());
    const QJsonObject object =
        topology.value(QLatin1String("objects")).toObject().value(objectName).toObject();
    appendGeometry(object, arcs, rings, 0);
    return rings;
}

} // namespace TopoJson
