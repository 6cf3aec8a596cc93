// The staged writer of edited photo properties: metadata only (exiftool sees the same picture
// data), verified before it is renamed into place, sources untouched, unwritable types refused.
#include "photo/PhotoWriter.h"
#include "photo/PhotoDates.h"
#include "photo/PhotoGps.h"
#include "photo/PhotoStrip.h"
#include "platform/StagedFile.h"
#include "platform/image/ImageSource.h"
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace photofixtures;

// Runs the writers of edited, geotagged and stripped photos on pictures made at test time, then
// checks the results with exiftool and with file hashes. Each test gets a temporary folder of its
// own: source() makes the input at its top and results go to its "out" subfolder, so leftovers()
// lists what the writes left there and not the input. The Artist and the southern latitude that
// source() puts in are the values later looked for to show that unedited properties survive.
// source() returns an empty string for a format that cannot be made here, so tests check its
// result before they use it.
class PhotoWriter : public ::testing::Test {
protected:
    // Static because GoogleTest calls it once for the whole suite, before the first fixture object
    // exists.
    static void SetUpTestSuite() { image::initialize(); }
    // A fatal failure in here keeps GoogleTest from running the test body, so the tests need not
    // check the folder again.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("out"));
    }
    // An empty result means that the format cannot be made on this machine; the caller decides
    // whether that fails or skips the test. The EXPECT checks do not end the function, because
    // ASSERT cannot be used in one that returns a value.
    QString source(const QString &extension) {
        QString why;
        if (!canMake(extension, &why))
            return {};
        const QString path = dir.filePath(QStringLiteral("source.") + extension);
        EXPECT_TRUE(makePicture(path));
        // EXIF keeps a position as a magnitude and a hemisphere letter, so 33.86 with "S" stands
        // for -33.86. Tests read the two back separately.
        EXPECT_TRUE(exiftoolWrite(path, {QStringLiteral("-Artist=Ann"),
                                         QStringLiteral("-GPSLatitude=33.86"),
                                         QStringLiteral("-GPSLatitudeRef=S")}));
        return path;
    }
    // Gives a path and creates nothing. The base name is that of the source, so a writer that
    // picks its own name in "out" can be checked against it.
    QString output(const QString &extension) const {
        return dir.filePath(QStringLiteral("out/source.") + extension);
    }
    // QDir leaves hidden files out unless asked; with the Hidden filter a staged copy under a dot
    // name would show up too.
    QStringList leftovers() const {
        return QDir(dir.filePath(QStringLiteral("out")))
            .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Deletes the folder and its content when the fixture object goes, which happens after each
    // test.
    QTemporaryDir dir;
};

// The shape each edit takes: the outer key is a group in braces, the inner map holds property
// names and their new values. A valid edit by itself, so where a test expects it to be refused,
// the cause has to be the path or the format.
const QVariantMap kDescription{
    {QStringLiteral("{TIFF}"),
     QVariantMap{{QStringLiteral("ImageDescription"), QStringLiteral("Edited here")}}}};

TEST_F(PhotoWriter, WritesOnlyMetadataIntoEveryWritableFormat) {
    for (const char *format : {"jpg", "png", "tif", "webp"}) {
        const QString extension = QString::fromLatin1(format);
        const QString in = source(extension);
        ASSERT_FALSE(in.isEmpty()) << "convert and exiftool are needed";
        // Two hashes with two jobs: the file hash covers each byte of the source and shows that it
        // was left alone, the picture hash must be the same in source and output although their
        // metadata differ.
        const QByteArray sourceHash = testsupport::fileHash(in);
        const QByteArray pictureHash = pictureDataHash(in);
        // Without this check, two failed hash calls would give two empty values, and the
        // comparison further down would pass.
        ASSERT_FALSE(pictureHash.isEmpty()) << format;

        const photo::PhotoWriteResult result =
            photo::writeEditedPhoto(in, output(extension), kDescription);
        ASSERT_TRUE(result.ok) << format << ": " << result.error.toStdString();
        // exiftool serves as an independent reader, so a mistake shared by the program's own
        // reader and writer cannot hide here.
        const QJsonObject oracle = exiftoolRead(output(extension));
        EXPECT_EQ(oracle.value(QStringLiteral("IFD0:ImageDescription")).toString(), u"Edited here")
            << format;
        // What was not edited stays.
        EXPECT_EQ(oracle.value(QStringLiteral("IFD0:Artist")).toString(), u"Ann") << format;
        EXPECT_EQ(oracle.value(QStringLiteral("GPS:GPSLatitudeRef")).toString(), u"S") << format;
        EXPECT_EQ(pictureDataHash(output(extension)), pictureHash) << format;
        EXPECT_EQ(testsupport::fileHash(in), sourceHash) << format;
        // Only the finished outputs, no staged copy, are left in the folder.
        for (const QString &name : leftovers())
            EXPECT_TRUE(name.startsWith(u"source.")) << name.toStdString();
    }
}

