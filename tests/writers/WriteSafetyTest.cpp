// What every writer keeps, whatever the container: outputs appear whole or not at all (a full
// disk included), never replace a listed file or one the user put there, keep the source's
// permission bits, leave no temporary file for good; files are routed by their bytes; FIFOs are
// never opened; the command line answers in JSON and handles names that are not UTF-8.
#include "platform/NativePath.h"
#include "platform/StagedFile.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using testsupport::cliPath;
using testsupport::fileHash;
using testsupport::haveTool;
using testsupport::RunResult;

namespace {

// The raw names of a folder's entries (hidden ones included), as the file system has them.
QList<QByteArray> rawEntries(const QString &folder) {
    QList<QByteArray> names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // The folder of the batches' manifests, which every batch command keeps in the storage
        // location, is no result.
        if (name != "." && name != ".." && name != ".clipharbor-batches")
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The id of a process that has ended (and been reaped): no process has it now.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

mode_t modeOf(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// A few seconds of sound (or a clip), large enough to overflow a small disk.
bool makeFixture(const QString &path) {
    const QString kind = QFileInfo(path).suffix().toLower();
    QStringList args;
    const bool video = kind == u"mp4" || kind == u"mov";
    if (video)
        args << "-f"
             << "lavfi"
             << "-i"
             << "testsrc=size=64x48:rate=10:duration=2";
    args << "-f"
         << "lavfi"
         << "-i"
         << "sine=frequency=440:duration=3:sample_rate=44100";
    if (video)
        args << "-c:v"
             << "libx264"
             << "-pix_fmt"
             << "yuv420p"
             << "-c:a"
             << "aac"
             << "-shortest";
    else if (kind == u"mp3")
        args << "-c:a"
             << "libmp3lame"
             << "-b:a"
             << "192k";
    else if (kind == u"m4a")
        args << "-c:a"
             << "aac";
    args << "-metadata"
         << "title=Before" << path;
    return testsupport::ffmpeg(args);
}

class WriteSafety : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTool("ffmpeg"))
            GTEST_SKIP() << "needs ffmpeg";
        ASSERT_TRUE(dir.isValid());
        storage = QDir(dir.path()).filePath("storage");
        QDir().mkpath(storage);
    }

