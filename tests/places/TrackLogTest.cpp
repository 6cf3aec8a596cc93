// Track logs read from GPX, KML and NMEA text, merged by time, and files placed on them.

#include "places/TrackLog.h"
#include "places/GpxWriter.h"
#include "places/TrackMatch.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>

using namespace places;

namespace {

// Milliseconds since the epoch, the unit of the track points' times. The text needs a Z or an
// offset: Qt reads an ISO time without one as local time, and the expected values would then
// depend on the machine.
qint64 utc(const char *iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

// Four points, two of them timed: the waypoint, two track points and the route point. The untimed
// waypoint is read first, so the log's first point and its first timed point differ.
// 12:00:10+02:00 is 10:00:10Z, ten seconds after the point before it.
constexpr const char *kGpx = R"(<?xml version="1.0"?>
<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="38.7" lon="-9.1"><name>untimed</name></wpt>
 <trk><trkseg>
  <trkpt lat="38.70" lon="-9.14"><ele>10</ele><time>2024-05-01T10:00:00Z</time></trkpt>
  <trkpt lat="38.71" lon="-9.13"><ele>20.5</ele><time>2024-05-01T12:00:10+02:00</time></trkpt>
 </trkseg></trk>
 <rte><rtept lat="1" lon="2"/></rte>
</gpx>)";

// The time has neither Z nor offset, and the table below expects it to be read as UTC and not as
// local time.
constexpr const char *kGpx10 = R"(<gpx version="1.0" xmlns="http://www.topografix.com/GPX/1/0">
<trk><trkseg><trkpt lat="-33.9" lon="151.2"><time>2024-05-01T10:00:00</time></trkpt></trkseg></trk></gpx>)";

// KML puts the longitude first, with spaces in gx:coord and commas in coordinates. The track pairs
// its two times with its two positions, the placemark with a TimeStamp adds a third timed point,
// and the line adds two without times: five points, three timed.
constexpr const char *kKml = R"(<?xml version="1.0"?>
<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">
<Document>
 <Placemark><gx:Track>
  <when>2024-05-01T10:00:00Z</when><when>2024-05-01T10:00:10Z</when>
  <gx:coord>-9.14 38.70 10</gx:coord><gx:coord>-9.13 38.71 20</gx:coord>
 </gx:Track></Placemark>
 <Placemark><TimeStamp><when>2024-05-01T10:00:20Z</when></TimeStamp>
  <Point><coordinates>-9.12,38.72,30</coordinates></Point></Placemark>
 <Placemark><LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>
</Document></kml>)";

// RMC and GGA of the same moment, then a GGA alone (dated by the RMC before it).
constexpr const char *kNmea = "$GPGGA,100000.00,3842.000,N,00908.400,W,1,08,0.9,10.0,M,,,,*14\n"
                              "$GPRMC,100000.00,A,3842.000,N,00908.400,W,0.0,0.0,010524,,,A*47\n"
                              "$GPGSV,1,1,00*79\n"
                              "$GPRMC,100010.00,A,3842.600,N,00907.800,W,0.0,0.0,010524,,,A*43\n"
                              "$GPGGA,100010.00,3842.600,N,00907.800,W,1,08,0.9,20.0,M,,,,*13\n"
                              "$GPRMC,100020.00,V,,,,,,,010524,,,N*7C\n";

struct LogCase {
    const char *name;
    const char *text;
    std::size_t points;
    std::size_t timed;
    // Position and altitude belong to the log's first point, timed or not; only firstTime looks
    // past untimed points.
    double firstLatitude, firstLongitude;
    std::optional<double> firstAltitude;
    const char *firstTime; // of the first timed point
};

// NMEA packs degrees and minutes together: 3842.000 N is 38 + 42/60 = 38.7, and 00908.400 W is -(9
// + 8.4/60) = -9.14. Its two moments give one point each, although both an RMC and a GGA describe
// them, and the closing RMC with status V gives none.
const LogCase kLogs[] = {
    {"GPX 1.1", kGpx, 4, 2, 38.7, -9.1, std::nullopt, "2024-05-01T10:00:00Z"},
    {"GPX 1.0 without zone is UTC", kGpx10, 1, 1, -33.9, 151.2, std::nullopt,
     "2024-05-01T10:00:00Z"},
    {"KML", kKml, 5, 3, 38.70, -9.14, 10.0, "2024-05-01T10:00:00Z"},
    {"NMEA", kNmea, 2, 2, 38.7, -9.14, 10.0, "2024-05-01T10:00:00Z"},
};

} // namespace

