// The video edits end to end: each job through the batch frame and the media engine on small
// ffmpeg-made clips, read back with ffprobe and the ffmpeg tool. The clips show four coloured
// quadrants (red, green, blue, yellow from the top left) over a 1 kHz tone, so the corners of a
// picture tell its orientation and the zero crossings of the sound its pitch.
#include "core/IKImageItem.h"
#include "platform/Workspace.h"
#include "platform/media/ExportTypes.h"
#include "processing/VideoEditJobs.h"
#include "processing/VideoJob.h"
#include "processing/VideoJobs.h"
#include "tests/processing/MediaProbe.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace processing;

namespace {

// Makes clips whose content can be recognised after an edit, runs the edits and measures the
// decoded result. The fixture's makeQuadrants and makePhoneClip write the sources, runJob sends
// them through the batch code on the calling thread, and probe::inspect, pictureAt and
// crossingsPerSecond read the output back. Pictures are reduced to four corner colours, which text
// turns into words, so that lossy encoding does not disturb the comparison while a wrong turn or
// mirror does. Expected values come from the source clip or from plain arithmetic on its size,
// length and frame rate.
enum Colour { Red, Green, Blue, Yellow, Black, Other };

// The enumerator's value is the index, so the names must stay in the order of the enum: Yellow is
// 3 and gives "yellow".
const char *colourName(Colour c) {
    constexpr const char *kNames[] = {"red", "green", "blue", "yellow", "black", "other"};
    return kNames[c];
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Encoding shifts colours a little, so each channel may be up to 59 away: {250, 20, 10} is Red,
// while {195, 0, 0} is 60 short and becomes Other. The known colours differ by 255 in at least one
// channel, so at most one can match and their order does not matter.
Colour classify(Rgb p) {
    struct Known {
        Colour colour;
        Rgb rgb;
    };
    constexpr Known kKnown[] = {{Red, {255, 0, 0}},
                                {Green, {0, 255, 0}},
                                {Blue, {0, 0, 255}},
                                {Yellow, {255, 255, 0}},
                                {Black, {0, 0, 0}}};
    for (const Known &k : kKnown)
        if (std::abs(p.r - k.rgb.r) < 60 && std::abs(p.g - k.rgb.g) < 60 &&
            std::abs(p.b - k.rgb.b) < 60)
            return k.colour;
    return Other;
}

// One decoded picture as stored (no turning by the display matrix), in RGB.
struct Picture {
    int width = 0;
    int height = 0;
    QByteArray rgb;

    // Takes positions as fractions of the size, so one call fits pictures of either orientation.
    // In a 160x120 picture (0.25, 0.25) is pixel (40, 30), whose three bytes start at (30 * 160 +
    // 40) * 3 = 14520. The clamp turns a fraction of 1.0 into the last column or row.
    Rgb at(double fx, double fy) const {
        const int x = std::clamp(int(fx * width), 0, width - 1);
        const int y = std::clamp(int(fy * height), 0, height - 1);
        const auto *p =
            reinterpret_cast<const unsigned char *>(rgb.constData()) + (y * width + x) * 3;
        return {p[0], p[1], p[2]};
    }
    // The corners' colours: top left, top right, bottom left, bottom right.
    std::array<Colour, 4> corners() const {
        // Samples the middle of each quadrant, as far as possible from the edges where the colours
        // of neighbours blend.
        return {classify(at(0.25, 0.25)), classify(at(0.75, 0.25)), classify(at(0.25, 0.75)),
                classify(at(0.75, 0.75))};
    }
};

// The picture at `seconds`; `autorotate` lets the ffmpeg tool turn it as its display matrix
// says (the independent reading of a source's orientation).
Picture pictureAt(const QString &path, double seconds, bool autorotate = false) {
    // The raw frame carries no size of its own, so width and height have to come from the probe
    // before the bytes can be read as rows.
    const probe::FileFacts facts = probe::inspect(path);
    Picture picture;
    const probe::StreamFacts *video = facts.first("video");
    if (!video)
        return picture;
    // A turn of 90 or 270 degrees, of either sign, leaves 90 after the division by 180, and ffmpeg
    // then delivers the frame with its sides swapped. The stored size has to be swapped in the
    // same way or the rows would be cut at the wrong length.
    const bool sideways = autorotate && std::lround(std::abs(video->rotation)) % 180 == 90;
    picture.width = sideways ? video->height : video->width;
    picture.height = sideways ? video->width : video->height;
    // One frame is written to standard output as bare RGB bytes. The options for turning and
    // seeking stand before -i because they apply to the input.
    QStringList arguments{"-v", "error"};
    if (!autorotate)
        arguments << "-noautorotate";
    arguments << "-ss" << QString::number(seconds) << "-i" << path << "-frames:v"
              << "1"
              << "-f"
              << "rawvideo"
              << "-pix_fmt"
              << "rgb24"
              << "-";
    picture.rgb = testsupport::run(QStringLiteral("ffmpeg"), arguments).out;
    // A 160x120 frame must give 160 * 120 * 3 = 57600 bytes. Anything else, such as no output
    // because the time lies past the end, returns an empty picture of width 0.
    if (picture.rgb.size() != picture.width * picture.height * 3)
        picture = {};
    return picture;
}

// Corners after a further clockwise quarter turn.
std::array<Colour, 4> turned(std::array<Colour, 4> c, int turns) {
    // After a clockwise turn the old bottom left stands at the top left, the old top left at the
    // top right, and so on: red green / blue yellow becomes blue red / yellow green. Four turns
    // give the start again.
    for (int i = 0; i < turns; ++i)
        c = {c[2], c[0], c[3], c[1]};
    return c;
}

// Gives a form such as "red green / blue yellow", so a failed comparison prints colour names and
// not enum numbers.
std::string text(const std::array<Colour, 4> &c) {
    return std::string(colourName(c[0])) + " " + colourName(c[1]) + " / " + colourName(c[2]) + " " +
           colourName(c[3]);
}

// Sign changes per second of the sound, mono at 48 kHz.
double crossingsPerSecond(const QString &path) {
    // The sound is decoded to bare 16-bit samples on standard output, two bytes each, whatever
    // codec or rate the file has.
    const QByteArray pcm =
        testsupport::run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-vn", "-ac", "1",
                                                    "-ar", "48000", "-f", "s16le", "-"})
            .out;
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qsizetype count = pcm.size() / 2;
    // The middle of the sound: the encoder's start and end ramps left out.
    const qsizetype from = count / 5, to = count - count / 5;
    // A sine changes sign twice in each cycle, so 1 kHz gives about 2000 a second. For 2 s of
    // sound, count is 96000 and the range runs from 19200 to 76800, which is 1.2 s and about 2400
    // changes.
    int crossings = 0;
    for (qsizetype i = from + 1; i < to; ++i)
        crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    // Without sound both ends of the range are 0, and the result is 0 instead of a division by
    // zero.
    return to > from ? crossings / (double(to - from) / 48000.0) : 0;
}

