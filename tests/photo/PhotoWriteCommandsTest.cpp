// clipharbor-cli photo-strip and photo-gps against exiftool: what was asked changed, every
// other tag as it was, the picture data and the source unchanged, bad values refused.
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace photofixtures;

// Tags that describe the file rather than its metadata: where a block lies, which toolkit wrote
// the XMP packet.
bool aboutTheFile(const QString &key) {
    // Rewriting metadata shifts the blocks behind it, so an offset can differ with nothing lost.
    // IFD1:ThumbnailOffset is passed over here, while IFD1:ThumbnailImage, the content it points
    // to, is still compared.
    if (key.endsWith(u"Offset") || key == u"XMP-x:XMPToolkit")
        return true;
    // SourceFile is a key without a group and holds the path, which differs between photo and
    // copy. The other entries end in a colon so that they match a whole group. Composite values
    // are worked out by exiftool from other tags, so they change along with those.
    for (const char *group : {"SourceFile", "File:", "System:", "ExifTool:", "Composite:"})
        if (key.startsWith(QLatin1String(group)))
            return true;
    return false;
}

// One prefix can stand for a whole group ("GPS:"), part of one ("XMP-exif:GPS") or a tag, and a
// tag name also covers longer names that begin with it: "GPS:GPSLatitude" matches
// GPS:GPSLatitudeRef too. An empty list matches nothing.
bool startsWithAny(const QString &key, const QStringList &prefixes) {
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&](const QString &p) { return key.startsWith(p); });
}

