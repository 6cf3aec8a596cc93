// clipharbor-cli compress, convert and extract-audio end to end: real exports through the media
// engine, outputs checked with ffprobe, result lines and exit codes.
#include "tests/processing/CliFixture.h"
#include "tests/processing/MediaProbe.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ProcessingCliTest = ProcessingCliFixture;

// Makes small clips with the ffmpeg tool, runs the command-line program on them and judges it only
// from outside. The usual path through a test is to write inputs at source(), pass them to cli(),
// then compare the exit code, the printed lines and the files found at stored(). Exit code 0
// covers runs with skipped items, 1 means an item failed and 2 means the command itself was
// refused. Where a stream should have been copied, its list of packet sizes is compared with the
// source's, since encoding again would change it. ASSERT guards steps that later lines depend on,
// such as a stream pointer about to be dereferenced.
TEST_F(ProcessingCliTest, CompressAtMediumWritesEveryVideoUnderItsOwnName) {
    // The order matters: names[i] is paired with brands[i] further down, so a clip added here
    // needs its brand at the same index there.
    const QStringList names{"a.mov", "b.mp4", "c.m4v"};
    QStringList paths;
    for (const QString &name : names) {
        ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "320x240"), source(name)));
        paths << source(name);
    }
    const auto result = cli(QStringList{"compress", "--quality", "medium"} + paths);
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // One line for each input and nothing else, so no progress text or warning may reach standard
    // output.
    EXPECT_EQ(lines(result.out).size(), 3) << result.out.toStdString();
    // The item list goes in by our own writer, which gives MPEG-4 files the "mp42" brand.
    const char *brands[] = {"qt  ", "mp42", "M4V "};
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // The name stays as it was, extension included; only the folder changes from the sources
        // to the storage location.
        EXPECT_TRUE(lines(result.out).contains(stored(names[i])));
        const probe::FileFacts facts = probe::inspect(stored(names[i]));
        ASSERT_TRUE(facts.ok);
        // A major brand has four characters, so "qt  " and "M4V " need their trailing spaces to
        // match.
        EXPECT_EQ(facts.majorBrand, brands[i]);
        ASSERT_NE(facts.first("video"), nullptr);
        EXPECT_EQ(facts.first("video")->codec, "h264");
        // x264 writes its settings as text into the stream it encodes. Finding crf=23.0 there
        // shows that the quality option reached the encoder, which size or codec alone could not
        // tell.
        EXPECT_TRUE(probe::x264Settings(stored(names[i])).contains("crf=23.0")); // the medium level
        EXPECT_EQ(facts.first("audio")->codec, "aac");
        // The tolerance is 0.04 s, one frame at 25 frames a second.
        EXPECT_NEAR(facts.duration, probe::inspect(source(names[i])).duration, 1.0 / 25);
    }
    // Nothing but the three outputs is left in the storage location.
    EXPECT_EQ(QDir(storage).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(ProcessingCliTest, ConvertCopiesTheStreamsIntoMpeg4AndSkipsAudio) {
    // The upper-case extension is deliberate input: the result is expected as clip.mp4, so the
    // extension must be recognised and replaced whatever its case.
    ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "320x240"), source("clip.MOV")));
    // A quarter turn is added so that the last check has something to lose; with rotation 0 on
    // both sides it would pass even if the matrix were dropped.
    ASSERT_TRUE(probe::setRotation(source("clip.MOV"), 90));
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", source("song.mp3")}));
    // The sound file comes first, so the video behind it is written only if the skipped item does
    // not end the run. The skip also leaves the exit code at 0.
    const auto result = cli({"convert", "--to", "mp4", source("song.mp3"), source("clip.MOV")});
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // Looks for the path among the lines rather than for an exact list, which leaves room for a
    // line about the skipped song.
    EXPECT_TRUE(lines(result.out).contains(stored("clip.mp4"))) << result.out.toStdString();
    EXPECT_FALSE(QFile::exists(stored("song.mp4")));

    // The second argument is true here as in the other test of this file that compares
    // packetSizes; readings that need only codecs, brands or durations leave it out.
    const probe::FileFacts in = probe::inspect(source("clip.MOV"), true);
    const probe::FileFacts out = probe::inspect(stored("clip.mp4"), true);
    ASSERT_TRUE(out.ok);
    EXPECT_NE(out.majorBrand, "qt  ");
    EXPECT_TRUE(out.formatName.contains("mp4"));
    ASSERT_NE(out.first("video"), nullptr);
    // Equal sizes, packet by packet and in the same order, stand for a stream copy. An encoder run
    // would give the same pictures in packets of other sizes.
    EXPECT_EQ(out.first("video")->packetSizes,
              in.first("video")->packetSizes); // copied, not re-encoded
    EXPECT_EQ(out.first("audio")->packetSizes, in.first("audio")->packetSizes);
    EXPECT_EQ(out.first("video")->rotation, in.first("video")->rotation);
}

