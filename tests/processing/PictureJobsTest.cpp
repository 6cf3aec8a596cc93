// The picture jobs end to end: GIFs and frame pictures from small ffmpeg-made clips through the
// batch frame and the FFmpeg module, read back from the files' own bytes (the GIF's blocks, the
// JPEG signature) and with Qt's image readers.
#include "processing/PictureJobs.h"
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
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace processing;

namespace {

// What the blocks of a GIF file say: walked block by block, so that no byte of the picture data
// is mistaken for a marker.
struct GifFacts {
    // Set when the walk reaches the trailer. A file that is cut short leaves it false, even though
    // the other fields may already hold values.
    bool ok = false;
    int width = 0;
    int height = 0;
    int frames = 0;     // image descriptors
    QList<int> delays;  // per graphic control extension, in hundredths of a second
    int loopCount = -1; // from the NETSCAPE2.0 block; -1 without one
};

// Walks the file with one offset, `at`, which stands on the first byte of a block at the start of
// each round. Every step is checked against the size, so a truncated file ends the walk with ok
// still false.
GifFacts readGif(const QString &path) {
    QFile file(path);
    GifFacts facts;
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray bytes = file.readAll();
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    // The signature (6 bytes) and the logical screen descriptor (7 bytes) make 13, which covers
    // the fixed offsets read below. A GIF87a file is refused as well.
    if (n < 13 || !bytes.startsWith("GIF89a"))
        return facts;
    // Numbers are stored low byte first: 0x2C 0x01 is 44 + 256 = 300. The shift binds tighter than
    // the bitwise or.
    facts.width = b[6] | b[7] << 8;
    facts.height = b[8] | b[9] << 8;
    qsizetype at = 13;
    // The top bit says that a global colour table follows. The low three bits, v, give 2^(v+1)
    // entries of three bytes: v = 7 means 256 colours, so 768 bytes to step over.
    if (b[10] & 0x80)
        at += 3 * (qsizetype(1) << ((b[10] & 7) + 1));
    // Takes the offset of a length byte and returns the offset after the zero length that ends the
    // chain. In a truncated file the result lies past the end, which also stops the outer loop.
    const auto skipSubBlocks = [&](qsizetype from) {
        while (from < n && b[from] != 0)
            from += b[from] + 1;
        return from + 1;
    };
    while (at < n) {
        if (b[at] == 0x3B) { // trailer
            facts.ok = true;
            return facts;
        }
        if (b[at] == 0x21 && at + 2 < n) { // extension
            const unsigned char label = b[at + 1];
            // The delay follows the introducer, the label, a block size and a flags byte, which
            // puts it at offsets 4 and 5.
            if (label == 0xF9 && at + 7 < n)
                facts.delays << (b[at + 4] | b[at + 5] << 8);
            // The 11 name bytes take offsets 3 to 13. The data sub-block then starts with its
            // length (14) and an id (15), so the loop count is at 16 and 17.
            if (label == 0xFF && at + 18 < n && b[at + 2] == 11 &&
                QByteArray(bytes.constData() + at + 3, 11) == "NETSCAPE2.0")
                facts.loopCount = b[at + 16] | b[at + 17] << 8;
            // Offset 2 is the first length byte whatever the label, so extensions not read above
            // are stepped over in the same way.
            at = skipSubBlocks(at + 2);
            continue;
        }
        // The descriptor is 10 bytes long, with its flags in the last one, at offset 9.
        if (b[at] == 0x2C && at + 10 < n) { // image descriptor
            ++facts.frames;
            qsizetype next = at + 10;
            // A picture may bring its own colour table, sized by the same rule as the global one.
            if (b[at + 9] & 0x80)
                next += 3 * (qsizetype(1) << ((b[at + 9] & 7) + 1));
            at = skipSubBlocks(next + 1); // after the LZW minimum code size
            continue;
        }
        return facts; // an unknown block: not a well-formed GIF
    }
    return facts;
}

enum Colour { Red, Green, Blue, Yellow, Other };

// Names the colour at a point given as fractions of the width and height, which must stay below 1:
// 0.25 of 160 is column 40. Each channel may be off by less than 60, to allow for video
// compression and the GIF palette. Any two known colours differ by 255 in some channel, so at most
// one can match.
Colour colourAt(const QImage &image, double fx, double fy) {
    const QColor c = image.pixelColor(int(fx * image.width()), int(fy * image.height()));
    struct Known {
        Colour colour;
        int r, g, b;
    };
    constexpr Known kKnown[] = {
        {Red, 255, 0, 0}, {Green, 0, 255, 0}, {Blue, 0, 0, 255}, {Yellow, 255, 255, 0}};
    for (const Known &k : kKnown)
        if (std::abs(c.red() - k.r) < 60 && std::abs(c.green() - k.g) < 60 &&
            std::abs(c.blue() - k.b) < 60)
            return k.colour;
    return Other;
}

class PictureJobsTest : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running. exiftool is needed for
    // the rotated clip.
    void SetUp() override {
        if (!testsupport::haveTool("ffmpeg") || !testsupport::haveTool("exiftool"))
            GTEST_SKIP() << "needs ffmpeg and exiftool";
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("sources");
        QDir(dir.path()).mkpath("storage");
    }
    QString source(const QString &name) const {
        return QDir(dir.path()).filePath("sources/" + name);
    }
    QString storage() const { return QDir(dir.path()).filePath("storage"); }
    QString output(const QString &name) const { return QDir(storage()).filePath(name); }