// Gives each test its own temporary folder, with a fully tagged photo under in/ and the storage
// location at out/. SetUp records the photo's hash and tags once. Tests compare copies with those
// tags, and TearDown checks the hash after the command has run.
class PhotoWriteCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT or a skip in SetUp keeps the test body from running, but TearDown still
        // runs and has to cope with fields that were never filled.
        ASSERT_TRUE(dir.isValid());
        QString why;
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        photo = dir.filePath(QStringLiteral("in/full.jpg"));
        // The folder must exist before the picture is written into it. Sources stay apart from
        // out/ because a copy keeps the name of its source, here full.jpg.
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        ASSERT_TRUE(makePicture(photo));
        // Placed outside in/, so that a listing of in/ shows the photo alone.
        const QString thumb = dir.filePath(QStringLiteral("thumb.jpg"));
        ASSERT_TRUE(makePicture(thumb, QStringLiteral("green-yellow")));
        // The position and the capture date are each stored twice, in EXIF and in XMP, so the
        // tests can see whether a command treats both places alike. "#=" writes the raw number,
        // "<=" reads the value from a file, and the repeated -Keywords builds a list of two.
        ASSERT_TRUE(
            exiftoolWrite(photo, {QStringLiteral("-Make=Acme"),
                                  QStringLiteral("-Model=Snap 1"),
                                  QStringLiteral("-Artist=Ann"),
                                  QStringLiteral("-Orientation#=6"),
                                  QStringLiteral("-ExifIFD:DateTimeOriginal=2020:02:03 04:05:06"),
                                  QStringLiteral("-ExifIFD:ExposureTime=0.01"),
                                  QStringLiteral("-LensModel=Wide"),
                                  QStringLiteral("-GPSLatitude=48.8584"),
                                  QStringLiteral("-GPSLatitudeRef=N"),
                                  QStringLiteral("-GPSLongitude=2.2945"),
                                  QStringLiteral("-GPSLongitudeRef=E"),
                                  QStringLiteral("-GPSAltitude=35"),
                                  QStringLiteral("-GPSAltitudeRef=0"),
                                  QStringLiteral("-GPSSpeed=12"),
                                  QStringLiteral("-GPSDateStamp=2020:02:03"),
                                  QStringLiteral("-GPSTimeStamp=03:05:06"),
                                  QStringLiteral("-Keywords=one"),
                                  QStringLiteral("-Keywords=two"),
                                  QStringLiteral("-ObjectName=Tower"),
                                  QStringLiteral("-XMP-exif:GPSLatitude=48.8584 N"),
                                  QStringLiteral("-XMP-exif:GPSLongitude=2.2945 E"),
                                  QStringLiteral("-XMP-exif:DateTimeOriginal=2020:02:03 04:05:06"),
                                  QStringLiteral("-XMP-dc:Creator=Ann"),
                                  QStringLiteral("-ThumbnailImage<=") + thumb}));
        // Taken only after the tags are written, since writing them changes the bytes of the file.
        // The hash and the tag snapshot therefore describe the same state.
        sourceHash = testsupport::fileHash(photo);
        before = exiftoolRead(photo);
        // Without a thumbnail, the IFD1 prefix in the strip cases would match nothing and those
        // checks would pass without testing anything.
        ASSERT_TRUE(before.contains(QStringLiteral("IFD1:ThumbnailImage")))
            << "the fixture has no thumbnail";
    }
    void TearDown() override {
        // The hash is empty if SetUp stopped early, and then there is nothing to compare with.
        if (!photo.isEmpty() && !sourceHash.isEmpty()) {
            EXPECT_EQ(testsupport::fileHash(photo), sourceHash) << "the source changed";
        }
    }
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{QStringLiteral("--storage"), out()} + arguments);
    }
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    QStringList written() const {
        // Hidden files are listed so that a leftover temporary file would count as well. A folder
        // that doesn't exist gives an empty list, so "nothing written" holds whether or not out/
        // was created.
        return QDir(out()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
    QString photo;
    QByteArray sourceHash;
    QJsonObject before;
};

struct StripCase {
    // Serves both as the value for --remove and as the label in failure messages.
    const char *what;
    // Tags (exiftool's -G1 keys) that must be gone, and those that must stay as they were.
    QStringList gone;
    // Both lists hold key prefixes. A tag that matches neither is not checked: under "all",
    // IFD0:Model is such a tag.
    QStringList kept;
};

TEST_F(PhotoWriteCommands, StripRemovesWhatWasAskedAndKeepsTheRest) {
    // The XMP-exif group is split in two because removing GPS must take its position and leave its
    // DateTimeOriginal.
    const QString exif = QStringLiteral("ExifIFD:"), gps = QStringLiteral("GPS:"),
                  iptc = QStringLiteral("IPTC:"), ifd0 = QStringLiteral("IFD0:"),
                  thumb = QStringLiteral("IFD1:"), xmpGps = QStringLiteral("XMP-exif:GPS"),
                  xmpExif = QStringLiteral("XMP-exif:DateTimeOriginal"),
                  dc = QStringLiteral("XMP-dc:");
    // Removing "exif" also takes the thumbnail and the XMP date, but leaves IFD0 and GPS. The
    // "all" case names single IFD0 tags instead of the group, because Orientation has to survive.
    // Its "XMP" has no colon, so it matches every XMP group.
    const StripCase cases[] = {
        {"exif", {exif, thumb, xmpExif}, {ifd0, gps, iptc, xmpGps, dc}},
        {"gps", {gps, xmpGps}, {ifd0, exif, iptc, thumb, xmpExif, dc}},
        {"exif-gps", {exif, gps, thumb, xmpGps, xmpExif}, {ifd0, iptc, dc}},
        {"iptc", {iptc}, {ifd0, exif, gps, thumb, xmpGps, xmpExif, dc}},
        {"all",
         {exif, gps, iptc, thumb, QStringLiteral("XMP"), QStringLiteral("IFD0:Make"),
          QStringLiteral("IFD0:Artist")},
         {QStringLiteral("IFD0:Orientation")}},
    };
    for (const StripCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round writes the same file name, so the last copy has to go first; otherwise it
        // would be in the way of the new one or be mistaken for it.
        QDir(out()).removeRecursively();
        const auto r = cli({QStringLiteral("photo-strip"), QStringLiteral("--remove"),
                            QLatin1String(c.what), photo});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString copy = QDir(out()).filePath(QStringLiteral("full.jpg"));
        ASSERT_EQ(written(), QStringList{QStringLiteral("full.jpg")});
        EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), copy);
        const QJsonObject after = exiftoolRead(copy);
        // Tags about the file are not excused here: a thumbnail offset left behind without its
        // thumbnail would fail too.
        for (auto it = after.constBegin(); it != after.constEnd(); ++it)
            EXPECT_FALSE(startsWithAny(it.key(), c.gone)) << it.key().toStdString();
        // Walks the old tags rather than the new ones, so a tag lost from the copy is noticed: its
        // value reads as undefined and differs from the recorded one.
        for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
            if (aboutTheFile(it.key()) || !startsWithAny(it.key(), c.kept))
                continue;
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(pictureDataHash(copy), pictureDataHash(photo));
    }
}