    QString at(const QString &relative) {
        const QString path = QDir(dir.path()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    }
    QString fixture(const QString &relative) {
        const QString path = at(relative);
        EXPECT_TRUE(makeFixture(path)) << relative.toStdString();
        return path;
    }
    RunResult cli(const QStringList &arguments, const QString &storageFolder = {}) {
        return testsupport::run(
            cliPath(), QStringList{"--storage", storageFolder.isEmpty() ? storage : storageFolder} +
                           arguments);
    }
    // Nothing ClipHarbor left behind in `folder` but the listed names.
    void expectOnly(const QString &folder, QStringList names) {
        QStringList found;
        for (const QByteArray &name : rawEntries(folder))
            found << QString::fromUtf8(name);
        names.sort();
        found.sort();
        EXPECT_EQ(found.join(u'|').toStdString(), names.join(u'|').toStdString())
            << folder.toStdString();
    }

    QTemporaryDir dir;
    QString storage;
};

// A file named as one kind that is another is refused with what it is, by saves, removes and
// the processing jobs alike; nothing is written.
TEST_F(WriteSafety, MislabelledFilesAreRefusedWithWhatTheyAre) {
    const QString m4a = fixture("src/song.m4a");
    const QString mp4 = fixture("src/clip.mp4");
    const QString wav = fixture("src/tone.wav");
    struct Case {
        QString from;
        const char *name;
        QStringList command;
        const char *message;
    };
    const Case kCases[] = {
        {m4a, "song.wav", {"save", "--title", "X"}, "song.wav is an MPEG-4 file named .wav"},
        {m4a, "song.wav", {"remove"}, "song.wav is an MPEG-4 file named .wav"},
        {mp4, "clip.mp3", {"save", "--title", "X"}, "clip.mp3 is an MPEG-4 file named .mp3"},
        {mp4, "clip.mp3", {"remove"}, "clip.mp3 is an MPEG-4 file named .mp3"},
        {wav, "tone.flac", {"save", "--title", "X"}, "tone.flac is a WAV file named .flac"},
        {wav, "tone.mp4", {"convert", "--to", "mov"}, "tone.mp4 is a WAV file named .mp4"},
        {wav, "tone.mp4", {"compress", "--quality", "low"}, "tone.mp4 is a WAV file named .mp4"},
    };
    for (const Case &c : kCases) {
        const QString renamed = at(QStringLiteral("mislabelled/%1").arg(c.name));
        QFile::remove(renamed);
        ASSERT_TRUE(QFile::copy(c.from, renamed));
        const RunResult result = cli(c.command + QStringList{renamed});
        EXPECT_EQ(result.exitCode, 1) << c.message << result.out.constData();
        EXPECT_TRUE(result.out.contains(c.message)) << c.message << ": " << result.out.constData();
        expectOnly(storage, {});
    }
}

// A small tmpfs at `path` for the life of the object (mounting needs root).
struct SmallDisk {
    SmallDisk(const QString &folder, qint64 bytes) : path(folder) {
        QDir().mkpath(path);
        const QByteArray options = "size=" + QByteArray::number((bytes + 4095) / 4096 * 4096);
        mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0,
                          options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted)
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
    QString path;
    bool mounted = false;
};

// A full disk fails the item: exit 1, nothing under the final name, no temporary file left.
TEST_F(WriteSafety, AFullDiskFailsTheItemAndLeavesNothingBehind) {
    const SmallDisk small(at("small-disk"), 16 * 1024);
    if (!small.mounted)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const QString disk = small.path;

    struct Case {
        const char *name;
        QStringList command;
    };
    const Case kCases[] = {
        {"a.mp3", {"save", "--title", "X"}},
        {"a.flac", {"save", "--title", "X"}},
        {"a.wav", {"remove"}},
        {"a.m4a", {"save", "--title", "X"}},
        {"a.mp4", {"save", "--title", "X"}},
        {"a.mov", {"convert", "--to", "mp4"}},
        {"a.mp4", {"compress", "--quality", "low"}},
    };
    for (const Case &c : kCases) {
        const QString source = fixture(QStringLiteral("src/%1").arg(c.name));
        ASSERT_GT(QFileInfo(source).size(), 16 * 1024) << c.name;
        const RunResult result = cli(c.command + QStringList{source}, disk);
        EXPECT_EQ(result.exitCode, 1)
            << c.name << ": " << result.out.constData() << result.err.constData();
        EXPECT_TRUE(result.out.contains("failed")) << c.name << ": " << result.out.constData();
        expectOnly(disk, {});
    }
}

// On a disk that holds one output but not two, a second save of the same file fails and keeps
// the first output whole: it is replaced only by a complete new one, never removed before.
// (The exports here; the tag writers' own check of what they wrote is theirs.)
TEST_F(WriteSafety, AnEarlierOutputStaysWholeWhenItsReplacementDoesNotFit) {
    for (const char *name : {"a.mp4", "a.m4a"}) {
        const QString source = fixture(QStringLiteral("src/%1").arg(name));
        const SmallDisk small(at(QStringLiteral("disk-%1").arg(name)),
                              QFileInfo(source).size() * 3 / 2);
        if (!small.mounted)
            GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
        const RunResult first = cli({"save", "--title", "First", source}, small.path);
        ASSERT_EQ(first.exitCode, 0) << name << ": " << first.out.constData();
        const QString output = QDir(small.path).filePath(name);
        const QByteArray before = fileHash(output);
        const RunResult second = cli({"save", "--title", "Other", source}, small.path);
        EXPECT_EQ(second.exitCode, 1) << name << ": " << second.out.constData();
        EXPECT_EQ(fileHash(output), before) << name;
        expectOnly(small.path, {name});
    }
}

// The four ways a run used to replace files of its own list or the user's own file.
TEST_F(WriteSafety, NoOutputReplacesAListedFileOrOneTheUserPutThere) {
    struct Case {
        const char *title;
        QStringList sources;   // relative to the test folder
        QString storageFolder; // relative
        QStringList command;
        QStringList untouched; // files that must keep their bytes
        QStringList left;      // all that is in the storage folder afterwards
    };
    const Case kCases[] = {
        {"compress into a folder holding a listed file of the same name",
         {"S/b.mp4", "X/b.mp4"},
         "S",
         {"compress", "--quality", "low"},
         {"S/b.mp4", "X/b.mp4"},
         {"b.mp4"}},
        {"convert a clip next to the listed file it would become",
         {"d/clip.mp4", "d/clip.mov"},
         "d",
         {"convert", "--to", "mov"},
         {"d/clip.mp4", "d/clip.mov"},
         {"clip.mp4", "clip.mov"}},
        {"extract audio next to the user's own M4A",
         {"d2/song.mp4"},
         "d2",
         {"extract-audio"},
         {"d2/song.m4a"},
         {"song.mp4", "song.m4a"}},
        {"save a video into the folder of another listed one",
         {"x/a.mp4", "y/a.mp4"},
         "y",
         {"save", "--title", "X"},
         {"y/a.mp4"},
         {"a.mp4"}},
        {"save an MP3 into the folder of another listed one",
         {"x3/a.mp3", "y3/a.mp3"},
         "y3",
         {"save", "--title", "X"},
         {"y3/a.mp3"},
         {"a.mp3"}},
        {"save a FLAC into the folder of another listed one",
         {"xf/a.flac", "yf/a.flac"},
         "yf",
         {"save", "--title", "X"},
         {"yf/a.flac"},
         {"a.flac"}},
    };
    for (const Case &c : kCases) {
        QStringList paths;
        for (const QString &s : c.sources)
            paths << fixture(s);
        for (const QString &u : c.untouched) {
            if (!QFile::exists(at(u))) {
                ASSERT_TRUE(makeFixture(at(u)));
            }
        }
        QMap<QString, QByteArray> before;
        for (const QString &u : c.untouched)
            before[u] = fileHash(at(u));
        const RunResult result = cli(c.command + paths, at(c.storageFolder));
        EXPECT_EQ(result.exitCode, 1) << c.title << ": " << result.out.constData();
        for (const QString &u : c.untouched)
            EXPECT_EQ(fileHash(at(u)), before[u]) << c.title << ": " << u.toStdString();
        // Nothing but the files that were there: no output, no temporary file.
        expectOnly(at(c.storageFolder), c.left);
    }
}

// An earlier output of ClipHarbor's is replaced by the new one.
TEST_F(WriteSafety, AnEarlierOutputIsReplaced) {
    struct Case {
        const char *name;
        const char *titleTag;
    };
    const Case kCases[] = {
        {"a.mp3", "ID3v2_3:Title"}, {"b.mp4", "ItemList:Title"}, {"c.m4a", "ItemList:Title"}};
    for (const Case &c : kCases) {
        const QString source = fixture(QStringLiteral("src/%1").arg(c.name));
        ASSERT_EQ(cli({"save", "--title", "First", source}).exitCode, 0) << c.name;
        const RunResult second = cli({"save", "--title", "Second", source});
        ASSERT_EQ(second.exitCode, 0) << c.name << ": " << second.out.constData();
        if (haveTool("exiftool")) {
            EXPECT_EQ(writertest::exifTags(QDir(storage).filePath(c.name))[c.titleTag].toString(),
                      "Second")
                << c.name;
        }
    }
    expectOnly(storage, {"a.mp3", "b.mp4", "c.m4a"});
}

TEST_F(WriteSafety, OutputsKeepTheSourcesPermissionBitsMaskedByTheUmask) {
    struct Case {
        const char *name;
        QStringList command;
        const char *output;
        mode_t sourceMode;
        mode_t umask;
        mode_t expected;
    };
    const Case kCases[] = {
        {"a.mp4", {"save", "--title", "X"}, "a.mp4", 0600, 022, 0600},
        {"b.mp4", {"convert", "--to", "mov"}, "b.mov", 0600, 022, 0600},
        {"c.mp4", {"extract-audio"}, "c.m4a", 0640, 022, 0640},
        {"d.mp3", {"save", "--title", "X"}, "d.mp3", 0600, 022, 0600},
        {"g.mp3", {"remove"}, "g.mp3", 0644, 022, 0644},
        {"e.flac", {"remove"}, "e.flac", 0664, 077, 0600},
        {"f.m4a", {"save", "--title", "X"}, "f.m4a", 0666, 002, 0664},
    };
    for (const Case &c : kCases) {
        const QString source = fixture(QStringLiteral("src/%1").arg(c.name));
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.sourceMode), 0);
        const mode_t previous = ::umask(c.umask);
        const RunResult result = cli(c.command + QStringList{source});
        ::umask(previous);
        ASSERT_EQ(result.exitCode, 0)
            << c.name << ": " << result.out.constData() << result.err.constData();
        EXPECT_EQ(modeOf(QDir(storage).filePath(c.output)), c.expected) << c.name;
    }
}

