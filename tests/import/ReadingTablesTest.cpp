// The identifier tables of the video and audio readers, on hand-built item lists.

#include "core/IKImageItem.h"
#include "metadata/Location.h"
#include "metadata/aiff/AiffReading.h"
#include "metadata/mp3/Mp3Reading.h"
#include "metadata/video/VideoReading.h"
#include "metadata/wav/WavReading.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

using media::MetadataItem;
using media::MetadataItemList;

namespace {

// Identifiers are a key space, a slash and a key, with special bytes percent-encoded: %A9 is the
// byte 0xA9 that starts many iTunes keys, %20 a space.
MetadataItem item(const char *identifier, const QVariant &value) {
    return MetadataItem::fromIdentifier(QLatin1String(identifier), value);
}

// Encodes a real image in memory, so that a reader that decodes the bytes gets a picture that is
// not null. The buffer writes straight into the array and has to be open before save() is called.
QByteArray pngBytes() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Title and make each come twice, from different key spaces, and the later item must win. The
// other fields come once and show that their identifiers have a row.
TEST(VideoReadingTable, LastOccurrenceOfAnIdentifierWins) {
    IKImageItem record;
    metadata::video::readVideoMetadataItems(
        {item("itsk/%A9nam", QStringLiteral("first")), item("id3/TIT2", QStringLiteral("second")),
         item("mdta/com.apple.quicktime.make", QStringLiteral("Acme")),
         item("common/make", QStringLiteral("Zeta")), item("itsk/%A9alb", QStringLiteral("Album")),
         item("udta/%A9key", QStringLiteral("k1, k2")),
         item("itsk/%A9prd", QStringLiteral("Prod"))},
        record);
    EXPECT_EQ(record.fileTitle(), "second");
    EXPECT_EQ(record.fileMake(), "Zeta");
    EXPECT_EQ(record.fileAblumName(), "Album");
    EXPECT_EQ(record.fileKeyWords(), "k1, k2");
    EXPECT_EQ(record.fileproducer(), "Prod");

    // The same two title identifiers in the opposite order: the winner changes with the position
    // in the list, so no key space ranks above another.
    IKImageItem reversed;
    metadata::video::readVideoMetadataItems(
        {item("id3/TIT2", QStringLiteral("second")), item("itsk/%A9nam", QStringLiteral("first"))},
        reversed);
    EXPECT_EQ(reversed.fileTitle(), "first");
}

// One list is read twice, once for each kind of import. The two identifiers that a folder scan
// leaves out must fill their fields for a single file, which shows that the rows exist and that
// the import kind makes the difference.
TEST(VideoReadingTable, FolderScanLeavesOutDescriptionAndManufacturer) {
    const MetadataItemList items{
        item("uiso/dscp", QStringLiteral("3GPP description")),
        item("mdta/com.apple.proapps.manufacturer", QStringLiteral("Maker")),
        item("itsk/%A9ART", QStringLiteral("Artist"))};
    IKImageItem single, scanned;
    metadata::video::readVideoMetadataItems(items, single, metadata::video::ImportKind::SingleFile);
    metadata::video::readVideoMetadataItems(items, scanned,
                                            metadata::video::ImportKind::FolderScan);
    EXPECT_EQ(single.fileDescription(), "3GPP description");
    EXPECT_EQ(single.fileproducer(), "Maker");
    EXPECT_TRUE(scanned.fileDescription().isEmpty());
    EXPECT_TRUE(scanned.fileproducer().isEmpty());
    // The artist still arrives, so the scan drops particular rows and not the whole list.
    EXPECT_EQ(scanned.fileArist(), "Artist");
}

// The value is a QByteArray and not a QString, and it must come out as the same text.
TEST(VideoReadingTable, KeywordsStoredAsBytesReadAsText) {
    IKImageItem record;
    metadata::video::readVideoMetadataItems(
        {item("mdta/com.apple.quicktime.keywords", QByteArray("beach, sun"))}, record);
    EXPECT_EQ(record.fileKeyWords(), "beach, sun");
}

TEST(VideoReadingTable, PicturesFromBytesDictionariesAndNothingElse) {
    const QByteArray png = pngBytes();
    struct Case {
        const char *name;
        MetadataItem item;
        bool picture;
    };
    MetadataItem iTunesApic;
    iTunesApic.keySpace = QLatin1String(media::KeySpace::iTunes);
    iTunesApic.key = "APIC"; // not "id3/APIC": no row
    // A dictionary counts only through its "data" entry: the same PNG under "x" gives nothing.
    // Text and undecodable bytes leave the image null without any other sign of failure.
    const Case kCases[] = {
        {"bytes", item("id3/APIC", png), true},
        {"dictionary", item("id3/APIC", QVariantMap{{QStringLiteral("data"), png}}), true},
        {"dictionary without data", item("id3/APIC", QVariantMap{{QStringLiteral("x"), png}}),
         false},
        {"text", item("id3/APIC", QStringLiteral("not a picture")), false},
        {"cover art", item("itsk/covr", png), true},
        {"broken bytes", item("itsk/covr", QByteArray("garbage")), false},
        {"no row", iTunesApic, false},
    };
    for (const Case &c : kCases) {
        IKImageItem record;
        metadata::video::readVideoMetadataItems({c.item}, record);
        EXPECT_EQ(!record.fileImage().isNull(), c.picture) << c.name;
    }
}

TEST(Location, ParsesSignsAndMagnitudes) {
    struct Case {
        const char *text;
        const char *signs[3];
        double magnitudes[3];
    };
    // A coordinate is kept as a sign and a magnitude without sign, so "-122.0312" becomes "-" and
    // 122.0312. The altitude may be missing, which leaves its sign empty and its value 0, and the
    // closing slash is optional. Leading zeros vanish in the number: "+010.000" gives 10. Text
    // without any signs leaves all three parts empty.
    const Case kCases[] = {
        {"+37.3318-122.0312+010.000/", {"+", "-", "+"}, {37.3318, 122.0312, 10.0}},
        {"+37.3318-122.0312/", {"+", "-", ""}, {37.3318, 122.0312, 0}},
        {"-33.86+151.20-5", {"-", "+", "-"}, {33.86, 151.20, 5}},
        {"no signs here", {"", "", ""}, {0, 0, 0}},
    };
    for (const Case &c : kCases) {
        IKImageItem record;
        metadata::video::readVideoMetadataItems(
            {item("mdta/com.apple.quicktime.location.ISO6709", QString::fromLatin1(c.text))},
            record);
        EXPECT_EQ(record.latitudeFormat(), c.signs[0]) << c.text;
        EXPECT_EQ(record.longtitudeFormat(), c.signs[1]) << c.text;
        EXPECT_EQ(record.AtitudeFormat(), c.signs[2]) << c.text;
        EXPECT_DOUBLE_EQ(record.filelatitude(), c.magnitudes[0]) << c.text;
        EXPECT_DOUBLE_EQ(record.filelongtitude(), c.magnitudes[1]) << c.text;
        EXPECT_DOUBLE_EQ(record.fileAtitude(), c.magnitudes[2]) << c.text;
    }
    // The way back: a value without a sign gets a plus, one with a minus keeps it, and no slash is
    // added.
    EXPECT_EQ(Location::text("-33.86", "151.2", "5"), "-33.86+151.2+5");
    // An empty altitude still gets its plus, so the text ends in a bare sign.
    EXPECT_EQ(Location::text("-33.86", "151.2", ""), "-33.86+151.2+");
}

// The zone is fixed because the expected dates are built in the system's time zone and would
// otherwise depend on the machine.
TEST(VideoReadingTable, ShootDates) {
    testsupport::ScopedTimeZone zone("Europe/Berlin");
    struct Case {
        const char *value;
        const char *text;
        bool date;
    };
    // The clock time is kept as written and the zone designator is ignored. Berlin is at +02:00 in
    // May, so the first row would pass either way; the second tells the difference, since a
    // conversion from UTC would give 12:20:30. A bare year is kept as text but makes no date.
    const Case kCases[] = {
        {"2019-05-12T10:20:30+0200", "2019-05-12 10:20:30", true},
        {"2019-05-12T10:20:30Z", "2019-05-12 10:20:30", true},
        {"2019-05-12T10:20:30.123Z", "2019-05-12 10:20:30", true},
        {"2019", "2019", false},
    };
    for (const Case &c : kCases) {
        IKImageItem record;
        metadata::video::readVideoMetadataItems({item("uiso/date", QString::fromLatin1(c.value))},
                                                record);
        EXPECT_EQ(record.shootDateStr(), c.text) << c.value;
        EXPECT_EQ(record.shootDate().isValid(), c.date) << c.value;
        if (c.date) {
            EXPECT_EQ(record.shootDate(), QDateTime(QDate(2019, 5, 12), QTime(10, 20, 30),
                                                    QTimeZone::systemTimeZone()));
        }
    }
}

TEST(AudioReadingTables, AiffTableDiffersFromTheGeneralReader) {
    // Each row names an identifier, the getter of a field, and whether the general table and the
    // AIFF table fill that field from it. An identifier may come several times with different
    // getters, as id3/TRCK does, to show both where its value goes and where it does not.
    const struct {
        const char *identifier;
        const QString &(IKImageItem::*getter)() const;
        bool general, aiff;
    } kCases[] = {
        {"caaf/info-title", &IKImageItem::fileTitle, false, true},
        {"caaf/info-comments", &IKImageItem::fileComments, false, true},
        {"caaf/info-year", &IKImageItem::fileReleasedYear, false, true},
        {"caaf/info-track%20number", &IKImageItem::trackNumber, false, true},
        {"id3/TYER", &IKImageItem::fileReleasedYear, true, false},
        {"itsk/%A9day", &IKImageItem::fileReleasedYear, true, false},
        {"id3/TRCK", &IKImageItem::trackNumber, true, false},
        {"itsk/trkn", &IKImageItem::trackNumber, true, false},
        // The track number is a field of its own: it never fills the album artist.
        {"id3/TRCK", &IKImageItem::fileAlbumArist, false, false},
        {"itsk/trkn", &IKImageItem::fileAlbumArist, false, false},
        {"caaf/info-track%20number", &IKImageItem::fileAlbumArist, false, false},
        {"itsk/aART", &IKImageItem::fileAlbumArist, true, false},
        {"itsk/%A9st3", &IKImageItem::fileSubTitle, true, false},
        {"itsk/%A9cmt", &IKImageItem::fileComments, true, false},
        {"itsk/%A9wrt", &IKImageItem::fileComposer, true, false},
        {"id3/TCOM", &IKImageItem::fileComposer, true, true},
        {"id3/TPE2", &IKImageItem::fileBand, true, true},
        {"id3/TOPE", &IKImageItem::fileArist, true, true},
        {"itsk/%A9lyr", &IKImageItem::fileLyricist, true, true},
    };
    for (const auto &c : kCases) {
        // Fresh records for each row, so that a field filled by an earlier row can't make a later
        // one pass.
        IKImageItem general, aiff;
        const MetadataItemList items{item(c.identifier, QStringLiteral("7"))};
        // Both tables get the same list through the same function, so a difference can only come
        // from their rows. The value "7" has no meaning of its own: the checks ask whether the
        // field is empty.
        metadata::readItems(metadata::mp3::readingRows(), items, general);
        metadata::readItems(metadata::aiff::readingRows(), items, aiff);
        EXPECT_EQ(!(general.*c.getter)().isEmpty(), c.general) << c.identifier;
        EXPECT_EQ(!(aiff.*c.getter)().isEmpty(), c.aiff) << c.identifier;
    }
}

TEST(AudioReadingTables, BinaryTrackNumberReadsAsItsNumber) {
    IKImageItem record;
    // The bytes are 16-bit numbers with the high byte first: 0, then the track 7, then the total
    // 0x000c = 12, then 0. The total is not shown, so the text is "7" and not "7/12".
    metadata::readItems(metadata::mp3::readingRows(),
                        {item("itsk/trkn", QByteArray::fromHex("00000007000c0000"))}, record);
    EXPECT_EQ(record.trackNumber(), "7");
    EXPECT_EQ(record.fileAlbumArist(), QString());
}

// Genres stored as ID3v1's numbers read as their names; other texts as they are.
TEST(AudioReadingTables, NumberedGenresReadAsTheirNames) {
    // iTunes counts genres from 1 and ID3 from 0: 0x0012 = 18 and "(17)" are both Rock, and 9 is
    // Jazz, number 8 in ID3's list. Text after the number wins over it, as in "(17)Krautrock". A
    // number outside the list stays as it was written, and so does "1990s Pop", which starts with
    // digits but is not a number.
    const struct {
        MetadataItem genre;
        const char *shown;
    } cases[] = {
        {item("itsk/gnre", QByteArray::fromHex("0012")), "Rock"}, // counted from 1
        {item("itsk/gnre", 9), "Jazz"},
        {item("id3/TCON", u"(17)"_qs), "Rock"},
        {item("id3/TCON", u"80"_qs), "Folk"},
        {item("id3/TCON", u"(17)Krautrock"_qs), "Krautrock"},
        {item("id3/TCON", u"(250)"_qs), "(250)"},
        {item("id3/TCON", u"1990s Pop"_qs), "1990s Pop"},
        {item("itsk/%A9gen", u"Mus\u00efque"_qs), "Mus\u00efque"},
    };
    for (const auto &c : cases) {
        IKImageItem record;
        metadata::readItems(metadata::mp3::readingRows(), {c.genre}, record);
        EXPECT_EQ(record.fileGenre(), QString::fromUtf8(c.shown))
            << c.genre.identifier().toStdString();
    }
}

// These entries have plain names instead of identifiers. The recorded date has no zone and is
// taken as local time, so the zone is fixed here too.
TEST(WavInfoDictionary, EntriesFillTheirFields) {
    testsupport::ScopedTimeZone zone("America/New_York");
    IKImageItem record;
    metadata::wav::readInfoDictionary(
        {{QStringLiteral("track number"), QStringLiteral("7")},
         {QStringLiteral("recorded date"), QStringLiteral("2018-03-04T05:06:07")},
         {QStringLiteral("lyricist"), QStringLiteral("Words")},
         {QStringLiteral("year"), QStringLiteral("2018")}},
        record);
    EXPECT_EQ(record.trackNumber(), "7");
    // The track number must go to its own field and leave the album artist unset.
    EXPECT_EQ(record.fileAlbumArist(), QString());
    EXPECT_EQ(record.fileLyricist(), "Words");
    EXPECT_EQ(record.fileReleasedYear(), "2018");
    EXPECT_EQ(record.shootDateStr(), "2018-03-04 05:06:07");
    EXPECT_EQ(record.shootDate(),
              QDateTime(QDate(2018, 3, 4), QTime(5, 6, 7), QTimeZone::systemTimeZone()));

    // As with the video dates, a year alone is kept as text and gives no valid date.
    IKImageItem yearOnly;
    metadata::wav::readInfoDictionary({{QStringLiteral("recorded date"), QStringLiteral("2018")}},
                                      yearOnly);
    EXPECT_EQ(yearOnly.shootDateStr(), "2018");
    EXPECT_FALSE(yearOnly.shootDate().isValid());
}
