// clipharbor-cli photo-stamp: options, exit codes and what lands in the storage location.
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace photofixtures;

// Runs the command line program as a separate process on a black 640x480 JPEG with a fixed EXIF
// date, so both the stamp's text and its pixels can be predicted. The storage folder is only named
// here, not created; written() gives an empty list for a missing folder as well.
class PhotoStampCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString why;
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        photo = dir.filePath(QStringLiteral("night.jpg"));
        ASSERT_EQ(testsupport::run(QStringLiteral("convert"),
                                   {QStringLiteral("-size"), QStringLiteral("640x480"),
                                    QStringLiteral("xc:black"), photo})
                      .exitCode,
                  0);
        ASSERT_TRUE(
            exiftoolWrite(photo, {QStringLiteral("-DateTimeOriginal=2019:05:01 10:20:30")}));
        storage = dir.filePath(QStringLiteral("out"));
    }
    // The storage option stands before the command name, and the test's own arguments follow the
    // command.
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(
            testsupport::cliPath(),
            QStringList{QStringLiteral("--storage"), storage, QStringLiteral("photo-stamp")} +
                arguments);
    }
    QStringList written() const { return QDir(storage).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir dir;
    QString photo, storage;
};

TEST_F(PhotoStampCli, StampsInTheChosenCornerLayoutAndColour) {
    // The options mix both spellings, "--layout=dmy" with an equals sign and the others with the
    // value as the next argument, so both forms are covered.
    const auto r =
        cli({QStringLiteral("--json"), QStringLiteral("--corner"), QStringLiteral("upper-right"),
             QStringLiteral("--layout=dmy"), QStringLiteral("--size"), QStringLiteral("18"),
             QStringLiteral("--color"), QStringLiteral("#FF0000"), QStringLiteral("--font"),
             QStringLiteral("DejaVu Sans"), photo});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(r.out).array().first().toObject();
    EXPECT_EQ(result.value(QStringLiteral("stamp")).toString(), u"01/05/2019 10:20:30");
    const QString output = QDir(storage).filePath(QStringLiteral("night_date.jpg"));
    EXPECT_EQ(result.value(QStringLiteral("output")).toString(), output);
    const QImage out(output);
    ASSERT_EQ(out.size(), QSize(640, 480));
    // Red pixels only in the upper right quadrant.
    int red[4] = {};
    // The index is 2 for the lower half plus 1 for the right half: a pixel at (600, 30) counts in
    // red[1], the upper right. The colour limits leave out the dim edge pixels that smoothing and
    // JPEG compression produce around the letters.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = out.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                ++red[(y >= 240 ? 2 : 0) + (x >= 320 ? 1 : 0)];
        }
    EXPECT_GT(red[1], 50);
    EXPECT_EQ(red[0] + red[2] + red[3], 0);
}

// The photo is valid in every row, so exit code 2 can only come from the options. In the last row
// nothing follows "--size" but the photo's path, which then stands where the value belongs.
TEST_F(PhotoStampCli, BadValuesExitTwoWithNothingWritten) {
    const QStringList bad[] = {
        {QStringLiteral("--layout"), QStringLiteral("dd.mm.yyyy")},
        {QStringLiteral("--corner"), QStringLiteral("middle")},
        {QStringLiteral("--size"), QStringLiteral("0")},
        {QStringLiteral("--size"), QStringLiteral("big")},
        {QStringLiteral("--color"), QStringLiteral("red")},
        {QStringLiteral("--color"), QStringLiteral("#12345")},
        {QStringLiteral("--font"), QString()},
        {QStringLiteral("--shadow")},
        {QStringLiteral("--size")},
    };
    for (const QStringList &options : bad) {
        const auto r = cli(options + QStringList{photo});
        EXPECT_EQ(r.exitCode, 2) << options.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_TRUE(written().isEmpty()) << options.join(u' ').toStdString();
    }
    // No photo at all counts as wrong usage too.
    EXPECT_EQ(cli({}).exitCode, 2);
}

// The text file comes first, so the run has to go on after a failure to reach the photo. Exit code
// 1 tells a file that failed from wrong usage, which gives 2.
TEST_F(PhotoStampCli, AFileThatIsNoPictureFailsAndTheOthersAreStamped) {
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture");
    file.close();
    const auto r = cli({text, photo});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("notes.txt")) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("night_date.jpg")) << r.out.toStdString();
    // The stored default layout: month first.
    EXPECT_TRUE(r.out.contains("(05/01/2019 10:20:30)")) << r.out.toStdString();
    EXPECT_EQ(written(), QStringList{QStringLiteral("night_date.jpg")});
}

} // namespace
