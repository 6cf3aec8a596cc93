// Whole saves and removals on files made by independent tools, through the media engine and the
// command line, checked with exiftool and ffmpeg's stream hashes.

#include "core/DateText.h"
#include "platform/FileDates.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using writertest::exifTags;
using writertest::makeMedia;
using writertest::streamHashes;

namespace {

// The tags a file carries, leaving out what describes the file rather than its metadata
// (file system, exiftool's own and derived values) and the structure a rewrite may move
// (box offsets and sizes, and the file type box, which the export writes for its file type).
QJsonObject metadataTags(const QString &path) {
    QJsonObject tags = exifTags(path);
    // keys() hands back a separate list, so removing entries from tags inside the loop does not
    // disturb the iteration.
    for (const QString &key : tags.keys()) {
        // Keys look like "ItemList:Title", so the part before the first colon is the group. A key
        // without a colon comes back whole.
        const QString group = key.section(u':', 0, 0);
        if (group == u"System" || group == u"File" || group == u"ExifTool" ||
            group == u"Composite" || group == u"SourceFile" || key == u"SourceFile" ||
            group.startsWith(u"MPEG") || group == u"FLAC" || key.endsWith(u"Offset") ||
            key.contains(u"MediaDataSize") ||
            // the file type box follows the export's file type
            key == u"QuickTime:MajorBrand" || key == u"QuickTime:MinorVersion" ||
            key == u"QuickTime:CompatibleBrands" || key == u"QuickTime:HandlerVendorID")
            tags.remove(key);
    }
    return tags;
}

// Lists what changed between two tag sets, one line per key. The first pass finds changed and lost
// keys: a lost one reads as undefined in after, so a dropped artist shows as "ItemList:Artist: Ann
// -> ". The second pass finds keys that only after has. An empty list means the two sets are
// equal.
QStringList differences(const QJsonObject &before, const QJsonObject &after) {
    QStringList out;
    for (const QString &key : before.keys())
        if (before[key] != after[key])
            out << QStringLiteral("%1: %2 -> %3")
                       .arg(key, before[key].toVariant().toString(),
                            after[key].toVariant().toString());
    for (const QString &key : after.keys())
        if (!before.contains(key))
            out << QStringLiteral("%1: added %2").arg(key, after[key].toVariant().toString());
    return out;
}

// Runs the command line as a separate process on generated files. GoogleTest builds a new fixture
// for each test, so every test starts with its own empty source and storage directories, and both
// go away with the fixture.
class CommandLineSave : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running, so the tests can use both
    // tools without checking again.
    void SetUp() override {
        if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
            GTEST_SKIP() << "needs ffmpeg and exiftool";
    }
    // Puts the storage option ahead of the subcommand, so arguments must start with the subcommand
    // itself, such as save or remove. A test that needs another storage directory has to call
    // testsupport::run directly.
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{u"--storage"_qs, storage.path()} + arguments);
    }
    QString source(const QString &name) const { return QDir(sources.path()).filePath(name); }
    // Where an export is expected: it keeps the file name of its source, so source("a.mp4") and
    // output("a.mp4") are the two sides of one save.
    QString output(const QString &name) const { return QDir(storage.path()).filePath(name); }

    QTemporaryDir sources, storage;
};

// Edits the given files in place. Without -overwrite_original exiftool would leave a backup copy
// beside each file in the source directory.
bool exiftool(const QStringList &arguments) {
    return testsupport::run(u"exiftool"_qs,
                            QStringList{u"-q"_qs, u"-overwrite_original"_qs} + arguments)
               .exitCode == 0;
}

} // namespace

