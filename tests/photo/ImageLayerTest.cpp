// The image properties layer against exiftool: the key mapping of every group on JPEG, PNG,
// TIFF, WebP and HEIC files, GPS positions and their references, and files that are no pictures.
#include "photo/PhotoFields.h"
#include "platform/image/GpsValues.h"
#include "platform/image/ImageSource.h"
#include "tests/photo/PhotoFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace photofixtures;

// Makes small pictures in a temporary directory, lets exiftool tag them and reads them back
// through image::ImageSource, so the layer is judged by an independent reader of the same file. A
// test asks fixture() for a path; an empty path means the format can't be made here, and `skipped`
// then holds the reason. The properties go either straight into comparisons or through
// photo::photoFields(), which turns them into the texts a user sees. Tests of broken or hand-built
// input bypass fixture() and supply their own bytes.
class ImageLayer : public ::testing::Test {
protected:
    // Runs once, before the first test of this fixture, so the image library is ready before a
    // file is read.
    static void SetUpTestSuite() { image::initialize(); }
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a directory
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A fixture of `extension` with `tags` written by exiftool; empty (and skipped) when the
    // tools for it are missing.
    QString fixture(const QString &extension, const QStringList &tags, const QString &name = {}) {
        QString why;
        if (!canMake(extension, &why)) {
            skipped = why;
            return {};
        }
        // The path depends on name and extension alone: two calls with the same pair, such as the
        // reference cases with "refs", write to one path in turn. Tests that need two files at
        // once must pass different names.
        const QString path =
            dir.filePath((name.isEmpty() ? QStringLiteral("photo") : name) + u'.' + extension);
        // EXPECT rather than ASSERT, because the fatal macros need a function that returns void.
        // After a failure the path is still returned, and the caller goes on with whatever is
        // there.
        EXPECT_TRUE(makePicture(path)) << path.toStdString();
        if (!tags.isEmpty()) {
            EXPECT_TRUE(exiftoolWrite(path, tags)) << path.toStdString();
        }
        return path;
    }

    QTemporaryDir dir;
    // Holds the reason from the latest call that returned an empty path; a later success does not
    // clear it, so read it only after an empty result.
    QString skipped;
};

// Positions are given as magnitudes with S and W beside them, so the sign is carried by the
// reference alone. The # in GPSAltitudeRef# makes exiftool take 1 as the raw stored number instead
// of as its printed wording.
const QStringList kTags = {
    QStringLiteral("-Artist=Ann Example"),
    QStringLiteral("-Make=Acme"),
    QStringLiteral("-Model=Cam 1"),
    QStringLiteral("-ImageDescription=A harbour"),
    QStringLiteral("-Copyright=(c) Ann"),
    QStringLiteral("-ExifIFD:CreateDate=2024:05:06 10:11:12"),
    QStringLiteral("-ExposureTime=0.004"),
    QStringLiteral("-FNumber=5.6"),
    QStringLiteral("-ISO=200"),
    QStringLiteral("-UserComment=hello there"),
    QStringLiteral("-LensModel=Prime 50"),
    QStringLiteral("-GPSLatitude=33.86"),
    QStringLiteral("-GPSLatitudeRef=S"),
    QStringLiteral("-GPSLongitude=151.21"),
    QStringLiteral("-GPSLongitudeRef=W"),
    QStringLiteral("-GPSAltitude=12.5"),
    QStringLiteral("-GPSAltitudeRef#=1"),
    QStringLiteral("-GPSTimeStamp=10:11:12"),
    QStringLiteral("-GPSDateStamp=2024:05:06"),
    QStringLiteral("-GPSVersionID=2.2.0.0"),
};
// Kept apart from kTags because they are written only where Format::iptc is set. Giving -Keywords
// twice stores two datasets, which the layer must return as a list of two.
const QStringList kIptcTags = {
    QStringLiteral("-Keywords=one"),
    QStringLiteral("-Keywords=two"),
    QStringLiteral("-ObjectName=Harbour"),
};