    // Four quadrants (red, green, blue, yellow from the top left), 160 x 120 at 25 fps.
    bool makeQuadrants(const QString &path, double seconds) {
        // The length is appended first, and %1 is filled in once per input: four sources of 80 x
        // 60 that xstack joins to 160 x 120. The second one is "lime" because that is 0, 255, 0;
        // ffmpeg's "green" is 0, 128, 0, which colourAt would report as Other.
        const QString quadrant =
            QStringLiteral("color=c=%1:s=80x60:r=25:d=") + QString::number(seconds);
        return testsupport::ffmpeg(
            {"-f",
             "lavfi",
             "-i",
             quadrant.arg("red"),
             "-f",
             "lavfi",
             "-i",
             quadrant.arg("lime"),
             "-f",
             "lavfi",
             "-i",
             quadrant.arg("blue"),
             "-f",
             "lavfi",
             "-i",
             quadrant.arg("yellow"),
             "-filter_complex",
             "[0][1][2][3]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0,format=yuv420p",
             "-c:v",
             "libx264",
             "-g",
             "25",
             path});
    }
    // A moving test picture (its clock and pattern change every frame), 160 x 120 at 25 fps.
    bool makeMoving(const QString &path, double seconds) {
        return testsupport::ffmpeg(
            {"-f", "lavfi", "-i",
             QStringLiteral("testsrc2=size=160x120:rate=25:duration=%1").arg(seconds), "-c:v",
             "libx264", "-pix_fmt", "yuv420p", path});
    }

    // Runs a job over all the paths on the calling thread, so the report and the files are final
    // on return. The result can be null, so callers assert it before use. By default earlier
    // results are replaced, as on the command line.
    std::shared_ptr<BatchRun> runJob(const VideoJob &job, const QStringList &paths,
                                     bool keepEarlierResults = false) {
        BatchInput input;
        input.storageLocation = storage();
        input.keepEarlierResults = keepEarlierResults;
        for (const QString &path : paths) {
            auto item = std::make_shared<IKImageItem>();
            item->setFilePath(path);
            item->setFileName(QFileInfo(path).fileName());
            // The row is taken before the append, when the size still equals the new item's index.
            input.selectedRows.append(int(input.items.size()));
            input.items.append(item);
        }
        auto run = runVideoJob(input, job, WindowHooks{}, media::Exporter::standard(),
                               WorkerMode::CallingThread);
        if (run)
            run->waitUntilDone();
        return run;
    }