TEST_F(CommandLineSave, TitleLandsAndEverythingElseStays) {
    // titleKey is the group and tag under which exiftool reports the title for that container.
    struct Case {
        const char *name;
        QStringList metadata;
        QStringList exiftoolTags; // added afterwards by exiftool
        const char *titleKey;
    };
    const QStringList common{u"title=Old"_qs, u"artist=Ann"_qs, u"album=Bee"_qs, u"comment=kept"_qs,
                             u"genre=Jazz"_qs};
    const Case kCases[] = {
        {"clip.mp4", common, {u"-ItemList:Composer=Cee"_qs}, "ItemList:Title"},
        {"clip.mov", common, {u"-Keys:Director=Dee"_qs}, "ItemList:Title"},
        {"song.m4a", common, {u"-ItemList:Composer=Cee"_qs}, "ItemList:Title"},
        {"song.mp3", common, {}, "ID3v2_3:Title"},
        {"song.flac", common, {}, "Vorbis:Title"},
    };
    QStringList paths;
    for (const auto &c : kCases) {
        const QString path = source(QString::fromLatin1(c.name));
        // The extra arguments ask for ID3v2.3 tags, which matches the ID3v2_3 group in the mp3
        // row's titleKey.
        ASSERT_TRUE(makeMedia(path, c.metadata, {u"-id3v2_version"_qs, u"3"_qs})) << c.name;
        if (!c.exiftoolTags.isEmpty()) {
            ASSERT_TRUE(exiftool(c.exiftoolTags + QStringList{path})) << c.name;
        }
        paths << path;
    }

    // One file at a time: the pane that shows the first file is the one whose fields are saved.
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const auto result = cli({u"save"_qs, u"--title"_qs, u"Ünïcode X"_qs, source(name)});
        EXPECT_EQ(result.exitCode, 0) << result.out.constData() << result.err.constData();
        EXPECT_TRUE(result.out.contains(output(name).toUtf8()));
        QJsonObject before = metadataTags(source(name));
        QJsonObject after = metadataTags(output(name));
        // Checked by its exact key first, because the loop below would pass without testing
        // anything if the export had no title at all.
        EXPECT_EQ(after[QLatin1String(c.titleKey)].toString().toStdString(), "Ünïcode X");
        // Every other place that holds the title (a movie's user data) shows the edit too.
        for (const QString &key : after.keys()) {
            if (!key.endsWith(u":Title"))
                continue;
            EXPECT_EQ(after[key].toString().toStdString(), "Ünïcode X") << key.toStdString();
            // Taking the key out of both sets leaves only the tags that must not change. A title
            // place that the export lost is not visited here, so it stays in before and shows up
            // as a difference.
            before.remove(key);
            after.remove(key);
        }
        // Comparing the joined text with an empty string, rather than testing for an empty list,
        // makes a failure print the differing tags.
        EXPECT_EQ(differences(before, after).join(u'\n').toStdString(), "");
        EXPECT_EQ(streamHashes(output(name)), streamHashes(source(name)));
    }
}

TEST_F(CommandLineSave, RemoveLeavesNoMetadataAndTheSamePackets) {
    const QStringList names{u"clip.mp4"_qs, u"song.m4a"_qs, u"song.mp3"_qs, u"tone.wav"_qs,
                            u"song.flac"_qs};
    QStringList paths;
    for (const QString &name : names) {
        paths << source(name);
        ASSERT_TRUE(makeMedia(paths.last(), {u"title=Old"_qs, u"artist=Ann"_qs}));
    }
    // All five files go through a single remove command, so this also covers a batch of mixed
    // containers.
    const auto result = cli(QStringList{u"remove"_qs} + paths);
    EXPECT_EQ(result.exitCode, 0) << result.out.constData() << result.err.constData();
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject tags = exifTags(output(name));
        // The suffix match looks at every group, so a title or artist left behind in a secondary
        // place fails too.
        for (const QString &key : tags.keys())
            EXPECT_FALSE(key.endsWith(u":Title") || key.endsWith(u":Artist")) << key.toStdString();
        EXPECT_EQ(streamHashes(output(name)), streamHashes(source(name)));
    }
}

