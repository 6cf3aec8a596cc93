/*
 * Makes short clips with ffmpeg, tags one of them further with exiftool, and checks that
 * media::Asset reads the same facts back. Every test takes the same path: write a clip into the
 * fixture's temporary folder, open it with Asset::open, then look at metadata() or the tracks.
 * Items are looked up by identifiers made of a key space, a slash and a key, so the tests also pin
 * down how each container's tags map to identifiers.
 */
#include "tests/media/MediaFixtures.h"

#include "platform/media/Asset.h"
#include "platform/media/Identifiers.h"
#include "platform/media/IsoFile.h"
#include "platform/media/MetadataBoxes.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

class AssetReading : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so a machine without the tools
        // reports a skip and not a failure.
        if (!haveTools())
            GTEST_SKIP() << "ffmpeg, ffprobe and exiftool are needed";
        ASSERT_TRUE(dir.isValid());
    }
    // The folder goes away with the fixture object, also after a failed ASSERT, so the tests need
    // no cleanup of their own.
    QTemporaryDir dir;
};

TEST_F(AssetReading, ItunesItemsWrittenByFfmpeg) {
    const QString clip = testsupport::makeClipIn(
        kClip, dir.path(), QStringLiteral("tags.mp4"),
        {QStringLiteral("-metadata"), QStringLiteral("title=Harbour at dawn"),
         QStringLiteral("-metadata"), QStringLiteral("artist=Ana Lind"),
         QStringLiteral("-metadata"), QStringLiteral("album=Coast"), QStringLiteral("-metadata"),
         QStringLiteral("track=3/12")});
    ASSERT_FALSE(clip.isEmpty());
    QString error;
    const auto asset = media::Asset::open(clip, &error);
    ASSERT_TRUE(asset) << error.toStdString();
    const auto &items = asset->metadata();
    // In an identifier, %A9 stands for the byte 0xA9 that starts the four-byte key; the raw key
    // itself is compared further down.
    EXPECT_EQ(itemNamed(items, QStringLiteral("itsk/%A9nam")).stringValue(),
              QStringLiteral("Harbour at dawn"));
    EXPECT_EQ(itemNamed(items, QStringLiteral("itsk/%A9ART")).stringValue(),
              QStringLiteral("Ana Lind"));
    EXPECT_EQ(itemNamed(items, QStringLiteral("itsk/%A9alb")).stringValue(),
              QStringLiteral("Coast"));
    // The trkn item holds binary numbers and not text, so stringValue has to put number and total
    // back together as 3/12.
    EXPECT_EQ(itemNamed(items, QStringLiteral("itsk/trkn")).stringValue(), QStringLiteral("3/12"));
    const media::MetadataItem title = itemNamed(items, QStringLiteral("itsk/%A9nam"));
    EXPECT_EQ(title.keySpace, QStringLiteral("itsk"));
    // The hex escape ends at the n, which is no hex digit, so this literal is the four bytes A9 6E
    // 61 6D.
    EXPECT_EQ(title.key, QByteArray("\xA9nam"));
    EXPECT_EQ(title.dataType, QLatin1String(media::kCMMetadataBaseDataType_UTF8));
}

TEST_F(AssetReading, QuickTimeKeysUserDataAndCoverWrittenByExiftool) {
    const QString clip = testsupport::makeClipIn(kClip, dir.path(), QStringLiteral("keys.mov"));
    const QString picture = testsupport::makePictureIn(dir.path(), QStringLiteral("cover.jpg"));
    ASSERT_FALSE(clip.isEmpty());
    // With <= exiftool takes the tag's value from the named file, so the cover item must hold the
    // picture's exact bytes.
    ASSERT_TRUE(exiftoolWrite(clip, {QStringLiteral("-Keys:CreationDate=2019:05:12 10:20:30+02:00"),
                                     QStringLiteral("-Keys:GPSCoordinates=37.3318, -122.0312, 10"),
                                     QStringLiteral("-UserData:GPSCoordinates=-33.86, 151.2, 5"),
                                     QStringLiteral("-ItemList:Title=Pier"),
                                     QStringLiteral("-ItemList:CoverArt<=") + picture}));
    QString error;
    const auto asset = media::Asset::open(clip, &error);
    ASSERT_TRUE(asset) << error.toStdString();
    const auto &items = asset->metadata();
    // The date went in with colons throughout and comes back in ISO 8601 form, with the zone
    // written as +0200.
    EXPECT_EQ(
        itemNamed(items, QLatin1String(media::AVMetadataIdentifierQuickTimeMetadataCreationDate))
            .stringValue(),
        QStringLiteral("2019-05-12T10:20:30+0200"));
    // Comparing just the start leaves open how the altitude after the two coordinates is written.
    EXPECT_TRUE(
        itemNamed(items, QLatin1String(media::AVMetadataIdentifierQuickTimeMetadataLocationISO6709))
            .stringValue()
            .startsWith(QStringLiteral("+37.3318-122.0312")));
    EXPECT_TRUE(itemNamed(items, QStringLiteral("udta/%A9xyz"))
                    .stringValue()
                    .startsWith(QStringLiteral("-33.86")));
    EXPECT_EQ(itemNamed(items, QStringLiteral("itsk/%A9nam")).stringValue(),
              QStringLiteral("Pier"));
    const media::MetadataItem cover = itemNamed(items, QStringLiteral("itsk/covr"));
    EXPECT_EQ(cover.value.toByteArray(), readAll(picture));
    EXPECT_EQ(cover.dataType, QLatin1String(media::kCMMetadataBaseDataType_JPEG));
}