// Gives each test a temporary folder of its own with separate places for sources and results, so
// an output may share its source's name without replacing it. The folder goes away with the
// fixture.
class VideoEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running. ffmpeg makes and decodes the clips,
        // ffprobe reads their facts and exiftool writes the mirror matrices.
        if (!testsupport::haveTool("ffmpeg") || !testsupport::haveTool("ffprobe") ||
            !testsupport::haveTool("exiftool"))
            GTEST_SKIP() << "needs ffmpeg, ffprobe and exiftool";
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("sources");
        QDir(dir.path()).mkpath("storage");
    }
    QString source(const QString &name) const {
        return QDir(dir.path()).filePath("sources/" + name);
    }
    QString storage() const { return QDir(dir.path()).filePath("storage"); }
    QString output(const QString &name) const { return QDir(storage()).filePath(name); }

    // Four quadrants, 160 x 120 at 25 fps, with a 1 kHz tone; `extra` goes before the output.
    bool makeQuadrants(const QString &path, double seconds, bool withSound = true,
                       const QStringList &extra = {}) {
        const QString d = QString::number(seconds);
        const QString quadrant = QStringLiteral("color=c=%1:s=80x60:r=25:d=") + d;
        // These are inputs 0 to 3, in the order in which xstack lays them out from the top left.
        // The second is "lime" because that is the pure green classify knows; ffmpeg's "green" has
        // only 128 in its channel and would be Other.
        QStringList arguments{
            "-f", "lavfi", "-i", quadrant.arg("red"),  "-f", "lavfi", "-i", quadrant.arg("lime"),
            "-f", "lavfi", "-i", quadrant.arg("blue"), "-f", "lavfi", "-i", quadrant.arg("yellow")};
        if (withSound)
            arguments << "-f"
                      << "lavfi"
                      << "-i"
                      << QStringLiteral("sine=frequency=1000:sample_rate=48000:duration=%1").arg(d);
        arguments << "-filter_complex"
                  << "[0][1][2][3]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0,format=yuv420p[v]"
                  << "-map"
                  << "[v]";
        // The tone is the fifth input and so has index 4. It is mapped only when it was added,
        // since mapping an input that does not exist makes ffmpeg fail.
        if (withSound)
            arguments << "-map"
                      << "4:a"
                      << "-c:a"
                      << "aac";
        arguments << "-c:v"
                  << "libx264"
                  << "-g"
                  << "25";
        // Options placed right before the path belong to the output, so a caller can add metadata
        // or set another frame rate there.
        arguments += extra;
        arguments << path;
        return testsupport::ffmpeg(arguments);
    }

    // A phone-style clip: the quadrants stored landscape with a quarter-turn display matrix and
    // the QuickTime metadata keys a phone writes.
    QString makePhoneClip() {
        const QString path = source("phone.mov");
        // Uses EXPECT because gtest's ASSERT returns without a value and cannot stand in a
        // function that returns a path.
        EXPECT_TRUE(makeQuadrants(path, 1.2, true,
                                  {"-movflags", "use_metadata_tags", "-metadata",
                                   "com.apple.quicktime.make=Acme", "-metadata",
                                   "com.apple.quicktime.model=Pocket 7", "-metadata",
                                   "com.apple.quicktime.location.ISO6709=+51.5072-000.1276/"}));
        // Only the matrix is changed after encoding: the stored picture stays 160x120 and is shown
        // as 120x160. Tests tell by this clip whether a job turned the pixels or passed the matrix
        // on.
        EXPECT_TRUE(probe::setRotation(path, 90));
        return path;
    }

    // Builds the input a batch needs from plain paths, with every item selected, and comes back
    // when the run is done, so callers can read the report and the files at once. The returned
    // pointer can be null, which is why the tests assert it before use.
    std::shared_ptr<BatchRun> runJob(const VideoJob &job, const QStringList &paths) {
        BatchInput input;
        input.storageLocation = storage();
        for (const QString &path : paths) {
            auto item = std::make_shared<IKImageItem>();
            item->setFilePath(path);
            item->setFileName(QFileInfo(path).fileName());
            // The row is the list's size before the item is appended, which is the index the item
            // is about to get; swapping the two lines would put each row one too high.
            input.selectedRows.append(int(input.items.size()));
            input.items.append(item);
        }
        auto run = runVideoJob(input, job, WindowHooks{}, media::Exporter::standard(),
                               WorkerMode::CallingThread);
        if (run)
            run->waitUntilDone();
        return run;
    }

    QTemporaryDir dir;
};