    // Hidden files are listed too, so that a leftover temporary file with a leading dot would also
    // fail a comparison.
    QStringList storageFiles() const {
        return QDir(storage()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Deletes the folder with all sources and results when the fixture goes. googletest builds a
    // new fixture per test, so tests share no files.
    QTemporaryDir dir;
};

struct GifCase {
    double seconds;
    int frames;
};
// One picture for each whole second that lies inside the clip, starting at 0: 2.5 s has 0, 1 and
// 2, and 0.6 s has just 0. At 3.0 s the end itself gives no fourth picture.
constexpr GifCase kGifLengths[] = {{2.5, 3}, {0.6, 1}, {3.0, 3}};

TEST_F(PictureJobsTest, GifHasOnePictureASecondEachShownASecondLoopingForever) {
    for (const GifCase &c : kGifLengths) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s");
        // Tenths of a second keep the names distinct: clip25, clip6 and clip30. The three GIFs
        // stay in one folder and are listed together after the loop.
        const QString clip = source(QStringLiteral("clip%1.mp4").arg(int(c.seconds * 10)));
        ASSERT_TRUE(makeQuadrants(clip, c.seconds));
        auto run = runJob(VideoJob::plain(VideoJob::Kind::Gif), {clip});
        ASSERT_TRUE(run);
        // The message is evaluated only when the assertion fails, so first() is not called on an
        // empty list.
        ASSERT_TRUE(run->report().failures.isEmpty())
            << run->report().failures.first().error.toStdString();
        const QString gif = output(QFileInfo(clip).completeBaseName() + ".gif");
        EXPECT_EQ(run->report().completedOutputs, QList<QString>{gif});
        const GifFacts facts = readGif(gif);
        ASSERT_TRUE(facts.ok);
        EXPECT_EQ(facts.width, 160);
        EXPECT_EQ(facts.height, 120);
        EXPECT_EQ(facts.frames, c.frames);
        // The last picture is shown for a full second too, so the GIF of the 2.5 s clip plays for
        // 3 s.
        EXPECT_EQ(facts.delays, QList<int>(c.frames, 100));
        EXPECT_EQ(facts.loopCount, 0); // forever
        // Qt's own reader sees the same pictures, and the colours are where they were.
        QImageReader reader(gif);
        EXPECT_EQ(reader.imageCount(), c.frames);
        const QImage first = reader.read();
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(colourAt(first, 0.25, 0.25), Red);
        EXPECT_EQ(colourAt(first, 0.75, 0.75), Yellow);
    }
    // Only the GIFs: no temporary file left behind.
    EXPECT_EQ(storageFiles(), (QStringList{"clip25.gif", "clip30.gif", "clip6.gif"}));
}

TEST_F(PictureJobsTest, GifOfAPhoneClipIsAtTheDisplayedSizeAndTurnedAsShown) {
    const QString phone = source("phone.mov");
    ASSERT_TRUE(makeQuadrants(phone, 1.2));
    // Changes only the display rotation; the stored pictures stay 160 x 120. The GIF has to apply
    // the turn itself.
    ASSERT_TRUE(probe::setRotation(phone, 90));
    auto run = runJob(VideoJob::plain(VideoJob::Kind::Gif), {phone});
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->report().failures.isEmpty())
        << run->report().failures.first().error.toStdString();
    const GifFacts facts = readGif(output("phone.gif"));
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(facts.width, 120); // shown portrait
    EXPECT_EQ(facts.height, 160);
    EXPECT_EQ(facts.frames, 2);
    // A quarter turn clockwise: the stored bottom-left (blue) is shown at the top left.
    const QImage first = QImage(output("phone.gif"));
    ASSERT_FALSE(first.isNull());
    // All four corners are checked because the size alone would also fit a turn the other way or a
    // mirrored picture.
    EXPECT_EQ(colourAt(first, 0.25, 0.25), Blue);
    EXPECT_EQ(colourAt(first, 0.75, 0.25), Red);
    EXPECT_EQ(colourAt(first, 0.25, 0.75), Yellow);
    EXPECT_EQ(colourAt(first, 0.75, 0.75), Green);
}