// A minimal ICC profile: the 128-byte header and an empty tag table.
QByteArray iccProfile() {
    // 128 header bytes plus a four-byte tag count make 132. The zero fill leaves that count at 0,
    // which is the empty table.
    QByteArray icc(132, '\0');
    // Overwrites four bytes in place, so the length stays 132.
    const auto put = [&](int at, const char *text) { icc.replace(at, 4, text, 4); };
    icc[2] = 0;
    // The profile starts with its own size as a four-byte big-endian number. 132 fits in the last
    // byte, so the three before it stay 0.
    icc[3] = char(132);
    put(4, "none");
    put(12, "mntr");
    put(16, "RGB ");
    put(20, "XYZ ");
    put(36, "acsp");
    icc[8] = 4; // version 4.0
    return icc;
}

// With -b exiftool prints the raw bytes, so profiles can be compared byte for byte.
QByteArray embeddedProfile(const QString &path) {
    return testsupport::run(QStringLiteral("exiftool"),
                            {QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), path})
        .out;
}

TEST_F(PhotoWriteCommands, StripKeepsThePictureInEveryWritableFormat) {
    const QString iccFile = dir.filePath(QStringLiteral("profile.icc"));
    QFile icc(iccFile);
    ASSERT_TRUE(icc.open(QIODevice::WriteOnly));
    icc.write(iccProfile());
    // Closing flushes the data, which exiftool, a separate process, has to find on disk.
    icc.close();
    for (const char *extension : {"jpg", "png", "tif", "webp"}) {
        SCOPED_TRACE(extension);
        QString why;
        // A format that can't be made here drops out alone, and the others are still tested.
        if (!canMake(QLatin1String(extension), &why))
            continue;
        const QString name = QStringLiteral("shot.") + QLatin1String(extension);
        const QString source = dir.filePath(QStringLiteral("in/") + name);
        ASSERT_TRUE(makePicture(source));
        ASSERT_TRUE(exiftoolWrite(
            source,
            {QStringLiteral("-Make=Acme"), QStringLiteral("-Orientation#=3"),
             QStringLiteral("-ExifIFD:ExposureTime=0.01"), QStringLiteral("-GPSLatitude=10"),
             QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=20"),
             QStringLiteral("-GPSLongitudeRef=E"), QStringLiteral("-ICC_Profile<=") + iccFile}));
        // Makes sure the profile really went in, so that finding it in the copy later means it was
        // kept.
        ASSERT_EQ(embeddedProfile(source), iccProfile());
        const QByteArray sourceFile = testsupport::fileHash(source);
        for (const char *what : {"gps", "all"}) {
            SCOPED_TRACE(what);
            QDir(out()).removeRecursively();
            const auto r = cli({QStringLiteral("photo-strip"), QStringLiteral("--remove"),
                                QLatin1String(what), source});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QString copy = QDir(out()).filePath(name);
            const QJsonObject after = exiftoolRead(copy);
            EXPECT_FALSE(after.contains(QStringLiteral("GPS:GPSLatitude")));
            // Orientation and colour profile decide how the picture looks, so they must survive
            // even "all".
            EXPECT_EQ(after.value(QStringLiteral("IFD0:Orientation")).toInt(), 3);
            EXPECT_EQ(embeddedProfile(copy), iccProfile());
            if (QLatin1String(what) == u"all")
                EXPECT_FALSE(after.contains(QStringLiteral("IFD0:Make")));
            else
                EXPECT_EQ(after.value(QStringLiteral("IFD0:Make")).toString(), u"Acme");
            EXPECT_EQ(pictureDataHash(copy), pictureDataHash(source));
        }
        // TearDown watches only the fixture's photo, so this source needs its own check, made once
        // after both removals.
        EXPECT_EQ(testsupport::fileHash(source), sourceFile);
    }
}