// One row of the key table: where the layer puts a value, and exiftool's name for the same tag.
struct KeyCase {
    // The name of the group in the outer property map; `key` is then looked up in the map stored
    // under it.
    const char *group;
    const char *key;
    // Group and tag as they appear as a key in exiftool's JSON, so it can index the result of
    // exiftoolRead() directly.
    const char *exiftool;
    // Marks rows that are checked only for formats with IPTC; rows that leave it out apply to
    // every format.
    bool iptc = false;
};
// The two sides often name a tag differently: DateTimeDigitized is exiftool's CreateDate,
// ISOSpeedRatings its ISO. The GPS keys drop the GPS prefix, except GPSVersion, which keeps it and
// loses the ID instead.
constexpr KeyCase kKeys[] = {
    {"{TIFF}", "Artist", "IFD0:Artist"},
    {"{TIFF}", "Make", "IFD0:Make"},
    {"{TIFF}", "Model", "IFD0:Model"},
    {"{TIFF}", "ImageDescription", "IFD0:ImageDescription"},
    {"{TIFF}", "Copyright", "IFD0:Copyright"},
    {"{Exif}", "DateTimeDigitized", "ExifIFD:CreateDate"},
    {"{Exif}", "ExposureTime", "ExifIFD:ExposureTime"},
    {"{Exif}", "FNumber", "ExifIFD:FNumber"},
    {"{Exif}", "ISOSpeedRatings", "ExifIFD:ISO"},
    {"{Exif}", "UserComment", "ExifIFD:UserComment"},
    {"{Exif}", "LensModel", "ExifIFD:LensModel"},
    {"{GPS}", "Latitude", "GPS:GPSLatitude"},
    {"{GPS}", "LatitudeRef", "GPS:GPSLatitudeRef"},
    {"{GPS}", "Longitude", "GPS:GPSLongitude"},
    {"{GPS}", "LongitudeRef", "GPS:GPSLongitudeRef"},
    {"{GPS}", "Altitude", "GPS:GPSAltitude"},
    {"{GPS}", "AltitudeRef", "GPS:GPSAltitudeRef"},
    {"{GPS}", "TimeStamp", "GPS:GPSTimeStamp"},
    {"{GPS}", "DateStamp", "GPS:GPSDateStamp"},
    {"{GPS}", "GPSVersion", "GPS:GPSVersionID"},
    {"{IPTC}", "Keywords", "IPTC:Keywords", true},
    {"{IPTC}", "ObjectName", "IPTC:ObjectName", true},
};

// The layer's value against exiftool's -n reading of the same tag.
void expectSame(const QVariant &ours, const QJsonValue &theirs, const std::string &where) {
    // In a void helper a failed ASSERT returns from the helper only. The caller's loop goes on, so
    // one missing key doesn't hide the results of the others.
    ASSERT_TRUE(ours.isValid()) << where << ": missing";
    ASSERT_FALSE(theirs.isUndefined()) << where << ": exiftool has no value";
    // Both sides compute decimals from stored rationals, so the tolerance grows with the value:
    // 151.21 may differ by about 1.5e-4, while 0.004 gets the floor of 1e-6.
    if (theirs.isDouble()) {
        EXPECT_NEAR(ours.toDouble(), theirs.toDouble(), 1e-6 * std::max(1.0, theirs.toDouble()))
            << where;
    } else if (theirs.isArray()) {
        // The elements are turned into text and compared in order: the keywords "one" and "two"
        // must come back as exactly that list, not swapped or joined.
        QStringList expected;
        for (const QJsonValue &v : theirs.toArray())
            expected << v.toVariant().toString();
        EXPECT_EQ(ours.toStringList(), expected) << where;
    } else if (where.find("GPSVersion") != std::string::npos) {
        // exiftool -n writes the four bytes apart by blanks; the group joins them by dots.
        EXPECT_EQ(ours.toString(), theirs.toString().replace(u' ', u'.')) << where;
    } else {
        EXPECT_EQ(ours.toString(), theirs.toString()) << where;
    }
}