// One rotation to try; turns counts the clockwise quarter turns with which turned() works out the
// expected corners.
struct RotateCase {
    const char *title;
    VideoJob job;
    int turns;
};
const RotateCase kRotations[] = {
    {"90 degrees", VideoJob::rotate(RotationAngle::Degrees90), 1},
    {"180 degrees", VideoJob::rotate(RotationAngle::Degrees180), 2},
    {"270 degrees", VideoJob::rotate(RotationAngle::Degrees270), 3},
};

TEST_F(VideoEditTest, RotationTurnsFromHowTheSourceIsShownAndBakesTheTurnKeepingTheSound) {
    const QString upright = source("upright.mp4");
    ASSERT_TRUE(makeQuadrants(upright, 1.2));
    const QString phone = makePhoneClip();
    // Mirrored sources: a left-right mirror, and a mirror across the diagonal (a mirror with a
    // quarter turn), written into the track header's matrix.
    struct Matrix {
        const char *name;
        const char *matrix;
    };
    // The matrix is applied to a point as x' = a x + c y + tx. In the first one x = 40 becomes -40
    // + 160 = 120, and the shift by the width brings the mirrored picture back into view. The
    // second swaps x and y, so a 160x120 picture is shown as 120x160 with red and yellow in place
    // and green and blue exchanged.
    const Matrix mirrors[] = {{"mirrored.mov", "-1 0 0 0 1 0 160 0 1"},
                              {"transposed.mov", "0 1 0 1 0 0 0 0 1"}};
    QStringList sources{upright, phone};
    for (const Matrix &m : mirrors) {
        const QString path = source(m.name);
        ASSERT_TRUE(makeQuadrants(path, 1.2));
        // The exit code is asserted because an unchanged matrix would quietly turn this source
        // into a second upright one. The overwrite option keeps exiftool from leaving a backup
        // copy beside the clip.
        ASSERT_EQ(testsupport::run(QStringLiteral("exiftool"),
                                   {"-q", "-overwrite_original",
                                    QStringLiteral("-MatrixStructure=%1").arg(m.matrix), path})
                      .exitCode,
                  0);
        sources << path;
    }

    for (const QString &path : sources) {
        // How the source is shown, as the ffmpeg tool turns and flips it by its matrix.
        const Picture shown = pictureAt(path, 0.5, true);
        ASSERT_GT(shown.width, 0) << path.toStdString();
        for (const RotateCase &c : kRotations) {
            SCOPED_TRACE(std::string(c.title) + " of " + QFileInfo(path).fileName().toStdString());
            // The three rotations of a source write to the same name; removing the old file first
            // means that what is probed below comes from this run.
            QFile::remove(output(QFileInfo(path).fileName()));
            auto run = runJob(c.job, {path});
            ASSERT_TRUE(run);
            ASSERT_TRUE(run->report().failures.isEmpty())
                << run->report().failures.first().error.toStdString();
            const QString result = output(QFileInfo(path).fileName());
            const probe::FileFacts facts = probe::inspect(result);
            ASSERT_EQ(facts.count("video"), 1);
            EXPECT_EQ(facts.count("audio"), 1);           // the sound is kept
            EXPECT_EQ(facts.first("video")->rotation, 0); // baked: no matrix to turn it again
            // Read without autorotation, so the stored pixels themselves must already be turned.
            const Picture picture = pictureAt(result, 0.5);
            // An odd number of quarter turns swaps the sides: the phone clip is shown 120 wide and
            // 160 high, so 90 degrees gives 160 wide, while 180 degrees leaves it at 120.
            EXPECT_EQ(picture.width, c.turns % 2 ? shown.height : shown.width);
            EXPECT_EQ(text(picture.corners()), text(turned(shown.corners(), c.turns)));
        }
    }
    // The upright clip as made, and the phone clip's quarter turn (270 more is upright again).
    EXPECT_EQ(text(pictureAt(upright, 0.5, true).corners()), text({Red, Green, Blue, Yellow}));
    EXPECT_EQ(text(turned(pictureAt(phone, 0.5, true).corners(), 3)),
              text({Red, Green, Blue, Yellow}));
}

