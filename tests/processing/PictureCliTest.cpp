// clipharbor-cli gif and extract-frames end to end: every file written printed, the failure and
// skip lines, and the exit codes.
#include "tests/processing/CliFixture.h"
#include "tests/processing/MediaProbe.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using PictureCliTest = ProcessingCliFixture;

// The runs share one storage folder and build on each other, so their order matters: the repeated
// extract-frames needs the pictures of the one before it. The clip lasts 2.1 seconds, so an
// interval of 1 gives the times 0, 1 and 2.
TEST_F(PictureCliTest, GifAndFramesPrintEveryFileWritten) {
    const QString clip = source("walk.mp4");
    ASSERT_TRUE(testsupport::makeClip(probe::clip(2.1, "160x120"), clip));
    const QString notes = source("notes.txt");
    // Opening for writing creates the file, empty; the temporary QFile closes it at the end of the
    // statement.
    QFile(notes).open(QIODevice::WriteOnly);

    auto result = cli({"gif", clip, notes});
    // A skipped file is not a failure, so the exit code stays 0.
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_EQ(lines(result.out),
              (QStringList{stored("walk.gif"), "skipped: " + notes + ": not a video"}));
    EXPECT_TRUE(QFile::exists(stored("walk.gif")));

    result = cli({"extract-frames", "--interval", "1", clip});
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    EXPECT_EQ(lines(result.out),
              (QStringList{stored("walk_0.jpg"), stored("walk_1.jpg"), stored("walk_2.jpg")}));

    // Again: the run replaces its own earlier frames, each under its name.
    result = cli({"--json", "extract-frames", "--interval=1", clip});
    EXPECT_EQ(result.exitCode, 0) << result.out.toStdString();
    const QJsonArray array = QJsonDocument::fromJson(result.out).array();
    ASSERT_EQ(array.size(), 1);
    EXPECT_EQ(array.first().toObject().value("outputs").toArray().size(), 3);
    // A second set under other names would raise this count. walk.gif is still in the folder but
    // does not match the filter.
    EXPECT_EQ(QDir(storage).entryList({"*.jpg"}, QDir::Files).size(), 3);

    // A file the user put under a frame's name is left alone, and the item fails.
    QFile::remove(stored("walk_1.jpg"));
    QFile mine(stored("walk_1.jpg"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    // At this interval the sixth picture falls on 5 x 0.2 = 1 and so needs the name walk_1.jpg.
    result = cli({"--json", "extract-frames", "--interval", "0.2", clip});
    ASSERT_EQ(result.exitCode, 1) << result.out.toStdString();
    EXPECT_TRUE(QJsonDocument::fromJson(result.out)
                    .array()
                    .first()
                    .toObject()
                    .value("error")
                    .toString()
                    .contains("walk_1.jpg"));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");
    mine.close();
    // Removes the user's file and the earlier frames. The folder itself goes too, so it has to be
    // made again.
    QDir(storage).removeRecursively();
    QDir().mkpath(storage);
    result = cli({"--json", "extract-frames", "--interval", "0.2", clip});
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString();
    const QJsonObject item = QJsonDocument::fromJson(result.out).array().first().toObject();
    // The last time is 10 x 0.2 = 2.0; 11 x 0.2 = 2.2 lies past the end of the 2.1 s clip.
    EXPECT_EQ(item.value("outputs").toArray().size(), 11); // 0, 0.2 ... 2.0
    EXPECT_EQ(item.value("outputs").toArray().at(1).toString(), stored("walk_0.2.jpg"));
}

// Covers an interval of 2, a missing interval, and both commands without a file. The clip is not
// created here, as the arguments alone decide the result: 2 for wrong usage, against 1 for an item
// that failed.
TEST_F(PictureCliTest, BadIntervalsAreUsageErrors) {
    const QString clip = source("walk.mp4");
    for (const QStringList &arguments :
         {QStringList{"extract-frames", "--interval", "2", clip},
          QStringList{"extract-frames", clip}, QStringList{"extract-frames", "--interval", "0.2"},
          QStringList{"gif"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_EQ(cli(arguments).exitCode, 2);
    }
}

TEST_F(PictureCliTest, AnUnreadableVideoFails) {
    const QString broken = source("broken.mp4");
    {
        // The inner scope closes the file, so its bytes are on disk before the command reads them.
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, '\x01'));
    }
    const auto result = cli({"gif", broken});
    EXPECT_EQ(result.exitCode, 1);
    // Stops the test on empty output, where first() below would have nothing to return.
    ASSERT_EQ(lines(result.out).size(), 1);
    EXPECT_TRUE(lines(result.out).first().startsWith("failed: " + broken + ": "));
    EXPECT_FALSE(QFile::exists(stored("broken.gif")));
}

} // namespace