TEST_F(PictureJobsTest, UnreadableOrEmptyVideosFailAndOtherFilesAreSkipped) {
    const QString empty = source("empty.mp4");
    // Both this file and notes.txt are zero bytes long, yet the video name makes one a failure and
    // the other a skip.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString garbage = source("garbage.mov");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QString zero = source("zero.mp4"); // a video track without a single frame
    ASSERT_TRUE(testsupport::ffmpeg(
        {"-f", "lavfi", "-i", "color=s=160x120:d=1", "-frames:v", "0", "-c:v", "libx264", zero}));
    const QString notes = source("notes.txt");
    QFile(notes).open(QIODevice::WriteOnly);
    // Both jobs use the same storage folder, so the second one also relies on the first having
    // left it empty.
    for (const VideoJob &job : {VideoJob::plain(VideoJob::Kind::Gif),
                                VideoJob::extractFrames(FrameInterval::EverySecond)}) {
        auto run = runJob(job, {empty, garbage, zero, notes});
        ASSERT_TRUE(run);
        const BatchReport report = run->report();
        QStringList failed;
        for (const auto &failure : report.failures)
            failed << QFileInfo(failure.sourcePath).fileName();
        // Failures are expected in the order in which the files were given.
        EXPECT_EQ(failed, (QStringList{"empty.mp4", "garbage.mov", "zero.mp4"}));
        ASSERT_EQ(report.skipped.size(), 1);
        EXPECT_EQ(report.skipped.first().sourcePath, notes);
        EXPECT_EQ(report.skipped.first().reason, "not a video");
        EXPECT_TRUE(report.completedOutputs.isEmpty());
        EXPECT_EQ(storageFiles(), QStringList{}); // not even an empty GIF or a temporary file
    }
}

TEST_F(PictureJobsTest, FivePicturesASecondAreDistinctJpegFilesUnderTheirOwnTimes) {
    const QString clip = source("trip.mp4");
    // 1.1 s at five pictures a second gives k = 0 to 5, the last at 1.0 s. The moving picture
    // matters here: with still content the hashes below would coincide.
    ASSERT_TRUE(makeMoving(clip, 1.1));
    auto run = runJob(VideoJob::extractFrames(FrameInterval::FivePerSecond), {clip});
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->report().failures.isEmpty())
        << run->report().failures.first().error.toStdString();
    const QStringList names{"trip_0.jpg",   "trip_0.2.jpg", "trip_0.4.jpg",
                            "trip_0.6.jpg", "trip_0.8.jpg", "trip_1.jpg"};
    QStringList expected;
    for (const QString &name : names)
        expected << output(name);
    EXPECT_EQ(run->report().completedOutputs, expected);
    // The time order of the names is not their alphabetical order (trip_0.2.jpg sorts before
    // trip_0.jpg), so both lists are sorted the same way before they are compared.
    QStringList sorted = names;
    sorted.sort();
    QStringList files = storageFiles();
    files.sort();
    EXPECT_EQ(files, sorted); // and no temporary file left

    QSet<QByteArray> hashes;
    for (const QString &path : expected) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // A JPEG file starts with FF D8 and the FF of its next marker. Reading the bytes checks
        // this independently of Qt's reader.
        EXPECT_TRUE(file.read(3) == QByteArray("\xFF\xD8\xFF", 3)) << path.toStdString();
        file.close();
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "jpeg");
        EXPECT_EQ(reader.size(), QSize(160, 120));
        hashes.insert(testsupport::fileHash(path));
    }
    EXPECT_EQ(hashes.size(), names.size()); // five different pictures a second

    // Each picture is the frame the ffmpeg tool shows at its time, not a neighbour's.
    QList<QImage> references;
    // Asks ffmpeg for a single frame at k x 0.2 s as raw RGB on standard output, without a lossy
    // picture format in between.
    for (int k = 0; k < names.size(); ++k) {
        const QByteArray rgb =
            testsupport::run(QStringLiteral("ffmpeg"),
                             {"-v", "error", "-ss", QString::number(k * 0.2), "-i", clip,
                              "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"})
                .out;
        // The image below reads exactly 57,600 bytes from this buffer, so a shorter result must
        // stop the test first.
        ASSERT_EQ(rgb.size(), 160 * 120 * 3) << k;
        // This constructor only wraps the buffer, which dies with this round of the loop; copy()
        // gives the list its own pixels. The rows are packed, hence 160 x 3 bytes per line.
        references << QImage(reinterpret_cast<const uchar *>(rgb.constData()), 160, 120, 160 * 3,
                             QImage::Format_RGB888)
                          .copy();
    }
    // The mean per pixel of the summed red, green and blue differences, from 0 for equal pictures
    // to 765. Both images must have the same size.
    const auto difference = [](const QImage &a, const QImage &b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q));
            }
        return sum / (a.width() * a.height());
    };
    // JPEG is lossy, so equality cannot be asked for. Instead a picture must be closer to its own
    // reference than to each of the five others.
    for (int k = 0; k < names.size(); ++k) {
        const QImage ours = QImage(expected[k]).convertToFormat(QImage::Format_RGB888);
        const double own = difference(ours, references[k]);
        for (int other = 0; other < names.size(); ++other) {
            if (other != k) {
                EXPECT_LT(own, difference(ours, references[other])) << k << " against " << other;
            }
        }
    }
}

