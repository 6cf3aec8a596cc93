// The walk and whole imports through the command line: sidecars written by exiftool and by hand
// beside clips made by ffmpeg, a broken sidecar next to a good one, a sidecar without a video,
// and a link that loops back; the copies read back with exiftool.

#include "tools/media/XmpImport.h"
#include "core/DateText.h"
#include "platform/FileDates.h"
#include "platform/image/ImageSource.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"
#include "tests/xmp/XmpFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/Workspace.h"

#include <gtest/gtest.h>

#include <unistd.h>

using writertest::exifTags;

namespace {

// Goes through QVariant because exiftool's JSON writes number-like values as numbers, for which
// QJsonValue::toString would give an empty string. A missing tag also reads as empty, so comparing
// two missing tags passes.
QString textOf(const QJsonObject &tags, const char *key) {
    return tags.value(QLatin1String(key)).toVariant().toString();
}

TEST(XmpWalk, SidecarsAreFoundOnceThroughALinkLoop) {
    QTemporaryDir dir;
    const QString root = dir.filePath(u"root"_qs);
    ASSERT_TRUE(xmptest::writeFile(root + u"/a.xmp"_qs, "x"));
    ASSERT_TRUE(xmptest::writeFile(root + u"/sub/b.XMP"_qs, "x"));
    ASSERT_TRUE(xmptest::writeFile(root + u"/sub/c.Xmp"_qs, "x")); // not a sidecar's name
    ASSERT_TRUE(xmptest::writeFile(root + u"/sub/d.xmp.txt"_qs, "x"));
    // The target is relative to the link's own folder, so sub/up leads back to root. A walk that
    // followed it without remembering where it had been would find a.xmp again as sub/up/a.xmp.
    ASSERT_EQ(symlink("..", QFile::encodeName(root + u"/sub/up"_qs).constData()), 0);
    QStringList found;
    tools::walkSidecars({root}, [&](const QString &sidecar, const QString &top) {
        // The second argument is the folder the walk was given, not the sidecar's own: sub/b.XMP
        // still comes with root.
        EXPECT_EQ(top, root);
        found << QDir(root).relativeFilePath(sidecar);
        return true;
    });
    // Sorted because the order of the walk is not part of what is tested.
    found.sort();
    EXPECT_EQ(found, (QStringList{u"a.xmp"_qs, u"sub/b.XMP"_qs}));
}

TEST(XmpWalk, TheVideoIsFoundByStemInTheExtensionOrder) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    for (const char *name : {"clip.MP4", "clip.mov", "other.Mp4", "whole.mov"})
        ASSERT_TRUE(xmptest::writeFile(folder + u'/' + QLatin1String(name), "x"));
    // Both clip.MP4 and clip.mov fit the stem; the lower-case mov is expected to win over the
    // upper-case MP4.
    EXPECT_EQ(tools::videoForSidecar(folder + u"/clip.xmp"_qs), folder + u"/clip.mov"_qs);
    // A mixed-case video extension is accepted, unlike the mixed-case sidecar name in the walk
    // test above.
    EXPECT_EQ(tools::videoForSidecar(folder + u"/other.XMP"_qs), folder + u"/other.Mp4"_qs);
    EXPECT_EQ(tools::videoForSidecar(folder + u"/none.xmp"_qs), QString());
    // A sidecar named after the whole video name has the stem "whole.mov".
    EXPECT_EQ(tools::videoForSidecar(folder + u"/whole.mov.xmp"_qs), QString());
}

TEST(XmpWalk, TheOutputFolderMirrorsTheSidecarsFolder) {
    EXPECT_EQ(tools::mirroredFolder(u"/s"_qs, u"/in"_qs, u"/in"_qs), u"/s"_qs);
    // The slash at the end of the top folder must not change the relative part, which is "a/b"
    // here.
    EXPECT_EQ(tools::mirroredFolder(u"/s"_qs, u"/in/"_qs, u"/in/a/b"_qs), u"/s/a/b"_qs);
    // "/inside/a" begins with the text "/in" but does not lie under that folder. A plain prefix
    // comparison would take it for a subfolder; the expected answer is an empty string.
    EXPECT_EQ(tools::mirroredFolder(u"/s"_qs, u"/in"_qs, u"/inside/a"_qs), QString());
}