TEST(StagedFiles, ASweepRemovesOnlyTheTemporaryFilesOfRunsThatAreGone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const pid_t deadPid = endedProcess();
    // A file of this run, locked while it is written, is never touched.
    StagedFile mine;
    QString error;
    ASSERT_TRUE(mine.create(folder.path(), ".part", &error)) << error.toStdString();
    const auto make = [&](const QString &name, qint64 ageSeconds) {
        const QString path = QDir(folder.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
        file.close();
        if (ageSeconds > 0) {
            struct timespec times[2] = {{::time(nullptr) - ageSeconds, 0},
                                        {::time(nullptr) - ageSeconds, 0}};
            ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
        }
    };
    make(QStringLiteral(".clipharbor-%1-0123456789abcdef.part").arg(deadPid), 0);
    make(QStringLiteral(".clipharbor-%1-0123456789abcdef.mp3").arg(deadPid), 0);
    // id3lib's own temporary file, named after ours.
    make(QStringLiteral(".clipharbor-%1-0123456789abcdef.mp3.A05Lif").arg(deadPid), 0);
    // Process 1 lives: a recent file of its id may be a run at work; a file two days old whose
    // lock nobody holds is left over from a run whose id was taken since.
    make(".clipharbor-1-00000000000000aa.part", 0);
    make(".clipharbor-1-00000000000000bb.part", 2 * 24 * 3600);
    make(".clipharbor-XXXXXX.part", 0); // not ours to judge
    make("song.mp3", 0);

    EXPECT_EQ(StagedFiles::sweepStaleFiles(folder.path(), true), 4);
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected{".clipharbor-1-00000000000000aa.part", ".clipharbor-XXXXXX.part",
                         "song.mp3", QFileInfo(mine.path()).fileName()};
    expected.sort();
    EXPECT_EQ(left, expected);
}

// A killed run's temporary file is swept by the next run that writes into the folder.
TEST_F(WriteSafety, TheNextRunSweepsADeadRunsTemporaryFiles) {
    const QString stale = QDir(storage).filePath(
        QStringLiteral(".clipharbor-%1-00000000deadbeef.part").arg(endedProcess()));
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const QString source = fixture("src/a.mp4");
    ASSERT_EQ(cli({"save", "--title", "X", source}).exitCode, 0);
    expectOnly(storage, {"a.mp4"});
}

// A run killed while it writes leaves its temporary file; the next run into that folder removes it.
TEST_F(WriteSafety, AKilledRunsTemporaryFileIsRemovedByTheNextRun) {
    const QString source = at("src/long.mp4");
    ASSERT_TRUE(
        testsupport::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=8", "-c:v",
                             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", source}));
    QProcess run;
    run.start(cliPath(), {"--storage", storage, "compress", "--quality", "high", source});
    ASSERT_TRUE(run.waitForStarted());
    // Waits for the temporary file to appear, then kills the run.
    bool seen = false;
    while (!seen && run.state() == QProcess::Running) {
        for (const QByteArray &name : rawEntries(storage))
            seen = seen || StagedFiles::isStagedName(QString::fromUtf8(name));
        if (!seen)
            run.waitForFinished(5);
    }
    if (!seen)
        GTEST_SKIP() << "the run ended before its temporary file was seen";
    ::kill(pid_t(run.processId()), SIGKILL);
    run.waitForFinished();
    ASSERT_FALSE(rawEntries(storage).isEmpty());

    const QString other = fixture("src/other.mp3");
    ASSERT_EQ(cli({"save", "--title", "X", other}).exitCode, 0);
    expectOnly(storage, {"other.mp3"});
}

TEST(StagedFiles, WritesAreCheckedAndAnUncommittedFileIsRemoved) {
    QTemporaryDir folder;
    QString path;
    {
        StagedFile staged;
        QString error;
        ASSERT_TRUE(staged.create(folder.path(), ".mp3", &error));
        path = staged.path();
        EXPECT_TRUE(StagedFiles::isStagedName(QFileInfo(path).fileName()));
        EXPECT_TRUE(path.endsWith(".mp3"));
        EXPECT_EQ(StagedFiles::ownerOf(QFileInfo(path).fileName()), ::getpid());
        EXPECT_TRUE(staged.write("abc", 3, &error));
        // A FIFO is refused as a source without being opened.
        const QString fifo = QDir(folder.path()).filePath("pipe.mp3");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        EXPECT_FALSE(staged.copyFrom(fifo, &error));
        EXPECT_TRUE(error.contains("FIFO")) << error.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

// FIFOs, sockets and devices under media names are never opened: the import skips them, the
// artwork and item-file options refuse them, and item files are capped.
TEST_F(WriteSafety, FifosAreSkippedAndItemFilesCapped) {
    const QString folder = at("with-fifo");
    QDir().mkpath(folder);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/stuck.mp3").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/cover.jpg").constData(), 0600), 0);
    ASSERT_TRUE(makeFixture(folder + "/real.mp3"));
    const QString mp4 = fixture("src/a.mp4");
    const QString big = at("big.jpg");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize((64ll << 20) + 1)); // sparse
    }

    const RunResult list = cli({"--json", "list", folder});
    ASSERT_EQ(list.exitCode, 0) << list.err.constData();
    const QJsonArray records = QJsonDocument::fromJson(list.out).array();
    ASSERT_EQ(records.size(), 1) << list.out.constData();
    EXPECT_EQ(records[0].toObject()["name"].toString(), "real.mp3");

    const RunResult listFile = cli({"list", folder + "/stuck.mp3"});
    EXPECT_NE(listFile.exitCode, -1); // it returned

    struct Case {
        QStringList command;
        const char *message;
    };
    const Case kCases[] = {
        {{"save", "--artwork", folder + "/cover.jpg", folder + "/real.mp3"}, "a FIFO"},
        {{"save", "--title", "X", folder + "/stuck.mp3"}, "a FIFO"},
        {{"save", "--artwork", big, folder + "/real.mp3"}, "larger than 64 MiB"},
        {{"rewrite", mp4, at("out1.mp4"), "--set-file", "itsk/covr=" + folder + "/cover.jpg"},
         "a FIFO"},
        {{"rewrite", mp4, at("out2.mp4"), "--set-file", "itsk/covr=/dev/zero"}, "a device"},
        {{"rewrite", mp4, at("out3.mp4"), "--set-file", "itsk/covr=" + big}, "larger than 64 MiB"},
        {{"convert", "--to", "mov", folder + "/stuck.mp3"}, "a FIFO"},
        {{"items", folder + "/stuck.mp3"}, "a FIFO"},
        {{"rewrite", folder + "/stuck.mp3", at("out4.mp4")}, "a FIFO"},
    };
    for (const Case &c : kCases) {
        const RunResult result = cli(c.command);
        EXPECT_TRUE(result.exitCode == 1 || result.exitCode == 2)
            << c.command.join(' ').toStdString();
        EXPECT_TRUE(result.out.contains(c.message) || result.err.contains(c.message))
            << c.command.join(' ').toStdString() << ": " << result.out.constData()
            << result.err.constData();
    }
    EXPECT_FALSE(QFile::exists(at("out2.mp4")));
}