// One file per format carries all the tags at once, so keys that overwrite each other would show.
// A format without IPTC is checked against 20 rows of the table, one with it against 22.
TEST_F(ImageLayer, MapsExiv2KeysToTheirGroupsInEveryFormat) {
    for (const Format &format : kFormats) {
        const QString extension = QString::fromLatin1(format.extension);
        const QString path =
            fixture(extension, format.iptc ? kTags + kIptcTags : kTags, QStringLiteral("keys"));
        if (path.isEmpty()) {
            // A printed note and `continue`, because GTEST_SKIP would leave the whole test and
            // drop the formats still to come.
            std::printf("skipping %s: %s\n", format.extension, qPrintable(skipped));
            continue;
        }
        const auto source = image::ImageSource::fromFile(path);
        // Fatal, since the lines below dereference the source.
        ASSERT_TRUE(source) << format.extension;
        EXPECT_EQ(source->imageCount(), 1) << format.extension;
        const QVariantMap &properties = source->properties();
        // The pixel size lies at the top level of the properties, not inside a group. 32 by 24 is
        // the size makePicture() is expected to draw.
        EXPECT_EQ(properties.value(QStringLiteral("PixelWidth")).toInt(), 32) << format.extension;
        EXPECT_EQ(properties.value(QStringLiteral("PixelHeight")).toInt(), 24) << format.extension;
        const QJsonObject oracle = exiftoolRead(path);
        for (const KeyCase &c : kKeys) {
            // These tags were not written to this file, so expectSame() would report them as
            // missing.
            if (c.iptc && !format.iptc)
                continue;
            // A missing group gives an invalid QVariant, whose toMap() is empty, so a missing
            // group and a missing key both end as an invalid value that expectSame() reports.
            const QVariant ours =
                properties.value(QLatin1String(c.group)).toMap().value(QLatin1String(c.key));
            expectSame(ours, oracle.value(QLatin1String(c.exiftool)),
                       std::string(format.extension) + " " + c.group + " " + c.key);
        }
    }
}

TEST_F(ImageLayer, GivesTheTypeOfEachFormat) {
    const struct {
        const char *extension;
        const char *type;
    } types[] = {{"jpg", "public.jpeg"},
                 {"png", "public.png"},
                 {"tif", "public.tiff"},
                 {"webp", "org.webmproject.webp"},
                 {"heic", "public.heic"}};
    for (const auto &t : types) {
        // No tags are passed, so exiftool does not run on the file and the type is read from the
        // picture as it was made.
        const QString path = fixture(QString::fromLatin1(t.extension), {});
        if (path.isEmpty())
            continue;
        const auto source = image::ImageSource::fromFile(path);
        ASSERT_TRUE(source) << t.extension;
        EXPECT_EQ(source->type(), QLatin1String(t.type));
        // Every format also decodes to its picture, scaled to a bound.
        const QImage picture = source->picture(QSize(16, 16));
        // The bound is a square but the picture is 4:3, so the width decides: 32 by 24 halved is
        // 16 by 12. A result of 16 by 16 would mean the shape was stretched.
        EXPECT_EQ(picture.size(), QSize(16, 12)) << t.extension;
    }
}

TEST_F(ImageLayer, RepeatedIptcDatasetsAreAListAndSingleOnesText) {
    const QString path = fixture(
        QStringLiteral("jpg"), {QStringLiteral("-Keywords=solo"), QStringLiteral("-ObjectName=X")});
    if (path.isEmpty())
        GTEST_SKIP() << skipped.toStdString();
    // toMap() gives a map of its own, so `iptc` stays usable after the temporary source is gone at
    // the end of the statement.
    const QVariantMap iptc =
        image::ImageSource::fromFile(path)->properties().value(QStringLiteral("{IPTC}")).toMap();
    // The type is checked as well as the content, because QVariant also turns a plain string into
    // a list of one. The next line alone would pass for the text "solo".
    EXPECT_EQ(iptc.value(QStringLiteral("Keywords")).typeId(), QMetaType::QVariantList);
    EXPECT_EQ(iptc.value(QStringLiteral("Keywords")).toStringList(), QStringList{"solo"});
    // ObjectName is not a repeatable dataset, so its single value stays plain text.
    EXPECT_EQ(iptc.value(QStringLiteral("ObjectName")).toString(), u"X");
}

// The signed position, altitude and pin of a photo, by its references.
struct ReferenceCase {
    const char *name;
    // Arguments for exiftool. A reference that is left out here stays absent from the file, which
    // is what the third case relies on.
    QStringList tags;
    const char *latitude; // as the field shows it
    const char *longitude;
    const char *altitude;
    // Whether a map position is expected; it is false when the file has no latitude and longitude,
    // even if other GPS values exist.
    bool pin;
};

