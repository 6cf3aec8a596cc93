// The property tree and the detail fields over property maps made by hand.
#include "photo/PropertyTree.h"
#include "core/DateText.h"
#include "photo/PhotoFields.h"
#include "photo/ShownPhoto.h"
#include "platform/image/ContainerGroups.h"
#include "platform/image/ImageSource.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Checks how raw property maps become what the user sees, without reading a picture file.
// propertyTree() turns a nested map such as this one into sorted nodes with a label and a value,
// photoFields() picks the facts for the detail view, and gifGroup() builds a property group from
// the bytes of a GIF put together here. The tests share no state; the first two build their trees
// from this map, so a new entry here shifts the positions they index.
QVariantMap sample() {
    return QVariantMap{
        {QStringLiteral("PixelWidth"), 4000},
        {QStringLiteral("Orientation"), 6},
        {QStringLiteral("{GPS}"),
         QVariantMap{{QStringLiteral("LongitudeRef"), QStringLiteral("W")},
                     {QStringLiteral("Latitude"), 33.86},
                     {QStringLiteral("LatitudeRef"), QStringLiteral("S")}}},
        {QStringLiteral("{Exif}"),
         QVariantMap{{QStringLiteral("ISOSpeedRatings"), QVariantList{100, 200}},
                     {QStringLiteral("MakerNoteLike"), QByteArray(12, 'x')}}},
        {QStringLiteral("alpha"), QStringLiteral("lower case sorts after upper")},
    };
}

TEST(PropertyTree, OneNodePerEntryInTheOrderOfTheRawKeys) {
    const QList<photo::PropertyNode> nodes = photo::propertyTree(sample());
    QStringList keys;
    for (const photo::PropertyNode &n : nodes)
        keys << n.rawKey;
    // Case-sensitive: upper case, then lower case, then the braces of the groups.
    EXPECT_EQ(keys, (QStringList{"Orientation", "PixelWidth", "alpha", "{Exif}", "{GPS}"}));
    // The brace comes after the lower-case letters in character order, and "{Exif}" before
    // "{GPS}", so the last node is the GPS group. A group node has children and an empty value of
    // its own.
    const photo::PropertyNode &gps = nodes.last();
    EXPECT_TRUE(gps.group);
    EXPECT_EQ(gps.val.toString(), QString());
    ASSERT_EQ(gps.children.size(), 3);
    EXPECT_EQ(gps.children[0].rawKey, u"Latitude");
    EXPECT_EQ(gps.children[1].rawKey, u"LatitudeRef");
    EXPECT_EQ(gps.children[2].rawKey, u"LongitudeRef");
    EXPECT_TRUE(photo::propertyTree({}).isEmpty());
}

TEST(PropertyTree, ListsAreOneRowAndBytesShowTheirLength) {
    // Index 3 is "{Exif}" in the order checked by the test above. The node is copied, not bound by
    // reference to an element, because the list is a temporary that ends with this statement.
    const photo::PropertyNode exif = photo::propertyTree(sample())[3];
    ASSERT_EQ(exif.children.size(), 2);
    const photo::PropertyNode &iso = exif.children[0];
    // Although the value holds two numbers, it gets no child nodes; valueText() joins them into
    // one text.
    EXPECT_TRUE(iso.children.isEmpty());
    EXPECT_EQ(iso.val.typeId(), QMetaType::QVariantList);
    EXPECT_EQ(photo::valueText(iso.val), u"100, 200");
    EXPECT_EQ(photo::valueText(exif.children[1].val), u"<12 bytes>");
    EXPECT_EQ(photo::valueText(33.86), u"33.86");
}

TEST(PropertyTree, DisplayNamesComeFromExiv2OrAreTheRawKey) {
    // The labels come from Exiv2, so the image layer is set up first. The tests above pass no
    // label function and do without.
    image::initialize();
    const QVariantMap properties{
        {QStringLiteral("{Exif}"),
         QVariantMap{{QStringLiteral("ExposureTime"), 0.004}, {QStringLiteral("NoSuchTag"), 1}}},
        {QStringLiteral("{GPS}"), QVariantMap{{QStringLiteral("Latitude"), 1.0}}},
        {QStringLiteral("PixelHeight"), 3000},
    };
    const QList<photo::PropertyNode> nodes = photo::propertyTree(properties, &photo::exiv2Label);
    // Top-level properties and the groups themselves keep their raw key. Within a group a known
    // tag gets its Exiv2 label, and an unknown one such as NoSuchTag falls back to the raw key.
    EXPECT_EQ(nodes[0].key, u"PixelHeight");
    EXPECT_EQ(nodes[1].key, u"{Exif}");
    EXPECT_EQ(nodes[1].children[0].key, u"Exposure Time");
    EXPECT_EQ(nodes[1].children[1].key, u"NoSuchTag");
    EXPECT_EQ(nodes[2].children[0].key, u"GPS Latitude");
}

