// clipharbor-cli rename: usage errors, "old -> new" lines, dry runs, metadata tokens read from a
// real file, and failures.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using testsupport::cliPath;
using testsupport::run;

namespace {

class RenameCliTest : public ::testing::Test {
protected:
    // The storage folder is only named here, not created; the collision test below still expects a
    // file inside it after the run.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        storage = dir.filePath(QStringLiteral("storage"));
    }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void, and this one hands
    // back the full path for the command line.
    QString make(const QString &name, const QByteArray &bytes = "x") {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The storage option goes before the subcommand, the rename arguments after it. Inside the
    // fixture this name hides the C library's rename, which is why the byte-level test below
    // writes ::rename.
    testsupport::RunResult rename(const QStringList &arguments) {
        return run(cliPath(),
                   QStringList{QStringLiteral("--storage"), storage, QStringLiteral("rename")} +
                       arguments);
    }
    // Folders are left out, so a storage folder made by the tool does not disturb the expected
    // lists.
    QStringList names() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir;
    QString storage;
};

} // namespace

TEST_F(RenameCliTest, RefusedTextsAndWrongOptionsAreUsageErrors) {
    const QString a = make(QStringLiteral("a.mov"));
    struct Case {
        QStringList arguments;
        const char *message;
    };
    // Giving neither text option and giving both draw the same message, so the first two rows
    // share it.
    const Case cases[] = {
        {{a}, "either --custom TEXT or --template TEXT"},
        {{"--custom", "x", "--template", "{Title}", a}, "either --custom TEXT or --template TEXT"},
        {{"--custom", "../x", a}, "cannot contain \"/\""},
        {{"--custom", "", a}, "file name is empty"},
        {{"--template", "", a}, "template is empty"},
        {{"--template", "{Title}/{Artist}", a}, "cannot contain \"/\""},
        {{"--custom", "x", "--replace-invalid", a}, "go with --template"},
        {{"--template", "{Camera Date}", "--date-format", "ISO", a}, "unknown date format"},
        {{"--custom", "x"}, "at least one file"},
        {{"--custom"}, "--custom needs a text"},
        {{"--custom", "x", "--bogus", a}, "unknown option --bogus"},
    };
    // All rows use the one a.mov, which works because a refused command renames nothing; the
    // listing after the loop confirms it.
    for (const Case &c : cases) {
        const auto result = rename(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.constData();
        EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
    }
    EXPECT_EQ(names(), QStringList{"a.mov"});
}

TEST_F(RenameCliTest, PrintsOldAndNewAndADryRunMovesNothing) {
    const QString a = make(QStringLiteral("a.mov")), b = make(QStringLiteral("b.MP4"));
    // The folder fills %2 in both lines. Passing all three values in one arg() call replaces them
    // in a single pass, so a percent sign inside a path is not expanded again. Each extension
    // keeps its case.
    const QString expected =
        QStringLiteral("%1 -> %2/Trip000001.mov\n%3 -> %2/Trip000002.MP4\n").arg(a, dir.path(), b);
    const auto planned = rename({"--custom", "Trip", "--number", "--dry-run", a, b});
    EXPECT_EQ(planned.exitCode, 0) << planned.err.constData();
    EXPECT_EQ(QString::fromUtf8(planned.out), expected);
    EXPECT_EQ(names(), (QStringList{"a.mov", "b.MP4"}));

    const auto done = rename({"--custom", "Trip", "--number", a, b});
    EXPECT_EQ(done.exitCode, 0) << done.err.constData();
    EXPECT_EQ(QString::fromUtf8(done.out), expected);
    EXPECT_EQ(names(), (QStringList{"Trip000001.mov", "Trip000002.MP4"}));
}

TEST_F(RenameCliTest, CollisionsFailWithExitOneAndKeepEveryFile) {
    make(QStringLiteral("Trip.mov"), "first");
    make(QStringLiteral("Trip 2.mov"), "second");
    const QString a = make(QStringLiteral("a.mov"));
    // a.mov is the first source, so its candidates are "Trip.mov" and "Trip 2.mov", both present.
    // The missing file fails for its own reason, and both messages must arrive in one run: the
    // first failure does not end it.
    const auto result =
        rename({"--custom", "Trip", a, dir.filePath(QStringLiteral("missing.mov"))});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.constData();
    EXPECT_TRUE(result.err.contains("missing.mov: no such file")) << result.err.constData();
    EXPECT_TRUE(result.err.contains("already exist")) << result.err.constData();
    EXPECT_EQ(names(), (QStringList{"Trip 2.mov", "Trip.mov", "a.mov"}));
}

TEST_F(RenameCliTest, TemplateTokensComeFromTheFilesMetadata) {
    if (!testsupport::haveTool(QStringLiteral("ffmpeg")))
        GTEST_SKIP() << "needs the ffmpeg tool";
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    // The metadata is chosen to need cleaning: the parentheses of the title are dropped, while the
    // colon of the artist becomes "_" under --replace-invalid. The 64x48 picture supplies "64 x
    // 48" for the dimensions.
    ASSERT_TRUE(
        testsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "0.5", "-c:v",
                             "libx264", "-pix_fmt", "yuv420p", "-metadata",
                             "title=Artist Talk (Live)", "-metadata", "artist=Mara: Keel", clip}));
    const auto result =
        rename({"--template", "{Title} - {Artist} {Dimensions}", "--replace-invalid", clip});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    const QString renamed =
        dir.filePath(QStringLiteral("Artist Talk Live - Mara_ Keel 64 x 48.mp4"));
    EXPECT_EQ(QString::fromUtf8(result.out), QStringLiteral("%1 -> %2\n").arg(clip, renamed));
    EXPECT_TRUE(QFileInfo::exists(renamed));
}