TEST_F(PhotoWriteCommands, StripRefusesThePhotoAsItsOwnTargetAndUnwritableTypes) {
    // The storage location is the photo's own folder.
    auto r = testsupport::run(testsupport::cliPath(),
                              {QStringLiteral("--storage"), QFileInfo(photo).absolutePath(),
                               QStringLiteral("photo-strip"), QStringLiteral("--remove"),
                               QStringLiteral("gps"), photo});
    // Exit code 1 marks a valid request that can't be carried out; malformed options give 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("already in the storage location")) << r.err.toStdString();
    // No second file may appear beside the photo, not even a hidden one. That the photo itself is
    // intact is checked in TearDown.
    EXPECT_EQ(QDir(QFileInfo(photo).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("full.jpg")});

    QString why;
    // Stands after the first half, so those checks have already run when HEIC pictures can't be
    // made.
    if (!canMake(QStringLiteral("heic"), &why))
        GTEST_SKIP() << why.toStdString();
    const QString heic = dir.filePath(QStringLiteral("in/phone.heic"));
    ASSERT_TRUE(makePicture(heic));
    for (const char *what : {"gps", "all"}) {
        r = cli(
            {QStringLiteral("photo-strip"), QStringLiteral("--remove"), QLatin1String(what), heic});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("cannot be written")) << r.err.toStdString();
        EXPECT_TRUE(written().isEmpty());
    }
    // The altitude is a valid one, so the refusal comes from the file type and the code is 1, not
    // 2.
    r = cli({QStringLiteral("photo-gps"), QStringLiteral("--altitude"), QStringLiteral("3"), heic});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(PhotoWriteCommands, GpsWritesSignedValuesAsMagnitudesWithReferences) {
    // A photo without GPS takes a whole new position.
    const QString bare = dir.filePath(QStringLiteral("in/bare.jpg"));
    // The fixture's photo already has a GPS block, so this test needs a picture without one.
    ASSERT_TRUE(makePicture(bare));
    ASSERT_TRUE(exiftoolWrite(bare, {QStringLiteral("-Make=Acme"), QStringLiteral("-Keywords=k")}));
    const QJsonObject bareBefore = exiftoolRead(bare);
    const auto r =
        cli({QStringLiteral("photo-gps"), QStringLiteral("--latitude"), QStringLiteral("-33.86"),
             QStringLiteral("--longitude"), QStringLiteral("151.2"), QStringLiteral("--altitude"),
             QStringLiteral("-5"), QStringLiteral("--date"), QStringLiteral("2019:05:01"),
             QStringLiteral("--time"), QStringLiteral("10:20:30"), bare});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString copy = QDir(out()).filePath(QStringLiteral("bare.jpg"));
    const QJsonObject t = exiftoolRead(copy);
    EXPECT_NEAR(t.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 33.86, 1e-6);
    EXPECT_EQ(t.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), u"S");
    // 151.2 exactly, not the 151.19999695 of single precision.
    EXPECT_NEAR(t.value(QStringLiteral("GPS:GPSLongitude")).toDouble(), 151.2, 1e-9);
    EXPECT_EQ(t.value(QStringLiteral("GPS:GPSLongitudeRef")).toString(), u"E");
    EXPECT_DOUBLE_EQ(t.value(QStringLiteral("GPS:GPSAltitude")).toDouble(), 5.0);
    // EXIF stores altitude without a sign; reference 1 means below sea level, so -5 becomes 5 with
    // 1.
    EXPECT_EQ(t.value(QStringLiteral("GPS:GPSAltitudeRef")).toInt(), 1);
    EXPECT_EQ(t.value(QStringLiteral("GPS:GPSDateStamp")).toString(), u"2019:05:01");
    EXPECT_EQ(t.value(QStringLiteral("GPS:GPSTimeStamp")).toString(), u"10:20:30");
    // Not asked for on the command line: a newly made GPS block must also carry its version.
    EXPECT_EQ(t.value(QStringLiteral("GPS:GPSVersionID")).toString(), u"2 2 0 0");
    // Nothing the photo had of its own is lost; no speed or track is made up.
    for (const char *key : {"IFD0:Make", "IPTC:Keywords"})
        EXPECT_EQ(t.value(QLatin1String(key)), bareBefore.value(QLatin1String(key))) << key;
    EXPECT_FALSE(t.contains(QStringLiteral("GPS:GPSSpeed")));
    EXPECT_FALSE(t.contains(QStringLiteral("GPS:GPSTrack")));
    // The GPS clock is UTC; the copy is dated at that moment.
    EXPECT_EQ(QFileInfo(copy).lastModified().toUTC(),
              QDateTime(QDate(2019, 5, 1), QTime(10, 20, 30), Qt::UTC));
    EXPECT_EQ(pictureDataHash(copy), pictureDataHash(bare));
}

