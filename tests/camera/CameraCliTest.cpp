// clipharbor-cli camera and the device mode of the photo commands, against a folder opened as a
// camera by libgphoto2's "Directory Browse" driver.
#include "tests/camera/CameraFixture.h"
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using camerafixtures::Card;

// Runs the command-line program as a separate process against a card folder built afresh for each
// test, and judges it by its exit code, its two output streams and the files on disk. SetUp makes
// the card and names the storage folder without creating it, so a test that needs the folder
// beforehand makes it itself. The helpers build on each other: camera() adds the port to a camera
// command, and cli() puts the storage options before that. Exit code 0 stands for success, 1 for
// an item or camera that failed, and 2 for a command refused before it did anything.
class CameraCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString why;
        // GTEST_SKIP in SetUp also keeps the test body from running, so a machine without the
        // tools reports a skip and no test works with a half-made card.
        if (!camerafixtures::makeCard(dir.path(), card, &why))
            GTEST_SKIP() << why.toStdString();
        storage = dir.filePath(QStringLiteral("out"));
    }
    // The storage and JSON options go before the command word, so `arguments` must begin with the
    // command itself.
    testsupport::RunResult cli(const QStringList &arguments, bool json = false) {
        QStringList all{QStringLiteral("--storage"), storage};
        if (json)
            all << QStringLiteral("--json");
        return testsupport::run(testsupport::cliPath(), all + arguments);
    }
    // `arguments` starts with the action: camera({"list"}, true) runs "--storage <out> --json
    // camera --port disk:<card> list".
    testsupport::RunResult camera(const QStringList &arguments, bool json = false) {
        return cli(QStringList{QStringLiteral("camera"), QStringLiteral("--port"), card.port} +
                       arguments,
                   json);
    }
    // Hidden files are included so that a leftover temporary file with a dot name would show up
    // too. A folder that does not exist gives an empty list.
    QStringList storageFiles() const {
        return QDir(storage).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // The folder and all in it go when the fixture is destroyed, and each test has its own
    // fixture, so a test may delete card files without affecting the next.
    QTemporaryDir dir;
    Card card;
    QString storage;
};