// With --json every command prints one JSON document, also when it fails.
TEST_F(WriteSafety, JsonIsPrintedForEveryCommandAlsoWhenItFails) {
    const QString missing = at("missing.mp4");
    const QString text = at("notes.mp4");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a movie");
    }
    const QStringList kCommands[] = {
        {"items", missing},
        {"items", text},
        {"list", missing},
        {"save", "--title", "X", missing},
        {"remove", missing},
        {"rewrite", missing, at("out.mp4")},
        {"compress", "--quality", "low", missing},
        {"convert", "--to", "mov", text},
        {"extract-audio", missing},
        {"save", "--no-such-field", "X", missing},
        {"frobnicate"},
    };
    for (const QStringList &command : kCommands) {
        const RunResult result = cli(QStringList{"--json"} + command);
        EXPECT_NE(result.exitCode, 0) << command.join(' ').toStdString();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError)
            << command.join(' ').toStdString() << ": [" << result.out.constData() << "]";
        EXPECT_FALSE(document.isNull()) << command.join(' ').toStdString();
    }
}

// Names from a Latin-1 collection (not UTF-8) are listed, saved and removed under their own bytes.
TEST_F(WriteSafety, NamesThatAreNotUtf8AreListedSavedAndRemoved) {
    const QString folder = at("latin1");
    QDir().mkpath(folder);
    const QByteArray rawName("caf\xe9.mp3");
    const QByteArray rawPath = QFile::encodeName(folder) + '/' + rawName;
    ASSERT_TRUE(makeFixture(folder + "/plain.mp3"));
    ASSERT_EQ(::rename(QFile::encodeName(folder + "/plain.mp3").constData(), rawPath.constData()),
              0);

    // The stand-ins of a run that was killed are removed by the next run that makes any.
    const QString staleStandIns =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral(".clipharbor-names-%1-AbCdEf").arg(endedProcess()));
    ASSERT_TRUE(QDir().mkpath(staleStandIns + "/1"));
    ASSERT_EQ(::symlink("/nowhere", QFile::encodeName(staleStandIns + "/1/x.mp3").constData()), 0);

    const RunResult list = cli({"--json", "list", folder});
    ASSERT_EQ(list.exitCode, 0) << list.err.constData();
    const QJsonArray records = QJsonDocument::fromJson(list.out).array();
    ASSERT_EQ(records.size(), 1) << list.out.constData();
    EXPECT_EQ(records[0].toObject()["name"].toString(), QString::fromUtf8("caf\u00e9.mp3"));
    EXPECT_FALSE(QFileInfo::exists(staleStandIns));
    EXPECT_EQ(records[0].toObject()["title"].toString(), "Before") << list.out.constData();

    // The raw bytes reach the program as its last argument through the shell.
    const auto runWithRawFile = [&](const QString &storageFolder, const QString &commandLine,
                                    const QString &extension = "mp3") {
        return testsupport::run(
            "/bin/sh",
            {"-c",
             QStringLiteral("exec \"$0\" --storage \"$1\" %1 \"$(printf '%s/caf\\351.%2' \"$2\")\"")
                 .arg(commandLine, extension),
             cliPath(), storageFolder, folder});
    };
    const QString saved = at("saved");
    const RunResult save = runWithRawFile(saved, "save --title Edited");
    ASSERT_EQ(save.exitCode, 0) << save.out.constData() << save.err.constData();
    ASSERT_EQ(rawEntries(saved), QList<QByteArray>{rawName});
    const QString readable = saved + "/readable.mp3";
    ASSERT_EQ(::rename((QFile::encodeName(saved) + '/' + rawName).constData(),
                       QFile::encodeName(readable).constData()),
              0);
    if (haveTool("exiftool")) {
        EXPECT_EQ(writertest::exifTags(readable)["ID3v2_3:Title"].toString(), "Edited");
    }

    const QString removed = at("removed");
    const RunResult remove = runWithRawFile(removed, "remove");
    ASSERT_EQ(remove.exitCode, 0) << remove.out.constData() << remove.err.constData();
    ASSERT_EQ(rawEntries(removed), QList<QByteArray>{rawName});

    // A conversion keeps the stem's bytes with its new extension.
    ASSERT_TRUE(makeFixture(folder + "/clip.mp4"));
    ASSERT_EQ(::rename(QFile::encodeName(folder + "/clip.mp4").constData(),
                       (QFile::encodeName(folder) + "/caf\xe9.mp4").constData()),
              0);
    const QString converted = at("converted");
    const RunResult convert = runWithRawFile(converted, "convert --to mov", "mp4");
    ASSERT_EQ(convert.exitCode, 0) << convert.out.constData() << convert.err.constData();
    EXPECT_EQ(rawEntries(converted), QList<QByteArray>{QByteArray("caf\xe9.mov")});
}

