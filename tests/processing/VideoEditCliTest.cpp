// clipharbor-cli's video edits end to end: the options, the result lines (outputs, "failed:",
// "skipped:") and the exit codes.
#include "tests/processing/CliFixture.h"
#include "tests/processing/MediaProbe.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using VideoEditCliTest = ProcessingCliFixture;

// Drives the video edit commands through the command line and reads back what they print, return
// and write. Most tests loop over a table of commands, run cli() on a clip made beforehand and
// probe the result for stream counts, size or duration. Several commands write to the same output
// name, so the loops clear the old output before a run; otherwise a file from the previous command
// could satisfy the checks. The later tests add harder sources: several sound tracks with
// captions, and sound with repeated decoding times.
TEST_F(VideoEditCliTest, EachEditWritesItsOutputAndPrintsItsPath) {
    const QString clip = source("walk.mp4");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "160x120"), clip));
    // What one command must produce from a clip of 160x120 with one sound track and a length of 1
    // s; audio is the number of sound streams expected.
    struct Case {
        QStringList arguments;
        QString output;
        int width;
        int audio;
        double duration;
    };
    // The numbers follow from the clip: a quarter turn makes 160x120 into 120x160, factor 2 gives
    // 1 / 2 = 0.5 s, factor 0.5 gives 1 / 0.5 = 2 s, and merging the clip with itself gives 1 + 1
    // = 2 s. The factor is written once as a separate argument and once after an equals sign, so
    // both forms are covered.
    const Case cases[] = {
        {{"rotate", "--angle", "90"}, "walk.mp4", 120, 1, 1},
        {{"speed", "--factor", "2"}, "walk.mp4", 160, 1, 0.5},
        {{"slow-down", "--factor=0.5"}, "walk.mp4", 160, 1, 2},
        {{"remove-sound"}, "walk.mp4", 160, 0, 1},
        {{"remove-captions"}, "walk.mp4", 160, 1, 1},
        {{"sepia"}, "walk.mp4", 160, 1, 1},
        {{"merge"}, "MergeVideo.mp4", 160, 1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QFile::remove(stored(c.output));
        QStringList arguments = c.arguments;
        arguments << clip;
        // A merge takes several clips, so the same path is passed twice; the repeat must count as
        // a second clip and not be dropped as a duplicate.
        if (c.arguments.first() == "merge")
            arguments << clip;
        const auto result = cli(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        // The path of the output must be the only line, for the merge of two inputs as well.
        EXPECT_EQ(lines(result.out), QStringList{stored(c.output)});
        const probe::FileFacts facts = probe::inspect(stored(c.output));
        ASSERT_EQ(facts.count("video"), 1);
        EXPECT_EQ(facts.first("video")->width, c.width);
        EXPECT_EQ(facts.count("audio"), c.audio);
        EXPECT_NEAR(facts.duration, c.duration, 0.15);
    }
}

TEST_F(VideoEditCliTest, BadChoicesAreUsageErrors) {
    // Four ways to be refused: an angle that is not offered, no angle, a slow-down factor above 1
    // and a speed factor that is not offered. The factor 2 is accepted by speed in the first test,
    // so each command has its own set of choices.
    for (const QStringList &arguments :
         {QStringList{"rotate", "--angle", "45"}, QStringList{"rotate"},
          QStringList{"slow-down", "--factor", "2"}, QStringList{"speed", "--factor", "3"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // The file does not exist, so an exit code of 2 and not 1 shows that the command was
        // turned down before any item was tried.
        const auto result = cli(arguments + QStringList{source("none.mp4")});
        EXPECT_EQ(result.exitCode, 2);
    }
}

TEST_F(VideoEditCliTest, SkippedAndFailedItemsAreReportedAndCounted) {
    const QString clip = source("good.mov");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "160x120"), clip));
    const QString song = source("tune.mp3");
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.5", song}));
    const QString broken = source("broken.mp4");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A thousand equal bytes under a video extension: the name gets the file accepted as a video,
    // and reading it then fails.
    file.write(QByteArray(1000, 'z'));
    file.close();
    // The sound comes first, the broken file second and the good clip last, so good.mov is written
    // only if neither a skip nor a failure stops the run. The one failure is enough for exit code
    // 1.
    const auto result = cli({"sepia", song, broken, clip});
    EXPECT_EQ(result.exitCode, 1);
    const QStringList out = lines(result.out);
    EXPECT_TRUE(out.contains(stored("good.mov"))) << result.out.toStdString();
    EXPECT_TRUE(out.contains("skipped: " + song + ": not a video")) << result.out.toStdString();
    // Exactly one line may name the broken file, so its failure is neither lost nor reported
    // twice.
    EXPECT_EQ(out.filter("failed: " + broken).size(), 1) << result.out.toStdString();
    EXPECT_FALSE(QFile::exists(stored("broken.mp4")));
}

} // namespace

