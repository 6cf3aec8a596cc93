/*
 * Quits the program in the middle of its work and checks what is left behind. Each test makes
 * clips in one temporary folder and runs the probe as a separate process, with a second folder as
 * its storage location. The probe prints when it quit and how many exports were outstanding; the
 * tests read those lines and the exit code, then look through the storage folder. The clips must
 * keep the work going long enough for the quit to fall inside it.
 */
#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every file left in `folder` and below, hidden ones included.
QStringList filesIn(const QString &folder) {
    QStringList files;
    // Staged files have names that begin with a dot, so without the Hidden flag they would go
    // unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

class QuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
            GTEST_SKIP() << "ffmpeg is not installed";
        ASSERT_TRUE(sources.isValid() && storage.isValid());
    }
    // A clip quick to make and slow enough to encode that the quit comes in the middle.
    QString clip(const QString &name, int seconds) {
        testsupport::ClipShape shape;
        shape.seconds = seconds;
        shape.size = QStringLiteral("640x360");
        shape.frameRate = 25;
        shape.detailed = true;
        shape.codecs =
            QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
        const QString path = testsupport::makeClipIn(shape, sources.path(), name);
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_FALSE(path.isEmpty());
        return path;
    }
    // Runs the probe; the generous limit only keeps a hang from stalling the run.
    testsupport::RunResult quit(const QString &mode, const QStringList &paths) {
        return testsupport::run(QStringLiteral(CLIPHARBOR_QUIT_PROBE),
                                QStringList{mode, storage.path()} + paths, 120000);
    }
    // Two folders, so that the storage holds nothing but what the probe wrote. Both are new for
    // each test.
    QTemporaryDir sources, storage;
};

TEST_F(QuitTest, QuittingDuringABatchStopsItsEncodesAndLeavesNoStagedFile) {
    const QStringList clips{clip("one.mp4", 20), clip("two.mp4", 20), clip("three.mp4", 20)};
    const testsupport::RunResult result = quit(QStringLiteral("batch"), clips);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Proves that the quit fell into an encode; a batch that finished too early prints another
    // line.
    EXPECT_TRUE(result.out.contains("quit while exporting")) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("outstanding exports 0")) << result.out.toStdString();
    for (const QString &file : filesIn(storage.path())) {
        EXPECT_FALSE(QFileInfo(file).fileName().startsWith(".clipharbor-")) << file.toStdString();
        // What is there is a whole result, written before the quit.
        EXPECT_EQ(testsupport::run("ffprobe", {"-v", "error", file}).exitCode, 0)
            << file.toStdString();
    }
    for (const QString &source : clips)
        EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(QuitTest, QuittingDuringAnImportEndsIt) {
    QStringList clips;
    for (int i = 0; i < 40; ++i)
        clips << sources.filePath(QStringLiteral("clip%1.mp4").arg(i));
    // Encodes one short clip and copies it, which is much quicker than encoding 40. QFile::copy
    // never overwrites, so the source needs a name outside the "clip%1.mp4" series.
    ASSERT_TRUE(QFile::copy(clip("first.mp4", 1), clips[0]));
    for (int i = 1; i < clips.size(); ++i)
        ASSERT_TRUE(QFile::copy(clips[0], clips[i]));
    const testsupport::RunResult result = quit(QStringLiteral("import"), {sources.path()});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("quit while importing")) << result.out.toStdString();
    // An import writes no results, so the storage folder must stay empty.
    EXPECT_TRUE(filesIn(storage.path()).isEmpty());
}

} // namespace
