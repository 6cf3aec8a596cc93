// The re-encoding presets and the stream copy, checked with ffprobe on small generated clips.
#include "platform/media/Transcoder.h"
#include "platform/media/ExportTypes.h"
#include "tests/processing/MediaProbe.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace media;

namespace {

// Used as the tolerance for durations, 0.04 s: an output may be one frame longer or shorter than
// expected.
constexpr double kFrame = 1.0 / 25; // the clips run at 25 frames per second

// GoogleTest builds a new fixture object for each test, so each one works in its own empty
// directory and file names such as clip.mp4 can be reused between tests.
class TranscoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a machine without the tools
        // reports skipped tests instead of failures.
        if (!testsupport::haveTool("ffmpeg") || !testsupport::haveTool("ffprobe"))
            GTEST_SKIP() << "needs ffmpeg and ffprobe";
        ASSERT_TRUE(dir.isValid());
    }
    // filePath joins the two parts without cleaning up the result, so a "./" in the name stays in
    // the path. The test for an output over its source depends on that.
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Fills in what the tests have in common. Time range, progress callback and cancel flag keep
    // their defaults, and a test that needs one sets it on the returned job. Network optimisation
    // is on, which the checks of box order rely on.
    TranscodeJob job(const QString &source, const QString &output, const char *preset,
                     const char *fileType) const {
        TranscodeJob j;
        j.sourcePath = source;
        j.outputPath = output;
        j.preset = QString::fromLatin1(preset);
        j.fileType = QString::fromLatin1(fileType);
        j.optimizeForNetworkUse = true;
        return j;
    }

    // Deletes the directory and everything in it when the fixture is destroyed.
    QTemporaryDir dir;
};

struct PresetCase {
    const char *preset;
    const char *settings; // what libx264 records of the preset table
    int width;            // of the coded picture; the source is 960 x 540, turned a quarter
    int height;
};
// The order runs from best to worst because the size checks after the loop compare neighbours by
// index. Only the low level shrinks the picture: 960 x 540 times 2/3 is 640 x 360.
constexpr PresetCase kPresets[] = {
    {AVAssetExportPresetHighestQuality, "crf=18.0", 960, 540},
    {AVAssetExportPresetMediumQuality, "crf=23.0", 960, 540},
    {AVAssetExportPresetLowQuality, "crf=28.0", 640, 360},
};

TEST_F(TranscoderTest, QualityPresetsWriteH264AndAacKeepingRotationMetadataAndDuration) {
    const QString source = path("phone.mov");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(2, "960x540"), source,
                                      {"-metadata", "title=Harbour walk"}));
    ASSERT_TRUE(probe::setRotation(source, 90));
    const probe::FileFacts input = probe::inspect(source);
    ASSERT_NE(input.first("video"), nullptr);
    // A source without rotation would make the comparison in the loop pass for an encoder that
    // loses it.
    ASSERT_NE(input.first("video")->rotation, 0);

    QList<qint64> sizes;
    for (const PresetCase &c : kPresets) {
        SCOPED_TRACE(c.preset);
        // The preset is part of the file name, so no export writes over the one before it.
        const QString output = path(QStringLiteral("%1.mp4").arg(c.preset));
        std::vector<double> reported;
        TranscodeJob j = job(source, output, c.preset, AVFileTypeMPEG4);
        // The callback keeps a reference to the vector, which is declared before the job and
        // therefore outlives it.
        j.progress = [&](double p) { reported.push_back(p); };
        const TranscodeOutcome outcome = transcode(j);
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();

        const probe::FileFacts facts = probe::inspect(output);
        ASSERT_TRUE(facts.ok);
        // The brand differs from the "mp42" that the command line test expects for a compressed
        // MP4, because there the item list is written by a different writer.
        EXPECT_EQ(facts.majorBrand, "isom");
        ASSERT_EQ(facts.count("video"), 1);
        ASSERT_EQ(facts.count("audio"), 1);
        const probe::StreamFacts &video = *facts.first("video");
        EXPECT_EQ(video.codec, "h264");
        EXPECT_TRUE(probe::x264Settings(output).contains(QLatin1String(c.settings)));
        // These are the stored dimensions, not the displayed ones. The quarter turn has to stay a
        // rotation flag; turning the pixels themselves would give a width of 540 at the two upper
        // levels.
        EXPECT_EQ(video.width, c.width);
        EXPECT_EQ(video.height, c.height);
        EXPECT_EQ(video.rotation, input.first("video")->rotation);
        EXPECT_NEAR(video.duration, input.first("video")->duration, kFrame);
        EXPECT_NEAR(video.frameRate, 25, 0.01);
        EXPECT_EQ(facts.first("audio")->codec, "aac");
        EXPECT_NEAR(facts.duration, input.duration, kFrame);
        EXPECT_EQ(facts.tags.value("title").toString(), "Harbour walk");
        // Optimised for network use: the movie box comes before the media data.
        const QStringList boxes = probe::topLevelBoxes(output);
        // Both boxes must be present before their order means anything: indexOf returns -1 for a
        // missing one, and a file without moov would then pass the comparison below.
        ASSERT_TRUE(boxes.contains("moov") && boxes.contains("mdat"))
            << boxes.join(' ').toStdString();
        EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat"));

        ASSERT_FALSE(reported.empty());
        // Equal neighbours are allowed, so progress may repeat a value but must not go back.
        EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
        // The last report has to be exactly 1.0, not merely close to it.
        EXPECT_EQ(reported.back(), 1.0);
        sizes << QFileInfo(output).size();
    }
    // Three clearly different levels: each is well under the one above.
    EXPECT_LT(sizes[1], sizes[0] * 0.8);
    EXPECT_LT(sizes[2], sizes[1] * 0.8);
}