TEST_F(CommandLineSave, ShootDateOnAQuickTimeMovieAndFailuresExitOne) {
    const QString mov = source(u"clip.mov"_qs);
    ASSERT_TRUE(makeMedia(mov));
    // Seeds a date with a time zone, so the save has an existing value to replace.
    ASSERT_TRUE(exiftool({u"-Keys:CreationDate=2019:05:12 10:20:30+02:00"_qs, mov}));
    const auto saved = cli({u"save"_qs, u"--shoot-date"_qs, u"2021:02:03 04:05:06"_qs, mov});
    EXPECT_EQ(saved.exitCode, 0) << saved.out.constData() << saved.err.constData();
    const QJsonObject tags = exifTags(output(u"clip.mov"_qs));
    // Only the start is compared: the typed date has no zone, and a zone after the seconds is
    // accepted.
    EXPECT_TRUE(tags[u"Keys:CreationDate"].toString().startsWith(u"2021:02:03 04:05:06"))
        << tags[u"Keys:CreationDate"].toString().toStdString();
    EXPECT_EQ(tags[u"QuickTime:MajorBrand"].toString().left(5), u"Apple"); // a QuickTime movie

    // Output over the source is refused; a text file is no media: both fail, exit 1.
    const QString text = source(u"notes.txt"_qs);
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(text).open(QIODevice::WriteOnly);
    // With the source directory as storage, the export path of clip.mov is clip.mov itself.
    // Together with notes.txt that gives the two failures counted below.
    const auto failed =
        testsupport::run(testsupport::cliPath(), {u"--storage"_qs, sources.path(), u"save"_qs,
                                                  u"--title"_qs, u"X"_qs, mov, text});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out.count("failed: "), 2) << failed.out.constData();

    // A field the movie cannot hold is reported on its line, and nothing is written for it.
    QFile::remove(output(u"clip.mov"_qs));
    const auto notHeld = cli({u"save"_qs, u"--subtitle"_qs, u"X"_qs, mov});
    EXPECT_EQ(notHeld.exitCode, 1);
    EXPECT_TRUE(notHeld.out.contains("no subtitle field in MP4/QuickTime video"))
        << notHeld.out.constData();
    EXPECT_FALSE(QFile::exists(output(u"clip.mov"_qs)));
    // An unknown option exits with 2, which sets a wrong command line apart from files that
    // failed, where the code is 1.
    EXPECT_EQ(cli({u"save"_qs, u"--no-such-field"_qs, u"X"_qs, mov}).exitCode, 2);
}

TEST_F(CommandLineSave, SeveralRowsShareOnlyTheEditedField) {
    // The second file lives in another directory, yet both exports land in the one storage
    // directory under their own names.
    QTemporaryDir other;
    const QString a = source(u"a.mp4"_qs);
    const QString b = QDir(other.path()).filePath(u"b.mp4"_qs);
    // Each file has one tag the other lacks, artist here and album in b.mp4, so a value copied
    // from one row to the other is noticed.
    ASSERT_TRUE(makeMedia(a, {u"title=A"_qs, u"artist=Ann"_qs}));
    ASSERT_TRUE(makeMedia(b, {u"title=B"_qs, u"album=Bee"_qs}));
    const auto result = cli({u"save"_qs, u"--title"_qs, u"Both"_qs, a, b});
    ASSERT_EQ(result.exitCode, 0) << result.out.constData();
    const QJsonObject tagsA = exifTags(output(u"a.mp4"_qs));
    const QJsonObject tagsB = exifTags(output(u"b.mp4"_qs));
    EXPECT_EQ(tagsA[u"ItemList:Title"].toString(), u"Both");
    EXPECT_EQ(tagsA[u"ItemList:Artist"].toString(), u"Ann");
    EXPECT_FALSE(tagsA.contains(u"ItemList:Album"));
    EXPECT_EQ(tagsB[u"ItemList:Title"].toString(), u"Both");
    EXPECT_EQ(tagsB[u"ItemList:Album"].toString(), u"Bee");
    EXPECT_FALSE(tagsB.contains(u"ItemList:Artist"));
}

