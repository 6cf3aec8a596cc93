// The sidecar reader: XMP's GPS, rational and date forms, and packets as exiftool and other
// programs write them (element and attribute forms, entities, language alternatives, bags),
// parsed by Exiv2's XMP toolkit.

#include "metadata/xmp/XmpSidecar.h"
#include "platform/image/ImageSource.h"
#include "platform/image/XmpPacket.h"
#include "tests/support/TestSupport.h"
#include "tests/xmp/XmpFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class XmpSidecar : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Each test here uses TEST_F, so a new one that
    // decodes packets should do the same to get this setup.
    static void SetUpTestSuite() { image::initialize(); }
};

// One row of the table below. The limit is the largest degree value allowed, 90 for a latitude and
// 180 for a longitude, and empty degrees mean that the text must be refused.
struct CoordinateCase {
    const char *text;
    const char *reference;
    double limit;
    std::optional<double> degrees;
};

// 33,51.6S is 33 + 51.6/60 = 33.86, negative for south; 33,51,36S reaches the same value as 33 +
// 51/60 + 36/3600. Sixty minutes or seconds are refused, not carried over, and 91 degrees is
// beyond the limit of 90.
const CoordinateCase kCoordinates[] = {
    {"33,51.6S", "", 90, -33.86},
    {"151,12.6E", "", 180, 151.21},
    {"33,51,36S", "", 90, -33.86},
    {"0,30.0W", "", 180, -0.5},
    {"33,51.6s", "", 90, -33.86},
    {"-33.86", "", 90, -33.86},
    {"33.86", "S", 90, -33.86},   // a reference of its own applies to a bare number
    {"33,51.6N", "S", 90, 33.86}, // the letter in the value wins
    {"0,0.0N", "", 90, 0.0},
    {"91,0.0N", "", 90, std::nullopt},
    {"33,60.0S", "", 90, std::nullopt},
    {"33,51,60S", "", 90, std::nullopt},
    {"33,51.6", "", 90, std::nullopt}, // degrees and minutes need their letter
    {"north", "", 90, std::nullopt},
    {"", "", 90, std::nullopt},
};

TEST_F(XmpSidecar, CoordinatesBecomeSignedDecimalDegrees) {
    for (const auto &c : kCoordinates) {
        const auto degrees = xmp::coordinateFromXmp(QString::fromLatin1(c.text),
                                                    QString::fromLatin1(c.reference), c.limit);
        // Compared first because both values are dereferenced below. A mismatch ends the whole
        // test, so the rows after it are not tried.
        ASSERT_EQ(degrees.has_value(), c.degrees.has_value()) << c.text;
        if (degrees) {
            // Minutes divided by 60 are rarely exact in binary, hence the small tolerance.
            EXPECT_NEAR(*degrees, *c.degrees, 1e-9) << c.text;
        }
    }
}

TEST_F(XmpSidecar, RationalsAndDecimalsAreRead) {
    // A zero denominator must give no value, since the division would otherwise yield infinity.
    // The sign belongs to the numerator: -25/2 is -12.5.
    const std::pair<const char *, std::optional<double>> cases[] = {
        {"10/1", 10.0},        {"-25/2", -12.5},      {"10.5", 10.5},    {"1234/100", 12.34},
        {"1/0", std::nullopt}, {"ten", std::nullopt}, {"", std::nullopt}};
    for (const auto &[text, value] : cases) {
        const auto read = xmp::rationalFromXmp(QString::fromLatin1(text));
        ASSERT_EQ(read.has_value(), value.has_value()) << text;
        if (read) {
            EXPECT_DOUBLE_EQ(*read, *value) << text;
        }
    }
}

