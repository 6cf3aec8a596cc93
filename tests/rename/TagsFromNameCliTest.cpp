// clipharbor-cli tags-from-name: a dry run lists every file's values and writes nothing; a run
// saves each file's own values; names that do not match are listed and left alone.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::cliPath;
using testsupport::run;

namespace {

// Runs the command line tool as a separate process on small generated media files, then checks its
// exit code, its output and the files it saved. Sources lie in a folder called "Harbour Nights",
// which a pattern can read as an album, and results go to a storage folder beside it. Saved values
// are read back with other tools, so the tests that need them are skipped where those are not
// installed.
class TagsFromNameCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set, the folder is not made here. A folder that does not exist lists as
        // empty, which is what the dry run expects.
        storage = dir.filePath(QStringLiteral("storage"));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Harbour Nights")));
    }
    // Writes a sine tone of a tenth of a second; ffmpeg picks the format by the extension in the
    // name. The path is returned even if ffmpeg failed, with the failure already recorded.
    QString tone(const QString &name) {
        const QString path = dir.filePath(QStringLiteral("Harbour Nights/") + name);
        EXPECT_TRUE(testsupport::ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.1", path}));
        return path;
    }
    // Puts the storage option ahead of the subcommand and the test's own arguments behind it.
    testsupport::RunResult tagsFromName(const QStringList &arguments) {
        return run(cliPath(), QStringList{QStringLiteral("--storage"), storage,
                                          QStringLiteral("tags-from-name")} +
                                  arguments);
    }
    // Reads one tag of the container. The output options drop section headers and key names, so
    // only the value is left; a tag that is absent gives an empty result.
    static QString tag(const QString &path, const char *key) {
        return run(QStringLiteral("ffprobe"),
                   {"-v", "error", "-show_entries", QStringLiteral("format_tags=%1").arg(key),
                    "-of", "default=nw=1:nk=1", path})
            .out.trimmed();
    }
    // A new folder for each test, deleted with the fixture, so no saved file carries over into
    // another test.
    QTemporaryDir dir;
    QString storage;
};

} // namespace

TEST_F(TagsFromNameCliTest, ADryRunListsEveryFilesValuesAndWritesNothing) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    const QString song = tone(QStringLiteral("03 - Ann Lee - Low Tide.wav"));
    const QString intro = tone(QStringLiteral("intro.wav"));
    const auto result = tagsFromName(
        {"--dry-run", "--pattern", "{Album}/{Track} - {Artist} - {Title}", song, intro});
    // One name without a match is enough for exit code 1, in a dry run too, although the other
    // file matched.
    EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
    // Fields come in the pattern's order. The track stays text with its leading zero, "03" and not
    // 3, and the album is taken from the folder.
    EXPECT_TRUE(
        result.out.contains("Album=Harbour Nights, Track=03, Artist=Ann Lee, Title=Low Tide"))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("intro.wav failed: the name does not match the pattern"))
        << result.out.toStdString();
    EXPECT_TRUE(QDir(storage).entryList(QDir::Files).isEmpty());

    // With --json: one entry per file, its fields by their plain names, or the reason.
    const auto json = run(cliPath(), {"--storage", storage, "--json", "tags-from-name", "--dry-run",
                                      "--pattern", "{Track} - {Artist} - {Title}", song, intro});
    const QJsonArray entries = QJsonDocument::fromJson(json.out).array();
    // Fatal, because the entries are indexed below; output that is not a JSON array would parse to
    // an empty one.
    ASSERT_EQ(entries.size(), 2) << json.out.toStdString();
    const QJsonObject first = entries[0].toObject();
    EXPECT_TRUE(first.value("matched").toBool());
    EXPECT_EQ(first.value("fields").toObject().value("track").toString(), "03");
    EXPECT_EQ(first.value("fields").toObject().value("title").toString(), "Low Tide");
    EXPECT_FALSE(entries[1].toObject().value("matched").toBool());
    EXPECT_EQ(entries[1].toObject().value("reason").toString(),
              "the name does not match the pattern");
}

