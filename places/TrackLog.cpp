/*
 * Turns the bytes of a GPX, KML or NMEA log into one list of points, and joins several such lists
 * into a single timeline. readTrackLog picks the format with formatOf and hands the bytes to one
 * of three readers; the two XML ones share a walker that counts depth and points, while the NMEA
 * one splits the lines itself. readTrackFile adds the file checks and the file's name, and
 * readMergedLogs reads each path and passes the results to mergeLogs. A failure is an empty
 * optional with a text in error, which must be a real string and empty before an XML reader
 * starts.
 */
#include "places/TrackLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace places {
namespace {

// An XML time as GPX and KML write it: "2024-05-01T10:00:00Z", with fractions or a zone offset;
// a time without a zone is UTC (the GPX schema's rule).
std::optional<qint64> xmlTime(QStringView text) {
    const QString trimmed = text.trimmed().toString();
    QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    // A sign counts as a zone only past index 10, because the date has hyphens of its own at 4 and
    // 7. In "2024-05-01T10:00:00+02:00" the plus stands at 19, so the text is zoned;
    // "2024-05-01T10:00:00" has 19 characters and its last hyphen at 7, so it is not.
    const bool zoned =
        trimmed.endsWith(u'Z') || trimmed.endsWith(u'z') ||
        (trimmed.size() > 19 && (trimmed.lastIndexOf(u'+') > 10 || trimmed.lastIndexOf(u'-') > 10));
    // Without a zone the parsed moment is in the machine's local time. Keeping its date and clock
    // but labelling them UTC gives the same result on every machine.
    if (!zoned)
        moment = QDateTime(moment.date(), moment.time(), Qt::UTC);
    return moment.toMSecsSinceEpoch();
}

// Both limits are inclusive, so the poles and both -180 and 180 pass. The readers refuse the whole
// log when this fails, not just the one point.
bool validPosition(double latitude, double longitude) {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90 &&
           std::fabs(longitude) <= 180;
}

// The line is where the reader stands now. After XmlWalk::text that is the closing tag, so for an
// element spread over several lines it is the last of them.
QString where(const QXmlStreamReader &xml) {
    return QStringLiteral("line %1").arg(xml.lineNumber());
}

// The shared walk of both XML formats: depth and point bounds, and the reader's own errors.
class XmlWalk {
public:
    explicit XmlWalk(const QByteArray &bytes) : xml_(bytes) {}