TEST_F(PhotoWriteCommands, GpsChangesOnlyTheGivenEntriesAndItsXmpCopiesFollow) {
    const auto r =
        cli({QStringLiteral("photo-gps"), QStringLiteral("--latitude"), QStringLiteral("-12.5"),
             QStringLiteral("--longitude"), QStringLiteral("-77.25"), photo});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject t = exiftoolRead(QDir(out()).filePath(QStringLiteral("full.jpg")));
    EXPECT_NEAR(t.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 12.5, 1e-9);
    EXPECT_EQ(t.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), u"S");
    EXPECT_EQ(t.value(QStringLiteral("GPS:GPSLongitudeRef")).toString(), u"W");
    // In EXIF the sign moves into the reference letter, but exiftool reports the XMP copy as one
    // signed number: -12.5 here against 12.5 with S above.
    EXPECT_NEAR(t.value(QStringLiteral("XMP-exif:GPSLatitude")).toDouble(), -12.5, 1e-6);
    EXPECT_NEAR(t.value(QStringLiteral("XMP-exif:GPSLongitude")).toDouble(), -77.25, 1e-6);
    // Everything outside these prefixes must equal the snapshot, including the other GPS entries
    // such as altitude, speed and date stamp, and the XMP DateTimeOriginal.
    const QStringList changed = {
        QStringLiteral("GPS:GPSLatitude"), QStringLiteral("GPS:GPSLatitudeRef"),
        QStringLiteral("GPS:GPSLongitude"), QStringLiteral("GPS:GPSLongitudeRef"),
        QStringLiteral("XMP-exif:GPS")};
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (aboutTheFile(it.key()) || startsWithAny(it.key(), changed))
            continue;
        EXPECT_EQ(t.value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(PhotoWriteCommands, BadGpsValuesExitWithUsageAndWriteNothing) {
    // Covers text, trailing text after a number, a latitude beyond 90 and a longitude beyond 180,
    // a latitude without its longitude, placeholders typed literally, month 13, dashes for colons
    // and hour 25. The photo's path is appended to each, so the lone --time has that path where
    // its value would be. The empty list asks for no change at all, which is refused as well.
    const QStringList cases[] = {
        {QStringLiteral("--latitude"), QStringLiteral("abc"), QStringLiteral("--longitude"),
         QStringLiteral("2")},
        {QStringLiteral("--latitude"), QStringLiteral("95"), QStringLiteral("--longitude"),
         QStringLiteral("2")},
        {QStringLiteral("--latitude"), QStringLiteral("12abc"), QStringLiteral("--longitude"),
         QStringLiteral("2")},
        {QStringLiteral("--latitude"), QStringLiteral("1"), QStringLiteral("--longitude"),
         QStringLiteral("180.5")},
        {QStringLiteral("--latitude"), QStringLiteral("1")},
        {QStringLiteral("--altitude"), QStringLiteral("high")},
        {QStringLiteral("--altitude"), QStringLiteral("500000.5")},
        {QStringLiteral("--date"), QStringLiteral("YYYY:MM:DD")},
        {QStringLiteral("--date"), QStringLiteral("2019:13:01")},
        {QStringLiteral("--date"), QStringLiteral("2019-05-01")},
        {QStringLiteral("--time"), QStringLiteral("HH:MM:SS")},
        {QStringLiteral("--time"), QStringLiteral("25:00:00")},
        {QStringLiteral("--time")},
        {},
    };
    for (const QStringList &options : cases) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const auto r = cli(QStringList{QStringLiteral("photo-gps")} + options + QStringList{photo});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        // out/ is not cleared between rounds, because each refused run has to leave it empty.
        EXPECT_TRUE(written().isEmpty());
    }
    // An unknown kind of metadata and a missing --remove are both usage errors; nothing is
    // stripped by default.
    for (const QStringList &options :
         {QStringList{QStringLiteral("--remove"), QStringLiteral("thumbs")}, QStringList{}}) {
        const auto r =
            cli(QStringList{QStringLiteral("photo-strip")} + options + QStringList{photo});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(written().isEmpty());
    }
}

} // namespace