// One speed job and the factor by which its length must shrink; a factor below 1 makes the clip
// longer.
struct SpeedCase {
    VideoJob job;
    const char *title;
    double factor;
};
// The clip lasts 2 s, so the expected lengths are 1 s, 0.5 s, 4 s, 4 s and 10 s. Half speed
// appears twice because both the speed-up and the slow-down job offer it.
const SpeedCase kSpeeds[] = {
    {VideoJob::speedUp(SpeedFactor::X2), "2X", 2},
    {VideoJob::speedUp(SpeedFactor::X4), "4X", 4},
    {VideoJob::speedUp(SpeedFactor::X0_5), "0.5X", 0.5},
    {VideoJob::slowDown(SpeedFactor::X0_5), "slow 0.5X", 0.5},
    {VideoJob::slowDown(SpeedFactor::X0_2), "slow 0.2X", 0.2},
};

TEST_F(VideoEditTest, SpeedChangeRetimesPictureAndSoundKeepingThePitch) {
    const QString clip = source("tone.mp4");
    ASSERT_TRUE(makeQuadrants(clip, 2));
    const probe::FileFacts before = probe::inspect(clip, true);
    const double sourceCrossings = crossingsPerSecond(clip);
    // Checks the measuring method on the source first: 1 kHz has to read as about 2000 changes a
    // second before later readings mean anything.
    ASSERT_NEAR(sourceCrossings, 2000, 40);
    for (const SpeedCase &c : kSpeeds) {
        SCOPED_TRACE(std::string(c.title) + " factor " + std::to_string(c.factor));
        QFile::remove(output("tone.mp4"));
        auto run = runJob(c.job, {clip});
        ASSERT_TRUE(run);
        ASSERT_TRUE(run->report().failures.isEmpty())
            << run->report().failures.first().error.toStdString();
        const probe::FileFacts after = probe::inspect(output("tone.mp4"), true);
        ASSERT_EQ(after.count("video"), 1);
        ASSERT_EQ(after.count("audio"), 1);
        // Picture and sound are measured separately, because the length of the whole file would
        // hide one of them ending early.
        EXPECT_NEAR(after.first("video")->duration, 2 / c.factor, 0.1);
        EXPECT_NEAR(after.first("audio")->duration, 2 / c.factor, 0.1);
        // Simply playing the samples faster would double the count to about 4000 at factor 2; a
        // stretch that keeps the pitch stays near 2000.
        EXPECT_NEAR(crossingsPerSecond(output("tone.mp4")), sourceCrossings, 60); // the same pitch
        // One packet holds one frame in these streams, so the number of packets serves as the
        // frame count: 2 s at 25 frames a second is 50.
        const int sourceFrames = int(before.first("video")->packetSizes.size());
        const int frames = int(after.first("video")->packetSizes.size());
        // Squeezing all 50 frames into 0.5 s at factor 4 would need 100 frames a second. Holding
        // 25 leaves 50 / 4 = 12.5, so 12 or 13 frames are expected, with a margin of 2.
        if (c.factor > 1) {
            // No faster than the source's 25 frames a second.
            EXPECT_NEAR(after.first("video")->frameRate, 25, 0.5);
            EXPECT_NEAR(frames, sourceFrames / c.factor, 2);
        } else {
            // Slowing down stretches the times and neither drops nor repeats a frame: at factor
            // 0.2 the same 50 frames fill 10 s.
            EXPECT_EQ(frames, sourceFrames); // every frame kept
        }
    }
}

