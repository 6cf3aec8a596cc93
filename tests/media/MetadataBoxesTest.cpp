// Item lists written into metadata boxes and read back, without files: every key space and the
// value types each holds.

#include "platform/media/MetadataBoxes.h"
#include "platform/media/BoxWriter.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/Identifiers.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using media::MetadataItem;
using media::MetadataItemList;

// The movie box an item list becomes in `fileType`, read back.
MetadataItemList roundTrip(const MetadataItemList &items, const QString &fileType,
                           QString *error = nullptr) {
    media::MetadataBoxes boxes;
    QString message;
    // A refused list comes back as an empty one, so callers check the size before they index into
    // the result. The reason is handed over when a caller passes `error`.
    if (!media::buildMetadataBoxes(items, fileType, &boxes, &message)) {
        if (error)
            *error = message;
        return {};
    }
    media::BoxNode moov;
    moov.type = media::fourcc("moov");
    moov.container = true;
    // With no user data children the box is left out altogether, so the reader also runs on a
    // movie box that holds just the metadata box, or nothing at all.
    if (!boxes.userData.empty()) {
        media::BoxNode udta;
        udta.type = media::fourcc("udta");
        udta.container = true;
        udta.children = boxes.userData;
        // Read it the way a file holds it: a leaf with the children's bytes.
        QByteArray payload;
        // Serializing each child brings its header and size into the round trip too, so wrong
        // framing shows up here as a failed read.
        for (const auto &c : udta.children)
            payload += media::serializeBox(c);
        // This leaf is what gets pushed, not `udta`: it has no child nodes, so the reader must
        // find the boxes by parsing the payload.
        media::BoxNode leaf;
        leaf.type = udta.type;
        leaf.payload = payload;
        moov.children.push_back(leaf);
    }
    if (boxes.movieMeta)
        moov.children.push_back(*boxes.movieMeta);
    MetadataItemList read;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot be
    // used in a function that returns a list. After a failed read the caller still gets whatever
    // was filled in.
    EXPECT_TRUE(media::readMovieMetadata(moov, &read, &message)) << message.toStdString();
    return read;
}

// Type and language are overwritten even when the arguments are left out. An item made without
// them reaches the writer with both empty, and the writer has to settle on a type itself.
MetadataItem item(const char *identifier, const QVariant &value, const char *dataType = "",
                  const char *language = "") {
    MetadataItem i = MetadataItem::fromIdentifier(QLatin1String(identifier), value);
    i.dataType = QLatin1String(dataType);
    i.extendedLanguageTag = QLatin1String(language);
    return i;
}

// Written and expected values are kept apart because writing can normalise them: an int comes back
// as a qlonglong, and a location comes back padded.
struct ValueCase {
    MetadataItem written;
    QVariant expectedValue;
    const char *expectedType;
    const char *expectedLanguage;
};