// One import over a tree of sidecars, run once for the tests below.
class XmpImportRun : public ::testing::Test {
protected:
    // googletest calls this once before the first test of the suite. With a tool absent it returns
    // before making anything, and SetUp then skips each test; with a fixture that could not be
    // made, ready_ stays false and SetUp fails each test instead.
    static void SetUpTestSuite() {
        if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
            return;
        sources_ = new QTemporaryDir;
        storage_ = new QTemporaryDir;
        const QString in = sources_->path();
        // The chain stops at the first step that fails, so ready_ is true only when every file and
        // the link exist. The folders matter as well as the names, since the copies are looked for
        // under the same relative paths in the storage folder. day3 is made by hand because
        // makeMedia, unlike clipAt and writeFile, does not promise to make its folder.
        ready_ =
            // Written by exiftool, in the south-west, with every value.
            xmptest::clipAt(in + u"/trip/day1/harbour.mp4"_qs) &&
            xmptest::exiftoolSidecar(
                in + u"/trip/day1/harbour.xmp"_qs,
                {u"-XMP-dc:Title=Harbour & Bridge"_qs,
                 u"-XMP-photoshop:DateCreated=2019:05:06 10:11:12+02:00"_qs,
                 u"-XMP-exif:GPSLatitude=-33.86"_qs, u"-XMP-exif:GPSLongitude=-70.5"_qs,
                 u"-XMP-exif:GPSAltitude=10"_qs, u"-XMP-dc:Description=At dusk"_qs,
                 u"-XMP-dc:Subject=harbour"_qs, u"-XMP-dc:Subject=New York"_qs}) &&
            // A title and nothing else.
            xmptest::clipAt(in + u"/trip/day2/title.MOV"_qs) &&
            xmptest::exiftoolSidecar(in + u"/trip/day2/title.xmp"_qs,
                                     {u"-XMP-dc:Title=Only a title"_qs}) &&
            // A QuickTime creation date of another zone than the sidecar's.
            QDir().mkpath(in + u"/trip/day3"_qs) &&
            writertest::makeMedia(in + u"/trip/day3/zone.mov"_qs,
                                  {u"com.apple.quicktime.creationdate=2001-02-03T04:05:06+0100"_qs},
                                  {u"-movflags"_qs, u"use_metadata_tags"_qs}) &&
            xmptest::exiftoolSidecar(
                in + u"/trip/day3/zone.xmp"_qs,
                {u"-XMP-photoshop:DateCreated=2020:07:08 09:10:11-05:00"_qs}) &&
            // The attribute form with an entity, and a date without a time of day.
            xmptest::clipAt(in + u"/fish.mp4"_qs) &&
            xmptest::writeFile(in + u"/fish.XMP"_qs, xmptest::attributeFormSidecar(
                                                         u"2019-05-06"_qs, u"51,30.0N"_qs,
                                                         u"0,7.5W"_qs, u"Fish &amp; Chips"_qs)) &&
            // A broken sidecar next to a good one.
            xmptest::clipAt(in + u"/mixed/bad.mp4"_qs) &&
            xmptest::writeFile(in + u"/mixed/bad.xmp"_qs, "<x:xmpmeta><rdf:RDF><rdf:Descr") &&
            xmptest::clipAt(in + u"/mixed/good.mp4"_qs) &&
            xmptest::exiftoolSidecar(in + u"/mixed/good.xmp"_qs, {u"-XMP-dc:Title=Good"_qs}) &&
            // No video of its stem, and a link back to the top.
            xmptest::exiftoolSidecar(in + u"/mixed/lonely.xmp"_qs, {u"-XMP-dc:Title=Alone"_qs}) &&
            symlink("..", QFile::encodeName(in + u"/mixed/loop"_qs).constData()) == 0;
        if (!ready_)
            return;
        // Hashed before the import runs, so that a later hash can show a change to a source. The
        // order fixes the indexes used below: 0 is harbour.mp4, 1 is title.MOV, 2 is fish.mp4.
        for (const char *name : {"/trip/day1/harbour.mp4", "/trip/day2/title.MOV", "/fish.mp4"})
            sourceHashes_.append(testsupport::fileHash(in + QLatin1String(name)));
        // The import runs as a separate process, and the whole result is kept so that the tests
        // can check the exit code and standard error as well as the JSON.
        result_ = testsupport::run(testsupport::cliPath(), {u"--storage"_qs, storage_->path(),
                                                            u"--json"_qs, u"import-xmp"_qs, in});
        // Keys are relative to the input folder, for instance "mixed/bad.xmp", because the
        // temporary folder's name differs on each run.
        for (const QJsonValue &line : QJsonDocument::fromJson(result_.out).array())
            lines_[QDir(in).relativeFilePath(line[u"sidecar"_qs].toString())] = line.toObject();
    }
    static void TearDownTestSuite() {
        // Deleting a QTemporaryDir also removes its folder from disk. After an early return from
        // the set-up both pointers are null, and deleting null does nothing.
        delete sources_;
        delete storage_;
    }
    void SetUp() override {
        // Checked before ready_, which is false for absent tools too and would turn a skip into a
        // failure.
        if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
            GTEST_SKIP() << "needs ffmpeg and exiftool";
        ASSERT_TRUE(ready_);
    }
    // The name has to begin with a slash, as it is joined straight to the folder's path.
    static QString source(const char *name) { return sources_->path() + QLatin1String(name); }
    static QString output(const char *name) { return storage_->path() + QLatin1String(name); }