TEST_F(CommandLineSave, ArtworkIsThePicturesOwnBytes) {
    const QString picture = source(u"cover.jpg"_qs);
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture, "JPEG"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The expected value is the encoded file as it lies on disk. Comparing pixels would let a
    // re-encoded JPEG pass.
    const QByteArray bytes = file.readAll();
    struct Case {
        const char *name;
        const char *pictureKey;
    };
    const Case kCases[] = {
        {"song.m4a", "ItemList:CoverArt"},
        {"song.flac", "FLAC:Picture"},
        {"song.mp3", "ID3v2_3:Picture"},
        {"clip.mp4", "ItemList:CoverArt"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const QString path = source(QString::fromLatin1(c.name));
        ASSERT_TRUE(makeMedia(path, {u"title=T"_qs}));
        const auto result = cli({u"save"_qs, u"--artwork"_qs, picture, path});
        ASSERT_EQ(result.exitCode, 0) << result.out.constData();
        const QJsonObject tags = exifTags(output(QString::fromLatin1(c.name)));
        const QString data = tags[QLatin1String(c.pictureKey)].toString();
        // Skips the prefix up to the colon, as in "base64:...", and decodes the rest. Without a
        // colon indexOf gives -1, so mid(0) decodes the whole text.
        EXPECT_EQ(QByteArray::fromBase64(data.mid(data.indexOf(u':') + 1).toLatin1()), bytes);
        // A missing tag reads as an empty string, so the sum is "T" only when exactly one of the
        // three groups holds the title. Two would give "TT".
        EXPECT_EQ(tags.value(u"ItemList:Title"_qs).toString() +
                      tags.value(u"Vorbis:Title"_qs).toString() +
                      tags.value(u"ID3v2_3:Title"_qs).toString(),
                  u"T");
    }
}

TEST_F(CommandLineSave, AFailedExportIsPrintedAndExitsOne) {
    const QString broken = source(u"broken.m4a"_qs);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name says m4a, but 64 letters x form no MPEG-4 box, so the failure comes from the
    // content. The other argument, gone.mp3, is never created.
    file.write(QByteArray(64, 'x'));
    file.close();
    const auto result = cli({u"save"_qs, u"--title"_qs, u"X"_qs, broken, source(u"gone.mp3"_qs)});
    EXPECT_EQ(result.exitCode, 1);
    // One line per file, each saying why.
    EXPECT_EQ(result.out.count("failed: "), 2) << result.out.constData();
    EXPECT_TRUE(result.out.contains("gone.mp3 failed: no such file")) << result.out.constData();
    EXPECT_FALSE(QFileInfo::exists(output(u"broken.m4a"_qs)));
}

TEST_F(CommandLineSave, CreatedDateSetsTheCopysDates) {
    const QString song = source(u"song.flac"_qs);
    const QString clip = source(u"clip.mp4"_qs);
    ASSERT_TRUE(makeMedia(song, {u"title=T"_qs}));
    ASSERT_TRUE(makeMedia(clip, {u"title=T"_qs}));
    // The same text goes through DateText::read here and through the option below, so both sides
    // compare the same moment. The dereference relies on the text being readable.
    const QDateTime typed = *DateText::read(u"2020:01:02 03:04:05"_qs);
    for (const QString &path : {song, clip}) {
        SCOPED_TRACE(path.toStdString());
        const auto result =
            cli({u"save"_qs, u"--created-date"_qs, u"2020:01:02 03:04:05"_qs, path});
        ASSERT_EQ(result.exitCode, 0) << result.out.constData();
        const QString out = output(QFileInfo(path).fileName());
        EXPECT_EQ(FileDates::modificationDate(out), typed);
        EXPECT_EQ(FileDates::creationDate(out), typed);
        EXPECT_EQ(exifTags(out)[u"ItemList:Title"_qs].toString() +
                      exifTags(out)[u"Vorbis:Title"_qs].toString(),
                  u"T");
    }
}

TEST_F(CommandLineSave, AMediaBoxToTheEndOfASparseFileIsSavedAndRemovedSparse) {
    // The last box says size 0 ("to the end of the file"), and the file ends in a 256 MiB hole, as
    // a recorder's preallocated file does.
    const QString clip = source(u"tail.mp4"_qs);
    // The faststart flag moves the movie header in front of the media data. That leaves mdat as
    // the last box, the only one that may run to the end of the file.
    ASSERT_TRUE(makeMedia(clip, {u"title=Old"_qs}, {u"-movflags"_qs, u"+faststart"_qs}));
    QFile file(clip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Finds the box type. The four bytes before it are the box's size, so the zeros are written at
    // mdat - 4, and the assertion below keeps that offset positive.
    const qsizetype mdat = bytes.lastIndexOf("mdat");
    ASSERT_GT(mdat, 4);
    file.seek(mdat - 4);
    file.write(QByteArray(4, '\0'));
    // Growing the file by resize writes no data, so the added 268435456 bytes become a hole where
    // the file system supports it.
    file.resize(bytes.size() + (qint64(256) << 20));
    file.close();
    // Hashed after the size and length were changed, so the exports are compared with the file the
    // commands really read.
    const QByteArray packets = streamHashes(clip);

    for (const QStringList &command :
         {QStringList{u"save"_qs, u"--title"_qs, u"New"_qs}, QStringList{u"remove"_qs}}) {
        SCOPED_TRACE(command.first().toStdString());
        // Both commands export to the same name, so the previous round's file must not be there to
        // satisfy the checks.
        QFile::remove(output(u"tail.mp4"_qs));
        const auto result = cli(command + QStringList{clip});
        ASSERT_EQ(result.exitCode, 0) << result.out.constData() << result.err.constData();
        const QString out = output(u"tail.mp4"_qs);
        EXPECT_EQ(streamHashes(out), packets);
        EXPECT_EQ(exifTags(out).value(u"ItemList:Title"_qs).toString(),
                  command.first() == u"save" ? u"New"_qs : QString());
        // st_size is the length a reader sees, while st_blocks counts the 512-byte units really
        // allocated. The export must be longer than 256 MiB yet occupy less than 8 MiB, which is
        // 16384 units.
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &info), 0);
        EXPECT_GT(qint64(info.st_size), qint64(256) << 20);
        EXPECT_LT(qint64(info.st_blocks) * 512, qint64(8) << 20) << "the hole was written out";
    }
}

