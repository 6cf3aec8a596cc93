// clipharbor-cli geotag, export-gpx and place-names on photos and videos made at test time,
// read back with exiftool and ffprobe: positions within a metre of the path, files beyond the
// gap untouched and reported, the clock offset and the camera's zone applied.

#include "places/TrackLog.h"
#include "places/TrackMatch.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using testsupport::run;

// The known path: a straight walk from (38.70, -9.14, 10 m) to (38.72, -9.12, 30 m) over twenty
// minutes, logged every minute. Between its points the logged path is the straight line itself.
const QDateTime kStart(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
// The log has one point more than this, 21 in all, because both ends are logged. The value also
// sets the scale of onPath() and, with 30 minutes added, the time of the photo that lies beyond
// the log.
constexpr int kMinutes = 20;

struct PathPoint {
    double latitude, longitude, altitude;
};
// Gives the position at a moment by its share of the walk. At 7 min 25 s, 445 of 1200 s, the share
// is 0.3708 and the result about 38.70742, -9.13258 and 17.4 m. The logs are written from this
// function and the expected positions come from it as well, so the two cannot drift apart. The
// share is not limited to 0..1, so the moment has to lie within the walk.
PathPoint onPath(qint64 utcMs) {
    const double f = double(utcMs - kStart.toMSecsSinceEpoch()) / (kMinutes * 60'000.0);
    return {38.70 + 0.02 * f, -9.14 + 0.02 * f, 10 + 20 * f};
}

// With a UTC time, Qt ends the ISO form with "Z", which the logs, the movie header and the JSON
// checks all rely on.
QString isoTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

QByteArray gpxLog() {
    QByteArray gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                     "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    // The loop includes kMinutes, so the last point lies at the end of the walk and no moment
    // within it falls after the log.
    for (int m = 0; m <= kMinutes; ++m) {
        const qint64 t = kStart.addSecs(m * 60).toMSecsSinceEpoch();
        const PathPoint p = onPath(t);
        // Seven decimals of a degree are about a centimetre, far below the one metre the placement
        // may be off.
        gpx += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>%3</ele><time>%4</time></trkpt>\n")
                   .arg(p.latitude, 0, 'f', 7)
                   .arg(p.longitude, 0, 'f', 7)
                   .arg(p.altitude, 0, 'f', 2)
                   .arg(isoTime(t))
                   .toUtf8();
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

QByteArray kmlLog() {
    // A gx:Track pairs its times and coordinates by position, first with first and so on. Both
    // lists are filled in the same loop, which keeps them equally long and in step.
    QByteArray whens, coords;
    for (int m = 0; m <= kMinutes; ++m) {
        const qint64 t = kStart.addSecs(m * 60).toMSecsSinceEpoch();
        const PathPoint p = onPath(t);
        whens += "<when>" + isoTime(t).toUtf8() + "</when>\n";
        // KML puts the longitude first, the other way round from the GPX attributes above.
        coords += QStringLiteral("<gx:coord>%1 %2 %3</gx:coord>\n")
                      .arg(p.longitude, 0, 'f', 7)
                      .arg(p.latitude, 0, 'f', 7)
                      .arg(p.altitude, 0, 'f', 2)
                      .toUtf8();
    }
    return "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
           "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document><Placemark><gx:Track>\n" +
           whens + coords + "</gx:Track></Placemark></Document></kml>\n";
}

// Frames a body as an NMEA sentence: the checksum is the XOR of the characters between "$" and
// "*", written as two upper-case hex digits. A sum of 10 becomes "0A", as the zero fill keeps the
// width at two.
QByteArray nmeaSentence(const QString &body) {
    unsigned char sum = 0;
    for (const QChar c : body)
        sum ^= static_cast<unsigned char>(c.toLatin1());
    return QStringLiteral("$%1*%2\r\n").arg(body).arg(sum, 2, 16, QChar(u'0')).toUpper().toLatin1();
}

// NMEA writes whole degrees directly followed by minutes. 38.70 with two degree digits gives
// "3842.00000", and -9.14 with three gives "00908.40000". The sign is dropped here, so the caller
// has to add the hemisphere letter.
QString nmeaDegrees(double value, int degreeDigits) {
    const double magnitude = std::fabs(value);
    const int degrees = int(magnitude);
    return QStringLiteral("%1%2")
        .arg(degrees, degreeDigits, 10, QChar(u'0'))
        .arg((magnitude - degrees) * 60, 8, 'f', 5, QChar(u'0'));
}

QByteArray nmeaLog() {
    QByteArray log;
    for (int m = 0; m <= kMinutes; ++m) {
        const QDateTime t = kStart.addSecs(m * 60);
        const PathPoint p = onPath(t.toMSecsSinceEpoch());
        const QString time = t.toString(u"HHmmss.00"_qs);
        // The letters are fixed to N and W because the whole walk has positive latitudes and
        // negative longitudes. A path across the equator or the zero meridian would need them
        // worked out.
        const QString lat = nmeaDegrees(p.latitude, 2) + u",N"_qs;
        const QString lon = nmeaDegrees(p.longitude, 3) + u",W"_qs;
        // Each point takes two sentences with the same time: RMC carries the date but no altitude,
        // GGA the altitude but no date.
        log += nmeaSentence(QStringLiteral("GPRMC,%1,A,%2,%3,1.0,45.0,%4,,,A")
                                .arg(time, lat, lon, t.toString(u"ddMMyy"_qs)));
        log += nmeaSentence(QStringLiteral("GPGGA,%1,%2,%3,1,09,0.9,%4,M,0.0,M,,")
                                .arg(time, lat, lon)
                                .arg(p.altitude, 0, 'f', 2));
    }
    return log;
}

// True when all bytes were accepted. The file closes as the function returns, so the program
// started afterwards finds the complete content.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// With -n the values are plain numbers, and -G1 puts the group before each tag name, as in
// "GPS:GPSAltitude". exiftool returns an array with one object per file. If it gives nothing
// readable, the result is an empty object and the checks on its tags fail.
QJsonObject exiftoolTags(const QString &path) {
    const auto r = run(u"exiftool"_qs, {u"-j"_qs, u"-n"_qs, u"-G1"_qs, path});
    const auto array = QJsonDocument::fromJson(r.out).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

// The output format leaves out section wrappers and key names, so what remains after trimming is
// the bare value, or an empty text when the tag is absent.
QString ffprobeTag(const QString &path, const QString &tag) {
    const auto r =
        run(u"ffprobe"_qs, {u"-v"_qs, u"error"_qs, u"-show_entries"_qs, u"format_tags="_qs + tag,
                            u"-of"_qs, u"default=nw=1:nk=1"_qs, path});
    return QString::fromUtf8(r.out).trimmed();
}

// A tolerance in metres counts the same in each direction, while a degree of longitude at this
// latitude is shorter than a degree of latitude.
double metresBetween(double lat1, double lon1, double lat2, double lon2) {
    return places::distanceMetres(lat1, lon1, lat2, lon2);
}

// Runs the real command line program as a separate process on files made in a temporary folder,
// with sources in one subfolder and results in another.
class GeotagCli : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping within SetUp() also keeps the test body from running, so the tests may use
        // these tools without asking again.
        if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs) ||
            !testsupport::haveTool(u"ffprobe"_qs))
            GTEST_SKIP() << "needs ffmpeg, ffprobe and exiftool";
        ASSERT_TRUE(dir.isValid());
        in = dir.filePath(u"in"_qs);
        // Just the path: the folder is not created here, so the tests that expect no output can
        // tell that nothing was written.
        storage = dir.filePath(u"out"_qs);
        QDir().mkpath(in);
    }
    // exiftool keeps a backup with "_original" added to the name unless told to overwrite; the
    // option leaves one file per photo in the source folder.
    QString photo(const QString &name, const QStringList &tags) {
        const QString path = testsupport::makePictureIn(in, name);
        EXPECT_FALSE(path.isEmpty());
        const auto r = run(u"exiftool"_qs, QStringList{u"-q"_qs, u"-overwrite_original"_qs} + tags +
                                               QStringList{path});
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return path;
    }
    // The extra arguments are how the tests set metadata such as creation_time or location on the
    // clip. The fifth of a second keeps it quick to make, as its pictures do not matter here.
    QString video(const QString &name, const QStringList &extra) {
        testsupport::ClipShape shape;
        shape.seconds = 0.2;
        const QString path = testsupport::makeClipIn(shape, in, name, extra);
        EXPECT_FALSE(path.isEmpty());
        return path;
    }
    // The storage folder is given in each call, ahead of the command, so results cannot end up in
    // the default location of the user who runs the tests.
    testsupport::RunResult cli(const QStringList &arguments) {
        return run(testsupport::cliPath(), QStringList{u"--storage"_qs, storage} + arguments);
    }

    QTemporaryDir dir;
    QString in, storage;
};

// Each file's true moment, with the camera 1 min 30 s behind in a +02:00 zone.
struct TaggedFile {
    const char *name;
    int secondsAfterStart; // the true moment
};

TEST_F(GeotagCli, PlacesPhotosAndVideosOnEveryLogFormatWithinAMetre) {
    const qint64 start = kStart.toMSecsSinceEpoch();
    // The same 90 s that --offset +0:01:30 gives back below; the two have to be changed together.
    const qint64 behind = 90'000;
    // Turns a true moment into the digits on the camera's display. The photo at 7 min 25 s was
    // truly taken at 09:07:25 UTC, and the camera shows 11:05:55. UTC is named here just so that
    // Qt prints the digits without shifting them again.
    const auto cameraWallClock = [&](int seconds) {
        // The camera shows local time (+02:00), 90 s behind the true time.
        return QDateTime::fromMSecsSinceEpoch(start + seconds * 1000LL - behind + 7'200'000,
                                              Qt::UTC);
    };
    // Three moments lie between two logged minutes, so a program that took the nearest point
    // instead of interpolating would be off by more than a metre. The fourth is 30 minutes after
    // the last point, at 09:50 UTC.
    const int photoAt = 7 * 60 + 25, zonedAt = 12 * 60 + 40, headerAt = 3 * 60 + 5,
              farAt = kMinutes * 60 + 30 * 60;
    const QString plain =
        photo(u"plain.jpg"_qs, {u"-DateTimeOriginal="_qs +
                                cameraWallClock(photoAt).toString(u"yyyy:MM:dd HH:mm:ss"_qs)});
    // An offset time of its own wins over the zone option: -01:00 here.
    const QDateTime zonedWall =
        QDateTime::fromMSecsSinceEpoch(start + zonedAt * 1000LL - behind - 3'600'000, Qt::UTC);
    // Truly taken at 09:12:40 UTC, shown by this camera as 08:11:10. If --zone +02:00 were applied
    // to it instead, the moment would come out as 06:12:40, long before the log begins, and the
    // photo would not be placed.
    const QString zoned = photo(
        u"zoned.jpg"_qs, {u"-DateTimeOriginal="_qs + zonedWall.toString(u"yyyy:MM:dd HH:mm:ss"_qs),
                          u"-OffsetTimeOriginal=-01:00"_qs});
    const QString far =
        photo(u"far.jpg"_qs, {u"-DateTimeOriginal="_qs +
                              cameraWallClock(farAt).toString(u"yyyy:MM:dd HH:mm:ss"_qs)});
    // The movie header's time is UTC: the zone does not apply, the offset does.
    const QString clip =
        video(u"clip.mp4"_qs, {u"-metadata"_qs, u"creation_time="_qs +
                                                    QDateTime::fromMSecsSinceEpoch(
                                                        start + headerAt * 1000LL - behind, Qt::UTC)
                                                        .toString(Qt::ISODate)});
    struct Expected {
        QString path;
        int at;
    };
    // far.jpg is left out, since it is expected to fail; it is checked apart from these.
    const Expected placed[] = {{plain, photoAt}, {zoned, zonedAt}, {clip, headerAt}};

    const std::pair<const char *, QByteArray> logs[] = {
        {"walk.gpx", gpxLog()}, {"walk.kml", kmlLog()}, {"walk.nmea", nmeaLog()}};
    for (const auto &[logName, bytes] : logs) {
        SCOPED_TRACE(logName);
        // Each log starts with an empty storage folder. Otherwise the results of the log before
        // would satisfy the existence checks, or push the new ones to numbered names.
        QDir(storage).removeRecursively();
        const QString log = dir.filePath(QLatin1String(logName));
        ASSERT_TRUE(writeFile(log, bytes));
        const auto r = cli({u"geotag"_qs, u"--track"_qs, log, u"--offset"_qs, u"+0:01:30"_qs,
                            u"--zone"_qs, u"+02:00"_qs, plain, zoned, far, clip});
        // One file that cannot be placed makes the exit code 1, but the others are still written,
        // as the checks below show.
        EXPECT_EQ(r.exitCode, 1) << r.out.constData() << r.err.constData();
        EXPECT_TRUE(r.out.contains("far.jpg failed: not placed: ")) << r.out.constData();
        EXPECT_FALSE(QFile::exists(QDir(storage).filePath(u"far.jpg"_qs)));

        for (const Expected &e : placed) {
            const QString name = QFileInfo(e.path).fileName();
            SCOPED_TRACE(name.toStdString());
            // The expected position belongs to the true moment, not to the time stored in the
            // file.
            const PathPoint want = onPath(start + e.at * 1000LL);
            const QString output = QDir(storage).filePath(name);
            ASSERT_TRUE(QFile::exists(output)) << r.out.constData();
            if (name.endsWith(u".jpg")) {
                const QJsonObject tags = exiftoolTags(output);
                // exiftool's Composite values join the magnitude with its hemisphere letter, so
                // the western longitude comes out negative like the expected one. The plain GPS
                // tags would lack the sign.
                EXPECT_LT(metresBetween(tags[u"Composite:GPSLatitude"_qs].toDouble(),
                                        tags[u"Composite:GPSLongitude"_qs].toDouble(),
                                        want.latitude, want.longitude),
                          1.0);
                EXPECT_NEAR(tags[u"GPS:GPSAltitude"_qs].toDouble(), want.altitude, 0.5);
                // The GPS stamps hold the corrected moment in UTC: 09:07:25 for plain.jpg,
                // although its own date says 11:05:55.
                const QDateTime utc =
                    QDateTime::fromMSecsSinceEpoch(start + e.at * 1000LL, Qt::UTC);
                EXPECT_EQ(tags[u"GPS:GPSDateStamp"_qs].toString(), utc.toString(u"yyyy:MM:dd"_qs));
                EXPECT_EQ(tags[u"GPS:GPSTimeStamp"_qs].toString(), utc.toString(u"HH:mm:ss"_qs));
            } else {
                const QString iso = ffprobeTag(output, u"com.apple.quicktime.location.ISO6709"_qs);
                double lat = 0, lon = 0, alt = 0;
                // ISO 6709 runs the numbers together, each with its sign. The next sign ends a
                // number, so three plain conversions split the text, and a count of 3 shows that
                // the altitude is present too.
                ASSERT_EQ(std::sscanf(iso.toLatin1().constData(), "%lf%lf%lf", &lat, &lon, &alt), 3)
                    << iso.toStdString();
                EXPECT_LT(metresBetween(lat, lon, want.latitude, want.longitude), 1.0);
                EXPECT_NEAR(alt, want.altitude, 0.5);
                const QString keys = exiftoolTags(output)[u"Keys:GPSCoordinates"_qs].toString();
                // Compares the first six characters, which is the latitude to three decimals:
                // 38.70308 gives "38.703". This tells that both places in the file hold the same
                // position without depending on how many digits exiftool prints.
                EXPECT_TRUE(keys.startsWith(QString::number(lat, 'f', 4).left(6)))
                    << keys.toStdString();
            }
        }
    }
}

// The clip's header time is 09:00:30 UTC, midway between two logged minutes, 30 s from each. The
// share of the walk is 30/1200 = 0.025, which gives 38.7005, -9.1395 and 10.5 m, the numbers the
// text form of the preview shows.
TEST_F(GeotagCli, DryRunPrintsThePreviewAndWritesNothing) {
    const qint64 start = kStart.toMSecsSinceEpoch();
    const QString clip =
        video(u"clip.mov"_qs, {u"-metadata"_qs, u"creation_time="_qs + isoTime(start + 30'000)});
    const QString log = dir.filePath(u"walk.gpx"_qs);
    ASSERT_TRUE(writeFile(log, gpxLog()));
    const auto r = cli({u"--json"_qs, u"geotag"_qs, u"--dry-run"_qs, u"--track"_qs, log, clip});
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(doc[u"trackPoints"_qs].toInt(), kMinutes + 1);
    const QJsonObject row = doc[u"files"_qs].toArray().first().toObject();
    EXPECT_TRUE(row[u"placed"_qs].toBool());
    EXPECT_EQ(row[u"time"_qs].toString(), isoTime(start + 30'000));
    EXPECT_EQ(row[u"timeSource"_qs].toString(), u"movie header"_qs);
    EXPECT_EQ(row[u"gapSeconds"_qs].toDouble(), 30);
    const PathPoint want = onPath(start + 30'000);
    EXPECT_NEAR(row[u"latitude"_qs].toDouble(), want.latitude, 1e-7);
    // The storage folder may be missing or empty; both mean that the dry run wrote nothing.
    EXPECT_FALSE(QDir(storage).exists() && !QDir(storage).isEmpty());

    const auto text = cli({u"geotag"_qs, u"--dry-run"_qs, u"--track"_qs, log, clip});
    EXPECT_TRUE(text.out.contains("(movie header)\t38.700500, -9.139500\t10.5 m\t30 s\t"))
        << text.out.constData();

    // The true time of one file gives the offset for all: this clip was taken 5 min later.
    const auto synced = cli({u"--json"_qs, u"geotag"_qs, u"--dry-run"_qs, u"--track"_qs, log,
                             u"--true-time"_qs, clip + u"=2024-05-01T11:05:30+02:00"_qs, clip});
    EXPECT_EQ(synced.exitCode, 0) << synced.err.constData();
    const QJsonObject syncedDoc = QJsonDocument::fromJson(synced.out).object();
    // 11:05:30+02:00 is 09:05:30 UTC, and the header says 09:00:30, so the clock was 5 minutes
    // behind. Added to the clip's 30 s this gives the 330 s after the start that are expected
    // below.
    EXPECT_EQ(syncedDoc[u"offset"_qs].toString(), u"+0:05:00"_qs);
    EXPECT_EQ(syncedDoc[u"files"_qs].toArray().first().toObject()[u"time"_qs].toString(),
              isoTime(start + 330'000));
}

TEST_F(GeotagCli, PhotosOfOneNameFromTwoFoldersGetACopyEach) {
    const QString log = dir.filePath(u"walk.gpx"_qs);
    ASSERT_TRUE(writeFile(log, gpxLog()));
    QStringList sources;
    // Two minutes and twelve minutes lie 0.01 degrees of latitude apart, 38.702 against 38.712, so
    // the position tells which photo an output was made from.
    for (const auto &[folder, minute] : {std::pair{"100CARD", 2}, std::pair{"101CARD", 12}}) {
        QDir(in).mkpath(QLatin1String(folder));
        const QString path = testsupport::makePictureIn(QDir(in).filePath(QLatin1String(folder)),
                                                        u"IMG_0001.jpg"_qs);
        ASSERT_FALSE(path.isEmpty());
        // The time is written as UTC digits without a zone of its own, which is why the command
        // below passes --zone Z.
        ASSERT_EQ(run(u"exiftool"_qs,
                      {u"-q"_qs, u"-overwrite_original"_qs,
                       u"-DateTimeOriginal="_qs +
                           kStart.addSecs(minute * 60).toString(u"yyyy:MM:dd HH:mm:ss"_qs),
                       path})
                      .exitCode,
                  0);
        sources << path;
    }
    // The folder stands for the photos under it.
    const auto r = cli({u"geotag"_qs, u"--track"_qs, log, u"--zone"_qs, u"Z"_qs, in});
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    // The photo from 100CARD comes first and keeps the plain name, the one from 101CARD gets the
    // number. Neither may overwrite the other.
    const QStringList outputs{QDir(storage).filePath(u"IMG_0001.jpg"_qs),
                              QDir(storage).filePath(u"IMG_0001 2.jpg"_qs)};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject tags = exiftoolTags(outputs[i]);
        const PathPoint want = onPath(kStart.addSecs((i == 0 ? 2 : 12) * 60).toMSecsSinceEpoch());
        // The tolerance is about a metre of latitude, far less than the distance between the two
        // photos, so swapped outputs would fail.
        EXPECT_NEAR(tags[u"Composite:GPSLatitude"_qs].toDouble(), want.latitude, 1e-5)
            << outputs[i].toStdString();
    }
}

// Wrong input has to be caught before the work begins: exit code 2, a message naming the cause,
// and nothing in the storage folder.
TEST_F(GeotagCli, RefusesBadLogsAndOptionsAsUsageErrors) {
    const QString clip = video(u"clip.mp4"_qs, {});
    const QString broken = dir.filePath(u"broken.gpx"_qs);
    ASSERT_TRUE(writeFile(broken, "<gpx>\n<trk><trkpt lat=\"x\" lon=\"2\"/></trk></gpx>"));
    const QString untimed = dir.filePath(u"route.gpx"_qs);
    // Well-formed and with a usable position, but a planned route carries no times, so there is
    // nothing to match the files against.
    ASSERT_TRUE(writeFile(untimed, "<gpx><rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>"));
    // The rows for --offset and --zone use the broken log as well, yet expect the message about
    // the option: option values have to be checked before the log is read. "1:75" fails on its 75
    // seconds, "+25:00" on its hours.
    const struct {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{u"geotag"_qs, u"--track"_qs, broken, clip}, "broken.gpx: line 2: <trkpt> has no valid"},
        {{u"geotag"_qs, u"--track"_qs, untimed, clip}, "route.gpx has no times"},
        {{u"geotag"_qs, u"--track"_qs, broken, u"--offset"_qs, u"1:75"_qs, clip}, "--offset takes"},
        {{u"geotag"_qs, u"--track"_qs, broken, u"--zone"_qs, u"+25:00"_qs, clip}, "--zone takes"},
        {{u"geotag"_qs, clip}, "geotag needs --track FILE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const auto r = cli(c.arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.constData();
    }
    EXPECT_TRUE(QDir(storage).isEmpty());
}

TEST_F(GeotagCli, ExportsThePositionsOfPhotosAndVideosAsGpx) {
    // 10:00 in a +01:00 zone is 09:00 UTC, the time the exported point has to carry.
    const QString located =
        photo(u"located.jpg"_qs,
              {u"-GPSLatitude=38.7"_qs, u"-GPSLatitudeRef=N"_qs, u"-GPSLongitude=9.14"_qs,
               u"-GPSLongitudeRef=W"_qs, u"-DateTimeOriginal=2024:05:01 10:00:00"_qs,
               u"-OffsetTimeOriginal=+01:00"_qs});
    // The clip carries its position in the ISO 6709 form, latitude then longitude, and has no
    // altitude.
    const QString clip =
        video(u"clip.mp4"_qs, {u"-metadata"_qs, u"location=+42.0470-008.6440/"_qs});
    const QString nowhere = photo(u"nowhere.jpg"_qs, {});
    const auto r = cli({u"export-gpx"_qs, located, clip, nowhere});
    // A file without a position is named in the output but does not count as a failure, unlike a
    // file that geotag cannot place.
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("nowhere.jpg: no position"));
    QFile gpx(QDir(storage).filePath(u"Positions.gpx"_qs));
    ASSERT_TRUE(gpx.open(QIODevice::ReadOnly));
    QString error;
    // Reading the result with the program's own log reader also shows that an exported file can
    // serve as a track again.
    const auto log = places::readTrackLog(gpx.readAll(), &error);
    ASSERT_TRUE(log) << error.toStdString();
    // Two of the three files have a position; a third point would mean that nowhere.jpg was
    // exported with a made-up one.
    ASSERT_EQ(log->points.size(), 2u);
    // The points may come in either order, so each is recognised by its latitude. The flag makes
    // sure that the photo's checks were reached.
    bool sawPhoto = false;
    for (const auto &p : log->points) {
        if (std::fabs(p.latitude - 38.7) < 1e-6) {
            sawPhoto = true;
            EXPECT_NEAR(p.longitude, -9.14, 1e-6);
            EXPECT_EQ(p.time,
                      QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch());
        } else {
            EXPECT_NEAR(p.latitude, 42.047, 1e-6);
            EXPECT_NEAR(p.longitude, -8.644, 1e-6);
        }
    }
    EXPECT_TRUE(sawPhoto);
}

} // namespace
