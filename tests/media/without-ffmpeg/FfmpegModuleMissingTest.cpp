// A program whose FFmpeg module cannot be found: the calls that need FFmpeg fail with a clear
// error, and everything our own readers do keeps working without it.
#include "platform/index/MetadataIndex.h"
#include "platform/media/Asset.h"
#include "platform/media/FallbackReaders.h"
#include "platform/media/Transcoder.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Set before main runs: the module is looked for on the first call that needs it.
const bool kModuleMissing =
    qputenv("CLIPHARBOR_FFMPEG_MODULE", "/nonexistent/libclipharbor_ffmpeg.so");
const QString kModuleError = QStringLiteral("the FFmpeg module cannot be loaded: ");

bool libavformatMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libavformat");
}

class FfmpegModuleMissing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kModuleMissing);
        ASSERT_TRUE(dir.isValid());
        if (!mediatest::haveTools())
            GTEST_SKIP() << "ffmpeg, ffprobe or exiftool missing";
    }
    QTemporaryDir dir;
};

TEST_F(FfmpegModuleMissing, ExportsFailWithTheLoadError) {
    const QString clip =
        testsupport::makeClipIn(mediatest::kClip, dir.path(), QStringLiteral("clip.mp4"));
    ASSERT_FALSE(clip.isEmpty());
    media::TranscodeJob job;
    job.sourcePath = clip;
    job.outputPath = dir.filePath(QStringLiteral("out.mp4"));
    job.preset = QLatin1String(media::AVAssetExportPresetLowQuality);
    job.fileType = QLatin1String(media::AVFileTypeMPEG4);
    for (const auto run : {&media::transcode, &media::remux}) {
        const media::TranscodeOutcome outcome = run(job);
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.cancelled);
        EXPECT_TRUE(outcome.error.startsWith(kModuleError)) << outcome.error.toStdString();
        EXPECT_TRUE(outcome.error.contains(QLatin1String("/nonexistent/")))
            << outcome.error.toStdString();
    }
    EXPECT_FALSE(QFile::exists(job.outputPath));
}

TEST_F(FfmpegModuleMissing, OwnReadersKeepWorking) {
    // ISO base media: our own box reader.
    const QString clip =
        testsupport::makeClipIn(mediatest::kClip, dir.path(), QStringLiteral("tagged.mp4"),
                                {QStringLiteral("-metadata"), QStringLiteral("title=Harbour")});
    ASSERT_FALSE(clip.isEmpty());
    QString error;
    const auto asset = media::Asset::open(clip, &error);
    ASSERT_TRUE(asset) << error.toStdString();

    // MP3 with an ID3v2 tag: its frames, and its one track and length from the frame headers.
    const QString mp3 = dir.filePath(QStringLiteral("song.mp3"));
    ASSERT_TRUE(testsupport::ffmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-id3v2_version"),
         QStringLiteral("3"), QStringLiteral("-metadata"), QStringLiteral("title=Tide"), mp3}));
    const auto contents = media::readOtherAsset(mp3, &error);
    ASSERT_TRUE(contents) << error.toStdString();
    EXPECT_EQ(mediatest::itemNamed(contents->metadata, QStringLiteral("id3/TIT2")).value.toString(),
              QStringLiteral("Tide"));
    ASSERT_EQ(contents->tracks.size(), 1);
    EXPECT_EQ(contents->tracks.first().codec, QStringLiteral("mp3"));
    EXPECT_NEAR(contents->duration, 1.0, 0.06);

    // The index: what the file system and the MIME database tell, and the MP3 reader's length.
    const auto attributes = MetadataIndex::attributes(mp3);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->value(QLatin1String(MetadataIndex::DisplayName)).toString(),
              QStringLiteral("song.mp3"));
    EXPECT_GT(attributes->value(QLatin1String(MetadataIndex::FSSize)).toLongLong(), 0);
    EXPECT_NEAR(attributes->value(QLatin1String(MetadataIndex::DurationSeconds)).toDouble(), 1.0,
                0.06);
    EXPECT_FALSE(libavformatMapped());
}

TEST_F(FfmpegModuleMissing, OtherContainersFailWithTheLoadError) {
    const QString ogg = dir.filePath(QStringLiteral("sound.ogg"));
    ASSERT_TRUE(
        testsupport::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("sine=frequency=440:duration=1"),
                             QStringLiteral("-c:a"), QStringLiteral("flac"), ogg}));
    QString error;
    EXPECT_FALSE(media::readOtherAsset(ogg, &error));
    EXPECT_TRUE(error.contains(kModuleError)) << error.toStdString();
}

} // namespace