namespace {

// A clip with two sound tracks (the second in French) and timed-text captions.
bool makeMultiTrackClip(const QString &path, const QString &folder) {
    const QString captions = QDir(folder).filePath("captions.srt");
    QFile srt(captions);
    // Returning false hands the problem to the caller's ASSERT_TRUE, which stops the test there.
    if (!srt.open(QIODevice::WriteOnly))
        return false;
    // The caption runs from 0.2 s to 0.8 s, inside the one second of picture and sound.
    srt.write("1\n00:00:00,200 --> 00:00:00,800\nHello\n\n");
    srt.close();
    // Inputs 0 to 3 are the picture, two tones and the captions. Each is mapped by hand because
    // ffmpeg would otherwise choose a single sound stream. The text is encoded as mov_text, the
    // caption form MP4 holds, and s:a:1 means the second sound stream, since the count starts at
    // 0.
    return testsupport::ffmpeg({"-f",
                                "lavfi",
                                "-i",
                                "testsrc=d=1:s=160x120:r=10",
                                "-f",
                                "lavfi",
                                "-i",
                                "sine=d=1",
                                "-f",
                                "lavfi",
                                "-i",
                                "sine=d=1:f=880",
                                "-i",
                                captions,
                                "-map",
                                "0",
                                "-map",
                                "1",
                                "-map",
                                "2",
                                "-map",
                                "3",
                                "-c:v",
                                "libx264",
                                "-c:a",
                                "aac",
                                "-c:s",
                                "mov_text",
                                "-metadata:s:a:1",
                                "language=fra",
                                path});
}

} // namespace

TEST_F(VideoEditCliTest, ReEncodingKeepsEverySoundTrackAndTheCaptions) {
    const QString clip = source("talk.mp4");
    ASSERT_TRUE(makeMultiTrackClip(clip, sources));
    const QStringList commands[] = {
        {"compress", "--quality", "low"}, {"speed", "--factor", "2"},
        {"rotate", "--angle", "90"},      {"sepia"},
        {"convert", "--to", "mov"},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        // Removes the folder itself along with its files, so it has to be made again before the
        // next command can write into it.
        QDir(storage).removeRecursively();
        QDir().mkpath(storage);
        const auto result = cli(command + QStringList{clip});
        ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        // Takes the path from the program's first line, since the convert command changes the
        // extension. With no line at all, value(0) gives an empty string where an index would be
        // out of range.
        const probe::FileFacts facts = probe::inspect(lines(result.out).value(0));
        EXPECT_EQ(facts.count("video"), 1);
        // Two sound streams and one caption stream must survive; a job that kept only the first
        // sound track would give 1 here.
        EXPECT_EQ(facts.count("audio"), 2);
        EXPECT_EQ(facts.count("subtitle"), 1);
    }
}

TEST_F(VideoEditCliTest, SoundWhosePacketsShareATimeIsWrittenAsTheFfmpegToolWritesIt) {
    // The sound's time-to-sample table says 0 for every packet: each decoding time repeats the
    // last, which the MPEG-4 muxer refuses.
    const QString clip = source("stuck.mp4");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "160x120"), clip));
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    qsizetype stts = -1;
    // The search goes on 4 bytes behind each hit, past the tag just found, until indexOf returns
    // -1; stts then holds the last position.
    for (qsizetype at = bytes.indexOf("stts"); at >= 0; at = bytes.indexOf("stts", at + 4))
        stts = at; // the sound track's comes last
    // Stops the test if the tag was not found, since the start value -1 would make the next line
    // overwrite unrelated bytes.
    ASSERT_GT(stts, 0);
    // Counted from the tag, the table holds 4 bytes of type, 4 of version and flags, 4 of entry
    // count and 4 of the first entry's sample count, so its delta starts at 4 + 4 + 4 + 4 = 16.
    // Four bytes replace four, which keeps every box size and offset in the file valid.
    bytes.replace(stts + 16, 4, QByteArray(4, '\0')); // the first entry's delta
    // Reading everything left the position at the end of the file; without the seek, the changed
    // bytes would be appended to the original ones.
    file.seek(0);
    file.write(bytes);
    file.close();
    for (const QStringList &command :
         {QStringList{"rotate", "--angle", "90"}, QStringList{"sepia"}}) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        QDir(storage).removeRecursively();
        QDir().mkpath(storage);
        const auto result = cli(command + QStringList{clip});
        // The odd timing must not fail the job, and the counts below make sure that it was not
        // solved by dropping the sound.
        ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
        const probe::FileFacts facts = probe::inspect(stored("stuck.mp4"));
        EXPECT_EQ(facts.count("video"), 1);
        EXPECT_EQ(facts.count("audio"), 1);
    }
}