TEST_F(CameraCli, ListsPicturesAndMoviesOfEveryFolderAndNothingElse) {
    const auto r = camera({QStringLiteral("list")}, true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    const QJsonArray items = doc.value(u"items").toArray();
    // Stopping here on a wrong count also protects the loop below, which indexes the three-element
    // `expected` by the item number.
    ASSERT_EQ(items.size(), 3) << r.out.toStdString();
    struct Expected {
        const char *path, *kind, *mime;
    };
    // The order is part of the check: by folder, then by name. The two photos share a file name,
    // so only the full path tells them apart.
    const Expected expected[] = {
        {"/DCIM/100ACME/IMG_0001.JPG", "Image", "image/jpeg"},
        {"/DCIM/101ACME/IMG_0001.JPG", "Image", "image/jpeg"},
        {"/DCIM/101ACME/MVI_0002.MOV", "Movie", "video/quicktime"},
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items[i].toObject();
        EXPECT_EQ(item.value(u"path").toString(), QLatin1String(expected[i].path));
        EXPECT_EQ(item.value(u"kind").toString(), QLatin1String(expected[i].kind));
        EXPECT_EQ(item.value(u"mimeType").toString(), QLatin1String(expected[i].mime));
    }
    EXPECT_EQ(items[0].toObject().value(u"size").toInteger(), QFileInfo(card.first).size());
    // The text form: one line per item, path first.
    const auto text = camera({QStringLiteral("list")});
    ASSERT_EQ(text.exitCode, 0);
    // Three line ends for three items: the text form has neither a heading nor a summary line on
    // standard output.
    EXPECT_EQ(text.out.count('\n'), 3);
    EXPECT_TRUE(text.out.startsWith("/DCIM/100ACME/IMG_0001.JPG\tImage\t"));
    EXPECT_FALSE(text.out.contains("notes.txt"));
}

TEST_F(CameraCli, SameNamedPhotosBothArriveAndNoFileIsReplaced) {
    // A file of the user's already has the name.
    ASSERT_TRUE(QDir().mkpath(storage));
    const QString mine = QDir(storage).filePath(QStringLiteral("IMG_0001.JPG"));
    {
        // The inner block closes the file, which flushes its text to disk before the command runs
        // in another process.
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    const auto r = camera({QStringLiteral("download"), QStringLiteral("/DCIM/100ACME/IMG_0001.JPG"),
                           QStringLiteral("/DCIM/101ACME/IMG_0001.JPG")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // Names are given in the order of the arguments. The user's file holds "IMG_0001.JPG", so the
    // photo from 100ACME becomes "IMG_0001 2.JPG"; that name is then taken as well, and the photo
    // from 101ACME becomes "IMG_0001 3.JPG".
    EXPECT_EQ(lines[0], QDir(storage).filePath(QStringLiteral("IMG_0001 2.JPG")));
    EXPECT_EQ(lines[1], QDir(storage).filePath(QStringLiteral("IMG_0001 3.JPG")));
    // The hashes tie each output to its own source. The names alone would not show it if the two
    // photos were swapped or one were written twice.
    EXPECT_EQ(testsupport::fileHash(lines[0]), testsupport::fileHash(card.first));
    EXPECT_EQ(testsupport::fileHash(lines[1]), testsupport::fileHash(card.second));
    QFile f(mine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's own file"));
    // Nothing else is left in the storage location (no temporary files).
    EXPECT_EQ(storageFiles(),
              (QStringList{QStringLiteral("IMG_0001 2.JPG"), QStringLiteral("IMG_0001 3.JPG"),
                           QStringLiteral("IMG_0001.JPG")}));
}

TEST_F(CameraCli, DownloadToListGivesTheRecordsAndAMissingItemIsCounted) {
    const auto r = camera({QStringLiteral("download"), QStringLiteral("--to-list"),
                           QStringLiteral("/DCIM/101ACME/MVI_0002.MOV"),
                           QStringLiteral("/DCIM/999ACME/IMG_9999.JPG")},
                          true);
    // One failed item is enough for exit code 1, yet the movie is still downloaded and both items
    // have an entry in the results, in the order asked for.
    EXPECT_EQ(r.exitCode, 1);
    const QJsonArray results = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(results.size(), 2) << r.out.toStdString();
    const QJsonObject movie = results[0].toObject();
    EXPECT_TRUE(movie.value(u"ok").toBool());
    const QJsonObject record = movie.value(u"record").toObject();
    EXPECT_EQ(record.value(u"fileType").toString(), u"Movie");
    EXPECT_EQ(record.value(u"fileName").toString(), u"MVI_0002.MOV");
    EXPECT_TRUE(QFileInfo::exists(record.value(u"filePath").toString()));
    EXPECT_FALSE(results[1].toObject().value(u"ok").toBool());
    EXPECT_TRUE(r.err.contains("/DCIM/999ACME/IMG_9999.JPG"));
    // The failed item leaves no empty or partial file behind.
    EXPECT_EQ(storageFiles(), QStringList{QStringLiteral("MVI_0002.MOV")});
}

TEST_F(CameraCli, ADownloadIntoAReadOnlyStorageLocationFailsAndLeavesNothing) {
    ASSERT_TRUE(QDir().mkpath(storage));
    // Mode 0555 lets the folder be listed and entered, but no file can be created in it.
    ASSERT_EQ(::chmod(QFile::encodeName(storage).constData(), 0555), 0);
    // The arguments are spelled out in full because the program may have to be started through
    // setpriv below, while cli() starts it directly.
    QStringList arguments{QStringLiteral("--storage"),
                          storage,
                          QStringLiteral("camera"),
                          QStringLiteral("--port"),
                          card.port,
                          QStringLiteral("download"),
                          QStringLiteral("/DCIM/100ACME/IMG_0001.JPG")};
    QString program = testsupport::cliPath();
    if (::geteuid() == 0) {
        // Root writes into read-only folders: the command runs as nobody, who may read the card.
        if (!testsupport::haveTool(QStringLiteral("setpriv")))
            GTEST_SKIP() << "running as root without setpriv";
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // setpriv takes its own options first, then the program and that program's arguments.
        // QTemporaryDir makes its folder for the owner alone, so the mode was widened above to let
        // the other user reach the card and the storage folder.
        arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), program} +
                    arguments;
        program = QStringLiteral("setpriv");
    }
    // The folder is made writable again right after the run and before the checks, so a failed
    // check cannot leave it read-only.
    const auto r = testsupport::run(program, arguments);
    ::chmod(QFile::encodeName(storage).constData(), 0755);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // Standard output carries only the paths of files written, so a script reading it gets nothing
    // for a failed download; the item is named on standard error.
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("IMG_0001.JPG")) << r.err.toStdString();
    EXPECT_TRUE(storageFiles().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(card.first));
}

TEST_F(CameraCli, DeleteAsksForYesThenRemovesTheFileFromTheCamera) {
    const QStringList item{QStringLiteral("/DCIM/101ACME/IMG_0001.JPG")};
    const auto refused = camera(QStringList{QStringLiteral("delete")} + item);
    // Without --yes the command counts as a usage error, code 2, and the file is still on the
    // card.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(QFileInfo::exists(card.second));

    const auto r = camera(QStringList{QStringLiteral("delete"), QStringLiteral("--yes")} + item);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(card.second));
    EXPECT_TRUE(QFileInfo::exists(card.first));
    const auto list = camera({QStringLiteral("list")});
    EXPECT_EQ(list.out.count('\n'), 2);
    // The folder is part of the text looked for because the photo of the same name in 100ACME is
    // still listed.
    EXPECT_FALSE(list.out.contains("101ACME/IMG_0001.JPG"));
    // A file no longer there fails and is counted.
    EXPECT_EQ(
        camera(QStringList{QStringLiteral("delete"), QStringLiteral("--yes")} + item).exitCode, 1);
}

TEST_F(CameraCli, UsageErrors) {
    // In order: no action, an unknown action, a download without items, a list with an argument
    // too many, --port without its value, and a GPS command with an altitude but no latitude or
    // longitude and a port without --device. They go through cli() because camera() would add a
    // port of its own.
    const QList<QStringList> cases = {
        {QStringLiteral("camera")},
        {QStringLiteral("camera"), QStringLiteral("format")},
        {QStringLiteral("camera"), QStringLiteral("download")},
        {QStringLiteral("camera"), QStringLiteral("list"), QStringLiteral("/DCIM")},
        {QStringLiteral("camera"), QStringLiteral("--port")},
        {QStringLiteral("photo-gps"), QStringLiteral("--port"), card.port,
         QStringLiteral("--altitude"), QStringLiteral("5"), QStringLiteral("/DCIM/x.JPG")},
    };
    for (const QStringList &arguments : cases)
        EXPECT_EQ(cli(arguments).exitCode, 2) << arguments.join(u' ').toStdString();
    // A camera that is not there is a failure, not a usage error.
    const auto r = cli({QStringLiteral("camera"), QStringLiteral("--port"),
                        QStringLiteral("disk:") + dir.filePath(QStringLiteral("no-card")),
                        QStringLiteral("--model"), QStringLiteral("No Such Camera 9000"),
                        QStringLiteral("list")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
}

// The device mode: the camera's file is downloaded privately, the command writes its result into
// the storage location, and the camera's file stays as it was.
TEST_F(CameraCli, DeviceModeWritesResultsIntoTheStorageLocation) {
    const QByteArray before = testsupport::fileHash(card.first);
    // These words are shared by the three commands below, each of which puts its own options in
    // front.
    const QStringList device{QStringLiteral("--device"), QStringLiteral("--port"), card.port,
                             QStringLiteral("/DCIM/100ACME/IMG_0001.JPG")};

    const auto strip = cli(QStringList{QStringLiteral("photo-strip"), QStringLiteral("--remove"),
                                       QStringLiteral("gps")} +
                           device);
    ASSERT_EQ(strip.exitCode, 0) << strip.err.toStdString();
    const QString stripped = QDir(storage).filePath(QStringLiteral("NoGPS_IMG_0001.JPG"));
    EXPECT_EQ(QString::fromUtf8(strip.out).trimmed(), stripped);
    // The camera make is checked along with the missing position, to show that only the GPS data
    // went and not the whole EXIF block.
    QJsonObject tags = photofixtures::exiftoolRead(stripped);
    EXPECT_FALSE(tags.contains(u"GPS:GPSLatitude"));
    EXPECT_EQ(tags.value(u"IFD0:Make").toString(), u"Acme");

    const auto gps = cli(QStringList{QStringLiteral("photo-gps"), QStringLiteral("--latitude"),
                                     QStringLiteral("-12.5"), QStringLiteral("--longitude"),
                                     QStringLiteral("130.25")} +
                         device);
    ASSERT_EQ(gps.exitCode, 0) << gps.err.toStdString();
    // The GPS result has the camera file's own name, without a prefix like the "NoGPS_" above, so
    // the two results do not collide.
    const QString located = QDir(storage).filePath(QStringLiteral("IMG_0001.JPG"));
    tags = photofixtures::exiftoolRead(located);
    // EXIF stores a latitude without a sign and its hemisphere in a separate tag, so -12.5 reads
    // back as 12.5 with "S".
    EXPECT_NEAR(tags.value(u"GPS:GPSLatitude").toDouble(), 12.5, 1e-6);
    EXPECT_EQ(tags.value(u"GPS:GPSLatitudeRef").toString(), u"S");

    // The date command rewrites that earlier result of ours under the same name.
    const auto date = cli(QStringList{QStringLiteral("photo-date"), QStringLiteral("--original"),
                                      QStringLiteral("2020:01:02 03:04:05")} +
                          device);
    ASSERT_EQ(date.exitCode, 0) << date.err.toStdString();
    tags = photofixtures::exiftoolRead(located);
    EXPECT_EQ(tags.value(u"ExifIFD:DateTimeOriginal").toString(), u"2020:01:02 03:04:05");
    // It starts from that result, not again from the camera's file: the position stays.
    EXPECT_NEAR(tags.value(u"GPS:GPSLatitude").toDouble(), 12.5, 1e-6);
    EXPECT_EQ(tags.value(u"GPS:GPSLatitudeRef").toString(), u"S");

    EXPECT_EQ(testsupport::fileHash(card.first), before);
    // Three commands, two files: the date command reused the name of the GPS result instead of
    // taking "IMG_0001 2.JPG".
    EXPECT_EQ(storageFiles(),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("NoGPS_IMG_0001.JPG")}));

    // Two same-named camera files in one run: the second result takes a free name.
    const auto both =
        cli({QStringLiteral("photo-strip"), QStringLiteral("--remove"), QStringLiteral("exif"),
             QStringLiteral("--device"), QStringLiteral("--port"), card.port,
             QStringLiteral("/DCIM/100ACME/IMG_0001.JPG"),
             QStringLiteral("/DCIM/101ACME/IMG_0001.JPG")});
    ASSERT_EQ(both.exitCode, 0) << both.err.toStdString();
    // Within one run a name already used for another item is not reused, unlike the rewriting
    // across runs above. The paths are printed in the order of the arguments.
    EXPECT_EQ(QString::fromUtf8(both.out).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QDir(storage).filePath(QStringLiteral("NoExif_IMG_0001.JPG")),
                           QDir(storage).filePath(QStringLiteral("NoExif_IMG_0001 2.JPG"))}));
    // Only the picture data is compared, since removing the EXIF block changes the hash of the
    // whole file. A match with the second photo shows that the numbered result was not made from
    // the first.
    EXPECT_EQ(photofixtures::pictureDataHash(
                  QDir(storage).filePath(QStringLiteral("NoExif_IMG_0001 2.JPG"))),
              photofixtures::pictureDataHash(card.second));
    // A camera file that is not there fails that item.
    const auto missing =
        cli({QStringLiteral("photo-strip"), QStringLiteral("--remove"), QStringLiteral("gps"),
             QStringLiteral("--device"), QStringLiteral("--port"), card.port,
             QStringLiteral("/DCIM/nope.JPG")});
    EXPECT_EQ(missing.exitCode, 1);
}

} // namespace