TEST_F(ImageLayer, SignsPositionsAndAltitudeByTheirReferences) {
    // The third case shows that a missing reference leaves the value positive. In the fourth an
    // empty text stands for an absent coordinate, while the altitude of 100 must still come
    // through without a position.
    const ReferenceCase cases[] = {
        {"south and west, below sea level",
         {"-GPSLatitude=33.86", "-GPSLatitudeRef=S", "-GPSLongitude=70.5", "-GPSLongitudeRef=W",
          "-GPSAltitude=12.5", "-GPSAltitudeRef#=1"},
         "-33.86",
         "-70.5",
         "-12.5",
         true},
        {"north and east, above sea level",
         {"-GPSLatitude=48.8584", "-GPSLatitudeRef=N", "-GPSLongitude=2.2945", "-GPSLongitudeRef=E",
          "-GPSAltitude=35", "-GPSAltitudeRef#=0"},
         "48.8584",
         "2.2945",
         "35",
         true},
        {"no references: the values as stored",
         {"-GPSLatitude=10.25", "-GPSLongitude=20.5", "-GPSAltitude=7"},
         "10.25",
         "20.5",
         "7",
         true},
        {"a GPS group without a position",
         {"-GPSAltitude=100", "-GPSTimeStamp=01:02:03"},
         "",
         "",
         "100",
         false},
    };
    for (const Format &format : kFormats) {
        for (const ReferenceCase &c : cases) {
            const QString path =
                fixture(QString::fromLatin1(format.extension), c.tags, QStringLiteral("refs"));
            // `break` rather than `continue`: a format that can't be made fails for each of the
            // cases alike, so the outer loop moves to the next format.
            if (path.isEmpty())
                break;
            const std::string where = std::string(format.extension) + ": " + c.name;
            const auto source = image::ImageSource::fromFile(path);
            ASSERT_TRUE(source) << where;
            // Checked first, so that a group that was not read at all is told apart from one whose
            // values were converted wrongly.
            ASSERT_TRUE(source->properties().contains(QStringLiteral("{GPS}"))) << where;
            // The empty first argument leaves the source's properties as the only photo data
            // handed in.
            const photo::PhotoFields fields = photo::photoFields({}, source->properties());
            // Compared as exact text, so noise from the stored rationals must not reach the field:
            // -33.86 may not appear as -33.859999.
            EXPECT_EQ(fields.gpsLatitude, QLatin1String(c.latitude)) << where;
            EXPECT_EQ(fields.gpsLongitude, QLatin1String(c.longitude)) << where;
            EXPECT_EQ(fields.gpsAltitude, QLatin1String(c.altitude)) << where;
            // Fatal, because `position` is dereferenced below when a pin is expected.
            ASSERT_EQ(fields.position.has_value(), c.pin) << where;
            if (c.pin) {
                // The point holds latitude in x and longitude in y, the reverse of the usual map
                // drawing order. Swapping them would put the first case at -70.5, -33.86.
                EXPECT_NEAR(fields.position->x(), QByteArray(c.latitude).toDouble(), 1e-9) << where;
                EXPECT_NEAR(fields.position->y(), QByteArray(c.longitude).toDouble(), 1e-9)
                    << where;
            }
        }
    }
}

struct RationalCase {
    // Signed decimal degrees; the triple beside it holds degrees, minutes and hundredths of
    // seconds.
    double degrees;
    image::gps::Triple rationals;
};