    // Static because googletest makes a new fixture object for each test, while the single import
    // has to serve them all. The tests therefore must not alter the source or storage folders, or
    // the result of one would depend on the order they run in.
    static inline QTemporaryDir *sources_ = nullptr;
    static inline QTemporaryDir *storage_ = nullptr;
    static inline bool ready_ = false;
    static inline testsupport::RunResult result_;
    static inline QMap<QString, QJsonObject> lines_;
    static inline QList<QByteArray> sourceHashes_;
};

TEST_F(XmpImportRun, EverySidecarHasOneLineAndTheBrokenOneFailsTheRun) {
    // The failure comes from bad.xmp alone: a sidecar without a video is no failure, as the
    // command line test at the end gets 0 with one.
    EXPECT_EQ(result_.exitCode, 1) << result_.err.toStdString();
    // QMap gives its keys in sorted order, so the expected list is sorted too. The keys are
    // compared before the lookups below because operator[] on this map would add an empty object
    // for a missing key.
    EXPECT_EQ(lines_.keys(), (QStringList{u"fish.XMP"_qs, u"mixed/bad.xmp"_qs, u"mixed/good.xmp"_qs,
                                          u"mixed/lonely.xmp"_qs, u"trip/day1/harbour.xmp"_qs,
                                          u"trip/day2/title.xmp"_qs, u"trip/day3/zone.xmp"_qs}))
        << result_.out.toStdString();
    // The map would merge two lines for one sidecar, such as one reached again through mixed/loop,
    // so the raw array is counted as well.
    EXPECT_EQ(QJsonDocument::fromJson(result_.out).array().size(), 7);
    // Each failure is said once, on its line: nothing more of it on standard error.
    EXPECT_FALSE(result_.err.contains("bad.xmp")) << result_.err.toStdString();
    EXPECT_EQ(lines_[u"mixed/bad.xmp"_qs][u"status"_qs].toString(), u"bad sidecar"_qs);
    EXPECT_TRUE(lines_[u"mixed/bad.xmp"_qs][u"failed"_qs].toBool());
    EXPECT_EQ(lines_[u"mixed/lonely.xmp"_qs][u"status"_qs].toString(), u"no video"_qs);
    EXPECT_FALSE(QFileInfo::exists(output("/mixed/bad.mp4")));
    // The walk went on past the broken sidecar.
    EXPECT_EQ(lines_[u"mixed/good.xmp"_qs][u"output"_qs].toString(), output("/mixed/good.mp4"));
    EXPECT_EQ(textOf(exifTags(output("/mixed/good.mp4")), "ItemList:Title"), u"Good"_qs);
}