TEST_F(XmpSidecar, DatesKeepTheirWallClockTimeAndNeedATimeOfDay) {
    // Sets a local zone that differs from the offsets used below. If the reader converted to local
    // time, 10:11:12+02:00 would come out as 18:11:12 in Sydney and the test would fail.
    testsupport::ScopedTimeZone zone("Australia/Sydney");
    // A null pointer means that no date may come back: the time of day is missing, the day does
    // not exist, as with 30 February, or the text is no date. Fractions of a second are dropped.
    const std::pair<const char *, const char *> cases[] = {
        {"2019-05-06T10:11:12+02:00", "2019:05:06 10:11:12"},
        {"2019-05-06T10:11:12Z", "2019:05:06 10:11:12"},
        {"2019-05-06T10:11:12.25-05:00", "2019:05:06 10:11:12"},
        {"2019-05-06T10:11+02:00", "2019:05:06 10:11:00"}, // no seconds: the zone is no time
        {"2019-05-06T10:11:12", "2019:05:06 10:11:12"},
        {"2019:05:06 10:11:12", "2019:05:06 10:11:12"},
        {"2019-05-06", nullptr},
        {"2019-05", nullptr},
        {"2019-02-30T10:00:00", nullptr},
        {"yesterday", nullptr},
    };
    for (const auto &[text, expected] : cases) {
        const auto date = xmp::dateFromXmp(QString::fromLatin1(text));
        ASSERT_EQ(date.has_value(), expected != nullptr) << text;
        if (date) {
            EXPECT_EQ(date->toString(u"yyyy:MM:dd HH:mm:ss"_qs), QString::fromLatin1(expected))
                << text;
        }
    }
}

TEST_F(XmpSidecar, TheZoneOfADateIsKeptApart) {
    // Offsets are in seconds: +0530 is 5 * 3600 + 30 * 60 = 19800. Z gives 0, which is a known
    // zone and differs from no value for a date without one. An offset of +15:00 is refused.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"2019-05-06T10:11:12+02:00", 7200},        {"2019-05-06T10:11:12Z", 0},
        {"2019-05-06T10:11-05:00", -18000},         {"2019-05-06T10:11:12+0530", 19800},
        {"2019-05-06T10:11:12", std::nullopt},      {"2019-05-06", std::nullopt},
        {"2019-05-06T10:11:12+15:00", std::nullopt}};
    // Compares the optionals as a whole, so a missing value and an offset of 0 are not confused.
    for (const auto &[text, offset] : cases)
        EXPECT_EQ(xmp::zoneOffsetFromXmp(QString::fromLatin1(text)), offset) << text;
}