TEST_F(VideoEditTest, SepiaRecoloursEveryFrameKeepingOrientationSoundAndMetadata) {
    const QString phone = makePhoneClip();
    const probe::FileFacts before = probe::inspect(phone, true);
    // Sepia needs no choice such as an angle or a factor, so the job is built from its kind alone.
    auto run = runJob(VideoJob::plain(VideoJob::Kind::Sepia), {phone});
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->report().failures.isEmpty())
        << run->report().failures.first().error.toStdString();
    const QString result = output("phone.mov");
    const probe::FileFacts after = probe::inspect(result, true);
    ASSERT_EQ(after.count("video"), 1);
    ASSERT_EQ(after.count("audio"), 1);
    // ffprobe gives the same list of names, beginning with "mov", for the whole QuickTime and MP4
    // family, so this tells the family and not the exact type.
    EXPECT_EQ(after.formatName.left(3), "mov");
    // Only the number of video packets can match, since the pictures are encoded again; for the
    // sound below, the sizes themselves must match.
    EXPECT_EQ(after.first("video")->packetSizes.size(), before.first("video")->packetSizes.size());
    EXPECT_EQ(after.first("audio")->packetSizes, before.first("audio")->packetSizes); // copied
    // The recoloured pixels stay as they were stored and the matrix is passed on, in contrast to a
    // rotation job, which ends with rotation 0.
    EXPECT_EQ(after.first("video")->rotation, before.first("video")->rotation);
    EXPECT_EQ(after.tags.value("com.apple.quicktime.make").toString(), "Acme");
    EXPECT_EQ(after.tags.value("com.apple.quicktime.location.ISO6709").toString(),
              "+51.5072-000.1276/");

    // Each quadrant as 0.2 I + 0.8 S of its colour.
    const std::array<double, 9> m = sepiaMatrix(kSepiaIntensity);
    const Picture picture = pictureAt(result, 0.5);
    struct Spot {
        double x, y;
        Rgb colour;
    };
    const Spot spots[] = {
        {0.25, 0.25, {255, 0, 0}}, {0.75, 0.75, {255, 255, 0}}, {0.25, 0.75, {0, 0, 255}}};
    for (const Spot &spot : spots) {
        const Rgb got = picture.at(spot.x, spot.y);
        // The nine numbers are stored row by row, one row for each output channel. Pure red gives
        // (0.2 + 0.8 * 0.393) * 255, about 131, in the red channel. Yellow adds 0.8 * 0.769 to
        // that weight and would reach about 288, so the sum has to be cut at 255 as a pixel is.
        const auto expect = [&](int row) {
            return std::min(255.0, m[row * 3] * spot.colour.r + m[row * 3 + 1] * spot.colour.g +
                                       m[row * 3 + 2] * spot.colour.b);
        };
        // The margin of 14 allows for the rounding and loss on the way through YUV and H.264,
        // which the exact sums do not include.
        EXPECT_NEAR(got.r, expect(0), 14);
        EXPECT_NEAR(got.g, expect(1), 14);
        EXPECT_NEAR(got.b, expect(2), 14);
    }
}

TEST_F(VideoEditTest, SoundAndCaptionRemovalCopyTheRestUnchanged) {
    const QString phone = makePhoneClip();
    const QString subtitles = source("words.srt");
    QFile srt(subtitles);
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write("1\n00:00:00,000 --> 00:00:01,000\nHello harbour\n");
    srt.close();
    const QString captioned = source("captioned.mp4");
    // Picture and sound are copied, and only the captions are encoded, because SRT text has to
    // become mov_text for MP4. The movflags option carries the phone's own metadata keys into this
    // file as well.
    ASSERT_TRUE(
        testsupport::ffmpeg({"-i", phone, "-i", subtitles, "-map", "0", "-map", "1", "-c", "copy",
                             "-c:s", "mov_text", "-movflags", "use_metadata_tags", captioned}));
    const probe::FileFacts withCaptions = probe::inspect(captioned, true);
    ASSERT_EQ(withCaptions.count("subtitle"), 1);

    // One removal with the numbers of sound and caption streams that must be left.
    struct Case {
        VideoJob job;
        QString path;
        int audio;
        int subtitles;
    };
    // Sound removal runs on a clip with captions and one without, so it is seen to leave captions
    // alone; the third case is the reverse and must keep the sound.
    const Case cases[] = {
        {VideoJob::plain(VideoJob::Kind::RemoveSound), phone, 0, 0},
        {VideoJob::plain(VideoJob::Kind::RemoveSound), captioned, 0, 1},
        {VideoJob::plain(VideoJob::Kind::RemoveCaptions), captioned, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QFileInfo(c.path).fileName().toStdString());
        const QString result = output(QFileInfo(c.path).fileName());
        QFile::remove(result);
        auto run = runJob(c.job, {c.path});
        ASSERT_TRUE(run);
        ASSERT_TRUE(run->report().failures.isEmpty())
            << run->report().failures.first().error.toStdString();
        // The source is probed again for each case, since the clip to compare with changes.
        const probe::FileFacts before = probe::inspect(c.path, true);
        const probe::FileFacts after = probe::inspect(result, true);
        EXPECT_EQ(after.count("audio"), c.audio);
        EXPECT_EQ(after.count("subtitle"), c.subtitles);
        ASSERT_EQ(after.count("video"), 1);
        EXPECT_EQ(after.first("video")->packetSizes,
                  before.first("video")->packetSizes); // lossless
        EXPECT_EQ(after.first("video")->rotation, before.first("video")->rotation);
        // With the sound removed there is no stream to look at, and first("audio") has nothing to
        // compare.
        if (c.audio) {
            EXPECT_EQ(after.first("audio")->packetSizes, before.first("audio")->packetSizes);
        }
        // Both sources carry the phone's model key, so the metadata has to survive each removal.
        EXPECT_EQ(after.tags.value("com.apple.quicktime.model").toString(), "Pocket 7");
    }
}