TEST(MetadataBoxes, ValuesOfEveryKeySpaceRoundTrip) {
    // The length is 4 escaped bytes plus 14 characters of text, so it must change with the
    // literal. The item is given no type, which leaves these leading bytes as the sign that it is
    // a JPEG.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0rest-of-a-jpeg", 18);
    // The expected type depends on the key space as well as on the value: the int 1 under itsk
    // comes back as SInt8, the int 42 under mdta as SInt32. Locations are padded to a fixed form,
    // so -33.86+151.2+5 becomes -33.8600+151.2000+005.000/, and a missing altitude becomes
    // +000.000. Without a language some keys read back "und" and others an empty tag, so each row
    // states which.
    const ValueCase kCases[] = {
        {item("itsk/%A9nam", QStringLiteral("Fähre über den Sund")),
         QStringLiteral("Fähre über den Sund"), media::kCMMetadataBaseDataType_UTF8, ""},
        {item("itsk/%A9nam", QStringLiteral("Titre"), "", "fr-FR"), QStringLiteral("Titre"),
         media::kCMMetadataBaseDataType_UTF8, "fr-FR"},
        {item("itsk/trkn", QStringLiteral("3/12")), QStringLiteral("3/12"),
         media::kCMMetadataBaseDataType_RawData, ""},
        {item("itsk/disk", QStringLiteral("1")), QStringLiteral("1"),
         media::kCMMetadataBaseDataType_RawData, ""},
        {item("itsk/covr", jpeg), jpeg, media::kCMMetadataBaseDataType_JPEG, ""},
        {item("itsk/cpil", 1), qlonglong(1), media::kCMMetadataBaseDataType_SInt8, ""},
        {item("itlk/com.apple.iTunes.WWW", QStringLiteral("https://example.org")),
         QStringLiteral("https://example.org"), media::kCMMetadataBaseDataType_UTF8, ""},
        {item("mdta/com.apple.quicktime.keywords", QByteArray("harbour,dawn"),
              media::kCMMetadataBaseDataType_RawData, "und"),
         QByteArray("harbour,dawn"), media::kCMMetadataBaseDataType_RawData, "und"},
        {item("mdta/com.apple.quicktime.title", QStringLiteral("UTF-16 title"),
              media::kCMMetadataBaseDataType_UTF16),
         QStringLiteral("UTF-16 title"), media::kCMMetadataBaseDataType_UTF16, ""},
        {item("mdta/com.apple.quicktime.rating", 42), qlonglong(42),
         media::kCMMetadataBaseDataType_SInt32, ""},
        {item("mdta/com.apple.quicktime.speed", 1.5), 1.5, media::kCMMetadataBaseDataType_Float64,
         ""},
        {item("udta/%A9nam", QStringLiteral("Mole"), "", "en"), QStringLiteral("Mole"),
         media::kCMMetadataBaseDataType_UTF8, "en"},
        {item("udta/%A9xyz", QStringLiteral("+37.3318-122.0312+010.000/")),
         QStringLiteral("+37.3318-122.0312+010.000/"), media::kCMMetadataBaseDataType_UTF8, "und"},
        {item("uiso/titl", QStringLiteral("Ferry"), "", "de"), QStringLiteral("Ferry"),
         media::kCMMetadataBaseDataType_UTF8, "de"},
        {item("uiso/kywd", QStringLiteral("sea,boat")), QStringLiteral("sea,boat"),
         media::kCMMetadataBaseDataType_UTF8, "und"},
        {item("uiso/yrrc", QStringLiteral("2019")), QStringLiteral("2019"),
         media::kCMMetadataBaseDataType_UTF8, ""},
        {item("uiso/date", QStringLiteral("2019-05-12T10:20:30+0200")),
         QStringLiteral("2019-05-12T10:20:30+0200"), media::kCMMetadataBaseDataType_UTF8, ""},
        {item("uiso/loci", QStringLiteral("-33.86+151.2+5")),
         QStringLiteral("-33.8600+151.2000+005.000/"), media::kCMMetadataBaseDataType_UTF8, "und"},
        {item("uiso/loci", QStringLiteral("+37.3318-122.0312/")),
         QStringLiteral("+37.3318-122.0312+000.000/"), media::kCMMetadataBaseDataType_UTF8, "und"},
    };
    for (const ValueCase &c : kCases) {
        const QString id = c.written.identifier();
        // Each item is written alone, so a failure points at one key and one item is the exact
        // count to expect.
        const MetadataItemList read = roundTrip({c.written}, QLatin1String(media::AVFileTypeMPEG4));
        // This has to be fatal: the lines below index read[0], which does not exist after a
        // refused build or an empty read.
        ASSERT_EQ(read.size(), 1) << id.toStdString();
        EXPECT_EQ(read[0].identifier(), id);
        EXPECT_EQ(read[0].value, c.expectedValue)
            << id.toStdString() << " " << read[0].value.toString().toStdString();
        EXPECT_EQ(read[0].dataType, QLatin1String(c.expectedType)) << id.toStdString();
        EXPECT_EQ(read[0].extendedLanguageTag, QLatin1String(c.expectedLanguage))
            << id.toStdString();
    }
}