TEST_F(XmpSidecar, ExiftoolSidecarGivesEveryValueSigned) {
    if (!testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs exiftool";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"clip.xmp"_qs);
    // The title holds &, < and >, which exiftool must escape in the file. The # after
    // GPSAltitudeRef makes exiftool take the 1 as the raw value, which means below sea level, so
    // 12.5 has to be read as -12.5.
    ASSERT_TRUE(xmptest::exiftoolSidecar(
        path, {u"-XMP-dc:Title=Harbour & Bridge <night>"_qs,
               u"-XMP-photoshop:DateCreated=2019:05:06 10:11:12+02:00"_qs,
               u"-XMP-exif:GPSLatitude=-33.86"_qs, u"-XMP-exif:GPSLongitude=-70.5"_qs,
               u"-XMP-exif:GPSAltitude=12.5"_qs, u"-XMP-exif:GPSAltitudeRef#=1"_qs,
               u"-XMP-dc:Description=Sydney at dusk"_qs, u"-XMP-dc:Subject=harbour"_qs,
               u"-XMP-dc:Subject=New York"_qs}));
    QString error;
    const auto values = xmp::readSidecar(path, &error);
    ASSERT_TRUE(values) << error.toStdString();
    // The title inside <rdf:Alt><rdf:li> is the text alone, its entities decoded.
    EXPECT_EQ(values->title, u"Harbour & Bridge <night>"_qs);
    EXPECT_EQ(values->description, u"Sydney at dusk"_qs);
    // The keywords keep the order in which they were assigned, and the space in "New York" does
    // not split it.
    EXPECT_EQ(values->keywords, (QStringList{u"harbour"_qs, u"New York"_qs}));
    ASSERT_TRUE(values->date);
    EXPECT_EQ(values->date->toString(u"yyyy:MM:dd HH:mm:ss"_qs), u"2019:05:06 10:11:12"_qs);
    ASSERT_TRUE(values->located());
    EXPECT_NEAR(*values->latitude, -33.86, 1e-9);
    EXPECT_NEAR(*values->longitude, -70.5, 1e-9);
    ASSERT_TRUE(values->altitude);
    EXPECT_DOUBLE_EQ(*values->altitude, -12.5); // below sea level
    // Nothing may be reported as ignored when each value could be read.
    EXPECT_TRUE(values->ignored.isEmpty()) << values->ignored.join(u"; "_qs).toStdString();
}

TEST_F(XmpSidecar, AttributeFormAndEntitiesReadLikeElements) {
    // The packet is decoded from memory, so this test needs neither a file nor exiftool.
    const auto packet = image::XmpPacket::decode(xmptest::attributeFormSidecar(
        u"2020-01-02T03:04:05"_qs, u"10,30.0N"_qs, u"20,15.0W"_qs, u"Fish &amp; Chips"_qs));
    ASSERT_TRUE(packet);
    const xmp::SidecarValues values = xmp::valuesOf(*packet);
    EXPECT_EQ(values.title, u"Fish & Chips"_qs);
    ASSERT_TRUE(values.date);
    EXPECT_EQ(values.date->toString(u"yyyy:MM:dd HH:mm:ss"_qs), u"2020:01:02 03:04:05"_qs);
    ASSERT_TRUE(values.located());
    // 10,30.0N is 10 + 30/60 = 10.5, and 20,15.0W is 20 + 15/60 = 20.25, negative for west.
    EXPECT_NEAR(*values.latitude, 10.5, 1e-9);
    EXPECT_NEAR(*values.longitude, -20.25, 1e-9);
    EXPECT_FALSE(values.altitude);
}

TEST_F(XmpSidecar, LanguageAlternativesPreferTheDefault) {
    // The default title stands second, after the German one, so a reader that simply took the
    // first entry would return "Hafen" and fail.
    const QByteArray text =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
        "<dc:title><rdf:Alt><rdf:li xml:lang='de'>Hafen</rdf:li>"
        "<rdf:li xml:lang='x-default'>Harbour</rdf:li></rdf:Alt></dc:title>"
        "<dc:description><rdf:Alt><rdf:li xml:lang='fr'>Port</rdf:li></rdf:Alt></dc:description>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>";
    const auto packet = image::XmpPacket::decode(text);
    ASSERT_TRUE(packet);
    const xmp::SidecarValues values = xmp::valuesOf(*packet);
    EXPECT_EQ(values.title, u"Harbour"_qs);
    EXPECT_EQ(values.description, u"Port"_qs); // no default: the one there is
    EXPECT_FALSE(values.date);
    EXPECT_FALSE(values.located());
}

TEST_F(XmpSidecar, UnreadableValuesAreLeftOutAndNamed) {
    // The date has no time of day and the latitude of 95 is beyond 90; the longitude and the title
    // are good.
    const auto packet = image::XmpPacket::decode(xmptest::attributeFormSidecar(
        u"2019-05-06"_qs, u"95,0.0N"_qs, u"20,15.0W"_qs, u"Only the title"_qs));
    ASSERT_TRUE(packet);
    const xmp::SidecarValues values = xmp::valuesOf(*packet);
    EXPECT_EQ(values.title, u"Only the title"_qs);
    EXPECT_FALSE(values.date);
    EXPECT_FALSE(values.latitude);
    // The longitude can be read, but half a position is of no use, so it is dropped with the
    // latitude.
    EXPECT_FALSE(values.longitude);
    // Three values are missing but two entries are expected, one for the date and one for the
    // position.
    EXPECT_EQ(values.ignored.size(), 2) << values.ignored.join(u"; "_qs).toStdString();
}

TEST_F(XmpSidecar, BrokenAndEmptySidecarsAreRefused) {
    // The last entry has a null byte in the middle, so its length is given: 21 characters, the
    // null and 4 more make 26. Without it the array would end at the null and the byte would not
    // be tested.
    const QByteArray broken[] = {
        "",
        "   \n",
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description",
        "not xml at all & < >",
        QByteArray("<?xml version='1.0'?>\0<a/>", 26),
    };
    // A refusal needs both parts: no packet and a message that says why.
    for (const QByteArray &text : broken) {
        QString error;
        EXPECT_FALSE(image::XmpPacket::decode(text, &error)) << text.toStdString();
        EXPECT_FALSE(error.isEmpty()) << text.toStdString();
    }
}

TEST_F(XmpSidecar, SpecialFilesAreNotRead) {
    QTemporaryDir dir;
    // Opening a pipe for reading blocks until something writes to it, and nothing does here. The
    // reader has to turn it down before a blocking open, or this test would hang instead of
    // failing.
    const QString fifo = dir.filePath(u"pipe.xmp"_qs);
    ASSERT_EQ(testsupport::run(u"mkfifo"_qs, {fifo}).exitCode, 0);
    QString error;
    EXPECT_FALSE(xmp::readSidecar(fifo, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