TEST_F(VideoEditTest, CopiedCaptionsFollowASpeedChange) {
    const QString clip = source("talk.mp4");
    ASSERT_TRUE(makeQuadrants(clip, 2));
    const QString subtitles = source("words.srt");
    QFile srt(subtitles);
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    // The caption starts at 1 s and not at 0, so that a start time left unscaled would show.
    srt.write("1\n00:00:01,000 --> 00:00:02,000\nHello harbour\n");
    srt.close();
    const QString captioned = source("captioned.mp4");
    ASSERT_TRUE(testsupport::ffmpeg({"-i", clip, "-i", subtitles, "-map", "0", "-map", "1", "-c",
                                     "copy", "-c:s", "mov_text", captioned}));
    auto run = runJob(VideoJob::speedUp(SpeedFactor::X2), {captioned});
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->report().failures.isEmpty())
        << run->report().failures.first().error.toStdString();
    // The caption shown from 1 s to 2 s of the source is shown from 0.5 s to 1 s (the packets of
    // two bytes are the empty cues of the gaps).
    const QByteArray cues = testsupport::run(QStringLiteral("ffprobe"),
                                             {"-v", "error", "-select_streams", "s",
                                              "-show_entries", "packet=pts_time,duration_time,size",
                                              "-of", "csv=p=0", output("captioned.mp4")})
                                .out;
    QStringList cue;
    // Each line holds start, duration and size. The text "Hello harbour" has 13 bytes and follows
    // a two-byte length, so its packet is well above 2, while an empty cue has the length field
    // only. With a single caption in the clip, one line passes the filter.
    for (const QString &line : QString::fromUtf8(cues).split(u'\n', Qt::SkipEmptyParts))
        if (line.split(u',').size() == 3 && line.split(u',')[2].toInt() > 2)
            cue = line.split(u',');
    ASSERT_EQ(cue.size(), 3) << cues.toStdString();
    // Start and duration are checked separately, since scaling only the start would leave the
    // caption on screen for twice the time it should have.
    EXPECT_NEAR(cue[0].toDouble(), 0.5, 0.02);
    EXPECT_NEAR(cue[1].toDouble(), 0.5, 0.02);
}

TEST_F(VideoEditTest, MergeJoinsClipsInOrderNormalisedWithBlackAndSilenceForMissingTracks) {
    const QString first = source("first.mp4");
    ASSERT_TRUE(makeQuadrants(first, 1));
    const QString phone = makePhoneClip(); // 1.2 s, shown 120 x 160
    const QString silent = source("silent.mov");
    ASSERT_TRUE(makeQuadrants(silent, 1, false));
    const QString song = source("song.m4a");
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i",
                                     "sine=frequency=500:sample_rate=44100:duration=0.8", "-c:a",
                                     "aac", song}));

    // The clips differ in what a merge has to even out: the first is plain, the phone clip is
    // turned, the third has no sound and the last has no picture. In the result they fill 0 to 1
    // s, 1 to 2.2 s, 2.2 to 3.2 s and 3.2 to 4 s.
    auto run = runJob(VideoJob::plain(VideoJob::Kind::Merge), {first, phone, silent, song});
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->report().failures.isEmpty())
        << run->report().failures.first().error.toStdString();
    // Named after the last video (the sound file at the end gives no ".m4a" video).
    const QString merged = output("MergeVideo.mov");
    const probe::FileFacts facts = probe::inspect(merged);
    ASSERT_TRUE(facts.ok);
    ASSERT_EQ(facts.count("video"), 1);
    ASSERT_EQ(facts.count("audio"), 1);
    EXPECT_EQ(facts.first("video")->width, 160);
    EXPECT_EQ(facts.first("video")->height, 120);
    EXPECT_EQ(facts.first("video")->rotation, 0);
    EXPECT_NEAR(facts.duration, 1 + 1.2 + 1 + 0.8, 0.15);
    // The silent clip must be filled with silence; if its second were left out, the sound would
    // last about 3 s and slip against the picture.
    EXPECT_NEAR(facts.first("audio")->duration, 4.0, 0.1);

    // The phone clip stands upright between black bars; the sound file's part is black.
    const Picture phonePart = pictureAt(merged, 1.6);
    EXPECT_EQ(classify(phonePart.at(0.05, 0.5)), Black);
    EXPECT_EQ(text({classify(phonePart.at(0.35, 0.25)), classify(phonePart.at(0.65, 0.25)),
                    classify(phonePart.at(0.35, 0.75)), classify(phonePart.at(0.65, 0.75))}),
              text(pictureAt(phone, 0.5, true).corners()));
    // 3.6 s is in the middle of the part that belongs to the sound file.
    EXPECT_EQ(classify(pictureAt(merged, 3.6).at(0.5, 0.5)), Black);
    EXPECT_EQ(text(pictureAt(merged, 0.5).corners()), text({Red, Green, Blue, Yellow}));

    // A second merge takes the stem name; a third refuses rather than replace either.
    run = runJob(VideoJob::plain(VideoJob::Kind::Merge), {first, phone});
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->report().failures.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(output("phone_MergeVideo.mov")));
    // Taken before the third merge, so that the comparison after it can show the first result was
    // not written over.
    const qint64 firstSize = QFileInfo(merged).size();
    run = runJob(VideoJob::plain(VideoJob::Kind::Merge), {first, phone});
    ASSERT_TRUE(run);
    // Both names are taken now, and the refusal must arrive as one reported failure, not as a null
    // run.
    ASSERT_EQ(run->report().failures.size(), 1);
    EXPECT_EQ(QFileInfo(merged).size(), firstSize);
}