TEST(GpsValues, DecimalDegreesAndRationalsConvertBothWays) {
    using image::gps::Rational;
    // For 33.86 the fraction 0.86 gives 51.6 minutes, and the remaining 0.6 gives 36 seconds,
    // stored as 3600/100. For 151.2093 it is 12.558 minutes, then 33.48 seconds, stored as
    // 3348/100.
    const RationalCase cases[] = {
        {33.86, {Rational{33, 1}, Rational{51, 1}, Rational{3600, 100}}},
        {0.0, {Rational{0, 1}, Rational{0, 1}, Rational{0, 100}}},
        {151.2093, {Rational{151, 1}, Rational{12, 1}, Rational{3348, 100}}},
        // The sign lives in the reference letter: the rationals hold the magnitude.
        {-71.6197, {Rational{71, 1}, Rational{37, 1}, Rational{1092, 100}}},
    };
    for (const RationalCase &c : cases) {
        // An exact comparison, so the seconds must be rounded: floating-point noise that cut 36
        // seconds down to 3599/100 would fail here.
        EXPECT_EQ(image::gps::rationalsFromDegrees(c.degrees), c.rationals) << c.degrees;
        // A hundredth of a second of arc is under 3e-6 degrees.
        EXPECT_NEAR(*image::gps::degreesFromRationals(c.rationals), std::fabs(c.degrees), 3e-6);
    }
    // Cameras write seconds with other denominators, and sometimes a zero one.
    EXPECT_NEAR(
        *image::gps::degreesFromRationals({Rational{3386, 100}, Rational{0, 1}, Rational{0, 1}}),
        33.86, 1e-9);
    // A zero denominator gives an empty result instead of an infinite or made-up coordinate, even
    // when the other two rationals are valid.
    EXPECT_FALSE(
        image::gps::degreesFromRationals({Rational{33, 0}, Rational{0, 1}, Rational{0, 1}}));
}

TEST(GpsValues, TimeStampsReadAndWriteAsHoursMinutesSeconds) {
    using image::gps::Rational;
    // 905/100 is 9.05 seconds; the text drops the fraction and pads each part to two digits.
    EXPECT_EQ(*image::gps::timeStampText({Rational{7, 1}, Rational{5, 1}, Rational{905, 100}}),
              u"07:05:09");
    const auto t = image::gps::rationalsFromTimeStamp(QStringLiteral("23:59:30.5"));
    ASSERT_TRUE(t);
    // Index 2 is the seconds, and 30.5 is kept as 3050/100, so writing keeps the fraction that the
    // text form drops. The extra parentheses stop the macro from splitting at the comma inside the
    // braces.
    EXPECT_EQ((*t)[2], (Rational{3050, 100}));
    // Hours end at 23, so 24:00:00 is refused rather than wrapped to midnight.
    EXPECT_FALSE(image::gps::rationalsFromTimeStamp(QStringLiteral("24:00:00")));
    EXPECT_FALSE(image::gps::rationalsFromTimeStamp(QStringLiteral("noon")));
    // Reference 1 means below sea level and negates the height; without a reference the height
    // stays as it is.
    EXPECT_DOUBLE_EQ(image::gps::signedAltitude(5, 1), -5);
    EXPECT_DOUBLE_EQ(image::gps::signedAltitude(5, std::nullopt), 5);
}

TEST_F(ImageLayer, FilesThatAreNoPicturesGiveNoSource) {
    // The cut JPEG announces an APP1 segment of 0x40, or 64, bytes but ends after "Exif" and two
    // zeros. Its length of 12 is given explicitly because the data contains zeros, at which a
    // plain C string would end. The literal is split after \x40 because the E of "Exif" would
    // otherwise be read as another hex digit.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty.jpg", QByteArray()},
        {"notes.txt", QByteArray("just some words, no picture\n")},
        {"cut.jpg", QByteArray("\xff\xd8\xff\xe1\x00\x40"
                               "Exif\0\0",
                               12)},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes QFile's buffer, so the reader opens the complete bytes.
        file.close();
        QString error;
        const auto source = image::ImageSource::fromFile(path, &error);
        // A cut JPEG may read as a picture without pixels, never with made-up ones.
        if (source) {
            EXPECT_TRUE(source->picture().isNull()) << c.name;
        } else {
            // A refusal must also fill the error text, so a caller has something to show.
            EXPECT_FALSE(error.isEmpty()) << c.name;
        }
    }
    EXPECT_FALSE(image::ImageSource::fromFile(dir.filePath(QStringLiteral("missing.jpg"))));
}