TEST_F(ProcessingCliTest, ConvertOutOfMatroskaCopiesOrFailsClearly) {
    ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "160x120"), source("fits.mkv")));
    // The extra arguments choose the codecs of the clip, here H.264 with uncompressed 16-bit
    // sound, the combination whose fate depends on the target container.
    ASSERT_TRUE(testsupport::makeClip(
        probe::clip(1, "160x120", {"-c:v", "libx264", "-c:a", "pcm_s16le"}), source("pcm.mkv")));
    // Both Matroska files go into one run, so exit code 0 means that neither of them failed.
    const auto result = cli({"convert", "--to", "mov", source("fits.mkv"), source("pcm.mkv")});
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    const QStringList out = lines(result.out);
    EXPECT_TRUE(out.contains(stored("fits.mov"))) << result.out.toStdString();
    const probe::FileFacts facts = probe::inspect(stored("fits.mov"));
    EXPECT_EQ(facts.majorBrand, "qt  ");
    EXPECT_EQ(facts.first("video")->codec, "h264");
    // PCM can go into a QuickTime movie; into MP4 it cannot.
    EXPECT_TRUE(out.contains(stored("pcm.mov")));
    // The same source that has just gone into a movie is now sent to MP4, so the container is the
    // only thing that differs between success and failure.
    const auto mp4 = cli({"convert", "--to", "mp4", source("pcm.mkv")});
    EXPECT_EQ(mp4.exitCode, 1);
    ASSERT_EQ(lines(mp4.out).size(), 1);
    // The failure line begins with the full source path, and the next check wants the codec's name
    // in it, so a user can see which file and which stream stood in the way.
    EXPECT_TRUE(lines(mp4.out)[0].startsWith("failed: " + source("pcm.mkv")))
        << mp4.out.toStdString();
    EXPECT_TRUE(lines(mp4.out)[0].contains("pcm_s16le"));
    // A refused conversion must not leave a partial or empty file under the final name.
    EXPECT_FALSE(QFile::exists(stored("pcm.mp4")));
}