TEST(TrackLog, ReadsEachFormatsPointsTimesAndAltitudes) {
    for (const LogCase &c : kLogs) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto log = readTrackLog(QByteArray(c.text), &error);
        ASSERT_TRUE(log) << error.toStdString();
        ASSERT_EQ(log->points.size(), c.points);
        std::size_t timed = 0;
        const TrackPoint *firstTimed = nullptr;
        // The count goes up only for timed points, so the pointer is set once, at the first of
        // them.
        for (const auto &p : log->points)
            if (p.time && ++timed == 1)
                firstTimed = &p;
        EXPECT_EQ(timed, c.timed);
        EXPECT_NEAR(log->points.front().latitude, c.firstLatitude, 1e-9);
        EXPECT_NEAR(log->points.front().longitude, c.firstLongitude, 1e-9);
        // Compares the optionals themselves: a point without an altitude must hold no value, not
        // zero.
        EXPECT_EQ(log->points.front().altitude, c.firstAltitude);
        ASSERT_TRUE(firstTimed);
        EXPECT_EQ(*firstTimed->time, utc(c.firstTime));
    }
}

TEST(TrackLog, ReadsLongLogsWhoseElementsCloseTheirText) {
    // Each point's <ele> and <time> close with their text: a long log is no deep one.
    QByteArray gpx = "<gpx><trk><trkseg>";
    QByteArray kml = "<kml xmlns:gx=\"x\"><Placemark><gx:Track>";
    // Points one second apart from the epoch on. If a closed element still counted as open, the
    // depth would grow with each point until the limit on nesting refused the log.
    for (int i = 0; i < 200; ++i) {
        const QByteArray time =
            QDateTime::fromMSecsSinceEpoch(i * 1000LL, Qt::UTC).toString(Qt::ISODate).toLatin1();
        gpx += "<trkpt lat=\"1\" lon=\"2\"><ele>3</ele><time>" + time + "</time></trkpt>";
        kml += "<when>" + time + "</when><gx:coord>2 1 3</gx:coord>";
    }
    for (const QByteArray &log :
         {gpx + "</trkseg></trk></gpx>", kml + "</gx:Track></Placemark></kml>"}) {
        QString error;
        const auto read = readTrackLog(log, &error);
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(read->points.size(), 200u);
    }
}

TEST(TrackLog, GpxZoneOffsetsAndNmeaAltitudeJoinTheirPoints) {
    QString error;
    const auto gpx = readTrackLog(QByteArray(kGpx), &error);
    ASSERT_TRUE(gpx);
    // Index 2 is the second track point, since the waypoint takes index 0.
    EXPECT_EQ(*gpx->points[2].time, utc("2024-05-01T10:00:10Z"));
    EXPECT_EQ(gpx->points[2].altitude, 20.5);
    const auto nmea = readTrackLog(QByteArray(kNmea), &error);
    ASSERT_TRUE(nmea);
    // The altitude stands only in the GGA sentence. In the first pair GGA comes before RMC and in
    // the second after it, so joining them must not depend on their order.
    EXPECT_EQ(nmea->points[1].altitude, 20.0);
    EXPECT_EQ(*nmea->points[1].time, utc("2024-05-01T10:00:10Z"));
}

struct BadCase {
    const char *name;
    QByteArray text;
    const char *error; // a part of the message
};