TEST_F(CommandLineSave, AMoviesUserDataPositionAndHeaderDateAreShownAndThePositionIsSavedThere) {
    // The position only in the user data's ©xyz (as cameras and exiftool write it) and the date
    // only in the movie header.
    const QString clip = source(u"camera.mov"_qs);
    ASSERT_TRUE(makeMedia(clip, {u"creation_time=2021-05-06T07:08:09Z"_qs},
                          {u"-map_metadata"_qs, u"-1"_qs}));
    ASSERT_TRUE(exiftool({u"-UserData:GPSCoordinates=48.851, 2.291"_qs, clip}));
    const auto listed = testsupport::run(testsupport::cliPath(), {u"--json"_qs, u"list"_qs, clip});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.constData();
    // Output that is not a JSON array turns into an empty object here, so the checks below fail
    // instead of crashing.
    const QJsonObject record = QJsonDocument::fromJson(listed.out).array().at(0).toObject();
    EXPECT_DOUBLE_EQ(record[u"latitude"_qs].toDouble(), 48.851);
    EXPECT_DOUBLE_EQ(record[u"longitude"_qs].toDouble(), 2.291);
    EXPECT_EQ(record[u"recordDate"_qs].toString(), u"2021:05:06 07:08:09"_qs)
        << QJsonDocument(record).toJson().constData();

    // The negative latitude also shows that a value starting with a dash is taken as the option's
    // value.
    const auto saved =
        cli({u"save"_qs, u"--latitude"_qs, u"-33.5"_qs, u"--longitude"_qs, u"151.25"_qs, clip});
    ASSERT_EQ(saved.exitCode, 0) << saved.out.constData() << saved.err.constData();
    const QJsonObject tags = exifTags(output(u"camera.mov"_qs));
    const QString position = tags.value(u"UserData:GPSCoordinates"_qs).toString();
    // exiftool prints degrees and minutes: -33.5 becomes 33 deg 30' S, since half a degree is 30
    // minutes, and 151.25 becomes 151 deg 15'.
    EXPECT_TRUE(position.startsWith(u"33 deg 30'"_qs) && position.contains(u"S, 151 deg 15'"_qs))
        << position.toStdString();
}
