/*
 * Works out when a file was made, in UTC, and where a track was at that moment. Texts and instants
 * become a FileTime, utcOf combines that with the zone and clock offset from the options, and
 * placeOnTrack looks the result up between the two neighbouring track points. The log given to
 * placeOnTrack must have a time on each point and be in rising order, as mergeLogs leaves it. The
 * functions share no changing state.
 */
#include "places/TrackMatch.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace places {
namespace {

constexpr double kEarthRadiusMetres = 6'371'008.8;

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

std::optional<FileTime> fileTimeFromText(const QString &text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{4})[-:](\\d{2})[-:](\\d{2})[T ](\\d{2}):(\\d{2}):(\\d{2})"
                       "(?:[.,](\\d+))?\\s*(Z|[+-]\\d{2}(?::?\\d{2})?)?\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the number of digits, so month 13 or hour 25 gets this far and is
    // refused by isValid below.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    if (m.hasCaptured(7))
        ms = int(std::lround(QStringLiteral("0.%1").arg(m.captured(7)).toDouble() * 1000)) % 1000;
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    FileTime result;
    // The UTC label is only a container for the clock reading, not a claim about the zone. utcOf
    // subtracts the zone later.
    result.wallClock = QDateTime(date, time, Qt::UTC);
    if (m.hasCaptured(8))
        result.zoneSeconds = parseZone(m.captured(8));
    return result;
}

FileTime fileTimeFromInstant(const QDateTime &instant) {
    FileTime result;
    result.wallClock = instant.toUTC();
    result.zoneSeconds = 0;
    // Marks wallClock as a true instant, so utcOf subtracts no zone from it. The offset in the
    // options still applies.
    result.absolute = true;
    return result;
}

std::optional<qint64> parseOffset(const QString &text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*([+-]?)(\\d+)(?::(\\d{1,2}))?(?::(\\d{1,2}))?\\s*$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QList<qint64> parts{m.captured(2).toLongLong()};
    for (int i : {3, 4})
        if (m.hasCaptured(i))
            parts.append(m.captured(i).toLongLong());
    // Only the parts after the first are limited to 59, so "90" is 90 seconds and "90:00" is 5400.
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i] >= 60)
            return std::nullopt;
    qint64 seconds = 0;
    // Each further part moves the earlier ones up by a factor of 60, so the last part is always
    // seconds: "1:30" gives 90 and "1:02:03" gives 3723. The result is returned in milliseconds,
    // and a text without a sign is positive.
    for (const qint64 part : parts)
        seconds = seconds * 60 + part;
    if (seconds > 100LL * 365 * 24 * 3600)
        return std::nullopt;
    return (m.captured(1) == u"-" ? -seconds : seconds) * 1000;
}

std::optional<int> parseZone(const QString &text) {
    const QString t = text.trimmed();
    if (t == u"Z" || t == u"z")
        return 0;
    static const QRegularExpression form(QStringLiteral("^([+-])(\\d{1,2})(?::?(\\d{2}))?$"));
    const auto m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(2).toInt();
    const int minutes = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    // The third test catches what the first lets through: "+14:00" passes, "+14:30" does not.
    if (hours > 14 || minutes >= 60 || hours * 60 + minutes > 14 * 60)
        return std::nullopt;
    // Seconds east of UTC: "+05:30" gives 19800 and "-0330" gives -12600.
    const int seconds = (hours * 60 + minutes) * 60;
    return m.captured(1) == u"-" ? -seconds : seconds;
}

