// clipharbor-cli place-names: the city, region and country of photos' and videos' positions,
// written into copies (a name the file holds kept unless --overwrite), read back with exiftool.

#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::run;

#ifdef CLIPHARBOR_REQUIRE_PLACES_DATA
constexpr bool requirePlaces = true;
#else
constexpr bool requirePlaces = false;
#endif

// Reads a file's tags keyed by group and name, such as "IPTC:City". exiftool prints a JSON array
// with one object per file. If it prints nothing usable the result is an empty object, whose
// lookups give empty strings, so a comparison with an expected name fails instead of crashing.
QJsonObject exiftoolTags(const QString &path) {
    const auto r = run(u"exiftool"_qs, {u"-j"_qs, u"-G1"_qs, path});
    const auto array = QJsonDocument::fromJson(r.out).array();
    return array.isEmpty() ? QJsonObject() : array.first().toObject();
}

// Runs the tool twice on the same photo, which already has a city of its own: first without
// --overwrite, next to a photo at sea and a video, then alone with it.
TEST(PlaceNamesCli, NamesPhotosAndVideosKeepingTheirOwnNamesUnlessOverwriting) {
    if (!QFile::exists(QStringLiteral(CLIPHARBOR_PLACES_DATA_FILE))) {
        if (requirePlaces)
            FAIL() << "no place-name data at " CLIPHARBOR_PLACES_DATA_FILE
                      " (scripts/make-places.sh makes it)";
        GTEST_SKIP() << "no place-name data (scripts/make-places.sh makes it)";
    }
    if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs ffmpeg and exiftool";
    QTemporaryDir dir;
    const QString in = dir.filePath(u"in"_qs), storage = dir.filePath(u"out"_qs);
    // Only the input folder is made here. The storage folder does not exist yet, so the tool has
    // to create it.
    QDir().mkpath(in);
    const QString lisbon = testsupport::makePictureIn(in, u"lisbon.jpg"_qs);
    const QString sea = testsupport::makePictureIn(in, u"sea.jpg"_qs);
    ASSERT_FALSE(lisbon.isEmpty() || sea.isEmpty());
    // The photo gets a city in both IPTC and XMP but no country, so a single run shows that
    // present names are kept and absent ones filled in.
    ASSERT_EQ(run(u"exiftool"_qs,
                  {u"-q"_qs, u"-overwrite_original"_qs, u"-GPSLatitude=38.71"_qs,
                   u"-GPSLatitudeRef=N"_qs, u"-GPSLongitude=9.14"_qs, u"-GPSLongitudeRef=W"_qs,
                   u"-IPTC:City=Home"_qs, u"-XMP-photoshop:City=Home"_qs, lisbon})
                  .exitCode,
              0);
    // 40° N, 40° W is open Atlantic with no place in range, which makes this the file that has to
    // fail.
    ASSERT_EQ(run(u"exiftool"_qs,
                  {u"-q"_qs, u"-overwrite_original"_qs, u"-GPSLatitude=40"_qs,
                   u"-GPSLatitudeRef=N"_qs, u"-GPSLongitude=40"_qs, u"-GPSLongitudeRef=W"_qs, sea})
                  .exitCode,
              0);
    testsupport::ClipShape shape;
    shape.seconds = 0.2;
    const QString tui = testsupport::makeClipIn(
        shape, in, u"tui.mp4"_qs, {u"-metadata"_qs, u"location=+42.0470-008.6440/"_qs});
    ASSERT_FALSE(tui.isEmpty());
    // Taken after exiftool has tagged the photo, so a later difference can only come from the tool
    // under test.
    const QByteArray lisbonBefore = testsupport::fileHash(lisbon);

    const auto named = run(testsupport::cliPath(),
                           {u"--storage"_qs, storage, u"place-names"_qs, lisbon, sea, tui});
    // One failed file is enough for exit code 1, but it does not stop the run: tui.mp4 comes after
    // sea.jpg in the arguments and its copy is still checked below.
    EXPECT_EQ(named.exitCode, 1) << named.out.constData() << named.err.constData();
    EXPECT_TRUE(named.out.contains("sea.jpg failed: no place within 20 km"))
        << named.out.constData();
    EXPECT_FALSE(QFile::exists(QDir(storage).filePath(u"sea.jpg"_qs)));
    EXPECT_EQ(testsupport::fileHash(lisbon), lisbonBefore);

    const QJsonObject photo = exiftoolTags(QDir(storage).filePath(u"lisbon.jpg"_qs));
    // Both cities keep "Home", while the country and its code are added in each of the two
    // schemas.
    const std::pair<const char *, const char *> kept[] = {
        {"IPTC:City", "Home"},
        {"XMP-photoshop:City", "Home"},
        {"IPTC:Country-PrimaryLocationName", "Portugal"},
        {"IPTC:Country-PrimaryLocationCode", "PT"},
        {"XMP-photoshop:Country", "Portugal"},
        {"XMP-iptcCore:CountryCode", "PT"},
    };
    for (const auto &[tag, value] : kept)
        EXPECT_EQ(photo[QLatin1String(tag)].toString(), QString::fromUtf8(value)) << tag;
    const QJsonObject clip = exiftoolTags(QDir(storage).filePath(u"tui.mp4"_qs));
    EXPECT_EQ(clip[u"Keys:LocationName"_qs].toString(), u"Tui, Spain"_qs);
    // The position the name was found by is still the file's own.
    EXPECT_TRUE(clip[u"UserData:LocationInformation"_qs].toString().contains(u"Lat=42.04700"_qs));

    // Removes the first run's copies, so the lisbon.jpg read below can only come from the second
    // run.
    QDir(storage).removeRecursively();
    // The source photo still says "Home", as the hash check showed it unchanged. Finding "Lisbon"
    // in the copy therefore proves that the name was replaced.
    const auto overwritten =
        run(testsupport::cliPath(),
            {u"--storage"_qs, storage, u"place-names"_qs, u"--overwrite"_qs, lisbon});
    EXPECT_EQ(overwritten.exitCode, 0) << overwritten.out.constData();
    const QJsonObject again = exiftoolTags(QDir(storage).filePath(u"lisbon.jpg"_qs));
    EXPECT_EQ(again[u"IPTC:City"_qs].toString(), u"Lisbon"_qs);
    EXPECT_EQ(again[u"XMP-photoshop:City"_qs].toString(), u"Lisbon"_qs);
}

} // namespace