    // For names, attributes and error state. The readers move forward only through next and text;
    // reading tokens directly would put depth_ out of step.
    QXmlStreamReader &xml() { return xml_; }
    // Moves to the next token. False means either the end of the document or a failure, and only
    // the failure leaves a text in error, so a caller has to look there after its loop.
    bool next(QString *error) {
        const auto token = xml_.readNext();
        // The second half of the test runs only for a start tag, so other tokens leave the count
        // alone. With the limit of 64, the 65th open level is refused.
        if (token == QXmlStreamReader::StartElement && ++depth_ > kMaxElementDepth) {
            *error = QStringLiteral("%1: elements nested deeper than %2")
                         .arg(where(xml_))
                         .arg(kMaxElementDepth);
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth_;
        if (xml_.hasError()) {
            *error = QStringLiteral("%1: %2").arg(where(xml_), xml_.errorString());
            return false;
        }
        return !xml_.atEnd();
    }
    // The text of the element just opened; its end is read with it.
    QString text() {
        const QString result = xml_.readElementText();
        // readElementText also consumes the closing tag, so next never sees it. Without this step
        // each <ele>, <time> or <when> would leave the count one too high, and a long flat log
        // would run into the depth limit.
        --depth_;
        return result;
    }
    // Both XML readers store their points through here, so the limit covers the whole log and not
    // a single track. The check comes before the push: the list never grows past kMaxTrackPoints.
    bool add(TrackLog &log, const TrackPoint &point, QString *error) {
        if (qsizetype(log.points.size()) >= kMaxTrackPoints) {
            *error =
                QStringLiteral("%1: more than %2 points").arg(where(xml_)).arg(kMaxTrackPoints);
            return false;
        }
        log.points.push_back(point);
        return true;
    }

private:
    QXmlStreamReader xml_;
    int depth_ = 0;
};

std::optional<double> number(QStringView text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// GPX: <trkpt>, <rtept> and <wpt> carry lat and lon attributes, and <ele> and <time> children.
std::optional<TrackLog> readGpx(const QByteArray &bytes, QString *error) {
    XmlWalk walk(bytes);
    QXmlStreamReader &xml = walk.xml();
    TrackLog log;
    // Holds the point between its start and end tags. While it is empty, <ele> and <time> are
    // ignored, so the <time> in a file's <metadata> dates nothing.
    std::optional<TrackPoint> open;
    while (walk.next(error)) {
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"trkpt" || name == u"rtept" || name == u"wpt") {
                const auto lat = number(xml.attributes().value(QLatin1String("lat")));
                const auto lon = number(xml.attributes().value(QLatin1String("lon")));
                if (!lat || !lon || !validPosition(*lat, *lon)) {
                    *error = QStringLiteral("%1: <%2> has no valid lat and lon")
                                 .arg(where(xml), name.toString());
                    return std::nullopt;
                }
                open = TrackPoint{*lat, *lon, std::nullopt, std::nullopt};
            } else if (open && (name == u"ele" || name == u"time")) {
                const bool isTime = name == u"time";
                const QString text = walk.text();
                if (xml.hasError())
                    break;
                if (isTime) {
                    // An empty or unreadable <time> refuses the log instead of leaving the point
                    // untimed. A point with no <time> element at all is accepted as untimed.
                    open->time = xmlTime(text);
                    if (!open->time) {
                        *error = QStringLiteral("%1: <time> \"%2\" is no time")
                                     .arg(where(xml), text.left(40));
                        return std::nullopt;
                    }
                } else {
                    open->altitude = number(text);
                    if (!open->altitude) {
                        *error = QStringLiteral("%1: <ele> \"%2\" is no number")
                                     .arg(where(xml), text.left(40));
                        return std::nullopt;
                    }
                }
            }
        } else if (xml.isEndElement() && open &&
                   (xml.name() == u"trkpt" || xml.name() == u"rtept" || xml.name() == u"wpt")) {
            // The point is stored at its end tag because its altitude and time are children, read
            // after the start tag. Points of all three kinds go into one list in document order.
            if (!walk.add(log, *open, error))
                return std::nullopt;
            open.reset();
        }
    }
    if (!error->isEmpty())
        return std::nullopt;
    return log;
}

// "lon,lat[,alt]" (KML coordinates) or "lon lat [alt]" (gx:coord).
std::optional<TrackPoint> kmlCoordinate(QStringView text, QChar separator) {
    const auto parts = text.trimmed().split(separator, Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    // Longitude comes first here, the reverse of TrackPoint's order. "-9.14,38.72,15" becomes
    // latitude 38.72, longitude -9.14, altitude 15.
    const auto lon = number(parts[0]);
    const auto lat = number(parts[1]);
    if (!lat || !lon || !validPosition(*lat, *lon))
        return std::nullopt;
    TrackPoint point{*lat, *lon, std::nullopt, std::nullopt};
    if (parts.size() == 3) {
        // The third part may be absent, but if it is there it has to be a number, or the whole
        // position is refused.
        point.altitude = number(parts[2]);
        if (!point.altitude)
            return std::nullopt;
    }
    return point;
}

// KML: a <gx:Track> lists its <when> times and then (or between them) its <gx:coord> positions,
// paired in order; a <Placemark> with a <TimeStamp><when> and a <Point> is one timed point; the
// <coordinates> of lines and untimed placemarks are untimed points.
std::optional<TrackLog> readKml(const QByteArray &bytes, QString *error) {
    XmlWalk walk(bytes);
    QXmlStreamReader &xml = walk.xml();
    TrackLog log;
    int trackDepth = 0;
    // Times and positions are collected apart and joined only at the end of the track, so it does
    // not matter whether they alternate or come as two blocks.
    std::vector<qint64> whens;
    std::vector<TrackPoint> coords;
    std::optional<qint64> stamp; // the open placemark's time stamp
    bool inPlacemark = false, inTimeStamp = false;
    std::vector<TrackPoint> placemarkPoints;
    while (walk.next(error)) {
        if (xml.isStartElement()) {
            const auto name = xml.name();
            // name() is the local name without its prefix, so <gx:Track> arrives as "Track" and
            // <gx:coord> as "coord".
            if (name == u"Track") {
                ++trackDepth;
                whens.clear();
                coords.clear();
            } else if (name == u"Placemark") {
                inPlacemark = true;
                stamp.reset();
                placemarkPoints.clear();
            } else if (name == u"TimeStamp") {
                inTimeStamp = true;
            } else if (name == u"when") {
                const QString text = walk.text();
                const auto time = xmlTime(text);
                if (!time) {
                    *error = QStringLiteral("%1: <when> \"%2\" is no time")
                                 .arg(where(xml), text.left(40));
                    return std::nullopt;
                }
                // The same element serves two purposes: inside a track it is one entry of the time
                // list, inside a <TimeStamp> it dates the placemark. The track is tested first. A
                // <when> anywhere else must still read as a time but is not kept.
                if (trackDepth > 0)
                    whens.push_back(*time);
                else if (inTimeStamp)
                    stamp = time;
            } else if (name == u"coord" && trackDepth > 0) {
                const QString text = walk.text();
                const auto point = kmlCoordinate(text, u' ');
                if (!point) {
                    *error = QStringLiteral("%1: <gx:coord> \"%2\" is no position")
                                 .arg(where(xml), text.left(60));
                    return std::nullopt;
                }
                coords.push_back(*point);
            } else if (name == u"coordinates") {
                const QString text = walk.text();
                for (const auto tuple : QStringView(text).split(u' ', Qt::SkipEmptyParts)) {
                    if (tuple.trimmed().isEmpty())
                        continue;
                    const auto point = kmlCoordinate(tuple, u',');
                    if (!point) {
                        *error = QStringLiteral("%1: <coordinates> \"%2\" is no position")
                                     .arg(where(xml), tuple.left(60).toString());
                        return std::nullopt;
                    }
                    // Kept back rather than added to the log, because the placemark's time stamp
                    // and its number of points are known for certain only at its end tag.
                    placemarkPoints.push_back(*point);
                }
            }
        } else if (xml.isEndElement()) {
            const auto name = xml.name();
            if (name == u"Track" && trackDepth > 0) {
                --trackDepth;
                // Pairing goes by index alone, so one missing entry would shift the time of each
                // later position. Three times with two positions therefore refuse the log. The
                // check also keeps whens[i] below within bounds.
                if (whens.size() != coords.size()) {
                    *error = QStringLiteral("%1: the track has %2 times and %3 positions")
                                 .arg(where(xml))
                                 .arg(whens.size())
                                 .arg(coords.size());
                    return std::nullopt;
                }
                for (std::size_t i = 0; i < coords.size(); ++i) {
                    coords[i].time = whens[i];
                    if (!walk.add(log, coords[i], error))
                        return std::nullopt;
                }
            } else if (name == u"TimeStamp") {
                inTimeStamp = false;
            } else if (name == u"Placemark" && inPlacemark) {
                inPlacemark = false;
                // By now the stamp has been read whether it stood before or after the geometry. A
                // single point without a stamp gets an empty time and stays untimed. The loop
                // works on copies, so the time is set on what goes into the log.
                for (TrackPoint point : placemarkPoints) {
                    // A stamp dates a single point; a line's points stay untimed.
                    if (placemarkPoints.size() == 1)
                        point.time = stamp;
                    if (!walk.add(log, point, error))
                        return std::nullopt;
                }
                placemarkPoints.clear();
            }
        }
    }
    // The loop above ends in the same way at the end of the document and on a failure in next; the
    // text in error tells them apart.
    if (!error->isEmpty())
        return std::nullopt;
    return log;
}

// NMEA "ddmm.mmmm" with its hemisphere letter.
std::optional<double> nmeaDegrees(QStringView value, QStringView hemisphere, int degreeDigits) {
    // degreeDigits is 2 for a latitude and 3 for a longitude, as the degrees are padded with
    // zeros. At least two digits of minutes must follow.
    if (value.size() < degreeDigits + 2)
        return std::nullopt;
    const auto degrees = number(value.left(degreeDigits));
    const auto minutes = number(value.mid(degreeDigits));
    if (!degrees || !minutes || *minutes >= 60 || *degrees < 0)
        return std::nullopt;
    // For "4807.038" with "N" the degrees are 48 and the minutes 7.038, so the result is 48 +
    // 7.038 / 60 = 48.1173. South and west turn the sign; a letter other than the four refuses the
    // value.
    double result = *degrees + *minutes / 60.0;
    if (hemisphere == u"S" || hemisphere == u"W")
        result = -result;
    else if (hemisphere != u"N" && hemisphere != u"E")
        return std::nullopt;
    return result;
}

// "hhmmss[.sss]" as milliseconds of the day.
std::optional<qint64> nmeaTimeOfDay(QStringView text) {
    if (text.size() < 6)
        return std::nullopt;
    const QTime time = QTime::fromString(text.left(6).toString(), QStringLiteral("HHmmss"));
    if (!time.isValid())
        return std::nullopt;
    qint64 ms = time.msecsSinceStartOfDay();
    if (text.size() > 6) {
        const auto fraction = number(text.mid(6));
        if (!fraction || *fraction < 0 || *fraction >= 1)
            return std::nullopt;
        // The text after the sixth digit starts with the decimal point, so ".25" reads as 0.25 and
        // adds 250 ms. A fraction that rounds up to 1000 ms simply carries into the next second.
        ms += qint64(std::lround(*fraction * 1000));
    }
    return ms;
}

// NMEA 0183: RMC sentences give the date, time and position, GGA the time, position and
// altitude (no date: it takes the date of the RMC sentences around it). Other sentences are
// passed over; a sentence whose checksum does not match, or whose fields do not read, is refused.
std::optional<TrackLog> readNmea(const QByteArray &bytes, QString *error) {
    TrackLog log;
    // The date of the latest RMC sentence with a fix. GGA sentences carry only a time of day and
    // borrow this date.
    std::optional<QDate> date;
    std::vector<std::size_t> undated; // GGA points read before the first date
    // Runs parallel to undated: entry k is the time of day of the point at undated[k]. If no RMC
    // sentence ever gives a date, those points stay in the log untimed.
    std::vector<qint64> undatedTimes;
    int lineNumber = 0;
    for (const QByteArray &rawLine : bytes.split('\n')) {
        // Blank lines are counted too, so the number in an error matches the line in the file.
        ++lineNumber;
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const auto bad = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
            return std::nullopt;
        };
        if (!line.startsWith('$'))
            return bad(QStringLiteral("not an NMEA sentence"));
        QByteArray body = line.mid(1);
        // The checksum is the XOR of the bytes between '$' and '*', written in hexadecimal. A
        // sentence without '*' is read without this check. The body is cut at the star afterwards
        // so that the checksum does not end up in the last field.
        if (const qsizetype star = body.lastIndexOf('*'); star >= 0) {
            unsigned char sum = 0;
            for (qsizetype i = 0; i < star; ++i)
                sum ^= static_cast<unsigned char>(body[i]);
            bool ok = false;
            const uint given = body.mid(star + 1).toUInt(&ok, 16);
            if (!ok || given != sum)
                return bad(QStringLiteral("checksum does not match"));
            body.truncate(star);
        }
        const QStringList f = QString::fromLatin1(body).split(u',');
        if (f.isEmpty() || f[0].size() != 5)
            return bad(QStringLiteral("not an NMEA sentence"));
        // The first field is two letters for the talker and three for the sentence type, so
        // "GPRMC" and "GNRMC" both give "RMC".
        const QStringView type = QStringView(f[0]).mid(2);
        if (type == u"RMC") {
            if (f.size() < 10)
                return bad(QStringLiteral("RMC sentence too short"));
            if (f[2] != u"A")
                continue; // no fix
            const auto ms = nmeaTimeOfDay(f[1]);
            const auto lat = nmeaDegrees(f[3], f[4], 2);
            const auto lon = nmeaDegrees(f[5], f[6], 3);
            // Qt reads a two-digit year as 19yy, so a century is added: "010524" is first 1 May
            // 1924 and then 1 May 2024.
            const QDate day = QDate::fromString(f[9], QStringLiteral("ddMMyy")).addYears(100);
            if (!ms || !lat || !lon || !day.isValid() || !validPosition(*lat, *lon))
                return bad(QStringLiteral("RMC sentence does not read"));
            // The first date also dates the GGA points stored before it. This has to happen before
            // the comparison with the last point's time below, or a GGA of the same moment would
            // not be recognised and its position would be stored twice.
            if (!date) {
                for (std::size_t k = 0; k < undated.size(); ++k)
                    log.points[undated[k]].time =
                        QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + undatedTimes[k];
                undated.clear();
            }
            // Set before the duplicate test, so the date moves on even when the RMC point itself
            // is dropped.
            date = day;
            const qint64 time = QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + *ms;
            // The stored GGA point is the one to keep because it may hold an altitude, which RMC
            // lacks.
            if (!log.points.empty() && log.points.back().time == time)
                continue; // the GGA of the same moment came first
            if (qsizetype(log.points.size()) >= kMaxTrackPoints)
                return bad(QStringLiteral("more than %1 points").arg(kMaxTrackPoints));
            log.points.push_back({*lat, *lon, std::nullopt, time});
        } else if (type == u"GGA") {
            if (f.size() < 10)
                return bad(QStringLiteral("GGA sentence too short"));
            if (f[6].isEmpty() || f[6] == u"0")
                continue; // no fix
            const auto ms = nmeaTimeOfDay(f[1]);
            const auto lat = nmeaDegrees(f[2], f[3], 2);
            const auto lon = nmeaDegrees(f[4], f[5], 3);
            // An empty altitude field is allowed and gives a point without altitude; one with text
            // in it must be a number, or the sentence is refused.
            const auto alt = f[9].isEmpty() ? std::nullopt : number(f[9]);
            if (!ms || !lat || !lon || (!f[9].isEmpty() && !alt) || !validPosition(*lat, *lon))
                return bad(QStringLiteral("GGA sentence does not read"));
            std::optional<qint64> time;
            if (date) {
                // The borrowed date can be a day behind. With the last point at 23:59:59 and a GGA
                // at 00:00:00, t falls almost 24 hours before that point, which is more than the
                // 12 allowed, so a day is added. Small steps backwards in time are left as they
                // are.
                qint64 t = QDateTime(*date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + *ms;
                // Past midnight before the next RMC gives the new date.
                if (!log.points.empty() && log.points.back().time &&
                    t < *log.points.back().time - 12LL * 3600 * 1000)
                    t += 24LL * 3600 * 1000;
                time = t;
            }
            // The RMC of this moment came first: its point keeps its position and only takes the
            // altitude.
            if (!log.points.empty() && time && log.points.back().time == time) {
                log.points.back().altitude = alt;
                continue;
            }
            if (qsizetype(log.points.size()) >= kMaxTrackPoints)
                return bad(QStringLiteral("more than %1 points").arg(kMaxTrackPoints));
            if (!date) {
                // The index is noted before the push, so it is the one the new point will get.
                undated.push_back(log.points.size());
                undatedTimes.push_back(*ms);
            }
            log.points.push_back({*lat, *lon, alt, time});
        }
    }
    return log;
}

} // namespace

// One timed point is enough. mergeLogs uses this to refuse a log and then drops the untimed points
// of the logs it accepts.
bool TrackLog::hasTimes() const {
    return std::any_of(points.begin(), points.end(),
                       [](const TrackPoint &p) { return bool(p.time); });
}

// Looks at the first 4096 bytes only, so an XML root that opens later than that is not found. For
// NMEA a leading '$' decides; the sentences themselves are checked by readNmea.
std::optional<TrackFormat> formatOf(const QByteArray &bytes) {
    const QByteArray head = bytes.left(4096);
    qsizetype start = 0;
    if (head.startsWith("\xEF\xBB\xBF"))
        start = 3;
    while (start < head.size() && std::isspace(static_cast<unsigned char>(head[start])))
        ++start;
    if (head.mid(start).startsWith('$'))
        return TrackFormat::Nmea;
    if (!head.mid(start).startsWith('<'))
        return std::nullopt;
    // The root element: the first start tag that is no declaration, comment or doctype.
    QXmlStreamReader xml(head);
    // Only the first start tag counts: a file with any other root gives none, even if a <gpx> is
    // nested inside it. Running out of the 4096 bytes ends the loop as a reader error.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == u"gpx")
                return TrackFormat::Gpx;
            if (xml.name() == u"kml")
                return TrackFormat::Kml;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<TrackLog> readTrackLog(const QByteArray &bytes, QString *error) {
    // The XML readers take a text in error for a failure of their own, so one left from an earlier
    // call would make a good log fail.
    error->clear();
    const auto format = formatOf(bytes);
    if (!format) {
        *error = QStringLiteral("not a GPX, KML or NMEA track log");
        return std::nullopt;
    }
    switch (*format) {
    case TrackFormat::Gpx:
        return readGpx(bytes, error);
    case TrackFormat::Kml:
        return readKml(bytes, error);
    case TrackFormat::Nmea:
        return readNmea(bytes, error);
    }
    return std::nullopt;
}

std::optional<TrackLog> readTrackFile(const QString &path, QString *error) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.isFile()) {
        *error = QStringLiteral("%1: no such file").arg(name);
        return std::nullopt;
    }
    // The size is tested before the file is opened, so an oversized log costs no memory. The shift
    // by 20 turns bytes into MiB for the message.
    if (info.size() > kMaxTrackFileBytes) {
        *error = QStringLiteral("%1: larger than %2 MiB").arg(name).arg(kMaxTrackFileBytes >> 20);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxTrackFileBytes + 1);
    auto log = readTrackLog(bytes, error);
    if (!log) {
        *error = QStringLiteral("%1: %2").arg(name, *error);
        return std::nullopt;
    }
    log->sources = {path};
    return log;
}