// Writes a form that parseOffset reads back: 3723000 becomes "+1:02:03". Milliseconds below a full
// second are cut off, and hours are not wrapped into days.
QString offsetText(qint64 ms) {
    const qint64 total = std::llabs(ms) / 1000;
    return QStringLiteral("%1%2:%3:%4")
        .arg(ms < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(total / 3600)
        .arg((total / 60) % 60, 2, 10, QChar(u'0'))
        .arg(total % 60, 2, 10, QChar(u'0'));
}

// The zone in the file's own time wins, then the one in the options, then the machine's. A clock
// reading of 10:00 at +02:00 gives 08:00 UTC, to which the offset is added.
qint64 utcOf(const FileTime &time, const MatchOptions &options) {
    const qint64 wall = time.wallClock.toMSecsSinceEpoch();
    qint64 zoneMs = 0;
    if (time.zoneSeconds)
        zoneMs = qint64(*time.zoneSeconds) * 1000;
    else if (options.zoneSeconds)
        zoneMs = qint64(*options.zoneSeconds) * 1000;
    else {
        // The machine's zone at that wall-clock time.
        const QDateTime local(time.wallClock.date(), time.wallClock.time(), Qt::LocalTime);
        zoneMs = qint64(local.offsetFromUtc()) * 1000;
    }
    return (time.absolute ? wall : wall - zoneMs) + options.offsetMs;
}

// The haversine formula on a sphere. The squared sine repeats every 360 degrees of longitude
// difference, so 179.9 and -179.9 on the equator come out about 22 km apart without special
// handling.
double distanceMetres(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = radians(lat2 - lat1);
    const double dLon = radians(lon2 - lon1);
    const double a =
        std::sin(dLat / 2) * std::sin(dLat / 2) +
        std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push a slightly above 1 for opposite points; the max keeps the square root from
    // giving NaN.
    return 2 * kEarthRadiusMetres * std::atan2(std::sqrt(a), std::sqrt(std::max(0.0, 1 - a)));
}

Placement placeOnTrack(const TrackLog &log, qint64 utcMs, qint64 maxGapMs) {
    Placement result;
    result.utcMs = utcMs;
    const auto &points = log.points;
    if (points.empty()) {
        result.reason = QStringLiteral("the track log has no timed points");
        return result;
    }
    // Finds the first point at or after the moment, so next may match it exactly while previous is
    // strictly earlier. Either is null when the moment lies beyond that end of the track.
    const auto after = std::lower_bound(points.begin(), points.end(), utcMs,
                                        [](const TrackPoint &p, qint64 t) { return *p.time < t; });
    const TrackPoint *next = after == points.end() ? nullptr : &*after;
    const TrackPoint *previous = after == points.begin() ? nullptr : &*(after - 1);
    const qint64 toPrevious = previous ? utcMs - *previous->time : -1;
    const qint64 toNext = next ? *next->time - utcMs : -1;
    // A tie goes to the earlier point. The -1 of a missing neighbour is never compared, since the
    // null tests come first.
    const TrackPoint *nearest = !previous              ? next
                                : !next                ? previous
                                : toPrevious <= toNext ? previous
                                                       : next;
    result.gapMs = nearest == previous ? toPrevious : toNext;
    // A gap of exactly maxGapMs is still allowed. gapMs is filled in on a refusal too.
    if (result.gapMs > maxGapMs) {
        result.reason =
            QStringLiteral("%1 s from the nearest track point (the gap allowed is %2 s)")
                .arg(result.gapMs / 1000)
                .arg(maxGapMs / 1000);
        return result;
    }
    result.placed = true;
    // An exact hit takes the point as it stands, however far back the previous one is, and does
    // not count as interpolated.
    if (previous && next && toNext == 0) {
        result.latitude = next->latitude;
        result.longitude = next->longitude;
        result.altitude = next->altitude;
    } else if (previous && next && toPrevious <= maxGapMs && toNext <= maxGapMs) {
        // Both neighbours must be within the gap to get here; with 60 s allowed, 30 s and 90 s
        // away, the nearer point is used unchanged instead. The divisor is above zero because
        // previous is earlier than the moment and next later. 15 s into a 60 s step gives f =
        // 0.25.
        const double f = double(toPrevious) / double(*next->time - *previous->time);
        double dLon = next->longitude - previous->longitude;
        // Takes the short way across the date line. From 179 to -179 the difference of -358
        // becomes 2; at f = 0.75 the longitude is 180.5, which the second correction turns into
        // -179.5.
        if (dLon > 180)
            dLon -= 360;
        else if (dLon < -180)
            dLon += 360;
        double lon = previous->longitude + f * dLon;
        if (lon > 180)
            lon -= 360;
        else if (lon < -180)
            lon += 360;
        result.latitude = previous->latitude + f * (next->latitude - previous->latitude);
        result.longitude = lon;
        if (previous->altitude && next->altitude)
            result.altitude = *previous->altitude + f * (*next->altitude - *previous->altitude);
        else
            result.altitude = nearest->altitude;
        result.interpolated = true;
    } else {
        result.latitude = nearest->latitude;
        result.longitude = nearest->longitude;
        result.altitude = nearest->altitude;
    }
    // Zero when a track point was used as it is, so it says something only for interpolated
    // positions.
    result.nearestMetres =
        distanceMetres(result.latitude, result.longitude, nearest->latitude, nearest->longitude);
    return result;
}

} // namespace places