// Bytes that are not UTF-8 in a value are refused, in a path they are the path: a storage folder
// of such a name is made and written by its bytes, and a copy named after such a file keeps the
// name's bytes, made safe as any name is ("v\351\nx" gives "v\351_x").
TEST_F(WriteSafety, ValuesThatAreNotUtf8AreRefusedAndPathsKeepTheirBytes) {
    const QString folder = at("raw");
    QDir().mkpath(folder);
    ASSERT_TRUE(makeFixture(folder + "/plain.mp3"));
    for (const char *name : {"lat\xe9.mp3", "v\xe9\nx.mp3"}) {
        ASSERT_TRUE(QFile::copy(folder + "/plain.mp3", folder + "/copy.mp3"));
        ASSERT_EQ(::rename(QFile::encodeName(folder + "/copy.mp3").constData(),
                           (QFile::encodeName(folder) + '/' + name).constData()),
                  0);
    }
    // $1 the storage, $2 the folder; the raw bytes come from printf.
    const auto shell = [&](const QString &arguments) {
        return testsupport::run(
            "/bin/sh", {"-c", "exec \"$0\" " + arguments, cliPath(), at("storage"), folder});
    };
    struct Refusal {
        const char *arguments;
        const char *option;
    };
    constexpr Refusal kRefusals[] = {
        {"--storage \"$1\" save --title \"$(printf 'caf\\351')\" \"$2/plain.mp3\"", "--title"},
        {"--storage \"$1\" save \"--artist=$(printf 'caf\\351')\" \"$2/plain.mp3\"", "--artist"},
        {"--storage \"$1\" rename --custom \"$(printf 'caf\\351')\" \"$2/plain.mp3\"", "--custom"},
        {"--storage \"$1\" watermark-text --text \"$(printf 'caf\\351')\" \"$2/plain.mp3\"",
         "--text"},
    };
    for (const Refusal &r : kRefusals) {
        const RunResult refused = shell(QString::fromLatin1(r.arguments));
        EXPECT_EQ(refused.exitCode, 2) << r.arguments;
        EXPECT_TRUE(refused.err.contains(QByteArray(r.option) + " is not valid UTF-8"))
            << refused.err.constData();
    }
    EXPECT_FALSE(QFileInfo::exists(at("storage") + "/plain.mp3"));

    const RunResult saved = shell("--storage \"$(printf '%s/st\\351' \"$1\")\" save --title T "
                                  "\"$(printf '%s/lat\\351.mp3' \"$2\")\" "
                                  "\"$(printf '%s/v\\351\\nx.mp3' \"$2\")\"");
    ASSERT_EQ(saved.exitCode, 0) << saved.out.constData() << saved.err.constData();
    const QString storage = NativePath::fromNative(QFile::encodeName(at("storage")) + "/st\xe9");
    EXPECT_EQ(rawEntries(storage),
              (QList<QByteArray>{QByteArray("lat\xe9.mp3"), QByteArray("v\xe9_x.mp3")}));
    EXPECT_FALSE(saved.out.contains(".clipharbor-names")) << saved.out.constData();
}