// Make decides for both fields. In the second case the camera's model "A1" is there, yet without a
// make the result is "Glass" and "G 35", so a lens maker is not shown with a camera's model. With
// no lens data either, both stay empty.
TEST(PhotoFields, CameraFieldsFallBackToTheLens) {
    const struct {
        const char *name;
        QVariantMap properties;
        const char *make;
        const char *model;
    } cases[] = {
        {"camera make and model",
         {{QStringLiteral("{TIFF}"), QVariantMap{{QStringLiteral("Make"), QStringLiteral("Acme")},
                                                 {QStringLiteral("Model"), QStringLiteral("A1")}}},
          {QStringLiteral("{Exif}"),
           QVariantMap{{QStringLiteral("LensMake"), QStringLiteral("Glass")}}}},
         "Acme",
         "A1"},
        {"no make: the lens",
         {{QStringLiteral("{TIFF}"), QVariantMap{{QStringLiteral("Model"), QStringLiteral("A1")}}},
          {QStringLiteral("{Exif}"),
           QVariantMap{{QStringLiteral("LensMake"), QStringLiteral("Glass")},
                       {QStringLiteral("LensModel"), QStringLiteral("G 35")}}}},
         "Glass",
         "G 35"},
        {"no make and no EXIF group", {{QStringLiteral("{TIFF}"), QVariantMap{}}}, "", ""},
    };
    for (const auto &c : cases) {
        const photo::PhotoFields f = photo::photoFields({}, c.properties);
        EXPECT_EQ(f.cameraMake, QLatin1String(c.make)) << c.name;
        EXPECT_EQ(f.cameraModel, QLatin1String(c.model)) << c.name;
    }
}

TEST(PhotoFields, FileFactsAndSizes) {
    // The size is shown in steps of 1000, not 1024: 1500 bytes give 1.50 KB, with the exact count
    // behind it.
    photo::PhotoFacts facts{QStringLiteral("a.jpg"),
                            QDateTime(QDate(2019, 5, 6), QTime(8, 11, 12), Qt::UTC), 1500};
    const photo::PhotoFields f = photo::photoFields(
        facts, {{QStringLiteral("PixelWidth"), 40}, {QStringLiteral("PixelHeight"), 30}});
    EXPECT_EQ(f.name, u"a.jpg");
    // In the form the media table shows dates.
    EXPECT_EQ(f.createdDate, DateText::shownText(*facts.created));
    EXPECT_EQ(f.fileSize, u"1.50 KB (1500 bytes)");
    EXPECT_EQ(f.imageSize, u"40 x 30");
    // The map has no {GPS} group, so the optional position stays unset.
    EXPECT_FALSE(f.position);
    // Without a pixel height, no dimensions; an empty file shows no size.
    const photo::PhotoFields g = photo::photoFields({QStringLiteral("b.jpg"), std::nullopt, 0},
                                                    {{QStringLiteral("PixelWidth"), 40}});
    EXPECT_EQ(g.imageSize, QString());
    EXPECT_EQ(g.fileSize, QString());
    EXPECT_EQ(g.createdDate, QString());
}

} // namespace

namespace {

// A GIF of `frames` 1x1 frames: a global colour table of two colours, the looping block when
// `loops` is given, and a graphic control block of `delay` hundredths before each frame.
QByteArray gifBytes(int frames, std::optional<int> loops, int delay) {
    QByteArray gif("GIF89a", 6);
    // The length is given because the data contain zero bytes, at which a QByteArray made from a
    // plain literal would end.
    gif += QByteArray("\x01\x00\x01\x00\x80\x00\x00", 7); // 1x1, global table of 2 colours
    gif += QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    if (loops) {
        gif += QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
        // Two-byte numbers are stored low byte first: a loop count of 2 becomes 02 00.
        gif += char(*loops & 0xff);
        gif += char(*loops >> 8);
        gif += '\0';
    }
    // Each round adds 23 bytes (4 + 1 + 1 + 2 + 10 + 5). The truncated case below depends on this
    // size.
    for (int i = 0; i < frames; ++i) {
        gif += QByteArray("\x21\xf9\x04\x00", 4);
        gif += char(delay & 0xff);
        gif += char(delay >> 8);
        gif += QByteArray("\x00\x00", 2);
        gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        gif += QByteArray("\x02\x02\x44\x01\x00", 5); // LZW code size, one sub-block, end
    }
    gif += '\x3b';
    return gif;
}

} // namespace

// An animated file with a delay of 7 hundredths gives 0.07 s in both delay values. With a delay of
// 1 the unclamped value is 0.01 while DelayTime is raised to 0.1. A loop count of 0 means forever
// and is not the same as a missing one, where the file has no looping block.
TEST(ContainerGroups, GifGroupHoldsLoopsDelayAndFramesAndStopsAtDamage) {
    struct Case {
        const char *name;
        QByteArray bytes;
        // A default QVariant stands for a key that is absent from the group, since value() returns
        // an invalid one for a missing key.
        QVariant loops, delay, unclamped, frames;
    };
    // Cutting 20 bytes from this takes the end byte and 19 of the third frame's 23, so 4 bytes of
    // its control block remain. Two frames are complete, and two are counted.
    const QByteArray animated = gifBytes(3, 2, 7);
    const Case cases[] = {
        {"animated", animated, 2, 0.07, 0.07, 3},
        {"forever, fast", gifBytes(2, 0, 1), 0, 0.1, 0.01, 2},
        {"plays once", gifBytes(1, std::nullopt, 50), {}, 0.5, 0.5, 1},
        // Cut inside the second frame: what was read stays, nothing is read past the end.
        {"truncated", animated.left(animated.size() - 20), 2, 0.07, 0.07, 2},
        {"no gif", QByteArray("GIF90a and more"), {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        const QVariantMap group = image::detail::gifGroup(c.bytes);
        EXPECT_EQ(group.value(QStringLiteral("LoopCount")), c.loops) << c.name;
        EXPECT_EQ(group.value(QStringLiteral("DelayTime")), c.delay) << c.name;
        EXPECT_EQ(group.value(QStringLiteral("UnclampedDelayTime")), c.unclamped) << c.name;
        EXPECT_EQ(group.value(QStringLiteral("FrameCount")), c.frames) << c.name;
    }
}