// Both edits start from the same source and go to the same output path, so the second result
// replaces the first and holds nothing of the moved position.
TEST_F(PhotoWriter, WritesGpsPositionsAsRationalsAndDropsWholeGroups) {
    const QString in = source(QStringLiteral("jpg"));
    ASSERT_FALSE(in.isEmpty());
    const QString out = output(QStringLiteral("jpg"));
    // Inside the group the names have no "GPS" prefix: "Longitude" here is read back as
    // GPS:GPSLongitude. The value is the magnitude, with "W" beside it for the sign.
    const QVariantMap move{
        {QStringLiteral("{GPS}"),
         QVariantMap{{QStringLiteral("Longitude"), 70.6506},
                     {QStringLiteral("LongitudeRef"), QStringLiteral("W")},
                     {QStringLiteral("TimeStamp"), QStringLiteral("08:09:10")}}}};
    const photo::PhotoWriteResult moved = photo::writeEditedPhoto(in, out, move);
    ASSERT_TRUE(moved.ok) << moved.error.toStdString();
    QJsonObject oracle = exiftoolRead(out);
    // EXIF holds a coordinate as degree, minute and second fractions, here 70° 39' 2.16", so the
    // reading may differ in the last digits. The tolerance of 1e-5 degrees is about one metre.
    EXPECT_NEAR(oracle.value(QStringLiteral("GPS:GPSLongitude")).toDouble(), 70.6506, 1e-5);
    EXPECT_EQ(oracle.value(QStringLiteral("GPS:GPSLongitudeRef")).toString(), u"W");
    EXPECT_EQ(oracle.value(QStringLiteral("GPS:GPSTimeStamp")).toString(), u"08:09:10");
    // The edit did not name the latitude. That it is still there shows that a group is merged
    // property by property, not replaced as a whole.
    EXPECT_NEAR(oracle.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 33.86, 1e-6);

    // An invalid QVariant in place of the inner map asks for the removal of the whole group, in
    // contrast to the merge above.
    ASSERT_TRUE(photo::writeEditedPhoto(in, out, {{QStringLiteral("{GPS}"), QVariant()}}).ok);
    oracle = exiftoolRead(out);
    EXPECT_FALSE(oracle.contains(QStringLiteral("GPS:GPSLatitude")));
    // A property of another group has to survive the removal of {GPS}.
    EXPECT_EQ(oracle.value(QStringLiteral("IFD0:Artist")).toString(), u"Ann");
}

// Each case pairs a request with a piece of text that its error must contain, so a refusal for
// some other reason does not pass.
TEST_F(PhotoWriter, RefusesWhatItCannotWriteAndLeavesNoFile) {
    const QString jpeg = source(QStringLiteral("jpg"));
    ASSERT_FALSE(jpeg.isEmpty());
    // The first three rows fail because of the edit: a name the group does not know, a group that
    // cannot be written, a value that does not parse as a time. The last has a valid edit and
    // fails because source and output are one file.
    const struct {
        const char *name;
        QString source;
        QVariantMap edit;
        const char *reason;
    } cases[] = {
        {"unknown property",
         jpeg,
         {{QStringLiteral("{TIFF}"), QVariantMap{{QStringLiteral("NoSuchTag"), 1}}}},
         "NoSuchTag"},
        {"read-only group",
         jpeg,
         {{QStringLiteral("{MakerCanon}"), QVariantMap{{QStringLiteral("OwnerName"), 1}}}},
         "{MakerCanon}"},
        {"a time that is none",
         jpeg,
         {{QStringLiteral("{GPS}"),
           QVariantMap{{QStringLiteral("TimeStamp"), QStringLiteral("soon")}}}},
         "HH:MM:SS"},
        {"the source itself", jpeg, kDescription, "source"},
    };
    for (const auto &c : cases) {
        // Comparing through QString compares the text; comparing two char pointers with == would
        // compare addresses. The chosen row gets the source's own path as its output.
        const QString out =
            QString(c.name) == u"the source itself" ? jpeg : output(QStringLiteral("jpg"));
        // Matters most for the last row, where the refused output path is the source: a write that
        // went ahead would change this hash.
        const QByteArray before = testsupport::fileHash(jpeg);
        const photo::PhotoWriteResult result = photo::writeEditedPhoto(c.source, out, c.edit);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_TRUE(result.error.contains(QLatin1String(c.reason)))
            << c.name << ": " << result.error.toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << c.name;
        EXPECT_EQ(testsupport::fileHash(jpeg), before) << c.name;
    }
}