TEST_F(XmpImportRun, TheSouthernSidecarWritesEveryValueIntoACopyInTheMirroredFolder) {
    const QJsonObject line = lines_[u"trip/day1/harbour.xmp"_qs];
    EXPECT_EQ(line[u"status"_qs].toString(), u"written"_qs)
        << line[u"reason"_qs].toString().toStdString();
    const QString copy = output("/trip/day1/harbour.mp4");
    EXPECT_EQ(line[u"output"_qs].toString(), copy);
    const QJsonObject tags = exifTags(copy);
    EXPECT_EQ(textOf(tags, "ItemList:Title"), u"Harbour & Bridge"_qs);
    EXPECT_EQ(textOf(tags, "ItemList:Description"), u"At dusk"_qs)
        << QJsonDocument(tags).toJson().toStdString();
    // Searches the whole JSON text, so it does not matter under which tag the keywords are found.
    // The two subjects are joined by a comma and "New York" keeps its space.
    EXPECT_TRUE(QJsonDocument(tags).toJson().contains("harbour,New York"))
        << QJsonDocument(tags).toJson().toStdString();
    // The position is signed: south and west.
    const QString position = textOf(tags, "UserData:LocationInformation");
    EXPECT_TRUE(position.contains(u"-33.86"_qs) && position.contains(u"-70.5"_qs))
        << position.toStdString() << QJsonDocument(tags).toJson().toStdString();
    // ffprobe reads the same: the position as ISO 6709 and the keywords as one list.
    const QMap<QString, QString> probed = writertest::formatTags(copy);
    // ISO 6709 pads latitude to two degree digits and longitude to three, each with a sign: -33.86
    // becomes -33.8600, -70.5 becomes -070.5000, and the altitude 10 follows as +10.000000.
    EXPECT_EQ(probed.value(u"location"_qs), u"-33.8600-070.5000+10.000000/"_qs);
    EXPECT_EQ(probed.value(u"com.apple.quicktime.keywords"_qs), u"harbour,New York"_qs);
    EXPECT_EQ(probed.value(u"title"_qs), u"Harbour & Bridge"_qs);
    // The sidecar's zone is not applied: the new date item and the file dates are its
    // wall-clock time as local time.
    EXPECT_EQ(textOf(tags, "UserData:DateTimeOriginal"), u"2019:05:06 10:11:12"_qs);
    const auto modified = FileDates::modificationDate(copy);
    ASSERT_TRUE(modified);
    // The sidecar says 10:11:12+02:00; the same clock time is expected in whatever zone the test
    // runs, with the offset dropped.
    EXPECT_EQ(modified->toString(u"yyyy:MM:dd HH:mm:ss"_qs), u"2019:05:06 10:11:12"_qs);
    // The sources stay as they were.
    EXPECT_EQ(testsupport::fileHash(source("/trip/day1/harbour.mp4")), sourceHashes_[0]);
    EXPECT_EQ(testsupport::fileHash(source("/trip/day2/title.MOV")), sourceHashes_[1]);
    EXPECT_EQ(testsupport::fileHash(source("/fish.mp4")), sourceHashes_[2]);
}

// The video starts with a creation date key of 2001 at +0100 and the sidecar gives 2020 at -05:00.
// Neither offset may survive: 09:10:11 is taken as local time.
TEST_F(XmpImportRun, ADateReplacesTheVideosDateItemAsOneLocalMoment) {
    const QString copy = output("/trip/day3/zone.mov");
    ASSERT_EQ(lines_[u"trip/day3/zone.xmp"_qs][u"output"_qs].toString(), copy);
    const QJsonObject tags = exifTags(copy);
    // The sidecar's time of day is local time: the key names that moment with the local offset,
    // and the file dates are the same moment.
    const auto moment = DateText::read(u"2020:07:08 09:10:11"_qs);
    ASSERT_TRUE(moment);
    // The expected text is built from the same clock time by DateText, not written out, because
    // the local offset depends on the machine.
    EXPECT_EQ(textOf(tags, "Keys:CreationDate"), DateText::writeMoment(*moment))
        << QJsonDocument(tags).toJson().toStdString();
    const auto modified = FileDates::modificationDate(copy);
    ASSERT_TRUE(modified);
    EXPECT_EQ(modified->toString(u"yyyy:MM:dd HH:mm:ss"_qs), u"2020:07:08 09:10:11"_qs);
}