// The picture is stored upright here, without a rotation flag. The 640 x 360 box must turn with
// it: 540 x 960 times 2/3 gives 360 x 640. Fitting the height into an unturned box would scale by
// 360/960 and leave a picture only about 202 wide.
TEST_F(TranscoderTest, PortraitPicturesFitThePresetBoxTheOtherWayRound) {
    const QString source = path("portrait.mp4");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "540x960"), source));
    const QString output = path("portrait-low.mp4");
    const TranscodeOutcome outcome =
        transcode(job(source, output, AVAssetExportPresetLowQuality, AVFileTypeMPEG4));
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    const probe::FileFacts facts = probe::inspect(output);
    ASSERT_NE(facts.first("video"), nullptr);
    EXPECT_EQ(facts.first("video")->width, 360);
    EXPECT_EQ(facts.first("video")->height, 640);
}

TEST_F(TranscoderTest, AppleM4AWritesAacAudioOnly) {
    const QString source = path("holiday.mp4");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(2, "320x240"), source));
    const QString output = path("holiday.m4a");
    const TranscodeOutcome outcome =
        transcode(job(source, output, AVAssetExportPresetAppleM4A, AVFileTypeAppleM4A));
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    const probe::FileFacts facts = probe::inspect(output);
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(facts.majorBrand, "M4A ");
    EXPECT_EQ(facts.count("video"), 0);
    ASSERT_EQ(facts.count("audio"), 1);
    EXPECT_EQ(facts.first("audio")->codec, "aac");
    // Allows one AAC frame of 1024 samples at 48 kHz, about 0.0213 s, plus a millisecond for
    // rounding.
    EXPECT_NEAR(facts.duration, 2.0, 1024.0 / 48000 + 0.001);
}

// The clip is generated from a picture source alone, so it has no audio stream. An audio export
// then has nothing to write and must report that without leaving an empty file behind.
TEST_F(TranscoderTest, AppleM4AOfASilentVideoFailsClearly) {
    const QString source = path("silent.mp4");
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                                     "-c:v", "libx264", source}));
    const QString output = path("silent.m4a");
    const TranscodeOutcome outcome =
        transcode(job(source, output, AVAssetExportPresetAppleM4A, AVFileTypeAppleM4A));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.contains("no audio track")) << outcome.error.toStdString();
    EXPECT_FALSE(QFile::exists(output));
}

struct ContainerCase {
    const char *fileType;
    const char *extension;
    const char *majorBrand;
};
constexpr ContainerCase kContainers[] = {
    {AVFileTypeMPEG4, "mp4", "isom"},
    {AVFileTypeQuickTimeMovie, "mov", "qt  "},
    {AVFileTypeAppleM4V, "m4v", "M4V "},
};

// The source is Matroska, which is none of the targets, so no output can get its brand by
// inheriting the input's container. Source and preset stay the same from row to row.
TEST_F(TranscoderTest, OutputFileTypeChoosesTheContainerAndItsBrand) {
    const QString source = path("clip.mkv");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "320x240"), source));
    for (const ContainerCase &c : kContainers) {
        SCOPED_TRACE(c.fileType);
        const QString output = path(QStringLiteral("clip.%1").arg(c.extension));
        const TranscodeOutcome outcome =
            transcode(job(source, output, AVAssetExportPresetLowQuality, c.fileType));
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        const probe::FileFacts facts = probe::inspect(output);
        EXPECT_EQ(facts.majorBrand, c.majorBrand);
        EXPECT_EQ(facts.first("video")->codec, "h264");
    }
}