TEST(TrackLog, RefusesMalformedLogsNamingTheLine) {
    const BadCase cases[] = {
        {"not a log", "hello", "not a GPX, KML or NMEA"},
        {"broken XML", "<gpx>\n<trk><trkpt lat=\"1\" lon=\"2\">\n</trk></gpx>", "line 3"},
        {"latitude out of range", "<gpx>\n<trkpt lat=\"91\" lon=\"2\"/></gpx>",
         "line 2: <trkpt> has no valid lat and lon"},
        {"bad time", "<gpx><trkpt lat=\"1\" lon=\"2\">\n<time>yesterday</time></trkpt></gpx>",
         "line 2: <time> \"yesterday\" is no time"},
        {"KML times and positions differ",
         "<kml xmlns:gx=\"x\"><gx:Track><when>2024-05-01T10:00:00Z</when></gx:Track></kml>",
         "1 times and 0 positions"},
        {"NMEA checksum",
         "$GPRMC,100000.00,A,3842.000,N,00908.400,W,0.0,0.0,010524,,,A*47\n"
         "$GPRMC,100010.00,A,3842.600,N,00907.800,W,0.0,0.0,010524,,,A*00\n",
         "line 2: checksum does not match"},
        {"NMEA field", "$GPRMC,1000xx.00,A,3842.000,N,00908.400,W,0.0,0.0,010524,,,A\n",
         "line 1: RMC sentence does not read"},
        {"NMEA longitude beyond 180",
         "$GPRMC,100000.00,A,3842.000,N,19450.400,W,0.0,0.0,010524,,,A\n",
         "line 1: RMC sentence does not read"},
        {"NMEA latitude beyond 90", "$GPGGA,100000.00,9130.000,N,00908.400,W,1,08,0.9,10.0,M,,,,\n",
         "line 1: GGA sentence does not read"},
        {"too deep", "<gpx>" + QByteArray("<a>").repeated(kMaxElementDepth + 1), "nested deeper"},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(readTrackLog(c.text, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
    }
}

TEST(TrackLog, MergesFilesByTimeAndRefusesLogsWithoutTimes) {
    QTemporaryDir dir;
    // Returns the path of the written file. The QFile closes as the lambda ends, which flushes the
    // text before a reader opens it.
    const auto write = [&](const char *name, const QByteArray &text) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    const QString kml = write("a.kml", kKml);
    // One point a minute before the KML log starts and one at its first moment, but at another
    // place. The KML log has three timed points, so the merge gives 3 + 2 - 1 = 4; its two untimed
    // points drop out.
    const QString later = write("b.gpx", R"(<gpx><trk><trkseg>
<trkpt lat="1" lon="1"><time>2024-05-01T09:59:00Z</time></trkpt>
<trkpt lat="5" lon="5"><time>2024-05-01T10:00:00Z</time></trkpt></trkseg></trk></gpx>)");
    const QString untimed = write("c.gpx", R"(<gpx><rte><rtept lat="1" lon="2"/></rte></gpx>)");
    QString error;
    const auto merged = readMergedLogs({kml, later}, &error);
    ASSERT_TRUE(merged) << error.toStdString();
    ASSERT_EQ(merged->points.size(), 4u); // the duplicate moment keeps the first file's point
    EXPECT_EQ(merged->points[0].latitude, 1);
    // 38.70 comes from the KML file, named first; 5 would mean that the later file had won the
    // shared moment.
    EXPECT_NEAR(merged->points[1].latitude, 38.70, 1e-9);
    // Strictly less, so this checks the order and also that no moment appears twice.
    for (std::size_t i = 1; i < merged->points.size(); ++i)
        EXPECT_LT(*merged->points[i - 1].time, *merged->points[i].time);
    // One file without any times refuses the whole merge, even beside a file that has them, and
    // the message names that file.
    EXPECT_FALSE(readMergedLogs({kml, untimed}, &error));
    EXPECT_EQ(error, u"c.gpx has no times: it cannot place files by their time"_qs);
}

TEST(TrackMatch, InterpolatesTakesTheNearestWithinTheGapAndRefusesBeyondIt) {
    TrackLog log;
    const qint64 t0 = utc("2024-05-01T10:00:00Z");
    log.points = {
        {10, 20, 100, t0}, {10.1, 20.2, 200, t0 + 60'000}, {11, 21, std::nullopt, t0 + 3'600'000}};
    // Five minutes. It limits how far the nearest point may lie from the file's time, and the long
    // pause between the last two points is not interpolated either.
    const qint64 gap = 300'000;
    struct Case {
        qint64 at;
        bool placed;
        double latitude, longitude;
        std::optional<double> altitude;
        bool interpolated;
    };
    // At 15 s of the 60 s between the first points, a quarter of each difference is added: 10 +
    // 0.025, 20 + 0.05, 100 + 25. At 200 s the second point is 140 s away and is taken as it
    // stands. At 1800 s the nearest point is 1740 s away, which is beyond the gap.
    const Case cases[] = {
        {t0 + 15'000, true, 10.025, 20.05, 125, true}, // a quarter of the way
        {t0 + 60'000, true, 10.1, 20.2, 200, false},   // on a point
        {t0 - 100'000, true, 10, 20, 100, false},      // before the log, within the gap
        {t0 + 200'000, true, 10.1, 20.2, 200, false},  // the next point is an hour away
        {t0 - 400'000, false, 0, 0, std::nullopt, false},
        {t0 + 1'800'000, false, 0, 0, std::nullopt, false}, // in the logger's long pause
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at - t0);
        const Placement p = placeOnTrack(log, c.at, gap);
        EXPECT_EQ(p.placed, c.placed) << p.reason.toStdString();
        // A refused placement has no position to compare, only a reason that tells of the distance
        // to the nearest point.
        if (!c.placed) {
            EXPECT_TRUE(p.reason.contains(u"from the nearest track point"_qs));
            continue;
        }
        EXPECT_NEAR(p.latitude, c.latitude, 1e-9);
        EXPECT_NEAR(p.longitude, c.longitude, 1e-9);
        // Every placed case expects an altitude, so this check guards the dereference of both
        // optionals below.
        ASSERT_TRUE(p.altitude);
        EXPECT_NEAR(*p.altitude, *c.altitude, 1e-9);
        EXPECT_EQ(p.interpolated, c.interpolated);
    }
}

TEST(TrackMatch, InterpolatesAcrossTheDateLineTheShortWay) {
    TrackLog log;
    // The points lie 0.2 degrees apart across the line. Three quarters of the way is 179.9 + 0.15
    // = 180.05, which wraps to -179.95; plain interpolation of the two numbers would give -89.95,
    // on the other side of the globe.
    log.points = {{-17, 179.9, std::nullopt, 0}, {-17, -179.9, std::nullopt, 20'000}};
    const Placement p = placeOnTrack(log, 15'000, 300'000);
    ASSERT_TRUE(p.placed);
    EXPECT_NEAR(p.longitude, -179.95, 1e-9);
}

TEST(TrackMatch, FileTimesTakeTheirZoneElseTheCameraZoneAndTheClockOffset) {
    const qint64 noon = utc("2024-05-01T12:00:00Z");
    MatchOptions options;
    // The camera zone is two hours ahead of UTC. It moves the plain noon to 10:00Z but leaves the
    // zoned one alone, whose own -01:00 makes it 13:00Z.
    options.zoneSeconds = 2 * 3600;
    const auto zoned = fileTimeFromText(u"2024-05-01T12:00:00-0100"_qs);
    const auto plain = fileTimeFromText(u"2024:05:01 12:00:00"_qs);
    ASSERT_TRUE(zoned && plain);
    EXPECT_EQ(utcOf(*zoned, options), noon + 3'600'000);
    EXPECT_EQ(utcOf(*plain, options), noon - 7'200'000);
    // 1:03:12 is 3600 + 180 + 12 = 3792 seconds. It is added after the zone is taken off, and also
    // to an instant that is already UTC and takes no zone.
    options.offsetMs = *parseOffset(u"+1:03:12"_qs);
    EXPECT_EQ(utcOf(*plain, options), noon - 7'200'000 + 3'792'000);
    EXPECT_EQ(utcOf(fileTimeFromInstant(QDateTime::fromMSecsSinceEpoch(noon, Qt::UTC)), options),
              noon + 3'792'000);
}

TEST(TrackMatch, ReadsOffsetsAndZones) {
    // Fields are filled from the right: a single number is seconds and -2:30 is minutes and
    // seconds, with the sign over the whole. Sixty minutes do not carry into the hours, and an
    // empty text is refused, not read as zero.
    const std::pair<const char *, std::optional<qint64>> offsets[] = {
        {"+1:03:12", 3'792'000},   {"-0:00:30", -30'000}, {"45", 45'000},     {"-2:30", -150'000},
        {"1:60:00", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &[text, ms] : offsets)
        EXPECT_EQ(parseOffset(QLatin1String(text)), ms) << text;
    // A zone needs its sign unless it is Z, and a bare number is hours. -0530 is -(5 * 3600 + 30 *
    // 60) = -19800, while fifteen hours lies outside the accepted range.
    const std::pair<const char *, std::optional<int>> zones[] = {
        {"+02:00", 7200}, {"-0530", -19800},        {"Z", 0},
        {"+2", 7200},     {"+15:00", std::nullopt}, {"02:00", std::nullopt},
    };
    for (const auto &[text, seconds] : zones)
        EXPECT_EQ(parseZone(QLatin1String(text)), seconds) << text;
    // The way back from milliseconds to text: one sign in front and no padding of the hours.
    EXPECT_EQ(offsetText(-3'792'000), u"-1:03:12"_qs);
}

TEST(GpxWriter, WritesWaypointsAndTracksThatReadBack) {
    // The ampersand in the name has to be escaped, or the file would be broken XML and could not
    // be read back.
    const std::vector<Waypoint> waypoints{
        {u"a & b.jpg"_qs, {38.7, -9.14, 12.5, 1'714'557'600'000}}};
    const std::vector<NamedTrack> tracks{
        {u"clip.mp4"_qs, {{1, 2, std::nullopt, 1'000}, {1.5, 2.5, 3, 2'000}}}};
    const QByteArray gpx = writeGpx(waypoints, tracks);
    QString error;
    const auto log = readTrackLog(gpx, &error);
    ASSERT_TRUE(log) << error.toStdString();
    // The waypoint is read first, then the two track points in their order, so the indexes below
    // follow the order of writing.
    ASSERT_EQ(log->points.size(), 3u);
    EXPECT_NEAR(log->points[0].latitude, 38.7, 1e-7);
    EXPECT_EQ(log->points[0].altitude, 12.5);
    EXPECT_EQ(log->points[0].time, 1'714'557'600'000);
    EXPECT_EQ(log->points[2].time, 2'000);
    EXPECT_TRUE(gpx.contains("<name>a &amp; b.jpg</name>"));
}
