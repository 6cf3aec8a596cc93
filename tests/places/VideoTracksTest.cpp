// The GPS tracks inside videos: GPMF samples and camm records read from bytes, and a GoPro-style
// MOV made at test time exported as GPX, beside exiftool's reading of the same track.

#include "places/VideoTracks.h"
#include "places/TrackLog.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

using namespace places;

namespace {

// One GPMF entry: key, type, structure size, repeat, data padded to four bytes.
QByteArray klv(const char *key, char type, int structSize, int repeat, const QByteArray &data) {
    // Takes exactly four bytes, since the key has no terminator in the format.
    QByteArray entry(key, 4);
    entry += type;
    entry += char(structSize);
    // The repeat count is 16 bits with the high byte first, so one entry holds at most 65535
    // structures.
    entry += char(repeat >> 8);
    entry += char(repeat & 0xff);
    entry += data;
    // The outer remainder keeps aligned data unpadded: 6 bytes get 2 more, 8 bytes get none. The
    // padding is not counted in the header.
    entry += QByteArray((4 - data.size() % 4) % 4, '\0');
    return entry;
}

// GPMF stores its numbers with the high byte first, whatever the host's order.
QByteArray int32s(std::initializer_list<qint32> values) {
    QByteArray bytes;
    for (const qint32 v : values) {
        char b[4];
        qToBigEndian(v, b);
        bytes.append(b, 4);
    }
    return bytes;
}

struct Position {
    double latitude, longitude, altitude;
};

// A device with a GPS stream: SCAL, GPSF, GPSU and GPS5 of `positions`.
QByteArray gpmfSample(const std::vector<Position> &positions, const char *gpsu, quint32 fix = 3) {
    // Each position becomes five integers: latitude, longitude, altitude and two fields left at
    // zero, 20 bytes in all. Rounding matters because a product such as 38.7001 * 1e7 may land
    // just below the whole number, and a cast alone would cut it down.
    QByteArray gps5;
    for (const Position &p : positions)
        gps5 +=
            int32s({qint32(std::lround(p.latitude * 1e7)), qint32(std::lround(p.longitude * 1e7)),
                    qint32(std::lround(p.altitude * 1000)), 0, 0});
    // SCAL holds one divisor for each of the five GPS5 fields and stands before the data it
    // scales: 38.70 is stored as 387,000,000 and read back by dividing by 10,000,000. The GPSU
    // text must supply 16 bytes, as that many are copied from it.
    const QByteArray stream =
        klv("SCAL", 'l', 4, 5, int32s({10'000'000, 10'000'000, 1000, 1000, 100})) +
        klv("GPSF", 'L', 4, 1, int32s({qint32(fix)})) +
        klv("GPSU", 'U', 16, 1, QByteArray(gpsu, 16)) +
        klv("GPS5", 'l', 20, int(positions.size()), gps5);
    // A nested entry has type zero and structure size 1, so its repeat count is the length of its
    // content in bytes.
    const QByteArray strm = klv("STRM", '\0', 1, int(stream.size()), stream);
    return klv("DEVC", '\0', 1, int(strm.size()), strm);
}

// Even steps of 0.0001 degrees and one metre: each point can be told from its neighbours, and a
// place between two of them is easy to work out.
const std::vector<Position> kWalk{
    {38.70, -9.14, 10}, {38.7001, -9.1399, 11}, {38.7002, -9.1398, 12}, {38.7003, -9.1397, 13}};

qint64 utc(const char *iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

} // namespace

TEST(VideoTracks, ReadsGpmfPositionsSpreadOverTheirSample) {
    QString error;
    // The text reads as year, month, day, hour, minute and second in two digits each, then
    // milliseconds. The sample lasts 1000 ms.
    const auto points = readGpmfSample(gpmfSample(kWalk, "240501090000.000"), 1000, &error);
    ASSERT_TRUE(points) << error.toStdString();
    ASSERT_EQ(points->size(), kWalk.size());
    for (std::size_t i = 0; i < kWalk.size(); ++i) {
        EXPECT_NEAR((*points)[i].latitude, kWalk[i].latitude, 1e-7);
        EXPECT_NEAR((*points)[i].longitude, kWalk[i].longitude, 1e-7);
        EXPECT_NEAR(*(*points)[i].altitude, kWalk[i].altitude, 1e-3);
        // Four positions share the 1000 ms sample, so each one comes 250 ms after the last,
        // starting at the GPSU time.
        EXPECT_EQ((*points)[i].time, utc("2024-05-01T09:00:00Z") + qint64(i) * 250);
    }
    // Without a fix the stream gives nothing; a cut entry is refused.
    const auto noFix = readGpmfSample(gpmfSample(kWalk, "240501090000.000", 0), 1000, &error);
    // No fix is a valid reading with an empty list, unlike the cut sample below, which gives no
    // list at all.
    ASSERT_TRUE(noFix);
    EXPECT_TRUE(noFix->empty());
    // Eight bytes are gone from the end while the outer entry still states its full length.
    EXPECT_FALSE(readGpmfSample(gpmfSample(kWalk, "240501090000.000").chopped(8), 1000, &error));
    EXPECT_TRUE(error.contains(u"does not fit"_qs)) << error.toStdString();
}

TEST(VideoTracks, ReadsCammGpsRecordsInUtc) {
    // Type 6: GPS time (seconds since 1980-01-06, 18 s ahead of UTC), fix, position, altitude.
    QByteArray record(4 + 60, '\0');
    qToLittleEndian<quint16>(6, record.data() + 2);
    // Turns Unix time into GPS time: 315,964,800 is the GPS epoch in Unix seconds, and 18 the leap
    // seconds GPS does not count. The reader has to undo both to arrive at 09:00:00Z.
    const double gpsSeconds = double(utc("2024-05-01T09:00:00Z")) / 1000 - 315'964'800 + 18;
    const double lat = 42.047, lon = -8.644;
    const float alt = 25.5f;
    std::memcpy(record.data() + 4, &gpsSeconds, 8);
    qToLittleEndian<qint32>(3, record.data() + 12);
    std::memcpy(record.data() + 16, &lat, 8);
    std::memcpy(record.data() + 24, &lon, 8);
    // The altitude is a four-byte float, unlike the doubles before it, hence the comparison in
    // float precision below.
    std::memcpy(record.data() + 32, &alt, 4);
    QString error;
    const auto point = readCammSample(record, 0, &error);
    ASSERT_TRUE(point) << error.toStdString();
    EXPECT_EQ(point->time, utc("2024-05-01T09:00:00Z"));
    EXPECT_DOUBLE_EQ(point->latitude, lat);
    EXPECT_DOUBLE_EQ(point->longitude, lon);
    EXPECT_FLOAT_EQ(float(*point->altitude), alt);
    // Motion records (type 2) hold no position; a short record is refused.
    QByteArray motion(16, '\0');
    qToLittleEndian<quint16>(2, motion.data() + 2);
    // An empty result has two meanings, and the error text tells them apart: empty for a record
    // that holds no position, filled for one that cannot be read.
    EXPECT_FALSE(readCammSample(motion, 0, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(readCammSample(record.left(20), 0, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(VideoTracks, ExportGpxCarriesTheTrackAGoProVideoRecords) {
    if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs ffmpeg and exiftool";
    QTemporaryDir dir;
    const QString payload = dir.filePath(u"gpmf.bin"_qs);
    {
        // The block closes the file, so that the whole payload is on disk before ffmpeg reads it.
        QFile file(payload);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gpmfSample(kWalk, "240501090000.000"));
    }
    // The GPMF payload as the clip's data track, tagged as GoPro's cameras tag it.
    const QString clip = dir.filePath(u"GX010001.MOV"_qs);
    ASSERT_TRUE(testsupport::ffmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc=s=64x48:d=0.5"_qs,
                                     u"-f"_qs, u"data"_qs, u"-i"_qs, payload, u"-map"_qs, u"0"_qs,
                                     u"-map"_qs, u"1"_qs, u"-c:v"_qs, u"libx264"_qs, u"-c:d"_qs,
                                     u"copy"_qs, u"-tag:d"_qs, u"gpmd"_qs, clip}));
    const QString storage = dir.filePath(u"out"_qs);
    const auto r = testsupport::run(testsupport::cliPath(),
                                    {u"--storage"_qs, storage, u"export-gpx"_qs, clip});
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    QFile gpx(QDir(storage).filePath(u"Positions.gpx"_qs));
    ASSERT_TRUE(gpx.open(QIODevice::ReadOnly));
    QString error;
    const auto log = readTrackLog(gpx.readAll(), &error);
    ASSERT_TRUE(log) << error.toStdString();
    ASSERT_EQ(log->points.size(), kWalk.size());
    // exiftool's reading of the embedded track is the oracle.
    const auto oracle = testsupport::run(
        u"exiftool"_qs, {u"-ee"_qs, u"-n"_qs, u"-s3"_qs, u"-GPSLatitude"_qs, clip});
    // The options print bare numeric values, one latitude to a line for each embedded position, so
    // the lines pair up with the points by index.
    const QStringList latitudes = QString::fromUtf8(oracle.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(latitudes.size(), qsizetype(kWalk.size())) << oracle.out.constData();
    for (std::size_t i = 0; i < kWalk.size(); ++i)
        EXPECT_NEAR(log->points[i].latitude, latitudes[qsizetype(i)].toDouble(), 1e-7);

    // The clip's track places a photo taken while it was worn; a clip without one is refused.
    const QString photo = testsupport::makePictureIn(dir.path(), u"still.jpg"_qs);
    // 625 ms falls midway between the third position at 500 ms and the fourth at 750 ms. That
    // gives 38.70025, -9.13975 and 12.5 m, with 0.125 s to the nearest point. The photo states no
    // zone, so the command below passes Z.
    ASSERT_EQ(testsupport::run(u"exiftool"_qs, {u"-q"_qs, u"-overwrite_original"_qs,
                                                u"-DateTimeOriginal=2024:05:01 09:00:00"_qs,
                                                u"-SubSecTimeOriginal=625"_qs, photo})
                  .exitCode,
              0);
    const auto placed = testsupport::run(testsupport::cliPath(),
                                         {u"--storage"_qs, storage, u"geotag"_qs, u"--dry-run"_qs,
                                          u"--zone"_qs, u"Z"_qs, u"--track"_qs, clip, photo});
    EXPECT_EQ(placed.exitCode, 0) << placed.out.constData() << placed.err.constData();
    EXPECT_TRUE(placed.out.contains(
        "09:00:00.625Z (original date)\t38.700250, -9.139750\t12.5 m\t0.125 s\t"))
        << placed.out.constData();
    const QString plain = testsupport::makeClipIn({}, dir.path(), u"plain.mp4"_qs);
    const auto refused =
        testsupport::run(testsupport::cliPath(),
                         {u"--storage"_qs, storage, u"geotag"_qs, u"--track"_qs, plain, photo});
    // A track source without positions ends the command with exit code 2, and the message names
    // the file.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("plain.mp4 records no GPS track")) << refused.err.constData();
}