TEST_F(TagsFromNameCliTest, SavesEachFilesOwnValuesAndLeavesUnmatchedNamesAlone) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")) ||
        !testsupport::haveTool(QStringLiteral("ffprobe")))
        GTEST_SKIP() << "needs the ffmpeg tools";
    const QString first = tone(QStringLiteral("01 - Ann - Dawn.wav"));
    const QString second = tone(QStringLiteral("02 - Bo - Dusk.wav"));
    const QString intro = tone(QStringLiteral("intro.wav"));
    // The same fields in the other spelling, with a percent sign and plain lower-case names.
    const auto result =
        tagsFromName({"--pattern", "%{track} - %{artist} - %{title}", first, second, intro});
    // The exit code is 1 although two of the three files are saved: a name without a match does
    // not stop the others.
    EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("intro.wav failed: the name does not match the pattern"))
        << result.out.toStdString();
    const QString firstOut = QDir(storage).filePath(QStringLiteral("01 - Ann - Dawn.wav"));
    const QString secondOut = QDir(storage).filePath(QStringLiteral("02 - Bo - Dusk.wav"));
    // The two files have different artists and titles, so values from one file written into the
    // other would show here.
    EXPECT_EQ(tag(firstOut, "title"), "Dawn");
    EXPECT_EQ(tag(firstOut, "artist"), "Ann");
    EXPECT_EQ(tag(secondOut, "title"), "Dusk");
    EXPECT_EQ(tag(secondOut, "artist"), "Bo");
    // A file without a match is not copied to the storage folder either, not even unchanged.
    EXPECT_FALSE(QFileInfo::exists(QDir(storage).filePath(QStringLiteral("intro.wav"))));
}

TEST_F(TagsFromNameCliTest, ABadPatternIsAUsageError) {
    const auto unknown = tagsFromName({"--pattern", "{Track} {Mood}", dir.path()});
    // Exit code 2 is for a command that cannot be carried out as written, apart from the 1 for
    // files that failed. The second call below leaves the pattern out altogether.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("unknown token {Mood}")) << unknown.err.toStdString();
    EXPECT_EQ(tagsFromName({dir.path()}).exitCode, 2);
}

TEST_F(TagsFromNameCliTest, PhotosAreFilledThroughThePhotoEditors) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")) ||
        !testsupport::haveTool(QStringLiteral("exiftool")))
        GTEST_SKIP() << "needs the ffmpeg tool and exiftool";
    // Makes a single-frame picture in one colour; the extension in the name decides that it is a
    // JPEG.
    const auto picture = [this](const QString &name) {
        const QString path = dir.filePath(QStringLiteral("Harbour Nights/") + name);
        EXPECT_TRUE(testsupport::ffmpeg(
            {"-f", "lavfi", "-i", "color=c=teal:s=32x24", "-frames:v", "1", path}));
        return path;
    };
    const QString photo = picture(QStringLiteral("Ann Lee - Pier at dawn.jpg"));
    const QString other = picture(QStringLiteral("DSC_0001.jpg"));
    const auto result = tagsFromName({"--pattern", "{Artist} - {Title}", photo, other});
    EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("DSC_0001.jpg failed: the name does not match the pattern"))
        << result.out.toStdString();
    const QString copy = QDir(storage).filePath(QStringLiteral("Ann Lee - Pier at dawn.jpg"));
    // Prints bare values, one per line, in the order asked: the artist from EXIF, the title from
    // IPTC.
    const QString read =
        run(QStringLiteral("exiftool"), {"-s3", "-IFD0:Artist", "-IPTC:ObjectName", copy}).out;
    // Skipping empty parts drops the one after the last line break. A missing tag prints no line,
    // so the list would be too short and the comparison would fail.
    EXPECT_EQ(read.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Pier at dawn")}));
    EXPECT_FALSE(QFileInfo::exists(QDir(storage).filePath(QStringLiteral("DSC_0001.jpg"))));
}
