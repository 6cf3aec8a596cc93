/*
 * Builds a GPX document in memory in the order its schema asks for: first the waypoints, then one
 * trk per track. Both kinds of point go through writePoint, which leaves out the altitude, time or
 * name a point lacks.
 */
#include "places/GpxWriter.h"

#include <QDateTime>
#include <QXmlStreamWriter>

namespace places {
namespace {

void writePoint(QXmlStreamWriter &xml, const char *element, const TrackPoint &point,
                const QString &name) {
    xml.writeStartElement(QLatin1String(element));
    // Seven decimals: about a centimetre, finer than any logger.
    xml.writeAttribute(u"lat"_qs, QString::number(point.latitude, 'f', 7));
    xml.writeAttribute(u"lon"_qs, QString::number(point.longitude, 'f', 7));
    // The schema fixes the order ele, time, name. The attributes had to come first, as the stream
    // writer takes them only right after the start tag.
    if (point.altitude)
        xml.writeTextElement(u"ele"_qs, QString::number(*point.altitude, 'f', 2));
    // The UTC time spec makes the text end in Z, so a reader does not take it for local time.
    if (point.time)
        xml.writeTextElement(
            u"time"_qs,
            QDateTime::fromMSecsSinceEpoch(*point.time, Qt::UTC).toString(Qt::ISODateWithMs));
    if (!name.isEmpty())
        xml.writeTextElement(u"name"_qs, name);
    xml.writeEndElement();
}

} // namespace

QByteArray writeGpx(const std::vector<Waypoint> &waypoints, const std::vector<NamedTrack> &tracks) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(u"gpx"_qs);
    xml.writeDefaultNamespace(u"http://www.topografix.com/GPX/1/1"_qs);
    xml.writeAttribute(u"version"_qs, u"1.1"_qs);
    xml.writeAttribute(u"creator"_qs, u"ClipHarbor"_qs);
    for (const Waypoint &waypoint : waypoints)
        writePoint(xml, "wpt", waypoint.point, waypoint.name);
    for (const NamedTrack &track : tracks) {
        xml.writeStartElement(u"trk"_qs);
        xml.writeTextElement(u"name"_qs, track.name);
        // The points of a track share one segment; a track without points still gets an empty one.
        xml.writeStartElement(u"trkseg"_qs);
        for (const TrackPoint &point : track.points)
            writePoint(xml, "trkpt", point, {});
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace places