// A dropped file's URL carries a name that is not UTF-8 as percent-encoded bytes; the path made of
// it leads to that file, as an argument's stand-in does.
TEST_F(WriteSafety, DroppedUrlsOfNamesThatAreNotUtf8LeadToTheFile) {
    const QByteArray rawPath = QFile::encodeName(at("dropped")) + "/caf\xe9 one.mp3";
    QDir().mkpath(at("dropped"));
    const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "bytes", 5), 5);
    ::close(fd);

    const QUrl url = QUrl::fromEncoded("file://" + rawPath.toPercentEncoding("/"));
    const QString path = NativePath::fromUrl(url);
    EXPECT_TRUE(NativePath::isStandIn(path)) << path.toStdString();
    QFile opened(path);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(opened.readAll(), QByteArray("bytes"));
    EXPECT_EQ(NativePath::toNative(path), rawPath);

    // A UTF-8 name is the URL's own path; a URL that is no local file gives none.
    EXPECT_EQ(NativePath::fromUrl(QUrl::fromLocalFile(QString::fromUtf8("/tmp/caf\u00e9.mp3"))),
              QString::fromUtf8("/tmp/caf\u00e9.mp3"));
    EXPECT_TRUE(NativePath::fromUrl(QUrl(QStringLiteral("https://example.org/a.mp3"))).isEmpty());
}

} // namespace