// Clips of the same codec settings are joined packet for packet, and the result says so; a
// clip of other settings (here its frame rate) has the merge encode them all.
TEST_F(VideoEditTest, MergeCopiesClipsOfTheSameSettingsAndEncodesOthers) {
    const QString first = source("first.mp4");
    const QString second = source("second.mp4");
    const QString other = source("other.mp4");
    ASSERT_TRUE(makeQuadrants(first, 1));
    ASSERT_TRUE(makeQuadrants(second, 0.6));
    ASSERT_TRUE(makeQuadrants(other, 1, true, {"-r", "30"}));
    // The clips to join, in order, whether they can be joined as they are, and the total length
    // expected.
    struct Case {
        const char *name;
        QStringList clips;
        bool copied;
        double duration;
    };
    // The first case gives one clip twice, which must count twice: 1 + 0.6 + 1 = 2.6 s.
    const Case kCases[] = {
        {"same settings", {first, second, first}, true, 2.6},
        {"another frame rate", {first, other}, false, 2.0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output("MergeVideo.mp4"));
        auto run = runJob(VideoJob::plain(VideoJob::Kind::Merge), c.clips);
        ASSERT_TRUE(run);
        ASSERT_TRUE(run->report().failures.isEmpty())
            << run->report().failures.first().error.toStdString();
        ASSERT_EQ(run->exports().size(), 1);
        // The note is the user's only sign of how the merge was done; it stays empty when the
        // clips were encoded.
        EXPECT_EQ(run->exports().first().note,
                  c.copied ? QStringLiteral("streams copied, not re-encoded") : QString());
        const QString merged = output("MergeVideo.mp4");
        const probe::FileFacts facts = probe::inspect(merged, true);
        ASSERT_TRUE(facts.ok);
        ASSERT_EQ(facts.count("video"), 1);
        ASSERT_EQ(facts.count("audio"), 1);
        EXPECT_NEAR(facts.duration, c.duration, 0.1);
        // The packet sizes of all clips, one list after the other, are what a pure copy has to
        // contain. The comparison works both ways, so encoding the first case or copying the
        // second would fail.
        QList<int> joined;
        for (const QString &clip : c.clips)
            joined += probe::inspect(clip, true).first("video")->packetSizes;
        EXPECT_EQ(facts.first("video")->packetSizes == joined, c.copied);
        // Every part decodes to its own pictures, the last clip's too.
        EXPECT_EQ(text(pictureAt(merged, c.duration - 0.3).corners()),
                  text({Red, Green, Blue, Yellow}));
    }
}