TEST_F(ProcessingCliTest, ExtractAudioWritesM4AAndLeavesTheStoredVideoAlone) {
    ASSERT_TRUE(testsupport::makeClip(probe::clip(2, "320x240"), source("holiday.mp4")));
    // Puts a file with the source's own name into the storage location before the run. The output
    // has another extension, so this file has no part in the job and must keep its content.
    QFile earlier(stored("holiday.mp4"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier, unrelated file");
    earlier.close();
    // The hash is taken before the command runs and compared at the end; a check that the file
    // still exists would miss a rewrite.
    const QByteArray before = testsupport::fileHash(stored("holiday.mp4"));

    const auto result = cli({"extract-audio", source("holiday.mp4")});
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // Comparing whole lists demands exactly one line, the path of the new file.
    EXPECT_EQ(lines(result.out), QStringList{stored("holiday.m4a")});
    const probe::FileFacts facts = probe::inspect(stored("holiday.m4a"));
    EXPECT_EQ(facts.majorBrand, "M4A ");
    EXPECT_EQ(facts.count("video"), 0);
    ASSERT_EQ(facts.count("audio"), 1);
    EXPECT_EQ(facts.first("audio")->codec, "aac");
    EXPECT_NEAR(facts.duration, 2.0, 0.03);
    EXPECT_EQ(testsupport::fileHash(stored("holiday.mp4")), before);
}

// AAC and ALAC sound goes into the M4A file as it is (every packet the source's, and the result
// says so); other sound is encoded to AAC.
TEST_F(ProcessingCliTest, ExtractAudioCopiesAacAndAlacAndEncodesTheRest) {
    // One input with its expected result. An empty codecs list leaves the clip at the codecs
    // makeClip uses by default; copied says whether the packets must be the source's own.
    struct Case {
        const char *name;
        QStringList codecs;
        const char *codec; // of the M4A file
        bool copied;
    };
    const Case kCases[] = {
        {"aac.mp4", {}, "aac", true},
        {"alac.mov", {"-c:v", "libx264", "-c:a", "alac"}, "alac", true},
        {"mp3.mov", {"-c:v", "libx264", "-c:a", "libmp3lame"}, "aac", false},
    };
    QStringList paths;
    for (const Case &c : kCases) {
        ASSERT_TRUE(testsupport::makeClip(probe::clip(1, "160x120", c.codecs), source(c.name)));
        paths << source(c.name);
    }
    // All three clips go through one run, so copying and encoding have to be decided for each file
    // and not once for the whole batch.
    const auto result = cli(QStringList{"--json", "extract-audio"} + paths);
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // With --json the output is read as an array holding one object per input. The loop pairs
    // results[i] with kCases[i], so the results must come in the order of the arguments.
    const QJsonArray results = QJsonDocument::fromJson(result.out).array();
    ASSERT_EQ(results.size(), 3) << result.out.toStdString();
    for (int i = 0; i < 3; ++i) {
        const Case &c = kCases[i];
        SCOPED_TRACE(c.name);
        const QString stem = QFileInfo(c.name).completeBaseName();
        const QJsonObject line = results[i].toObject();
        EXPECT_EQ(line.value("output").toString(), stored(stem + ".m4a"));
        // An encoded file has no note. A missing key and an empty text both read as an empty
        // string here, so either form passes.
        EXPECT_EQ(line.value("note").toString(),
                  c.copied ? QStringLiteral("sound copied, not re-encoded") : QString());
        const probe::FileFacts in = probe::inspect(source(c.name), true);
        const probe::FileFacts out = probe::inspect(stored(stem + ".m4a"), true);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.majorBrand, "M4A ");
        EXPECT_EQ(out.count("video"), 0);
        ASSERT_NE(out.first("audio"), nullptr);
        EXPECT_EQ(out.first("audio")->codec, c.codec);
        // Compares two truth values, so it works in both directions: aac.mp4 and alac.mov must
        // have equal packet lists, while mp3.mov fails if its lists are equal.
        EXPECT_EQ(out.first("audio")->packetSizes == in.first("audio")->packetSizes, c.copied);
        EXPECT_NEAR(out.duration, in.duration, 0.05);
    }
}

TEST_F(ProcessingCliTest, UsageErrorsAndMissingFiles) {
    // None of these lines creates a.mp4, yet they expect 2 and not the 1 of a missing file: the
    // options have to be judged before the files are looked at. The cases are a missing option, an
    // unknown quality, an unknown target and no file at all.
    EXPECT_EQ(cli({"compress", source("a.mp4")}).exitCode, 2);
    EXPECT_EQ(cli({"compress", "--quality", "best", source("a.mp4")}).exitCode, 2);
    EXPECT_EQ(cli({"convert", "--to", "avi", source("a.mp4")}).exitCode, 2);
    EXPECT_EQ(cli({"extract-audio"}).exitCode, 2);
    // The command is well formed here, so the run starts and the missing file counts as a failed
    // item, with exit code 1 and a "failed: " line.
    const auto missing = cli({"extract-audio", source("missing.mp4")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.startsWith("failed: "));
}

} // namespace

namespace {

TEST_F(ProcessingCliTest, ProgramStreamsAndFlashVideoAreCompressedIntoMp4Files) {
    // Containers that cannot be written under their own name: the result is an MP4 of the stem.
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "1",
                                     "-c:v", "mpeg2video", "-f", "vob", source("disc.vob")}));
    // A second source with another container and codec, so the change to MP4 is not tied to one
    // extension.
    ASSERT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-t", "1",
                                     "-c:v", "flv1", source("old.flv")}));
    const auto result =
        cli({"compress", "--quality", "low", source("disc.vob"), source("old.flv")});
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // The stem is kept and only the extension changes: disc.vob gives disc.mp4 and old.flv gives
    // old.mp4.
    for (const char *name : {"disc.mp4", "old.mp4"}) {
        SCOPED_TRACE(name);
        const probe::FileFacts facts = probe::inspect(stored(name));
        ASSERT_TRUE(facts.ok);
        ASSERT_NE(facts.first("video"), nullptr);
        EXPECT_EQ(facts.first("video")->codec, "h264");
    }
    // The old name must not appear beside the MP4, neither as a copy nor as a leftover.
    EXPECT_FALSE(QFile::exists(stored("disc.vob")));
}

} // namespace