TEST_F(XmpImportRun, ATitleOnlySidecarChangesTheTitleAlone) {
    const QString copy = output("/trip/day2/title.MOV");
    ASSERT_EQ(lines_[u"trip/day2/title.xmp"_qs][u"output"_qs].toString(), copy);
    QJsonObject before = exifTags(source("/trip/day2/title.MOV"));
    QJsonObject after = exifTags(copy);
    EXPECT_EQ(textOf(after, "ItemList:Title"), u"Only a title"_qs);
    // The track dates would show a date written by mistake, and the encoder tag shows that setting
    // the title did not drop its neighbours. A tag absent from both files compares equal as empty
    // text.
    for (const char *key : {"Track1:TrackCreateDate", "Track1:MediaCreateDate", "ItemList:Encoder",
                            "Track1:ImageWidth"})
        EXPECT_EQ(textOf(after, key), textOf(before, key)) << key;
    EXPECT_FALSE(after.contains(u"UserData:LocationInformation"_qs));
    // No date in the sidecar: the copy keeps the video's own file dates.
    EXPECT_EQ(FileDates::modificationDate(copy),
              FileDates::modificationDate(source("/trip/day2/title.MOV")));
}

TEST_F(XmpImportRun, TheAttributeFormIsReadAndADayWithoutTimeLeavesTheDatesAlone) {
    const QString copy = output("/fish.mp4");
    ASSERT_EQ(lines_[u"fish.XMP"_qs][u"output"_qs].toString(), copy);
    // The one ignored entry goes with the date "2019-05-06", the value that is not carried into
    // the copy; title and position are checked below.
    EXPECT_EQ(lines_[u"fish.XMP"_qs][u"ignored"_qs].toArray().size(), 1);
    const QJsonObject tags = exifTags(copy);
    EXPECT_EQ(textOf(tags, "ItemList:Title"), u"Fish & Chips"_qs);
    const QString position = textOf(tags, "UserData:LocationInformation");
    // The sidecar gives degrees and decimal minutes: 51,30.0N is 51 + 30/60 = 51.5, and 0,7.5W is
    // 7.5/60 = 0.125, negative for west.
    EXPECT_TRUE(position.contains(u"51.5"_qs) && position.contains(u"-0.125"_qs))
        << position.toStdString();
    EXPECT_EQ(FileDates::modificationDate(copy), FileDates::modificationDate(source("/fish.mp4")));
    // The day must not turn up in any tag, written as exiftool prints dates, for example with a
    // made-up midnight time.
    EXPECT_FALSE(QJsonDocument(tags).toJson().contains("2019:05:06"));
}

// Both sidecars have the stem "clip", so they lead to the same video and the same output path. The
// first to be written wins and the other must fail rather than overwrite it. The two names differ
// only in case, so the test needs a file system that tells them apart.
TEST(XmpImport, TwoSidecarsOfOneVideoWriteOneCopy) {
    if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs ffmpeg and exiftool";
    // This import runs inside the test process, not through the command line program, so the image
    // library is set up here first.
    image::initialize();
    QTemporaryDir sources, storage;
    const QString in = sources.path();
    ASSERT_TRUE(xmptest::clipAt(in + u"/clip.mov"_qs));
    ASSERT_TRUE(xmptest::exiftoolSidecar(in + u"/clip.xmp"_qs, {u"-XMP-dc:Title=Lower"_qs}));
    ASSERT_TRUE(xmptest::exiftoolSidecar(in + u"/clip.XMP"_qs, {u"-XMP-dc:Title=Upper"_qs}));
    const tools::XmpImportReport report = tools::importXmpSidecars(
        {in},
        writers::WriterContext::standard(storage.path(), std::make_shared<RecordingWorkspace>()));
    ASSERT_EQ(report.results.size(), 2);
    EXPECT_EQ(report.count(tools::SidecarResult::Kind::Written), 1);
    EXPECT_EQ(report.count(tools::SidecarResult::Kind::Failed), 1);
    // With two results, one of them written, the second must be the written one whenever the first
    // is not.
    const tools::SidecarResult &written =
        report.results[0].kind == tools::SidecarResult::Kind::Written ? report.results[0]
                                                                      : report.results[1];
    EXPECT_EQ(written.output, storage.path() + u"/clip.mov"_qs);
    // Which sidecar comes first is left open, so the title is compared with that of the winner.
    // endsWith minds case by default: "clip.XMP" does not end with "xmp" and so expects "Upper".
    EXPECT_EQ(textOf(exifTags(written.output), "ItemList:Title"),
              written.sidecar.endsWith(u"xmp"_qs) ? u"Lower"_qs : u"Upper"_qs);
}