TEST(MetadataBoxes, CommonItemsLandInTheOutputTypesOwnKeySpace) {
    struct CommonCase {
        const char *common;
        const char *fileType;
        const char *identifier;
    };
    // The same common key is paired with different output types to show that the type decides the
    // key space: a title goes to itsk in MPEG-4 and to mdta in QuickTime. Make is the exception to
    // watch, since it lands in mdta even in an MPEG-4 file.
    const CommonCase kCases[] = {
        {media::AVMetadataCommonIdentifierTitle, media::AVFileTypeMPEG4, "itsk/%A9nam"},
        {media::AVMetadataCommonIdentifierTitle, media::AVFileTypeQuickTimeMovie,
         "mdta/com.apple.quicktime.title"},
        {media::AVMetadataCommonIdentifierPublisher, media::AVFileTypeAppleM4V, "itsk/%A9pub"},
        {media::AVMetadataCommonIdentifierPublisher, media::AVFileTypeQuickTimeMovie,
         "mdta/com.apple.quicktime.publisher"},
        {media::AVMetadataCommonIdentifierCopyrights, media::AVFileTypeAppleM4A, "itsk/cprt"},
        {media::AVMetadataCommonIdentifierCopyrights, media::AVFileTypeQuickTimeMovie,
         "mdta/com.apple.quicktime.copyright"},
        {media::AVMetadataCommonIdentifierDescription, media::AVFileTypeAppleM4V, "itsk/desc"},
        {media::AVMetadataCommonIdentifierDescription, media::AVFileTypeQuickTimeMovie,
         "mdta/com.apple.quicktime.description"},
        {media::AVMetadataCommonIdentifierCreationDate, media::AVFileTypeQuickTimeMovie,
         "mdta/com.apple.quicktime.creationdate"},
        {media::AVMetadataCommonIdentifierMake, media::AVFileTypeMPEG4,
         "mdta/com.apple.quicktime.make"},
        {media::AVMetadataCommonIdentifierModel, media::AVFileTypeQuickTimeMovie,
         "mdta/com.apple.quicktime.model"},
    };
    for (const CommonCase &c : kCases) {
        const MetadataItemList read =
            roundTrip({item(c.common, QStringLiteral("value"))}, QLatin1String(c.fileType));
        ASSERT_EQ(read.size(), 1) << c.common << " " << c.fileType;
        EXPECT_EQ(read[0].identifier(), QLatin1String(c.identifier))
            << c.common << " " << c.fileType;
        EXPECT_EQ(read[0].stringValue(), QStringLiteral("value"));
    }
    // Artwork keeps its bytes whatever the type.
    const QByteArray png("\x89PNG\r\n\x1a\nrest", 12);
    const MetadataItemList art = roundTrip({item(media::AVMetadataCommonIdentifierArtwork, png)},
                                           QLatin1String(media::AVFileTypeAppleM4V));
    ASSERT_EQ(art.size(), 1);
    EXPECT_EQ(art[0].identifier(), QStringLiteral("itsk/covr"));
    EXPECT_EQ(art[0].value.toByteArray(), png);
    EXPECT_EQ(art[0].dataType, QLatin1String(media::kCMMetadataBaseDataType_PNG));
}

// The cover literals are split after the third byte because a hex escape takes in every hex digit
// that follows, and both 'a' and 'b' are hex digits. Joined, they would become part of the escape
// instead of the fourth byte.
TEST(MetadataBoxes, OrderEmptyValuesAndRefusals) {
    // List order is kept within a key space; items of one key stay together; empty values and
    // items an ISO file cannot hold are left out.
    const MetadataItemList written = {
        item("itsk/%A9nam", QStringLiteral("one")),
        item("itsk/%A9ART", QStringLiteral("two")),
        item("itsk/covr", QByteArray("\xFF\xD8\xFF"
                                     "a",
                                     4)),
        item("itsk/covr", QByteArray("\xFF\xD8\xFF"
                                     "b",
                                     4)),
        item("itsk/%A9alb", QString()),
        item("id3/TPE2", QStringLiteral("band")),
    };
    const MetadataItemList read = roundTrip(written, QLatin1String(media::AVFileTypeAppleM4A));
    const QStringList ids = [&] {
        QStringList out;
        for (const auto &i : read)
            out << i.identifier();
        return out;
    }();
    // Six items go in and four come out: the empty album and the ID3 item are dropped without
    // failing the build. The two covers stay separate items, next to each other.
    EXPECT_EQ(ids, (QStringList{"itsk/%A9nam", "itsk/%A9ART", "itsk/covr", "itsk/covr"}));

    struct Refusal {
        MetadataItem item;
        const char *message;
    };
    // Unlike the ID3 item above, which is skipped, these make the whole build fail. For the key
    // length, %A9nam counts as four bytes because %A9 is a single one, while "toolong" has seven.
    const Refusal kRefusals[] = {
        {item("uiso/loci", QStringLiteral("north of here")), "is not an ISO 6709 location"},
        {item("uiso/yrrc", QStringLiteral("soon")), "is not a year"},
        {item("itsk/toolong", QStringLiteral("x")), "iTunes keys are four bytes"},
        {item("common/nosuchkey", QStringLiteral("x")), "no place for this common key"},
    };
    for (const Refusal &r : kRefusals) {
        QString error;
        media::MetadataBoxes boxes;
        // The builder is called directly because roundTrip turns a refusal into an empty list,
        // which would look the same as an item that was left out.
        EXPECT_FALSE(media::buildMetadataBoxes({r.item}, QLatin1String(media::AVFileTypeMPEG4),
                                               &boxes, &error));
        // A substring is enough here, so the message may carry other text around it, such as the
        // offending value.
        EXPECT_TRUE(error.contains(QLatin1String(r.message))) << error.toStdString();
    }
}