TEST_F(AssetReading, ThreeGppBoxesAndLocationText) {
    // The location does not survive digit for digit: 37.3318 times 65536 is 2446576.84, the box
    // keeps 2446576, and that divided by 65536 reads back as 37.331787.
    const QString clip = testsupport::makeClipIn(
        kClip, dir.path(), QStringLiteral("phone.3gp"),
        {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-metadata"),
         QStringLiteral("title=Ferry"), QStringLiteral("-metadata"),
         QStringLiteral("location=+37.3318-122.0312+010.000/"), QStringLiteral("-metadata"),
         QStringLiteral("date=2019")});
    ASSERT_FALSE(clip.isEmpty());
    QString error;
    const auto asset = media::Asset::open(clip, &error);
    ASSERT_TRUE(asset) << error.toStdString();
    const auto &items = asset->metadata();
    EXPECT_EQ(itemNamed(items, QStringLiteral("uiso/titl")).stringValue(), QStringLiteral("Ferry"));
    // ffmpeg's 16.16 fixed-point coordinates are shown with the digits that name them exactly, so
    // that a rewrite keeps the very same box.
    EXPECT_EQ(itemNamed(items, QStringLiteral("uiso/loci")).stringValue(),
              QStringLiteral("+37.331787-122.031189+010.000/"));
    EXPECT_EQ(itemNamed(items, QStringLiteral("uiso/yrrc")).stringValue(), QStringLiteral("2019"));
    // ffmpeg writes the language "eng", which items name by its BCP 47 tag.
    EXPECT_EQ(itemNamed(items, QStringLiteral("uiso/titl")).extendedLanguageTag,
              QStringLiteral("en"));
}

TEST_F(AssetReading, TracksDurationSizeAndTransform) {
    const QString plain = testsupport::makeClipIn(kClip, dir.path(), QStringLiteral("plain.mp4"));
    ASSERT_FALSE(plain.isEmpty());
    // The second ffmpeg run copies the streams without encoding them again, so the rotation lives
    // in the container alone.
    const QString rotated = QDir(dir.path()).filePath(QStringLiteral("rotated.mov"));
    ASSERT_TRUE(testsupport::ffmpeg({QStringLiteral("-i"), plain, QStringLiteral("-c"),
                                     QStringLiteral("copy"), QStringLiteral("-metadata:s:v:0"),
                                     QStringLiteral("rotate=90"), rotated}));
    QString error;
    const auto asset = media::Asset::open(rotated, &error);
    ASSERT_TRUE(asset) << error.toStdString();
    EXPECT_NEAR(asset->duration(), 1.0, 0.05);
    const auto video = asset->tracksWithMediaType(media::MediaType::Video);
    const auto audio = asset->tracksWithMediaType(media::MediaType::Audio);
    ASSERT_EQ(video.size(), 1);
    ASSERT_EQ(audio.size(), 1);
    // The natural size is the one before rotation: a quarter turn does not swap it to 120 by 160.
    EXPECT_EQ(video.first().naturalSize, QSizeF(160, 120));
    EXPECT_EQ(video.first().codec, QStringLiteral("avc1"));
    EXPECT_EQ(audio.first().codec, QStringLiteral("mp4a"));
    // The track header matrix as exiftool prints it for this file: "0 -1 0 1 0 0 0 0 1".
    EXPECT_EQ(exiftoolRead(rotated, QStringLiteral("Track1:MatrixStructure")),
              QStringLiteral("0 -1 0 1 0 0 0 0 1"));
    // The four factors are the first, second, fourth and fifth numbers of the printed matrix. They
    // send a point (x, y) to (y, -x), so (1, 0) becomes (0, -1).
    const QTransform t = video.first().preferredTransform;
    EXPECT_DOUBLE_EQ(t.m11(), 0);
    EXPECT_DOUBLE_EQ(t.m12(), -1);
    EXPECT_DOUBLE_EQ(t.m21(), 1);
    EXPECT_DOUBLE_EQ(t.m22(), 0);
    // The clip without rotation must give the identity, which shows that the transform above comes
    // from the file's matrix.
    EXPECT_TRUE(media::Asset::open(plain)
                    ->tracksWithMediaType(media::MediaType::Video)
                    .first()
                    .preferredTransform.isIdentity());
}

} // namespace
