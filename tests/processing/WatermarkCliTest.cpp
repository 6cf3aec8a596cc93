// clipharbor-cli watermark-text and watermark-image: a good run prints its output and marks the
// picture; every bad option value exits 2 before anything is written.
#include "tests/processing/MediaProbe.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the two watermark commands on a black clip, so that any bright pixel in the output has to
// come from the mark. SetUp() makes the clip and a white picture, cli() runs the tool with the
// test's own storage folder, and firstFrame() with lumaAt() read the brightness of single pixels
// from the result. Outputs keep the clip's name, so both commands write walk.mp4 in the storage
// folder, and a rejected command must leave that path empty.
class WatermarkCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::haveTool("ffmpeg") || !testsupport::haveTool("ffprobe"))
            GTEST_SKIP() << "needs ffmpeg and ffprobe";
        ASSERT_TRUE(dir.isValid());
        storage = QDir(dir.path()).filePath("storage");
        // The clip lies beside this folder and not in it, so a walk.mp4 found here can only be an
        // output.
        QDir().mkpath(storage);
        clip = QDir(dir.path()).filePath("walk.mp4");
        ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=320x240:r=25:d=1",
                                         "-c:v", "libx264", "-pix_fmt", "yuv420p", clip}));
        picture = QDir(dir.path()).filePath("mark.png");
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(picture));
    }
    // The storage option goes before the command's name, and the arguments of the test follow
    // unchanged.
    testsupport::RunResult cli(const QStringList &arguments) const {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{"--storage", storage} + arguments);
    }
    // The luma of the output's first frame, 320 x 240 bytes.
    QByteArray firstFrame() const {
        return testsupport::run(QStringLiteral("ffmpeg"),
                                {"-v", "error", "-i", QDir(storage).filePath("walk.mp4"),
                                 "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"})
            .out;
    }
    // Gray frames have one byte a pixel, so pixel (x, y) is byte y * 320 + x. A frame of any size
    // but 76800 bytes gives -1, which fails the checks that ask for a bright pixel.
    static int lumaAt(const QByteArray &frame, int x, int y) {
        return frame.size() == 320 * 240 ? static_cast<unsigned char>(frame[y * 320 + x]) : -1;
    }

    QTemporaryDir dir;
    QString storage, clip, picture;
};

TEST_F(WatermarkCliTest, ImageAndTextMarksArePrintedAndDrawn) {
    // Without a size the picture keeps its own: 16 x 16 at (100, 100), rows 124 to 139.
    testsupport::RunResult result =
        cli({"watermark-image", "--image", picture, "--x", "100", "--y", "100", clip});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(result.out).trimmed(), QDir(storage).filePath("walk.mp4"));
    QByteArray frame = firstFrame();
    // The y option counts from the bottom edge to the mark's lower side, so the top row is 240 -
    // 100 - 16 = 124. Pixel (108, 131) is near the middle of the mark, and x = 130 in the next
    // check is past its right edge at 115.
    EXPECT_GT(lumaAt(frame, 108, 131), 200);
    EXPECT_LT(lumaAt(frame, 130, 131), 40);

    // The letters are plain upright strokes, so a row through their middle crosses each of them in
    // nearly any font.
    result = cli({"watermark-text", "--text", "IIII", "--size", "40", "--color", "#FFFFFF", "--x",
                  "10", "--y", "10", "--opacity=100", clip});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(result.out).trimmed(), QDir(storage).filePath("walk.mp4"));
    frame = firstFrame();
    int bright = 0;
    // Row 210 is half the text size, 20, above the bottom margin of 10. Four strokes of at least
    // one bright pixel each give the more than 3 asked for below.
    for (int x = 10; x < 120; ++x)
        bright += lumaAt(frame, x, 240 - 10 - 20) > 150;
    EXPECT_GT(bright, 3);
}

TEST_F(WatermarkCliTest, BadValuesExitTwoAndWriteNothing) {
    // A picture's suffix on plain text, so the command has to look at the content to refuse it.
    const QString notPicture = QDir(dir.path()).filePath("notes.png");
    {
        // The inner block closes the file, and so writes out its text, before the tool is run on
        // it.
        QFile file(notPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text");
    }
    // The values lie just outside what is allowed where there is a limit: a size or width of 0, an
    // opacity of 101 or -1, a colour of five digits. One case leaves out the image altogether.
    const QList<QStringList> cases = {
        {"watermark-text", "--size", "abc", clip},
        {"watermark-text", "--size", "0", clip},
        {"watermark-text", "--size", "-3", clip},
        {"watermark-text", "--color", "red", clip},
        {"watermark-text", "--color", "#12345", clip},
        {"watermark-text", "--opacity", "101", clip},
        {"watermark-text", "--x", "1.5", clip},
        {"watermark-text", "--bogus", clip},
        {"watermark-image", clip},
        {"watermark-image", "--image", notPicture, clip},
        {"watermark-image", "--image", QDir(dir.path()).filePath("gone.png"), clip},
        {"watermark-image", "--image", picture, "--width", "0", clip},
        {"watermark-image", "--image", picture, "--height", "1000001", clip},
        {"watermark-image", "--image", picture, "--opacity", "-1", clip},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const testsupport::RunResult result = cli(arguments);
        EXPECT_EQ(result.exitCode, 2) << result.err.toStdString();
        // Checked after every case without clearing the folder in between, since none of them may
        // ever write there.
        EXPECT_FALSE(QFileInfo::exists(QDir(storage).filePath("walk.mp4")));
    }
}

} // namespace