// An unwritable format has to come back as a result with ok unset and a readable reason, with
// nothing left in the output folder.
TEST_F(PhotoWriter, HeicIsReportedAsAFailureWithItsReason) {
    const QString in = source(QStringLiteral("heic"));
    // The HEIC encoder is an optional tool, so its absence skips this test, while a missing
    // convert or exiftool fails the tests above.
    if (in.isEmpty())
        GTEST_SKIP() << "heif-enc (libheif-examples) is not installed: no HEIC fixture";
    const photo::PhotoWriteResult result =
        photo::writeEditedPhoto(in, output(QStringLiteral("heic")), kDescription);
    EXPECT_FALSE(result.ok);
    // The search is case-sensitive, so a message that merely quotes the path with its lower-case
    // ".heic" would not do.
    EXPECT_TRUE(result.error.contains(u"HEIC")) << result.error.toStdString();
    EXPECT_TRUE(leftovers().isEmpty());
}

} // namespace

namespace {

// The last argument of writeEachPhoto() decides what happens when a name is already taken in the
// storage folder: true keeps the earlier file and numbers the new one, false lets the new one take
// its place. Results come in the order of the sources, which the index checks rely on.
TEST_F(PhotoWriter, ASecondToolKeepsTheFirstToolsResultUnlessReplacingIsChosen) {
    // A GPS edit, then a removal of GPS over five photos that include the edited one: with
    // earlier results kept, the removal's copy takes "source 2.jpg" and the edit stays.
    const QString in = source(QStringLiteral("jpg"));
    ASSERT_FALSE(in.isEmpty()) << "convert and exiftool are needed";
    const QString storage = dir.filePath(QStringLiteral("out"));
    // The batch function chooses the output path and hands it to the callback, so these two
    // lambdas just bind the values of their tool.
    const auto gps = [](const QString &from, const QString &to) {
        return photo::writeGpsPhoto(from, to, photo::GpsValues{10.0, 20.0});
    };
    const auto strip = [](const QString &from, const QString &to) {
        return photo::writeStrippedPhoto(from, to, image::Removal::Gps);
    };
    auto first = photo::writeEachPhoto({in}, storage, gps, true);
    ASSERT_TRUE(first.front().ok) << first.front().error.toStdString();
    EXPECT_EQ(first.front().output, output(QStringLiteral("jpg")));
    // Taken right after the first run; the later checks compare the file at this same path with it
    // to see whether the edit is still there.
    const QByteArray edited = testsupport::fileHash(first.front().output);

    // The edited photo comes first, so second.front() is the one with the name clash. Four copies,
    // other1.jpg to other4.jpg, bring the list to five.
    QStringList five{in};
    for (int i = 1; i < 5; ++i) {
        const QString other = dir.filePath(QStringLiteral("other%1.jpg").arg(i));
        ASSERT_TRUE(QFile::copy(in, other));
        five << other;
    }
    const auto second = photo::writeEachPhoto(five, storage, strip, true);
    for (const auto &o : second)
        ASSERT_TRUE(o.ok) << o.error.toStdString();
    // "source.jpg" is taken by the GPS edit, so the copy is numbered from 2. other1.jpg below has
    // no earlier result and keeps its plain name.
    EXPECT_EQ(second.front().output, dir.filePath(QStringLiteral("out/source 2.jpg")));
    EXPECT_EQ(testsupport::fileHash(first.front().output), edited);
    EXPECT_EQ(second.at(1).output, dir.filePath(QStringLiteral("out/other1.jpg")));

    // "Replace earlier results": the removal's copy takes the edit's place.
    const auto replaced = photo::writeEachPhoto({in}, storage, strip, false);
    ASSERT_TRUE(replaced.front().ok) << replaced.front().error.toStdString();
    EXPECT_EQ(replaced.front().output, output(QStringLiteral("jpg")));
    // The path is the one of the first run, but it now holds the stripped copy, so its hash has to
    // differ from the edit's.
    EXPECT_NE(testsupport::fileHash(first.front().output), edited);
}

} // namespace