TEST_F(RenameCliTest, TemplateCollisionsGoToTheStorageLocation) {
    const QString a = make(QStringLiteral("a.wav"));
    // The template gives the name the file already has, which counts as a collision but not as an
    // error: the exit code stays 0 and the printed line explains the move.
    const auto result = rename({"--template", "{Existing File Name}", a});
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(QString::fromUtf8(result.out),
              QStringLiteral("%1 -> %2/a 1.wav (the name does not change, so it goes to the "
                             "storage location)\n")
                  .arg(a, storage));
    EXPECT_TRUE(QFileInfo::exists(storage + QStringLiteral("/a 1.wav")));
}

TEST_F(RenameCliTest, NamesThatAreNotUtf8AreMovedByTheirOwnBytes) {
    for (const char *name : {"lat\xe9.mov", "v\xe9\nx.mov"}) {
        // A lone 0xE9 byte is not valid UTF-8 and a QString path cannot carry it, so the file is
        // created under a plain name and then renamed with raw bytes.
        QFile file(QString::fromUtf8(QFile::encodeName(dir.path())) + u'/' +
                   QString::fromLatin1("placeholder"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_EQ(::rename(QFile::encodeName(file.fileName()).constData(),
                           (QFile::encodeName(dir.path()) + '/' + name).constData()),
                  0);
    }
    // The shell's printf builds the raw bytes: octal 351 is 3 * 64 + 5 * 8 + 1 = 233, or 0xE9.
    // Command substitution strips newlines only at the end, so the one inside the second name
    // survives. $0 is the tool, $1 the storage and $2 the folder; exec makes the exit code the
    // tool's own.
    const auto result = run("/bin/sh", {"-c",
                                        "exec \"$0\" --storage \"$1\" rename --custom new "
                                        "\"$(printf '%s/lat\\351.mov' \"$2\")\" "
                                        "\"$(printf '%s/v\\351\\nx.mov' \"$2\")\"",
                                        cliPath(), storage, dir.path()});
    ASSERT_EQ(result.exitCode, 0) << result.out.constData() << result.err.constData();
    // The real files moved: nothing is left under the old bytes, nothing went elsewhere.
    EXPECT_EQ(names(), (QStringList{"new 3.mov", "new.mov"}));
    EXPECT_TRUE(result.out.contains(QString(dir.path() + "/new.mov").toUtf8()))
        << result.out.constData();
    EXPECT_FALSE(result.out.contains(".clipharbor-names")) << result.out.constData();

    // A name built around such a name keeps its bytes where it took them.
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(::rename((folder + "/new.mov").constData(), (folder + "/caf\xe9.mov").constData()),
              0);
    const auto templated = run("/bin/sh", {"-c",
                                           "exec \"$0\" --storage \"$1\" rename --template "
                                           "'{Existing File Name} x' "
                                           "\"$(printf '%s/caf\\351.mov' \"$2\")\"",
                                           cliPath(), storage, dir.path()});
    ASSERT_EQ(templated.exitCode, 0) << templated.out.constData() << templated.err.constData();
    // Looks for the exact bytes through access(), since the result again holds the lone 0xE9 and
    // the added " x" follows it.
    EXPECT_EQ(::access((folder + "/caf\xe9 x.mov").constData(), F_OK), 0)
        << names().join(u',').toStdString();
}