TEST_F(TranscoderTest, TimeRangeExportsThatSpanOnly) {
    const QString source = path("long.mp4");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(2, "320x240"), source));
    const QString output = path("part.mp4");
    TranscodeJob j = job(source, output, AVAssetExportPresetLowQuality, AVFileTypeMPEG4);
    // The second number is a length, not an end time: the span runs from 0.6 s to 1.4 s. Read as
    // start and end it would last 0.2 s and fail the checks below.
    j.timeRange = TimeRange{0.6, 0.8};
    const TranscodeOutcome outcome = transcode(j);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    const probe::FileFacts facts = probe::inspect(output);
    EXPECT_NEAR(facts.first("video")->duration, 0.8, kFrame);
    // Sound and picture are checked separately, since a cut applied to only one of them could be
    // hidden in the duration of the whole file.
    EXPECT_NEAR(facts.first("audio")->duration, 0.8, kFrame);
}

// Covers both ways of producing a file: the encoder is cancelled while it runs, the stream copy by
// a flag that is already set when it starts.
TEST_F(TranscoderTest, CancelledExportLeavesNoFile) {
    const QString source = path("clip.mp4");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(2, "320x240"), source));
    const QString output = path("cancelled.mp4");
    std::atomic<bool> cancelled{false};
    TranscodeJob j = job(source, output, AVAssetExportPresetMediumQuality, AVFileTypeMPEG4);
    // The job holds only a pointer, so the flag has to outlive the call that uses it.
    j.cancelled = &cancelled;
    // Waiting until a fifth is done means the export is under way when it is cancelled, so the
    // check for a leftover file covers more than a job that never began.
    j.progress = [&](double p) {
        if (p > 0.2)
            cancelled = true;
    };
    const TranscodeOutcome outcome = transcode(j);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(QFile::exists(output));

    // This copy goes to the path of the cancelled export, showing that it can be used again. The
    // job has no cancel flag attached, so the value still set in the variable does not stop it.
    const TranscodeOutcome copy =
        remux(job(source, output, AVAssetExportPresetPassthrough, AVFileTypeQuickTimeMovie));
    ASSERT_TRUE(copy.ok);
    cancelled = true;
    const QString second = path("cancelled.mov");
    TranscodeJob k = job(source, second, AVAssetExportPresetPassthrough, AVFileTypeQuickTimeMovie);
    k.cancelled = &cancelled;
    EXPECT_TRUE(remux(k).cancelled);
    EXPECT_FALSE(QFile::exists(second));
}

// Writing over the input would destroy it while it is still being read, so encoder and stream copy
// both have to refuse.
TEST_F(TranscoderTest, OutputOverItsSourceIsRefused) {
    const QString source = path("clip.mp4");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "160x120"), source));
    const QByteArray before = testsupport::fileHash(source);
    // The path names the same file in a different spelling, so a plain comparison of the two
    // strings would not notice the clash.
    const QString sameFile = QDir(dir.path()).filePath("./clip.mp4");
    EXPECT_FALSE(
        transcode(job(source, sameFile, AVAssetExportPresetLowQuality, AVFileTypeMPEG4)).ok);
    EXPECT_FALSE(remux(job(source, sameFile, AVAssetExportPresetPassthrough, AVFileTypeMPEG4)).ok);
    // Returning an error is not enough; the hash shows that neither attempt truncated or changed
    // the source first.
    EXPECT_EQ(testsupport::fileHash(source), before);
}

// Stream copy out of other containers: the packets go across unchanged, or the job fails when
// the target cannot hold a codec.
struct RemuxCase {
    const char *name;
    const char *source;
    // Extra encoder arguments for the generated clip; they decide which codecs the copy has to
    // carry over.
    QStringList codecs;
    const char *fileType;
    const char *output;
    bool fits;
    // Text the error must contain, read only when fits is false, so the rows that succeed leave it
    // empty.
    const char *errorMentions;
};