TEST_F(VideoEditTest, AClipThatCannotBeReadFailsTheMergeByNameAndLeavesNothing) {
    const QString first = source("first.mp4");
    ASSERT_TRUE(makeQuadrants(first, 1));
    const QString broken = source("broken.mp4");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // The good clip comes first, so the merge has a usable part before it meets the bad one and
    // still must not deliver that part alone.
    auto run = runJob(VideoJob::plain(VideoJob::Kind::Merge), {first, broken});
    ASSERT_TRUE(run);
    const BatchReport report = run->report();
    ASSERT_EQ(report.failures.size(), 1);
    // The failure belongs to the merge as a whole, so the text has to name the clip that caused
    // it.
    EXPECT_TRUE(report.failures.first().error.contains("broken.mp4"))
        << report.failures.first().error.toStdString();
    // Hidden files are listed too, so a temporary file left behind would be found as well.
    EXPECT_TRUE(QDir(storage()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(VideoEditTest, ABadItemFailsAloneAndNonVideosAreRecordedAsSkipped) {
    const QString good = source("good.mp4");
    ASSERT_TRUE(makeQuadrants(good, 1));
    const QString bad = source("bad.mov");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'y'));
    file.close();
    const QString song = source("song.m4a");
    ASSERT_TRUE(
        testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.5", "-c:a", "aac", song}));
    // The unreadable clip and the sound file stand in front of the good one, which is finished
    // only if the batch carries on after both.
    auto run = runJob(VideoJob::plain(VideoJob::Kind::Sepia), {bad, song, good});
    ASSERT_TRUE(run);
    const BatchReport report = run->report();
    // The bad and the good clip count as started and the sound file does not, because a skipped
    // item never becomes an export. Of the two, only the good one completes.
    EXPECT_EQ(report.exportsStarted, 2);
    EXPECT_EQ(report.exportsCompleted, 1);
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures.first().sourcePath, bad);
    ASSERT_EQ(report.skipped.size(), 1);
    EXPECT_EQ(report.skipped.first().sourcePath, song);
    EXPECT_EQ(report.skipped.first().reason, "not a video");
    EXPECT_TRUE(QFileInfo::exists(output("good.mp4")));
    EXPECT_FALSE(QFileInfo::exists(output("bad.mov")));
}

TEST_F(VideoEditTest, AnOverlayPictureLiesAtItsPositionOnEveryFrame) {
    const QString clip = source("plain.mp4");
    ASSERT_TRUE(makeQuadrants(clip, 1));
    const QString mark = source("mark.png");
    // The mark is 40x30 and white, a colour found in no quadrant, so its pixels cannot be mistaken
    // for the clip's.
    QImage white(40, 30, QImage::Format_RGBA8888);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(mark));

    // Calls the media engine directly, without the batch code, because the overlay is set on the
    // transcode job itself.
    media::TranscodeJob job;
    job.sourcePath = clip;
    job.outputPath = output("marked.mp4");
    job.preset = QString::fromLatin1(media::AVAssetExportPresetHighestQuality);
    job.fileType = QString::fromLatin1(media::AVFileTypeMPEG4);
    media::VideoEdit edit;
    // With its top left at (100, 70), the mark covers x from 100 to 140 and y from 70 to 100,
    // wholly inside the yellow quadrant.
    edit.overlay = media::OverlayImage{mark, 100, 70};
    job.edit = edit;
    const media::TranscodeOutcome outcome = media::transcode(job);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    // One time near the start and one near the end of the 1 s clip, so a mark drawn only on the
    // first frames would be noticed.
    for (const double seconds : {0.1, 0.9}) {
        const Picture picture = pictureAt(job.outputPath, seconds);
        ASSERT_EQ(picture.width, 160);
        // Pixel (120, 85) is the centre of the mark. White gives a sum of 765, and more than 690
        // is asked for, an average above 230 in each channel.
        const Rgb inside = picture.at(120.0 / 160, 85.0 / 120);
        EXPECT_GT(inside.r + inside.g + inside.b, 3 * 230) << seconds;
        EXPECT_EQ(classify(picture.at(0.25, 0.25)), Red) << seconds;
        // Pixel (88, 108) is in the same quadrant as the mark but to its left and below it, so the
        // mark must not have been stretched or have covered the whole quadrant.
        EXPECT_EQ(classify(picture.at(0.55, 0.9)), Yellow) << seconds;
    }
    // A picture that cannot be read fails the export.
    edit.overlay = media::OverlayImage{source("missing.png"), 0, 0};
    // The job was given the earlier value of edit, so the changed overlay has to be assigned again
    // before the second run.
    job.edit = edit;
    job.outputPath = output("unmarked.mp4");
    EXPECT_FALSE(media::transcode(job).ok);
    // A new output name is used, so a file found here could come only from the failed export.
    EXPECT_FALSE(QFileInfo::exists(job.outputPath));
}

TEST_F(VideoEditTest, CompressKeepsThePhonesQuickTimeKeys) {
    const QString phone = makePhoneClip();
    auto run = runJob(VideoJob::compress(VideoQuality::Medium), {phone});
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->report().failures.isEmpty())
        << run->report().failures.first().error.toStdString();
    // The checks cover the keys and the rotation; the codec and the quality level of a compression
    // are tested through the command line.
    const probe::FileFacts facts = probe::inspect(output("phone.mov"));
    EXPECT_EQ(facts.tags.value("com.apple.quicktime.make").toString(), "Acme");
    EXPECT_EQ(facts.tags.value("com.apple.quicktime.model").toString(), "Pocket 7");
    EXPECT_EQ(facts.tags.value("com.apple.quicktime.location.ISO6709").toString(),
              "+51.5072-000.1276/");
    EXPECT_NE(facts.first("video")->rotation, 0); // not baked: the matrix goes across
}

// Checks the arithmetic alone, without the fixture, so it runs even where the media tools are
// missing. A diagonal entry gets 0.2 from the identity as well as its sepia share, m[0] = 0.2 +
// 0.3144 = 0.5144, while m[1] lies off the diagonal and has the sepia share alone, 0.6152.
TEST(VideoEditChoices, SepiaBlendsTheIdentityWithTheSepiaMatrix) {
    const std::array<double, 9> m = sepiaMatrix(0.8);
    EXPECT_NEAR(m[0], 0.2 + 0.8 * 0.393, 1e-12);
    EXPECT_NEAR(m[1], 0.8 * 0.769, 1e-12);
    EXPECT_NEAR(m[8], 0.2 + 0.8 * 0.131, 1e-12);
}

} // namespace