// The storage folder is also the input folder, so the mirrored path of clip.mp4 is clip.mp4 itself
// and writing the copy would replace the source.
TEST(XmpImport, AVideoInTheStorageLocationItselfIsRefusedAndKept) {
    if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs ffmpeg and exiftool";
    image::initialize();
    QTemporaryDir storage;
    const QString video = storage.path() + u"/clip.mp4"_qs;
    ASSERT_TRUE(xmptest::clipAt(video));
    ASSERT_TRUE(
        xmptest::exiftoolSidecar(storage.path() + u"/clip.xmp"_qs, {u"-XMP-dc:Title=New"_qs}));
    const QByteArray before = testsupport::fileHash(video);
    const tools::XmpImportReport report = tools::importXmpSidecars(
        {storage.path()},
        writers::WriterContext::standard(storage.path(), std::make_shared<RecordingWorkspace>()));
    ASSERT_EQ(report.results.size(), 1);
    EXPECT_EQ(report.results[0].kind, tools::SidecarResult::Kind::Failed);
    EXPECT_TRUE(report.results[0].reason.contains(u"replace the source"_qs))
        << report.results[0].reason.toStdString();
    EXPECT_EQ(testsupport::fileHash(video), before);
    // Just the video and its sidecar remain; a partial copy left behind under an ordinary name
    // would make it three.
    EXPECT_EQ(QDir(storage.path()).entryList(QDir::Files).size(), 2);
}

TEST(XmpImportCli, AFolderOfTheStorageLocationThatIsALinkIsRefused) {
    if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs ffmpeg and exiftool";
    QTemporaryDir sources, storage, victim;
    const QString in = sources.path();
    ASSERT_TRUE(QDir().mkpath(in + u"/sub"_qs));
    ASSERT_TRUE(xmptest::clipAt(in + u"/sub/clip.mp4"_qs));
    ASSERT_TRUE(xmptest::exiftoolSidecar(in + u"/sub/clip.xmp"_qs, {u"-XMP-dc:Title=T"_qs}));
    // The first argument is the target: "sub" in the storage folder leads to the victim folder
    // outside it. The copy of sub/clip.mp4 would go to storage/sub/clip.mp4 and so land in victim.
    ASSERT_TRUE(QFile::link(victim.path(), storage.path() + u"/sub"_qs));
    const auto result = testsupport::run(testsupport::cliPath(),
                                         {u"--storage"_qs, storage.path(), u"import-xmp"_qs, in});
    // The refusal counts as a failed sidecar, so the exit code is 1, and without --json its reason
    // is looked for on standard output.
    EXPECT_EQ(result.exitCode, 1) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("is a link")) << result.out.toStdString();
    // The message alone would not prove that nothing was written through the link first.
    EXPECT_TRUE(QDir(victim.path()).isEmpty());
}

TEST(XmpImportCli, PrintsOneLinePerSidecarAndRefusesAMissingFolder) {
    if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
        GTEST_SKIP() << "needs ffmpeg and exiftool";
    QTemporaryDir sources, storage;
    const QString in = sources.path();
    ASSERT_TRUE(xmptest::clipAt(in + u"/a.mp4"_qs));
    ASSERT_TRUE(xmptest::exiftoolSidecar(in + u"/a.xmp"_qs, {u"-XMP-dc:Title=A"_qs}));
    // b.xmp has no video beside it, to get a skipped line next to a written one.
    ASSERT_TRUE(xmptest::exiftoolSidecar(in + u"/b.xmp"_qs, {u"-XMP-dc:Title=B"_qs}));
    auto result = testsupport::run(testsupport::cliPath(),
                                   {u"--storage"_qs, storage.path(), u"import-xmp"_qs, in});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Skipping empty parts drops the piece after the last line break, and sorting makes the check
    // independent of the order of the walk.
    QStringList lines = QString::fromUtf8(result.out).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{in + u"/a.xmp -> "_qs + storage.path() + u"/a.mp4"_qs,
                                  in + u"/b.xmp: skipped: no video"_qs}));
    result = testsupport::run(testsupport::cliPath(), {u"--storage"_qs, storage.path(),
                                                       u"import-xmp"_qs, in + u"/missing"_qs});
    // A missing input folder gives 2, which sets it apart from the 1 of a run in which a sidecar
    // failed.
    EXPECT_EQ(result.exitCode, 2);
}

} // namespace
