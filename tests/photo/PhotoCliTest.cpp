// clipharbor-cli photo-properties, photo-tree and photo-info: output and exit codes.
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace photofixtures;

// Runs the command-line program on a JPEG tagged through exiftool and on a plain text file, then
// checks its exit code, output and error text. SetUp makes both files in a temporary folder before
// a test body starts, and cli() puts the storage option in front of the arguments a test passes.
// The expected values are the tags written in SetUp plus the 32 by 24 pixels of the made picture,
// so a change there has to be followed in the tests.
class PhotoCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString why;
        // A skip in SetUp also keeps the test body from running, so a machine that cannot make a
        // JPEG reports a skip, not a failure.
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        photo = dir.filePath(QStringLiteral("located.jpg"));
        ASSERT_TRUE(makePicture(photo));
        // The latitude is written without a sign and with the reference S. The property commands
        // show the two apart, while photo-info joins them into -33.86.
        ASSERT_TRUE(exiftoolWrite(
            photo, {QStringLiteral("-GPSLatitude=33.86"), QStringLiteral("-GPSLatitudeRef=S"),
                    QStringLiteral("-GPSLongitude=151.21"), QStringLiteral("-GPSLongitudeRef=E"),
                    QStringLiteral("-Keywords=one"), QStringLiteral("-Keywords=two"),
                    QStringLiteral("-Make=Acme")}));
        notPicture = dir.filePath(QStringLiteral("notes.txt"));
        // The file is closed when this local goes out of scope, so the text is on disk before a
        // test runs the program.
        QFile text(notPicture);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("no picture here\n");
    }
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{QStringLiteral("--storage"), dir.filePath("out")} +
                                    arguments);
    }
    QTemporaryDir dir;
    QString photo, notPicture;
};

TEST_F(PhotoCli, PropertiesAsJsonAreTheNestedMap) {
    const auto r = cli({QStringLiteral("photo-properties"), QStringLiteral("--json"), photo});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Output that is not JSON parses to an empty object, so the checks below fail on missing
    // values without a crash.
    const QJsonObject map = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(map.value(QStringLiteral("PixelWidth")).toInt(), 32);
    const QJsonObject gps = map.value(QStringLiteral("{GPS}")).toObject();
    EXPECT_NEAR(gps.value(QStringLiteral("Latitude")).toDouble(), 33.86, 1e-9);
    EXPECT_EQ(gps.value(QStringLiteral("LatitudeRef")).toString(), u"S");
    // The two Keywords arguments in SetUp add two entries to one list tag, which has to arrive as
    // an array of two.
    EXPECT_EQ(map.value(QStringLiteral("{IPTC}"))
                  .toObject()
                  .value(QStringLiteral("Keywords"))
                  .toArray()
                  .size(),
              2);
    EXPECT_EQ(
        map.value(QStringLiteral("{TIFF}")).toObject().value(QStringLiteral("Make")).toString(),
        u"Acme");
}

TEST_F(PhotoCli, TreeShowsGroupsWithTheirLabelledChildren) {
    const auto r = cli({QStringLiteral("photo-tree"), photo});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    // The leading line break pins the group name to the start of a line, and the two spaces after
    // it pin the indent of its children.
    EXPECT_TRUE(out.contains(u"\n{GPS}\n  GPS Version ID: ")) << r.out.toStdString();
    EXPECT_TRUE(out.contains(u"\n  GPS Latitude: 33.86\n  GPS Latitude Reference: S\n"));
    EXPECT_TRUE(out.contains(u"  Keywords: one, two\n"));
    EXPECT_TRUE(out.startsWith(u"PixelHeight: 24\n"));
}

TEST_F(PhotoCli, InfoPrintsEveryPhotoAndFailsForFilesThatAreNone) {
    const auto r = cli({QStringLiteral("photo-info"), QStringLiteral("--json"), photo, notPicture});
    // One bad file makes the whole run exit with 1, yet the good photo is still printed and the
    // bad one is named in the error text.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("notes.txt")) << r.err.toStdString();
    const QJsonArray photos = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(photos.size(), 1);
    const QJsonObject info = photos.first().toObject();
    EXPECT_EQ(info.value(QStringLiteral("latitude")).toString(), u"-33.86");
    EXPECT_EQ(info.value(QStringLiteral("longitude")).toString(), u"151.21");
    EXPECT_EQ(info.value(QStringLiteral("keywords")).toString(), u"one, two");
    EXPECT_EQ(info.value(QStringLiteral("dimensions")).toString(), u"32 x 24");
    // The position object carries the signed latitude as a number, next to the text form checked
    // above.
    EXPECT_NEAR(info.value(QStringLiteral("position"))
                    .toObject()
                    .value(QStringLiteral("latitude"))
                    .toDouble(),
                -33.86, 1e-9);

    // A command without a file is a usage error with code 2, distinct from the 1 for a file that
    // could not be read as a photo.
    const auto usage = cli({QStringLiteral("photo-tree")});
    EXPECT_EQ(usage.exitCode, 2);
}

} // namespace
