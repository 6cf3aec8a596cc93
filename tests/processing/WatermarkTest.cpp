// Text and image watermarks end to end: the batch through the media engine on small solid-colour
// clips, the output's frames decoded by the ffmpeg tool and looked at pixel by pixel where the
// mark must be and beside it. Also the mark's drawing alone: its clipping to the frame and the
// refused settings.
#include "processing/Watermark.h"
#include "core/IKImageItem.h"
#include "platform/Workspace.h"
#include "tests/processing/MediaProbe.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace processing;

namespace {

// The clips' colour: a dark slate blue, far from the marks' red and green.
constexpr QRgb kBackground = qRgb(32, 64, 128);

// A decoded frame, as the viewer sees it (display matrix applied).
QImage frameAt(const QString &path, double seconds) {
    // The raw bytes asked for below carry no header, so the frame's size has to come from the
    // probe first. Without a video stream, or when the byte count does not fit, the result is a
    // null image, which callers check before looking at pixels.
    const probe::FileFacts facts = probe::inspect(path);
    const probe::StreamFacts *video = facts.first("video");
    if (!video)
        return {};
    // ffmpeg turns the picture upright while decoding, but the probed width and height are those
    // of the stored picture. A quarter turn either way swaps them: -90 and 270 both leave 90 here,
    // while 0 and 180 leave 0 and keep the sides as they are.
    const bool sideways = std::lround(std::abs(video->rotation)) % 180 == 90;
    const int width = sideways ? video->height : video->width;
    const int height = sideways ? video->width : video->height;
    // With -ss ahead of -i ffmpeg seeks in the input, then writes a single frame to standard
    // output as packed RGB, three bytes a pixel.
    const QByteArray rgb =
        testsupport::run(QStringLiteral("ffmpeg"),
                         {"-v", "error", "-ss", QString::number(seconds), "-i", path, "-frames:v",
                          "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"})
            .out;
    // A 320 x 240 frame must be exactly 230400 bytes. A time past the end, a failed decode or
    // swapped sides that don't multiply out would otherwise have the image read beyond the buffer.
    if (rgb.size() != qsizetype(width) * height * 3)
        return {};
    // The image only wraps the byte array, which dies on return, so the deep copy is required. The
    // stride is given because QImage otherwise expects rows padded to four bytes, and ffmpeg's
    // rows are not padded.
    return QImage(reinterpret_cast<const uchar *>(rgb.constData()), width, height, width * 3,
                  QImage::Format_RGB888)
        .copy();
}

// Whether the pixel is within `tolerance` of the colour in every channel.
::testing::AssertionResult near(const QImage &frame, int x, int y, QRgb expected,
                                int tolerance = 18) {
    // The coordinates must lie inside the frame, counted from the top left. The tolerance is there
    // because the clips go through YUV with subsampled colour and lossy H.264, so exact values
    // don't survive.
    const QRgb got = frame.pixel(x, y);
    if (std::abs(qRed(got) - qRed(expected)) <= tolerance &&
        std::abs(qGreen(got) - qGreen(expected)) <= tolerance &&
        std::abs(qBlue(got) - qBlue(expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << qRed(got) << "," << qGreen(got) << ","
           << qBlue(got) << ", expected " << qRed(expected) << "," << qGreen(expected) << ","
           << qBlue(expected);
}

// The colour expected where a mark of this opacity (0 to 1) lies over an opaque one, mixed channel
// by channel. Red at 0.5 over the background gives 144, 32, 64: the red channel is 127.5 + 16 =
// 143.5, rounded up.
QRgb blend(QRgb mark, QRgb under, double opacity) {
    auto mix = [opacity](int a, int b) {
        return int(std::lround(a * opacity + b * (1 - opacity)));
    };
    return qRgb(mix(qRed(mark), qRed(under)), mix(qGreen(mark), qGreen(under)),
                mix(qBlue(mark), qBlue(under)));
}

// Sources and outputs live in separate folders of one temporary directory, so an output can carry
// its source's file name without replacing it. googletest builds a new fixture for each test, so
// no files pass from one test to the next.
class WatermarkTest : public ::testing::Test {
protected:
    // A skip or a fatal failure in here keeps the test's body from running, so the bodies can rely
    // on the tools and on both folders.
    void SetUp() override {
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

    // 320 x 240 of the background colour for 1.2 s at 25 fps, with a tone.
    QString makeClip(const QString &name) {
        // The colour 0x204080 is kBackground written in hex (32, 64, 128); the two must change
        // together or every background check fails. The extension of the name picks the container.
        // EXPECT is used since ASSERT can't return from a function with a result.
        const QString path = source(name);
        EXPECT_TRUE(testsupport::ffmpeg(
            {"-f", "lavfi", "-i", "color=c=0x204080:s=320x240:r=25:d=1.2", "-f", "lavfi", "-i",
             "sine=frequency=1000:sample_rate=48000:duration=1.2", "-c:v", "libx264", "-pix_fmt",
             "yuv420p", "-c:a", "aac", "-shortest", path}));
        return path;
    }

    // Saves a plain picture in the format its extension names. RGB32 has no alpha, so any
    // transparency seen in the output comes from the opacity setting alone.
    QString makePicture(const QString &name, QSize size, QColor colour) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = source(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // Builds a batch in which every path is a row and every row is selected, in the order given.
    BatchInput inputFor(const QStringList &paths) const {
        BatchInput input;
        input.storageLocation = storage();
        for (const QString &path : paths) {
            auto item = std::make_shared<IKImageItem>();
            item->setFilePath(path);
            item->setFileName(QFileInfo(path).fileName());
            // The row number is taken before the item is appended: with an empty list it is 0,
            // which is the place the item then gets. Swapping the two lines would select one row
            // too far.
            input.selectedRows.append(int(input.items.size()));
            input.items.append(item);
        }
        return input;
    }

    // Runs a batch to its end and returns its report. A refused start fails the test with the
    // refusal's text and gives back a default report, so this is only for settings that should be
    // accepted; tests of refusals call the start function themselves.
    BatchReport runImage(const QStringList &paths, const ImageWatermarkSettings &settings) {
        QString refusal;
        auto run = startImageWatermarkBatch(inputFor(paths), settings, WindowHooks{},
                                            media::Exporter::standard(), WorkerMode::CallingThread,
                                            &refusal);
        EXPECT_TRUE(run) << refusal.toStdString();
        if (!run)
            return {};
        // The report is read only after the wait, when the batch has finished with its items.
        run->waitUntilDone();
        return run->report();
    }

    // The same course as runImage, for a text mark.
    BatchReport runText(const QStringList &paths, const TextWatermarkSettings &settings) {
        QString refusal;
        auto run = startTextWatermarkBatch(inputFor(paths), settings, WindowHooks{},
                                           media::Exporter::standard(), WorkerMode::CallingThread,
                                           &refusal);
        EXPECT_TRUE(run) << refusal.toStdString();
        if (!run)
            return {};
        run->waitUntilDone();
        return run->report();
    }

    // Owns everything the test writes; the folder is deleted along with the fixture.
    QTemporaryDir dir;
};

TEST_F(WatermarkTest, PictureMarkSitsAtItsCornerWithItsOpacityForTheWholeVideoSoundCopied) {
    const QString clip = makeClip("walk.mp4");
    const QString picture = makePicture("mark.png", {64, 48}, Qt::red);
    // The mark's temporary picture goes into a folder of this test's own.
    const QString temporary = QDir(dir.path()).filePath("tmp");
    QDir().mkpath(temporary);
    // The environment belongs to the whole process, so the old value is kept to be put back at the
    // end. The folder must exist and the variable be set before the batch starts, for the
    // emptiness check below to mean something.
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.toLocal8Bit());
    ImageWatermarkSettings settings;
    settings.picturePath = picture;
    settings.width = 40; // stretched from 64 x 48
    settings.height = 30;
    settings.x = 60;
    settings.y = 50;
    settings.opacityPercent = 50;
    const BatchReport report = runImage({clip}, settings);
    EXPECT_TRUE(report.failures.isEmpty());

    const QString out = output("walk.mp4");
    const probe::FileFacts facts = probe::inspect(out);
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(facts.count("audio"), 1); // the sound goes across
    EXPECT_EQ(facts.first("video")->width, 320);
    EXPECT_NEAR(facts.duration, 1.2, 0.15);
    // The image mark writes a QuickTime movie whatever the name says.
    EXPECT_EQ(facts.majorBrand, "qt  ");

    // Bottom-left corner at (60, 50) from the bottom-left: rows 160 to 189, columns 60 to 99.
    const QRgb halfRed = blend(qRgb(255, 0, 0), kBackground, 0.5);
    // The clip has 30 frames; these times fall near its first and its last, so a mark shown for
    // only part of the video would be caught.
    for (double t : {0.1, 1.1}) {
        SCOPED_TRACE(t);
        const QImage frame = frameAt(out, t);
        ASSERT_FALSE(frame.isNull());
        // The middle and two opposite corners, taken 3 or 4 pixels inside the edges because
        // subsampled colour and compression smear the border itself. The background points lie 10
        // or 11 pixels outside. Were y counted from the top, the mark would cover rows 50 to 79
        // and all three would fail.
        EXPECT_TRUE(near(frame, 80, 175, halfRed));
        EXPECT_TRUE(near(frame, 64, 163, halfRed));
        EXPECT_TRUE(near(frame, 95, 186, halfRed));
        EXPECT_TRUE(near(frame, 80, 150, kBackground));  // above
        EXPECT_TRUE(near(frame, 80, 200, kBackground));  // below
        EXPECT_TRUE(near(frame, 110, 175, kBackground)); // right of it
        EXPECT_TRUE(near(frame, 50, 175, kBackground));  // left of it
    }
    // The source is untouched and the mark's temporary picture is gone.
    EXPECT_TRUE(near(frameAt(clip, 0.5), 80, 175, kBackground));
    EXPECT_TRUE(QDir(temporary).entryList(QDir::Files).isEmpty());
    qputenv("TMPDIR", oldTemporary);
}

TEST_F(WatermarkTest, PositionFallsBackToOneHundredUnlessBothAreAboveZero) {
    const QString clip = makeClip("walk.mp4");
    const QString picture = makePicture("mark.png", {20, 20}, Qt::red);
    struct Case {
        int x, y;
    };
    // One coordinate at zero, then the other, then both negative: each time both values are
    // replaced, including a valid 50. Opacity stays at its default, which the full red expected
    // below takes as opaque.
    for (const Case c : {Case{0, 50}, Case{50, 0}, Case{-3, -3}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        ImageWatermarkSettings settings;
        settings.picturePath = picture;
        settings.width = 20;
        settings.height = 20;
        settings.x = c.x;
        settings.y = c.y;
        runImage({clip}, settings);
        const QImage frame = frameAt(output("walk.mp4"), 0.5);
        ASSERT_FALSE(frame.isNull());
        // At (100, 100): columns 100 to 119, rows 120 to 139.
        EXPECT_TRUE(near(frame, 110, 130, qRgb(255, 0, 0), 30));
        // This is where the mark would be for (50, 0) if only y were replaced: columns 50 to 69,
        // rows 120 to 139.
        EXPECT_TRUE(near(frame, 60, 130, kBackground));
        // And this is where it would be for (0, 50) if only x were replaced: columns 100 to 119,
        // rows 170 to 189.
        EXPECT_TRUE(near(frame, 110, 180, kBackground));
    }
}

TEST_F(WatermarkTest, TextMarkIsDrawnInItsColourInsideItsMeasuredBox) {
    const QString clip = makeClip("walk.mp4");
    TextWatermarkSettings settings;
    settings.text = QStringLiteral("HHHH");
    settings.fontSize = 60;
    settings.color = QColor(0, 255, 0);
    settings.x = 40;
    settings.y = 40;
    settings.opacityPercent = 100;
    // The font family is left at its default and glyphs differ between machines, so the expected
    // area is measured rather than written down. The lower bounds make sure the box is large
    // enough to hold the text before it is used as a yardstick.
    const QSize box = textMarkSize(settings);
    ASSERT_GT(box.width(), 60);
    ASSERT_GE(box.height(), 60);
    const BatchReport report = runText({clip}, settings);
    EXPECT_TRUE(report.failures.isEmpty());
    const probe::FileFacts facts = probe::inspect(output("walk.mp4"));
    EXPECT_NE(facts.majorBrand, "qt  "); // the file-type rule: an MP4 name gives MPEG-4
    EXPECT_EQ(facts.count("audio"), 1);

    const QImage frame = frameAt(output("walk.mp4"), 0.5);
    ASSERT_FALSE(frame.isNull());
    // y is the distance from the frame's bottom to the box's bottom, so the top row is what
    // remains above: a box 70 high would start at row 130 and end at 199.
    const QRect inside(40, 240 - 40 - box.height(), box.width(), box.height());
    int green = 0, greenOutside = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb p = frame.pixel(x, y);
            // Strict enough to count only solid strokes. The background fails on green (64) and
            // blue (128), and a half-covered edge pixel, about 16, 160, 64, fails on green, so
            // soft edges are not counted on either side.
            const bool isGreen = qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 80;
            if (!isGreen)
                continue;
            if (inside.contains(x, y))
                ++green;
            else
                ++greenOutside;
        }
    // Four capital H's of 60 pixels are a good many pixels, all inside the box.
    EXPECT_GT(green, 400);
    // Zero can be demanded because the slight smear of compression around the box stays far below
    // the green threshold.
    EXPECT_EQ(greenOutside, 0);
    EXPECT_TRUE(near(frame, 200, 40, kBackground));
}

TEST_F(WatermarkTest, RotatedPhoneClipGetsTheMarkWhereTheViewerSeesIt) {
    const QString clip = makeClip("phone.mov");
    // The stored picture is 320 x 240, but with the quarter turn the viewer sees 240 x 320. The
    // mark's position and size are meant in that upright picture.
    ASSERT_TRUE(probe::setRotation(clip, 90));
    const QString picture = makePicture("mark.png", {30, 40}, Qt::red);
    ImageWatermarkSettings settings;
    settings.picturePath = picture;
    settings.width = 30;
    settings.height = 40;
    settings.x = 20;
    settings.y = 20;
    const BatchReport report = runImage({clip}, settings);
    EXPECT_TRUE(report.failures.isEmpty());
    const QString out = output("phone.mov");
    const probe::FileFacts facts = probe::inspect(out);
    ASSERT_TRUE(facts.first("video"));
    // Turned upright and baked: shown 240 x 320 with no matrix left.
    EXPECT_EQ(facts.first("video")->width, 240);
    EXPECT_EQ(facts.first("video")->height, 320);
    EXPECT_EQ(facts.first("video")->rotation, 0);
    // With the rotation now 0, frameAt takes the output's sides as they stand. The mark's rows
    // follow from the upright height: 320 - 20 - 40 = 260.
    const QImage frame = frameAt(out, 0.5);
    ASSERT_FALSE(frame.isNull());
    // Columns 20 to 49, rows 260 to 299 of the upright picture.
    EXPECT_TRUE(near(frame, 35, 280, qRgb(255, 0, 0), 30));
    EXPECT_TRUE(near(frame, 35, 240, kBackground));
    EXPECT_TRUE(near(frame, 70, 280, kBackground));
}

TEST_F(WatermarkTest, HugeMarkIsClippedToTheFrame) {
    const QString clip = makeClip("walk.mp4");
    const QString picture = makePicture("mark.png", {8, 8}, Qt::red);
    ImageWatermarkSettings settings;
    settings.picturePath = picture;
    // Within the allowed size, since the batch below accepts it, yet at four bytes a pixel the
    // full mark would need about 40 GB. It can work only if nothing beyond the frame is ever made.
    settings.width = 100000;
    settings.height = 100000;
    // The drawing alone: only the frame's part is made.
    const DrawnMark mark = drawImageMark(settings, QSize(320, 240));
    EXPECT_TRUE(mark.error.isEmpty());
    // 320 - 100 = 220 columns and 240 - 100 = 140 rows remain. The mark's bottom stays on row 139
    // and its top is cut at row 0, hence a top left of (100, 0).
    EXPECT_EQ(mark.image.size(), QSize(220, 140)); // from (100, 100) up and right to the edges
    EXPECT_EQ(mark.topLeft, QPoint(100, 0));
    const DrawnMark text =
        drawTextMark(TextWatermarkSettings{QStringLiteral("W"), QStringLiteral("Sans"),
                                           kMaxTextSize, QColor(Qt::red), 1, 1, 100},
                     QSize(320, 240));
    // Only upper limits are checked, as the shape of the letter depends on the font. Its position
    // (1, 1) is the lowest that is taken as given instead of falling back to 100.
    EXPECT_LE(text.image.width(), 320);
    EXPECT_LE(text.image.height(), 240);

    const BatchReport report = runImage({clip}, settings);
    EXPECT_TRUE(report.failures.isEmpty());
    const QImage frame = frameAt(output("walk.mp4"), 0.5);
    ASSERT_FALSE(frame.isNull());
    // Inside the visible part, columns 100 to 319 and rows 0 to 139; the next two points lie left
    // of it and below it.
    EXPECT_TRUE(near(frame, 200, 60, qRgb(255, 0, 0), 30));
    EXPECT_TRUE(near(frame, 50, 60, kBackground));
    EXPECT_TRUE(near(frame, 200, 200, kBackground));
}

TEST_F(WatermarkTest, MarkOutsideTheFrameLeavesThePictureUnchanged) {
    const DrawnMark mark = drawImageMark(
        ImageWatermarkSettings{makePicture("mark.png", {8, 8}, Qt::red), 50, 50, 5000, 5000, 100},
        QSize(320, 240));
    // A mark of 50 x 50 at (5000, 5000) is no error: it comes back as a single, fully transparent
    // pixel, which changes nothing when laid over the frame. The size is asserted first because
    // the pixel is read next.
    EXPECT_TRUE(mark.error.isEmpty());
    ASSERT_EQ(mark.image.size(), QSize(1, 1));
    EXPECT_EQ(qAlpha(mark.image.pixel(0, 0)), 0);
}

TEST_F(WatermarkTest, UnreadablePictureAndBadSizesAreRefusedBeforeAnythingIsWritten) {
    const QString clip = makeClip("walk.mp4");
    const QString picture = makePicture("mark.png", {8, 8}, Qt::red);
    const QString notPicture = source("notes.png");
    {
        // The block closes the file, so its text is on disk before the batch tries to read it. The
        // name ends in .png, so the refusal has to come from the content.
        QFile file(notPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a picture\n");
    }
    // Each case spoils one setting and keeps the others valid, so a refusal can only be due to
    // that one. The limits are tested one step outside: kMaxMarkSide + 1, and opacities of 101 and
    // -1.
    struct Case {
        const char *what;
        QString path;
        int width, height, opacity;
    };
    const Case cases[] = {
        {"not a picture", notPicture, 10, 10, 100},
        {"missing", source("gone.png"), 10, 10, 100},
        {"no path", QString(), 10, 10, 100},
        {"zero width", picture, 0, 10, 100},
        {"negative height", picture, 10, -4, 100},
        {"absurd width", picture, kMaxMarkSide + 1, 10, 100},
        {"opacity above 100", picture, 10, 10, 101},
        {"negative opacity", picture, 10, 10, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ImageWatermarkSettings settings;
        settings.picturePath = c.path;
        settings.width = c.width;
        settings.height = c.height;
        settings.opacityPercent = c.opacity;
        QString refusal;
        auto run = startImageWatermarkBatch(inputFor({clip}), settings, WindowHooks{},
                                            media::Exporter::standard(), WorkerMode::CallingThread,
                                            &refusal);
        // A refusal is a null run together with a text saying why; both are required.
        EXPECT_FALSE(run);
        EXPECT_FALSE(refusal.isEmpty());
    }
    // The other text settings keep their defaults, which the last test shows to be accepted, so
    // the size alone causes the refusal.
    for (int size : {0, -12, kMaxTextSize + 1}) {
        TextWatermarkSettings settings;
        settings.fontSize = size;
        QString refusal;
        EXPECT_FALSE(startTextWatermarkBatch(inputFor({clip}), settings, WindowHooks{},
                                             media::Exporter::standard(), WorkerMode::CallingThread,
                                             &refusal))
            << size;
        EXPECT_FALSE(refusal.isEmpty());
    }
    // Checked once after all the refused starts: a file left by any one of them would still be
    // here.
    EXPECT_FALSE(QFileInfo::exists(output("walk.mp4")));
}

TEST_F(WatermarkTest, SourceWithoutPictureFailsAloneAndTheBatchGoesOn) {
    const QString clip = makeClip("walk.mp4");
    // A file with sound only, so there is no picture to mark.
    const QString sound = source("tone.m4a");
    ASSERT_TRUE(testsupport::ffmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", sound}));
    TextWatermarkSettings settings;
    // The bad source goes first, so the clip's output proves that the batch carried on after the
    // failure.
    const BatchReport report = runText({sound, clip}, settings);
    // Asserted, since first() on an empty list is not allowed.
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures.first().sourcePath, sound);
    EXPECT_FALSE(QFileInfo::exists(output("tone.m4a")));
    EXPECT_TRUE(QFileInfo::exists(output("walk.mp4")));
}

} // namespace