// The result holds timed points only, in strictly rising order of time. placeOnTrack depends on
// both: it reads each time without a check and divides by the difference between neighbours.
std::optional<TrackLog> mergeLogs(const std::vector<TrackLog> &logs, QString *error) {
    TrackLog merged;
    for (const TrackLog &log : logs) {
        // One log without times fails the whole merge, even when the others have them. With no
        // logs at all the result is an empty log.
        if (!log.hasTimes()) {
            *error = QStringLiteral("%1 has no times: it cannot place files by their time")
                         .arg(log.sources.isEmpty() ? QStringLiteral("the track log")
                                                    : QFileInfo(log.sources.front()).fileName());
            return std::nullopt;
        }
        merged.sources += log.sources;
        for (const TrackPoint &point : log.points)
            if (point.time)
                merged.points.push_back(point);
    }
    // The sort must be stable: points of the same moment stay in the order the logs were given,
    // and unique then keeps the first of them. Dereferencing the times is valid because only timed
    // points were copied.
    std::stable_sort(merged.points.begin(), merged.points.end(),
                     [](const TrackPoint &a, const TrackPoint &b) { return *a.time < *b.time; });
    merged.points.erase(
        std::unique(merged.points.begin(), merged.points.end(),
                    [](const TrackPoint &a, const TrackPoint &b) { return *a.time == *b.time; }),
        merged.points.end());
    return merged;
}

std::optional<TrackLog> readMergedLogs(const QStringList &paths, QString *error) {
    std::vector<TrackLog> logs;
    for (const QString &path : paths) {
        // The first file that fails ends the reading. Its error already starts with the file's
        // name, so it is passed on unchanged.
        auto log = readTrackFile(path, error);
        if (!log)
            return std::nullopt;
        logs.push_back(std::move(*log));
    }
    return mergeLogs(logs, error);
}

} // namespace places