TEST_F(ImageLayer, CutFilesFailTheFileOnly) {
    // Every prefix length of a real photo's metadata area: the readers check each length
    // against the bytes that remain (the sanitizers watch), and a cut file never throws.
    for (const char *extension : {"jpg", "png"}) {
        const QString path =
            fixture(QString::fromLatin1(extension), kTags, QStringLiteral("whole"));
        // Ends the test for both formats, so PNG is not tried when JPEG can't be made.
        if (path.isEmpty())
            GTEST_SKIP() << skipped.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        // Steps of seven let the cuts fall at varying places within fields and start with the
        // empty file. With 1200 bytes or more that makes 172 lengths, from 0 to 1197. The explicit
        // type is needed because std::min won't mix qsizetype and int.
        for (qsizetype length = 0; length < std::min<qsizetype>(whole.size(), 1200); length += 7) {
            QString error;
            const auto source = image::ImageSource::fromBytes(whole.left(length), &error);
            // A source is allowed too, since a prefix may already hold a readable header. Only a
            // refusal is checked further, for its error text.
            if (!source) {
                EXPECT_FALSE(error.isEmpty()) << extension << " " << length;
            }
        }
    }
}

} // namespace

namespace {

TEST_F(ImageLayer, AHeifWhoseMajorBrandIsTheGeneralOneIsRead) {
    // Many HEIF writers give "mif1" as the major brand and "heic" among the compatible ones.
    const QString path = fixture(QStringLiteral("heic"), {});
    if (path.isEmpty())
        GTEST_SKIP() << skipped.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Confirms the box layout that the fixed offsets rely on: size at 0, "ftyp" at 4, major brand
    // at 8, minor version at 12 and compatible brands from 16.
    ASSERT_EQ(bytes.mid(4, 4), "ftyp");
    // Four bytes replace four, so the box size and the file offsets stored later in the file stay
    // right.
    bytes.replace(8, 4, "mif1");
    // Searches only the bytes between the start of the compatible brands and the "meta" box, so a
    // "heic" elsewhere in the file doesn't count.
    if (!bytes.mid(16, bytes.indexOf("meta") - 16).contains("heic"))
        bytes.replace(16, 4, "heic"); // keep a compatible brand naming the coding
    // Reading left the position at the end, so writing without the seek would append a second
    // copy. The length is unchanged, so nothing of the old content remains behind.
    file.seek(0);
    file.write(bytes);
    file.close();
    QString error;
    const auto source = image::ImageSource::fromFile(path, &error);
    ASSERT_TRUE(source) << error.toStdString();
    EXPECT_EQ(source->type(), u"public.heic");
    EXPECT_EQ(source->properties().value(QStringLiteral("PixelWidth")).toInt(), 32);
    EXPECT_EQ(source->picture().size(), QSize(32, 24));
}

TEST_F(ImageLayer, IptcTextWithoutACharacterSetReadsAsLatin1WhenItIsNoUtf8) {
    struct Case {
        // Also the file name, so the three cases write to separate files.
        const char *name;
        QStringList tags;
        const char *caption;
    };
    // In Latin-1 the "ä" of the first caption is the single byte E4. UTF-8 would need two
    // continuation bytes after it, but a "t" follows, so the bytes can't be UTF-8 and the reader
    // has to fall back to Latin-1.
    const Case cases[] = {
        // Written by an old tool in Latin-1, no coded character set record.
        {"latin1",
         {QStringLiteral("-charset"), QStringLiteral("iptc=Latin"),
          QStringLiteral("-IPTC:Caption-Abstract=Porträtt på Eva")},
         "Porträtt på Eva"},
        // UTF-8 without the record still reads as UTF-8.
        {"utf8", {QStringLiteral("-IPTC:Caption-Abstract=Göteborg")}, "Göteborg"},
        // Declared UTF-8.
        {"declared",
         {QStringLiteral("-IPTC:CodedCharacterSet=UTF8"),
          QStringLiteral("-IPTC:Caption-Abstract=Västra")},
         "Västra"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fixture(QStringLiteral("jpg"), c.tags, QString::fromLatin1(c.name));
        if (path.isEmpty())
            GTEST_SKIP() << skipped.toStdString();
        const auto source = image::ImageSource::fromFile(path);
        ASSERT_TRUE(source);
        // The layer's key has a slash, "Caption/Abstract", where exiftool's tag name has a hyphen.
        EXPECT_EQ(source->properties()
                      .value(QStringLiteral("{IPTC}"))
                      .toMap()
                      .value(QStringLiteral("Caption/Abstract"))
                      .toString(),
                  QString::fromUtf8(c.caption));
    }
}

} // namespace

namespace {

TEST_F(ImageLayer, DublinCoreTitleAndDescriptionAreShownWhenIptcAndTiffHaveNone) {
    const QString onlyXmp =
        fixture(QStringLiteral("jpg"),
                {QStringLiteral("-XMP-dc:Title=Harbour"),
                 QStringLiteral("-XMP-dc:Description=Boats at dusk"),
                 QStringLiteral("-XMP-dc:Subject=boats"), QStringLiteral("-XMP-dc:Subject=sea")},
                QStringLiteral("xmp"));
    if (onlyXmp.isEmpty())
        GTEST_SKIP() << skipped.toStdString();
    const auto source = image::ImageSource::fromFile(onlyXmp);
    ASSERT_TRUE(source);
    const QVariantMap dc = source->properties().value(QStringLiteral("{XMPDC}")).toMap();
    EXPECT_EQ(dc.value(QStringLiteral("title")).toString(), u"Harbour");
    // Two subjects come back as a list in the order written. The parentheses keep the comma inside
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(dc.value(QStringLiteral("subject")).toList(),
              (QVariantList{QStringLiteral("boats"), QStringLiteral("sea")}));
    const photo::PhotoFields f = photo::photoFields({}, source->properties());
    EXPECT_EQ(f.title, u"Harbour");
    EXPECT_EQ(f.imageDescription, u"Boats at dusk");

    // IPTC's object name and the TIFF description come first.
    const QString both =
        fixture(QStringLiteral("jpg"),
                {QStringLiteral("-XMP-dc:Title=Harbour"), QStringLiteral("-IPTC:ObjectName=Pier"),
                 QStringLiteral("-ImageDescription=From the pier"),
                 QStringLiteral("-XMP-dc:Description=Boats at dusk")},
                QStringLiteral("both"));
    // This file also holds the XMP title and description, so the checks below prove precedence and
    // not just that the other tags are read.
    const auto second = image::ImageSource::fromFile(both);
    ASSERT_TRUE(second);
    const photo::PhotoFields g = photo::photoFields({}, second->properties());
    EXPECT_EQ(g.title, u"Pier");
    EXPECT_EQ(g.imageDescription, u"From the pier");
}

} // namespace

namespace {

TEST_F(ImageLayer, AnEpsShowsItsBoundingBoxAsItsSizeAndItsTitle) {
    const QByteArray ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Title: (Harbour map)\n"
                          "%%BoundingBox: 10 20 330 231\n%%EndComments\n"
                          "newpath 0 0 moveto 32 24 lineto stroke\nshowpage\n%%EOF\n";
    // The same PostScript on its own and behind a DOS EPS header (no preview).
    QByteArray dos(30, '\0');
    const auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dos[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // Little-endian, so this number is stored as the bytes C5 D0 D3 C6. The next two fields say
    // that the PostScript starts at 30, right behind the header, and how long it is. Bytes 12 to
    // 27, the places and lengths of the previews, stay zero.
    put32(0, 0xC6D3D0C5u);
    put32(4, 30);
    put32(8, std::uint32_t(ps.size()));
    // FFFF in the checksum field means that there is no checksum to compare.
    dos[28] = dos[29] = char(0xFF);
    for (const QByteArray &bytes : {ps, dos + ps}) {
        const auto source = image::ImageSource::fromBytes(bytes);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), u"com.adobe.encapsulated-postscript");
        // The box runs from 10 to 330 and from 20 to 231, so the size is the difference, 320 by
        // 211, not the upper corner.
        EXPECT_EQ(source->properties().value(QStringLiteral("PixelWidth")).toInt(), 320);
        EXPECT_EQ(source->properties().value(QStringLiteral("PixelHeight")).toInt(), 211);
        // The parentheses around the title are PostScript string marks and must not reach the
        // field.
        EXPECT_EQ(photo::photoFields({}, source->properties()).title, u"Harbour map");
    }
}

} // namespace