namespace {

TEST_F(PhotoWriter, RationalsAndBlankTextsComeBackAsTheyWereWritten) {
    // Values as a list export holds them (doubles of the file's fractions, texts as they are)
    // are written back as the same fractions: read again, each is exactly the value given.
    struct Case {
        const char *group;
        const char *key;
        QVariant value;
    };
    // 1.0 / 180 has no exact decimal form, so it comes back unchanged only if the writer finds a
    // fraction of the same value. 10/2134 may be stored reduced as 5/1067, since both divide to
    // the same double. -2147483648 is the lowest numerator a signed 32-bit fraction can hold.
    // Three blanks would be lost if texts were trimmed.
    const Case cases[] = {
        {"{Exif}", "ExposureTime", 1.0 / 180},
        {"{Exif}", "FocalLength", 1651.0 / 580},
        {"{Exif}", "ExposureBiasValue", 10.0 / 2134},
        {"{Exif}", "ShutterSpeedValue", -2147483648.0},
        {"{TIFF}", "ImageDescription", QStringLiteral("   ")},
    };
    const QString in = source(QStringLiteral("jpg"));
    ASSERT_FALSE(in.isEmpty()) << "convert and exiftool are needed";
    QVariantMap edit;
    for (const Case &c : cases) {
        // toMap() returns a copy, so the changed group has to be put back into the edit below. For
        // a group not met yet the copy is an empty map, and the four {Exif} rows end up together
        // in one group.
        QVariantMap group = edit.value(QLatin1String(c.group)).toMap();
        group.insert(QLatin1String(c.key), c.value);
        edit.insert(QLatin1String(c.group), group);
    }
    const photo::PhotoWriteResult result =
        photo::writeEditedPhoto(in, output(QStringLiteral("jpg")), edit);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // Read with the program's own reader, because the promise under test is the round trip through
    // its property map.
    const auto written = image::ImageSource::fromFile(output(QStringLiteral("jpg")));
    ASSERT_TRUE(written);
    for (const Case &c : cases) {
        const QVariant read =
            written->properties().value(QLatin1String(c.group)).toMap().value(QLatin1String(c.key));
        // Doubles are compared with EXPECT_EQ and no tolerance: a fraction that is merely close
        // would fail.
        if (c.value.typeId() == QMetaType::Double)
            EXPECT_EQ(read.toDouble(), c.value.toDouble()) << c.key;
        else
            EXPECT_EQ(read.toString(), c.value.toString()) << c.key;
    }
    const QJsonObject tags = exiftoolRead(output(QStringLiteral("jpg")));
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:ImageDescription")).toString(), u"   ");
}

} // namespace

namespace {

// Source and output are the same path in both halves; what decides is whether the file is marked
// as the program's own output.
TEST_F(PhotoWriter, ADownloadInTheStorageLocationIsReplacedByItsEditAndAUsersFileIsNot) {
    const QString fixture = source(QStringLiteral("jpg"));
    ASSERT_FALSE(fixture.isEmpty()) << "convert and exiftool are needed";
    const QString storage = dir.filePath(QStringLiteral("out"));
    // A camera download: written by ClipHarbor into the storage location, and so marked.
    StagedFile staged;
    QString error;
    // The staged copy is created in the storage folder itself, filled, and then committed under
    // its final name. The steps need this order, and each one reports through the same error text.
    ASSERT_TRUE(staged.create(storage, QStringLiteral(".jpg"), &error)) << error.toStdString();
    ASSERT_TRUE(staged.copyFrom(fixture, &error)) << error.toStdString();
    const QString download = QDir(storage).filePath(QStringLiteral("IMG_1019.JPG"));
    ASSERT_TRUE(staged.commit(download, StagedFile::Existing::Keep, &error)) << error.toStdString();
    // The mark lives in an extended attribute. Where the file system drops it, the download looks
    // like a user's file and the rest of the test would have no meaning.
    if (!StagedFiles::isOwnOutput(download))
        GTEST_SKIP() << "this file system keeps no extended attributes";

    const auto edited = photo::writeGpsPhoto(download, download, photo::GpsValues{10.0, 20.0});
    ASSERT_TRUE(edited.ok) << edited.error.toStdString();
    const QJsonObject tags = exiftoolRead(download);
    EXPECT_DOUBLE_EQ(tags.value(QStringLiteral("GPS:GPSLatitude")).toDouble(), 10.0);
    EXPECT_EQ(tags.value(QStringLiteral("IFD0:Artist")).toString(), u"Ann");
    // The replacement has to carry the mark as well, or the next edit would take the file for the
    // user's own.
    EXPECT_TRUE(StagedFiles::isOwnOutput(download));
    // An exact list: neither a staged copy nor a numbered second file may be left beside the
    // download.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("IMG_1019.JPG")});

    // The user's own file in the same place is refused and stays as it was.
    const QString own = QDir(storage).filePath(QStringLiteral("mine.jpg"));
    // Put there by QFile::copy and not through StagedFile, so it does not count as the program's
    // own output although it lies in the storage location.
    ASSERT_TRUE(QFile::copy(fixture, own));
    const QByteArray before = testsupport::fileHash(own);
    const auto refused = photo::writeGpsPhoto(own, own, photo::GpsValues{10.0, 20.0});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(testsupport::fileHash(own), before);
}

} // namespace