TEST_F(PictureJobsTest, FramePicturesNeverReplaceAFileAndTheItemFails) {
    const QString clip = source("trip.mp4");
    // 2.2 s gives the times 0, 1 and 2. The taken name is the last of them, so the test also shows
    // that the pictures for 0 and 1 do not remain when a later one is refused.
    ASSERT_TRUE(makeMoving(clip, 2.2));
    {
        // The scope closes the file, so "mine" is written out before the job starts.
        QFile taken(output("trip_2.jpg"));
        ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        taken.write("mine");
    }
    auto run = runJob(VideoJob::extractFrames(FrameInterval::EverySecond), {clip});
    ASSERT_TRUE(run);
    ASSERT_EQ(run->report().failures.size(), 1);
    EXPECT_TRUE(run->report().failures.first().error.contains("trip_2.jpg"));
    EXPECT_EQ(storageFiles(), QStringList{"trip_2.jpg"}); // nothing else written
    QFile taken(output("trip_2.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "mine");

    // A listed source under a frame's name is refused just the same.
    QFile::remove(output("trip_2.jpg"));
    const QString listed = output("trip_1.jpg");
    // The listed file holds the clip's bytes under a picture's name, so equal hashes at the end
    // prove that it was not overwritten.
    QFile::copy(clip, listed);
    run = runJob(VideoJob::extractFrames(FrameInterval::EverySecond), {clip, listed});
    ASSERT_TRUE(run);
    ASSERT_EQ(run->report().failures.size(), 1);
    EXPECT_EQ(testsupport::fileHash(listed), testsupport::fileHash(clip));
}

TEST_F(PictureJobsTest, FramesRunAgainReplaceTheirOwnOrTakeFreeNamesInTheWindow) {
    const QString clip = source("trip.mp4");
    ASSERT_TRUE(makeMoving(clip, 1.2));
    const QStringList first{"trip_0.jpg", "trip_1.jpg"};
    for (const bool keepEarlierResults : {false, true}) {
        SCOPED_TRACE(keepEarlierResults);
        // Each mode starts from an empty folder; otherwise the frames of the first mode would
        // count as earlier results of the second.
        QDir(storage()).removeRecursively();
        QDir().mkpath(storage());
        // The first round writes the frames and the second one meets them.
        for (int round = 0; round < 2; ++round) {
            auto run = runJob(VideoJob::extractFrames(FrameInterval::EverySecond), {clip},
                              keepEarlierResults);
            ASSERT_TRUE(run);
            ASSERT_TRUE(run->report().failures.isEmpty())
                << run->report().failures.first().error.toStdString();
        }
        // The command line replaces the earlier frames; the window keeps them and writes the
        // new ones under the first free names.
        const QStringList kept{"trip_0 2.jpg", "trip_0.jpg", "trip_1 2.jpg", "trip_1.jpg"};
        // A space sorts before a dot, which puts "trip_0 2.jpg" ahead of "trip_0.jpg".
        EXPECT_EQ(storageFiles(), keepEarlierResults ? kept : first);
    }
}

struct NameCase {
    int k;
    double interval;
    const char *name;
};
// The time is k x interval, written without trailing zeros: 5 x 0.2 is "1", not "1.0". In binary
// floating point 3 x 0.2 comes out slightly above 0.6, so the name must be rounded to stay "0.6".
constexpr NameCase kNames[] = {
    {0, 5, "trip_0.jpg"},     {1, 5, "trip_5.jpg"},      {2, 5, "trip_10.jpg"},
    {0, 30, "trip_0.jpg"},    {3, 0.2, "trip_0.6.jpg"},  {5, 0.2, "trip_1.jpg"},
    {7, 0.2, "trip_1.4.jpg"}, {36, 0.2, "trip_7.2.jpg"}, {4, 1, "trip_4.jpg"},
};

// Holds the worker in its reveal of the first picture until the test lets it go.
class HeldRevealWorkspace : public RecordingWorkspace {
public:
    // Runs on the worker. Waiting gives up the mutex, so the test thread can get in to see
    // revealed_ and to set released_. Calls after the release pass straight through, because
    // released_ stays true.
    bool selectFile(const QString &path, const QString &rootFolder) override {
        RecordingWorkspace::selectFile(path, rootFolder);
        std::unique_lock lock(mutex_);
        revealed_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        return true;
    }
    void waitForReveal() {
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping, so a reveal that came earlier is not missed.
        changed_.wait(lock, [this] { return revealed_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    // Guards both flags below, which go from false to true once and are not reset. One condition
    // variable serves both directions, hence notify_all.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool revealed_ = false;
    bool released_ = false;
};

// Sets up its own input instead of using runJob, because it needs the holding workspace and a real
// worker thread: on the calling thread the held reveal would block the test itself.
TEST_F(PictureJobsTest, FramesStoppedPartWayLeaveNoPictureOfThatItemAndStartNoOther) {
    const QString first = source("long.mp4");
    const QString second = source("next.mp4");
    ASSERT_TRUE(makeMoving(first, 3.0));
    ASSERT_TRUE(makeMoving(second, 1.0));
    auto held = std::make_shared<HeldRevealWorkspace>();
    BatchInput input;
    input.storageLocation = storage();
    input.workspace = held;
    for (const QString &path : {first, second}) {
        auto item = std::make_shared<IKImageItem>();
        item->setFilePath(path);
        item->setFileName(QFileInfo(path).fileName());
        input.selectedRows.append(int(input.items.size()));
        input.items.append(item);
    }
    WindowHooks hooks;
    // Runs the call at once on the thread that asks. The test thread is blocked in waitForReveal
    // and could not serve a queue, so handing calls over to it would deadlock.
    hooks.runOnMainThread = [](const std::function<void()> &call) { call(); };
    auto run = runVideoJob(input, VideoJob::extractFrames(FrameInterval::FivePerSecond), hooks,
                           media::Exporter::standard(), WorkerMode::Thread);
    ASSERT_TRUE(run);
    held->waitForReveal(); // the first picture of the first clip is written
    // The cancel must come before the release. The other way round, the worker could go on writing
    // and even finish before it saw the request.
    run->cancel();
    held->release();
    run->waitUntilDone();
    // Once the worker is joined, nothing can still change the folder or the report.
    run->joinWorker();

    const BatchReport report = run->report();
    EXPECT_TRUE(report.cancelled);
    // The first picture had been written when the cancel came, so this and the empty folder below
    // show that it was taken back.
    EXPECT_TRUE(report.completedOutputs.isEmpty());
    // The item that was under way counts as a cancelled failure, the one not yet started as
    // skipped.
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_TRUE(report.failures[0].cancelled);
    ASSERT_EQ(report.skipped.size(), 1);
    EXPECT_EQ(report.skipped[0].sourcePath, second);
    EXPECT_EQ(report.skipped[0].reason, kCancelledReason);
    EXPECT_TRUE(storageFiles().isEmpty()) << storageFiles().join(' ').toStdString();
}

// Checks the naming alone: no fixture, no tools, and the paths need not exist. The source's
// extension is dropped before the time or .gif is added.
TEST(PictureJobNames, FrameNamesByTime) {
    IKImageItem item;
    item.setFilePath("/videos/trip.mov");
    item.setFileName("trip.mov");
    for (const NameCase &c : kNames)
        EXPECT_EQ(frameOutputPath(item, "/out", c.k, c.interval),
                  QStringLiteral("/out/") + QLatin1String(c.name))
            << c.k << " x " << c.interval;
    EXPECT_EQ(gifOutputPath(item, "/out"), "/out/trip.gif");
}

} // namespace