TEST(MetadataBoxes, Iso6709Texts) {
    struct Case {
        const char *text;
        bool ok;
        double latitude, longitude, altitude;
    };
    // The accepted rows show what may be missing: the closing slash, the altitude, or the digits
    // after the altitude's sign, where the altitude is then 0. The refused rows are a latitude
    // beyond 90 degrees, numbers separated by a comma with no leading sign, and empty text.
    const Case kCases[] = {
        {"+37.3318-122.0312+010.000/", true, 37.3318, -122.0312, 10},
        {"+37.3318-122.0312/", true, 37.3318, -122.0312, 0},
        {"-33.86+151.2+", true, -33.86, 151.2, 0},
        {"-33.86+151.20-5", true, -33.86, 151.2, -5},
        {"+95.0+10.0/", false, 0, 0, 0},
        {"37.3318,-122.0312", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case &c : kCases) {
        double la = 0, lo = 0, al = 0;
        EXPECT_EQ(media::parseIso6709(QLatin1String(c.text), &la, &lo, &al), c.ok) << c.text;
        // The numbers are compared for accepted texts alone; the zeros in the refused rows are
        // placeholders and say nothing about what the parser leaves behind.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(la, c.latitude) << c.text;
            EXPECT_DOUBLE_EQ(lo, c.longitude) << c.text;
            EXPECT_DOUBLE_EQ(al, c.altitude) << c.text;
        }
    }
    // The opposite direction pads to fixed widths: two whole digits for latitude, three for
    // longitude and altitude, so 10 becomes +010.000.
    EXPECT_EQ(media::iso6709Text(37.3318, -122.0312, 10),
              QStringLiteral("+37.3318-122.0312+010.000/"));
}

} // namespace

namespace {

TEST(MetadataBoxes, TiffArtworkIsStoredAsPng) {
    // The pane's artwork is TIFF; covers must be JPEG, PNG or BMP to be shown.
    QImage image(8, 6, QImage::Format_RGB32);
    // A QImage made from a size and format starts with uninitialised pixels, so it is filled
    // before it is encoded.
    image.fill(Qt::red);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    // TIFF support comes from an optional Qt image plugin. Without it there is no input to
    // convert, so the test is skipped and not failed.
    if (!image.save(&buffer, "TIFF"))
        GTEST_SKIP() << "no TIFF image plugin";
    // The two types store artwork in different key spaces, so the conversion is checked on both
    // paths.
    for (const char *type : {media::AVFileTypeAppleM4V, media::AVFileTypeQuickTimeMovie}) {
        const MetadataItemList read =
            roundTrip({item(media::AVMetadataCommonIdentifierArtwork, tiff)}, QLatin1String(type));
        ASSERT_EQ(read.size(), 1) << type;
        EXPECT_EQ(read[0].dataType, QLatin1String(media::kCMMetadataBaseDataType_PNG)) << type;
        QImage back;
        // Naming the format makes the decoder treat the bytes as PNG, so TIFF data that was merely
        // labelled PNG would fail here. The size then shows that the picture itself came through.
        ASSERT_TRUE(back.loadFromData(read[0].dataValue(), "PNG")) << type;
        EXPECT_EQ(back.size(), QSize(8, 6));
    }
}

} // namespace