TEST_F(TranscoderTest, RemuxCopiesStreamsThatFitAndRefusesOthers) {
    const RemuxCase cases[] = {
        {"Matroska to MP4",
         "a.mkv",
         {"-c:v", "libx264", "-c:a", "aac"},
         AVFileTypeMPEG4,
         "a.mp4",
         true,
         ""},
        {"MPEG-TS to MOV",
         "b.ts",
         {"-c:v", "libx264", "-c:a", "aac"},
         AVFileTypeQuickTimeMovie,
         "b.mov",
         true,
         ""},
        {"AVI to MP4",
         "c.avi",
         {"-c:v", "mpeg4", "-c:a", "libmp3lame"},
         AVFileTypeMPEG4,
         "c.mp4",
         true,
         ""},
        {"PCM into MP4",
         "d.mkv",
         {"-c:v", "libx264", "-c:a", "pcm_s16le"},
         AVFileTypeMPEG4,
         "d.mp4",
         false,
         "pcm_s16le"},
        {"HEVC Matroska to MOV",
         "f.mkv",
         {"-c:v", "libx265", "-x265-params", "log-level=error", "-c:a", "aac"},
         AVFileTypeQuickTimeMovie,
         "f.mov",
         true,
         ""},
        {"VP9 into M4V",
         "e.webm",
         {"-c:v", "libvpx-vp9", "-c:a", "libopus"},
         AVFileTypeAppleM4V,
         "e.m4v",
         false,
         "cannot go into"},
    };
    // Each row has its own letter in its file names, so the rows can share one directory without
    // finding each other's outputs.
    for (const RemuxCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = path(c.source);
        ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "160x120", c.codecs), source));
        const QString output = path(c.output);
        const TranscodeOutcome outcome =
            remux(job(source, output, AVAssetExportPresetPassthrough, c.fileType));
        // A refused row ends here, because there is no output to probe. The error must name the
        // cause, and no partial file may remain.
        if (!c.fits) {
            EXPECT_FALSE(outcome.ok);
            EXPECT_TRUE(outcome.error.contains(QLatin1String(c.errorMentions)))
                << outcome.error.toStdString();
            EXPECT_FALSE(QFile::exists(output));
            continue;
        }
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        const probe::FileFacts in = probe::inspect(source, true);
        const probe::FileFacts out = probe::inspect(output, true);
        ASSERT_EQ(out.count("video"), 1);
        ASSERT_EQ(out.count("audio"), 1);
        EXPECT_EQ(out.first("video")->codec, in.first("video")->codec);
        EXPECT_EQ(out.first("audio")->codec, in.first("audio")->codec);
        // HEVC in these containers can be tagged hvc1 or hev1, and Apple's players expect hvc1.
        // The copy therefore has to set that tag even though the Matroska source has none to pass
        // on.
        if (out.first("video")->codec == "hevc") {
            EXPECT_EQ(out.first("video")->codecTag, "hvc1");
        }
        // The number of packets has to match for each source container; exact sizes are compared
        // only where the packets need no rewriting.
        EXPECT_EQ(out.first("video")->packetSizes.size(), in.first("video")->packetSizes.size());
        EXPECT_EQ(out.first("audio")->packetSizes.size(), in.first("audio")->packetSizes.size());
        // The transport stream is left out on purpose. Its H.264 uses start codes, while MOV
        // stores length-prefixed units, so packet sizes can change in the copy although the
        // picture data does not.
        const QString kind = QFileInfo(source).suffix();
        if (kind == "mkv" || kind == "avi") {
            // Length-prefixed H.264 and MPEG-4 Part 2 cross unchanged.
            EXPECT_EQ(out.first("video")->packetSizes, in.first("video")->packetSizes);
        }
        // Matroska keeps no per-stream duration; its container's stands in.
        const double sourceDuration =
            in.first("video")->duration > 0 ? in.first("video")->duration : in.duration;
        EXPECT_NEAR(out.first("video")->duration, sourceDuration, kFrame);
        const QStringList boxes = probe::topLevelBoxes(output);
        // The stream copy has to honour network optimisation too, with the movie box ahead of the
        // media data.
        EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat"));
    }
}

// Rotation and title live outside the packets, so copying the streams alone would lose them. The
// test goes from MOV to MP4, where both have to be written anew in the target.
TEST_F(TranscoderTest, RemuxKeepsRotationAndMetadata) {
    const QString source = path("phone.mov");
    ASSERT_TRUE(
        testsupport::makeClip(probe::clip(1, "320x240"), source, {"-metadata", "title=Quay"}));
    ASSERT_TRUE(probe::setRotation(source, 270));
    const QString output = path("phone.mp4");
    const TranscodeOutcome outcome =
        remux(job(source, output, AVAssetExportPresetPassthrough, AVFileTypeMPEG4));
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    const probe::FileFacts in = probe::inspect(source);
    const probe::FileFacts out = probe::inspect(output);
    // Makes sure the source really is rotated, so that the equality below cannot hold with zero on
    // both sides.
    ASSERT_NE(in.first("video")->rotation, 0);
    EXPECT_EQ(out.first("video")->rotation, in.first("video")->rotation);
    EXPECT_EQ(out.tags.value("title").toString(), "Quay");
    EXPECT_EQ(out.majorBrand, "isom");
}

} // namespace
