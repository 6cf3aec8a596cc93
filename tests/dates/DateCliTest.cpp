// clipharbor-cli change-date, copy and date-from-name on media made by ffmpeg, read back by
// exiftool and stat. Each test runs in three time zones: a typed date is local time, so the
// file's date text and its modification time both say what was typed.
#include "core/DateText.h"
#include "library/MediaImporter.h"
#include "platform/FileDates.h"
#include "platform/Workspace.h"
#include "platform/plist/PropertyList.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"
#include "tools/media/MediaDates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Gives every test its own temporary directory with two folders: clips are made in sources, the
// command writes to storage, and the checks read the copies there. The directory is a member, so
// it is removed along with the fixture.
class DateCli : public ::testing::Test {
protected:
    // A skip or a fatal failure in SetUp keeps the test body from running, so a machine without
    // one of the tools shows skipped tests, not failed ones.
    void SetUp() override {
        for (const char *tool : {"ffmpeg", "exiftool", "stat"})
            if (!testsupport::haveTool(QString::fromLatin1(tool)))
                GTEST_SKIP() << "needs " << tool;
        ASSERT_TRUE(dir.isValid());
        storage = QDir(dir.path()).filePath("storage");
        sources = QDir(dir.path()).filePath("sources");
        QDir().mkpath(storage);
        QDir().mkpath(sources);
    }
    QString source(const QString &name) const { return QDir(sources).filePath(name); }
    QString stored(const QString &name) const { return QDir(storage).filePath(name); }
    // Runs the command with its storage location pointed at the test's own folder. The tests rely
    // on three exit codes: 0 when every file went through, 1 when at least one was refused and
    // reported, 2 for a usage error.
    testsupport::RunResult cli(const QStringList &arguments) const {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{"--storage", storage} + arguments);
    }
    // A one-second clip, tone or song with the given metadata.
    QString make(const QString &name, const QStringList &metadata = {},
                 const QStringList &options = {}) const {
        // The path comes back even when the clip could not be made; the failed expectation then
        // marks the test.
        const QString path = source(name);
        EXPECT_TRUE(writertest::makeMedia(path, metadata, options)) << name.toStdString();
        return path;
    }
    // A key that is absent gives an empty string, and so does one whose JSON value is a number,
    // because QJsonValue::toString converts only strings. Values that may be numbers have to be
    // compared as QJsonValue.
    static QString tag(const QString &path, const char *key) {
        return writertest::exifTags(path).value(QLatin1String(key)).toString();
    }
    // The modification time as stat reads it, in seconds since the epoch.
    static qint64 statModified(const QString &path) {
        // Asking stat keeps this check independent of FileDates, which the commands under test may
        // use themselves. Output that is no number gives 0.
        const auto result = testsupport::run(QStringLiteral("stat"), {"-c", "%Y", path});
        return QString::fromLatin1(result.out).trimmed().toLongLong();
    }
    // Seconds since the epoch for a local date text, to compare with statModified. An unreadable
    // text fails the test and gives 0.
    static qint64 local(const char *text) {
        const auto date = DateText::read(QString::fromLatin1(text));
        EXPECT_TRUE(date.has_value()) << text;
        return date ? date->toSecsSinceEpoch() : 0;
    }
    // Compares the modification time in whole seconds and the creation date as text. The ASSERT
    // guards the dereference below it, but it leaves only this helper: the calling test goes on.
    static void expectFileDates(const QString &path, const char *text) {
        EXPECT_EQ(statModified(path), local(text)) << path.toStdString();
        const auto created = FileDates::creationDate(path);
        ASSERT_TRUE(created.has_value()) << path.toStdString();
        EXPECT_EQ(DateText::write(*created), QString::fromLatin1(text)) << path.toStdString();
    }

    QTemporaryDir dir;
    QString storage;
    QString sources;
};

TEST_F(DateCli, SetDateInStepsGoesIntoEachContainerOnly) {
    // Three containers, each with its own kind of date item: user data in MP4, an ID3 recording
    // date in MP3, a Vorbis comment in FLAC.
    make("a.mp4", {"title=My Clip", "artist=Someone"});
    make("b.mp3", {"title=Song", "artist=Art"});
    make("c.flac", {"title=Fl", "date=2019"});
    // The step is multiplied by the file's place in the argument list, so with 10 minutes the
    // three files get 12:00, 12:10 and 12:20.
    const auto run = cli({"change-date", "--set", "2021:06:01 12:00:00", "--step", "10", "--unit",
                          "minute", source("a.mp4"), source("b.mp3"), source("c.flac")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();

    EXPECT_EQ(tag(stored("a.mp4"), "UserData:DateTimeOriginal"), "2021:06:01 12:00:00");
    EXPECT_EQ(tag(stored("b.mp3"), "ID3v2_3:RecordingDates"), "2021:06:01 12:10:00");
    EXPECT_EQ(tag(stored("c.flac"), "Vorbis:Date"), "2021:06:01 12:20:00");
    expectFileDates(stored("a.mp4"), "2021:06:01 12:00:00");
    expectFileDates(stored("b.mp3"), "2021:06:01 12:10:00");
    expectFileDates(stored("c.flac"), "2021:06:01 12:20:00");
    // Every other field stays as each file had it.
    EXPECT_EQ(tag(stored("a.mp4"), "ItemList:Title"), "My Clip");
    EXPECT_EQ(tag(stored("a.mp4"), "ItemList:Artist"), "Someone");
    EXPECT_EQ(tag(stored("b.mp3"), "ID3v2_3:Title"), "Song");
    EXPECT_EQ(tag(stored("b.mp3"), "ID3v2_3:Artist"), "Art");
    EXPECT_EQ(tag(stored("c.flac"), "Vorbis:Title"), "Fl");
    // Equal stream hashes show that only metadata was rewritten and the picture and sound were
    // copied as they are.
    EXPECT_EQ(writertest::streamHashes(stored("a.mp4")), writertest::streamHashes(source("a.mp4")));
}

TEST_F(DateCli, ShiftReplacesTheDateItemWhereItIs) {
    // A QuickTime keys creation date with its zone, and a song dated only by its file.
    make("k.mov", {"com.apple.quicktime.creationdate=2020-01-31T08:00:00+0100", "title=Keep"},
         {"-movflags", "use_metadata_tags"});
    // Without a date item in the song, the shift starts from the file's creation date, which is
    // therefore set to a known value before the run.
    make("s.mp3", {"title=Song"});
    ASSERT_TRUE(
        FileDates::setCreationDate(source("s.mp3"), *DateText::read(u"2021:02:10 08:00:00"_qs)));
    const auto run = cli({"--json", "change-date", "--add", "--days", "45", "--hours", "1",
                          source("k.mov"), source("s.mp3")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // With --json the whole output is one array with an entry for each file.
    const QJsonArray lines = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(lines.size(), 2);

    // 07:00 UTC on 31 January, 45 days and an hour on: 08:00 UTC on 16 March, written with the
    // local offset of that moment.
    const QDateTime shifted = QDateTime::fromSecsSinceEpoch(
        QDateTime(QDate(2020, 3, 16), QTime(8, 0), Qt::UTC).toSecsSinceEpoch());
    const QJsonObject movie = writertest::exifTags(stored("k.mov"));
    EXPECT_EQ(movie.value("Keys:CreationDate").toString(), DateText::writeMoment(shifted));
    // The date must be replaced in the item that already holds it; a user data date beside it
    // would leave the movie with two.
    EXPECT_FALSE(movie.contains("UserData:DateTimeOriginal")) << "no second date item";
    EXPECT_EQ(movie.value("Keys:Title").toString(), "Keep");
    EXPECT_EQ(statModified(stored("k.mov")), shifted.toSecsSinceEpoch());
    // 2021:02:10 plus 45 days is 27 March, not the "24 March" of a 31-day month.
    EXPECT_EQ(tag(stored("s.mp3"), "ID3v2_3:RecordingDates"), "2021:03:27 09:00:00");
    expectFileDates(stored("s.mp3"), "2021:03:27 09:00:00");
}

TEST_F(DateCli, BadInputIsAUsageErrorAndWritesNothing) {
    make("a.mp4");
    // In turn: a date without a time, a day April does not have, an amount that is no number, two
    // modes at once, a step unit that is not taken, and an unknown copy direction.
    for (const QStringList &arguments :
         {QStringList{"change-date", "--set", "2021:06:01", source("a.mp4")},
          QStringList{"change-date", "--set", "2021:04:31 10:00:00", source("a.mp4")},
          QStringList{"change-date", "--add", "--days", "x", source("a.mp4")},
          QStringList{"change-date", "--add", "--set", "2021:06:01 10:00:00", source("a.mp4")},
          QStringList{"change-date", "--set", "2021:06:01 10:00:00", "--step", "1", "--unit", "day",
                      source("a.mp4")},
          QStringList{"copy", "title-to-nowhere", source("a.mp4")}}) {
        const auto run = cli(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
    }
    // Hidden files are listed too, so a temporary file with a leading dot that was left behind
    // would also be noticed.
    EXPECT_TRUE(QDir(storage).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DateCli, TitleBecomesOneSafeNameInTheStorage) {
    // This title would lead out of the storage folder if it were used as a path. The slash becomes
    // an underscore, so it stays one name, ".._escape".
    make("a.mp4", {"title=../escape"});
    make("b.mp4", {"title=Holiday"});
    make("c.mp4");
    ASSERT_TRUE(FileDates::setModificationDate(source("b.mp4"),
                                               *DateText::read(u"2018:03:04 05:06:07"_qs)));
    const auto run =
        cli({"copy", "title-to-name", source("a.mp4"), source("b.mp4"), source("c.mp4")});
    EXPECT_EQ(run.exitCode, 1) << "the untitled file is reported";
    EXPECT_TRUE(QFileInfo::exists(stored(".._escape.mp4")));
    // The storage folder lies directly in the temporary directory, so this is where
    // "../escape.mp4" would have ended up.
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath("escape.mp4")));
    EXPECT_TRUE(QFileInfo::exists(stored("Holiday.mp4")));
    // Only the name changes: the copy keeps the source's modification time and, as the hashes
    // show, its bytes.
    EXPECT_EQ(statModified(stored("Holiday.mp4")), local("2018:03:04 05:06:07"));
    EXPECT_EQ(testsupport::fileHash(stored("Holiday.mp4")), testsupport::fileHash(source("b.mp4")));
    EXPECT_TRUE(QString::fromUtf8(run.out).contains("c.mp4 failed: it has no title"))
        << run.out.toStdString();
    // Hidden has to be in the filter, as ".._escape.mp4" begins with a dot and would otherwise not
    // be counted. The untitled file adds nothing, not even a partial copy.
    EXPECT_EQ(QDir(storage).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(DateCli, FileNameBecomesTheTitle) {
    make("clip one.mp4", {"title=Old", "artist=Kept"});
    make("tune.mp3", {"title=Old", "artist=Kept"});
    const auto run = cli({"copy", "name-to-title", source("clip one.mp4"), source("tune.mp3")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    // The title is the file name without its extension, blanks included. It replaces the old title
    // and leaves the artist alone.
    EXPECT_EQ(tag(stored("clip one.mp4"), "ItemList:Title"), "clip one");
    EXPECT_EQ(tag(stored("clip one.mp4"), "ItemList:Artist"), "Kept");
    EXPECT_EQ(tag(stored("tune.mp3"), "ID3v2_3:Title"), "tune");
    EXPECT_EQ(tag(stored("tune.mp3"), "ID3v2_3:Artist"), "Kept");
}

TEST_F(DateCli, DatesMoveBetweenCameraAndFile) {
    make("k.mov", {"com.apple.quicktime.creationdate=2019-05-06T07:08:09Z"},
         {"-movflags", "use_metadata_tags"});
    make("plain.mp4");
    ASSERT_TRUE(FileDates::setCreationDate(source("plain.mp4"),
                                           *DateText::read(u"2017:08:09 10:11:12"_qs)));
    // Camera date to file dates: the bytes are the source's, the dates the camera's.
    auto run = cli({"copy", "camera-date-to-file-dates", source("k.mov"), source("plain.mp4")});
    EXPECT_EQ(run.exitCode, 1) << "the file without a camera date is reported";
    EXPECT_EQ(testsupport::fileHash(stored("k.mov")), testsupport::fileHash(source("k.mov")));
    // The camera's clock reading is taken as it stands: 07:08:09Z becomes 07:08:09 local time in
    // each zone, not the converted moment. A shift, by contrast, works from the moment the zoned
    // key names.
    expectFileDates(stored("k.mov"), "2019:05:06 07:08:09");
    EXPECT_FALSE(QFileInfo::exists(stored("plain.mp4")));
    EXPECT_TRUE(QString::fromUtf8(run.out).contains("no camera date")) << run.out.toStdString();

    // Creation date to camera date: the date item says the creation date, the file dates stay.
    const qint64 sourceModified = statModified(source("plain.mp4"));
    // The first run refused plain.mp4, so the storage holds no earlier copy of it that could stand
    // in for this one.
    run = cli({"copy", "created-date-to-camera-date", source("plain.mp4")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_EQ(tag(stored("plain.mp4"), "UserData:DateTimeOriginal"), "2017:08:09 10:11:12");
    EXPECT_EQ(statModified(stored("plain.mp4")), sourceModified);
}

TEST_F(DateCli, FileNamesDateTheirCopies) {
    make("VID_20190506_101112.mp4", {"title=T"});
    make("2019 0506.mp3");
    make("holiday.mp4");
    // The dry run prints a line for each file in argument order: name, the part of the name read
    // as a date, and the date or the reason there is none, parted by tabs. A name with only a day
    // gets midnight, as "2019 0506" shows.
    const auto dry = cli({"date-from-name", "--dry-run", source("VID_20190506_101112.mp4"),
                          source("2019 0506.mp3"), source("holiday.mp4")});
    // One name without a date is enough for exit code 1, even though the other two were read.
    EXPECT_EQ(dry.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(dry.out).split('\n', Qt::SkipEmptyParts),
              (QStringList{"VID_20190506_101112.mp4\t20190506_101112\t2019:05:06 10:11:12",
                           "2019 0506.mp3\t2019 0506\t2019:05:06 00:00:00",
                           "holiday.mp4\t\tno date in file name"}));
    EXPECT_TRUE(QDir(storage).entryList(QDir::Files).isEmpty()) << "a dry run writes nothing";

    const auto run = cli({"date-from-name", source("VID_20190506_101112.mp4"),
                          source("2019 0506.mp3"), source("holiday.mp4")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(tag(stored("VID_20190506_101112.mp4"), "UserData:DateTimeOriginal"),
              "2019:05:06 10:11:12");
    EXPECT_EQ(tag(stored("VID_20190506_101112.mp4"), "ItemList:Title"), "T");
    expectFileDates(stored("VID_20190506_101112.mp4"), "2019:05:06 10:11:12");
    EXPECT_EQ(tag(stored("2019 0506.mp3"), "ID3v2_3:RecordingDates"), "2019:05:06 00:00:00");
    // An undated file is reported and not copied, while the files before it are still written.
    EXPECT_FALSE(QFileInfo::exists(stored("holiday.mp4")));
    EXPECT_TRUE(QString::fromUtf8(run.out).contains("holiday.mp4 failed: no date in file name"))
        << run.out.toStdString();
}

TEST_F(DateCli, AfterAFolderImportTheCopiesKeepItsStructure) {
    // The folder sources/A/Trip was imported (its parent is the import path); sources/AB was not.
    QDir().mkpath(source("A/Trip"));
    QDir().mkpath(source("AB"));
    const QString inTrip = make("A/Trip/VID_20190506_101112.mp4");
    const QString beside = make("AB/VID_20200102_030405.mp4");
    const QString undated = make("A/Trip/clip.mp4");
    // The tool is called in this process rather than through cli(), so that the import folder can
    // be set on the writer context directly.
    tools::MediaBatch batch;
    for (const QString &path : {inTrip, beside, undated})
        batch.items << library::importMediaFile(path, library::ImportSource::FolderScan);
    // Rows are indexes into batch.items, so all three files are selected.
    batch.selectedRows = {0, 1, 2};
    batch.context =
        writers::WriterContext::standard(storage, std::make_shared<RecordingWorkspace>());
    batch.context.workspace = std::make_shared<RecordingWorkspace>();
    batch.context.folderImported = true;
    // What lies below this folder is kept under the storage location: sources/A/Trip/x becomes
    // Trip/x.
    batch.context.importParent = source("A");
    // The count covers the undated clip as well, so it is not the number of files written; the
    // report tells which ones failed.
    EXPECT_EQ(tools::setDatesFromFileNames(batch), 3);
    // The exporter may still be writing when the call returns. Without this wait the report could
    // lack lines and the copies might not be there yet.
    batch.context.exporter->waitForAll();
    const auto lines = batch.context.report->lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(tag(stored("Trip/VID_20190506_101112.mp4"), "UserData:DateTimeOriginal"),
              "2019:05:06 10:11:12");
    // "sources/AB" only begins like "sources/A": its file goes into the storage location itself.
    EXPECT_EQ(tag(stored("VID_20200102_030405.mp4"), "UserData:DateTimeOriginal"),
              "2020:01:02 03:04:05");
    EXPECT_FALSE(QFileInfo::exists(stored("Trip/clip.mp4")));
    int failed = 0;
    for (const auto &line : lines)
        failed += line.failed ? 1 : 0;
    // The one failure is clip.mp4, whose name holds no date.
    EXPECT_EQ(failed, 1);
}

TEST_F(DateCli, AFileWhoseDateDoesNotReadIsSkippedNotWrittenUnshifted) {
    make("odd.mov", {"com.apple.quicktime.creationdate=sometime in spring"},
         {"-movflags", "use_metadata_tags"});
    // A date item that is there but unreadable stops the shift. The file's creation date is used
    // only when there is no date item, as for the song in ShiftReplacesTheDateItemWhereItIs.
    const auto run = cli({"change-date", "--add", "--days", "1", source("odd.mov")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(run.out).contains("does not read as a date"))
        << run.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(stored("odd.mov")));
}

TEST_F(DateCli, ASetDateIsOneMomentInEveryDateItemAndTheFileDates) {
    // A phone clip's zoned key and user data date, and a clip without any date item.
    make("k.mov", {"com.apple.quicktime.creationdate=2020-01-31T08:00:00+0100", "date=2020-01-31"},
         {"-movflags", "use_metadata_tags"});
    make("plain.mp4");
    const QString typed = u"2021:06:01 12:00:00"_qs;
    const auto run = cli({"change-date", "--set", typed, source("k.mov"), source("plain.mp4")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QDateTime moment = *DateText::read(typed);
    // The key carries an offset, so it is compared with writeMoment: the +0100 it had gives way to
    // the local offset at the new moment. The user data item below holds plain local text and is
    // compared with the typed text itself.
    const QJsonObject movie = writertest::exifTags(stored("k.mov"));
    EXPECT_EQ(movie.value("Keys:CreationDate").toString(), DateText::writeMoment(moment));
    EXPECT_EQ(statModified(stored("k.mov")), moment.toSecsSinceEpoch());
    EXPECT_EQ(tag(stored("plain.mp4"), "UserData:DateTimeOriginal"), typed);
    EXPECT_EQ(statModified(stored("plain.mp4")), moment.toSecsSinceEpoch());
}

TEST_F(DateCli, AShiftKeepsTheFormOfTheDateItem) {
    // A bare year in one file and a bare day in the others: the result must be as precise as the
    // source and gain no invented month or time.
    make("year.m4a", {"date=2018"});
    make("day.ogg", {"DATE=2019-04-05"});
    make("day.flac", {"DATE=2019-04-05"});
    const auto run = cli({"change-date", "--add", "--years", "1", source("year.m4a"),
                          source("day.ogg"), source("day.flac")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // exiftool gives a bare year as a JSON number, for which tag() would return an empty string,
    // so the value is compared as a QJsonValue.
    EXPECT_EQ(writertest::exifTags(stored("year.m4a")).value("ItemList:ContentCreateDate"),
              QJsonValue(2019));
    EXPECT_EQ(tag(stored("day.ogg"), "Vorbis:Date"), "2020-04-05");
    EXPECT_EQ(tag(stored("day.flac"), "Vorbis:Date"), "2020-04-05");

    // A year cannot take a day, nor a day an hour: those files are reported and not written.
    QDir(storage).removeRecursively();
    // The copies of the first run are cleared away so that the empty listing at the end speaks for
    // the refused runs alone.
    QDir().mkpath(storage);
    struct Refusal {
        const char *file;
        const char *amount;
        const char *reason;
    };
    constexpr Refusal kRefusals[] = {
        {"year.m4a", "--days", "is a year"},
        {"day.ogg", "--hours", "is a day"},
    };
    // One day added to 2018 has no form as a year, and one hour added to 2019-04-05 has none as a
    // day. The reason in the output has to name the form that stood in the way.
    for (const Refusal &r : kRefusals) {
        const auto refused =
            cli({"change-date", "--add", r.amount, "1", source(QString::fromLatin1(r.file))});
        EXPECT_EQ(refused.exitCode, 1) << r.file;
        EXPECT_TRUE(QString::fromUtf8(refused.out).contains(QLatin1String(r.reason)))
            << refused.out.toStdString();
    }
    EXPECT_TRUE(QDir(storage).entryList(QDir::Files).isEmpty());
}

TEST_F(DateCli, AnAmountPastTheFourDigitYearsIsRefused) {
    make("a.mp4");
    // 9000 years already pass 9999 from any date after the year 1000, so the limit has to be the
    // four-digit year and not just an arithmetic overflow. The amounts in the hundreds of millions
    // must be refused with the same message.
    for (const char *years : {"292000000", "293000000", "9000"}) {
        const auto run = cli({"change-date", "--add", "--years", years, source("a.mp4")});
        EXPECT_EQ(run.exitCode, 1) << years;
        EXPECT_TRUE(QString::fromUtf8(run.out).contains("outside the years")) << years;
    }
    EXPECT_TRUE(QDir(storage).entryList(QDir::Files).isEmpty());
}

TEST_F(DateCli, NamesInTheSkippedHourFollowTheTypedDateRule) {
    // Both name forms give what the same time typed gives: in New York the skipped 02:30 is 03:30.
    const auto typed = DateText::read(u"2021:03:14 02:30:00"_qs);
    ASSERT_TRUE(typed.has_value());
    // Neither clip is made: a dry run works from the name alone, so the files need not exist.
    const auto dry =
        cli({"date-from-name", "--dry-run", "2021-03-14 02-30-00.mp4", "VID_20210314_023000.mp4"});
    EXPECT_EQ(dry.exitCode, 0) << dry.out.toStdString();
    // The date is the last column of a dry-run line, so comparing the end of the line is enough.
    for (const QString &line : QString::fromUtf8(dry.out).split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.endsWith(DateText::write(*typed))) << line.toStdString();
}

TEST_F(DateCli, AFolderStandsForItsMediaFiles) {
    QDir().mkpath(source("trip/day 1"));
    QDir().mkpath(source("nothing"));
    make("trip/a.mp4");
    make("trip/day 1/b.mp3");
    // Folders are searched through their subfolders, and the copies land side by side in the
    // storage: "trip/day 1/b.mp3" becomes b.mp3, as no import folder is recorded here. An empty
    // folder is reported under its own path and does not hold up the other one.
    const auto run = cli({"copy", "name-to-title", source("trip"), source("nothing")});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    EXPECT_EQ(tag(stored("a.mp4"), "ItemList:Title"), "a");
    EXPECT_EQ(tag(stored("b.mp3"), "ID3v2_3:Title"), "b");
    EXPECT_TRUE(QString::fromUtf8(run.out).contains(
        source("nothing") + u" failed: a folder without audio or video files"_qs))
        << run.out.toStdString();
}

TEST_F(DateCli, ATypedDateIsReadWithoutTheBlanksAroundIt) {
    make("a.mp4");
    make("b.mp4");
    const QString typed = u"2021:06:01 12:00:00"_qs;
    // The blanks are part of a single argument, so it is the command and not a shell that has to
    // take them off.
    auto run = cli({"change-date", "--set", u" "_qs + typed + u" "_qs, source("a.mp4")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    expectFileDates(stored("a.mp4"), "2021:06:01 12:00:00");
    // The same rule holds for the date given to save, which sets both file dates from it.
    run = cli({"save", "--title", "T", "--created-date", u" "_qs + typed, source("b.mp4")});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    expectFileDates(stored("b.mp4"), "2021:06:01 12:00:00");
}

// Every command that gives a video a new date gives it one moment: the zoned key names it with
// the local offset, and the file dates are the same moment.
TEST_F(DateCli, EveryDateCommandWritesOneMoment) {
    const QString typed = u"2021:06:01 12:00:00"_qs;
    const QDateTime moment = *DateText::read(typed);
    const QString list = QDir(dir.path()).filePath(u"list.plist"_qs);
    // The list is keyed by the clip's name without its extension; its camera date is the typed
    // text, so reloading must lead to the same moment as the other commands.
    ASSERT_TRUE(plist::writeXmlFile(
        list, QVariantMap{{u"VID_20210601_120000"_qs, QVariantMap{{u"Camera Date"_qs, typed}}}}));
    struct Case {
        const char *what;
        QStringList arguments; // the clip's path follows
        bool fileDates;        // the command sets the file dates as well
    };
    // All four sources name the same time: the typed date, the clip's name, the creation date set
    // in the loop and the list entry. One expected moment therefore serves every case.
    const Case kCases[] = {
        {"set", {"change-date", "--set", typed}, true},
        {"from the name", {"date-from-name"}, true},
        {"from the creation date", {"copy", "created-date-to-camera-date"}, false},
        {"reloaded", {"reload-metadata", list}, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        // Each pass writes a copy of the same name, so the storage is emptied first; a copy from
        // the case before could otherwise pass for the new one.
        QDir(storage).removeRecursively();
        QDir().mkpath(storage);
        // The clip starts with another date and the offset +0100, so a command that left the key
        // alone would fail the check.
        const QString clip = make("VID_20210601_120000.mov",
                                  {"com.apple.quicktime.creationdate=2020-01-31T08:00:00+0100"},
                                  {"-movflags", "use_metadata_tags"});
        // Set for every case, though it is the date source only of the copy command.
        ASSERT_TRUE(FileDates::setCreationDate(clip, moment));
        const auto run = cli(c.arguments + QStringList{clip});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        const QString copy = stored("VID_20210601_120000.mov");
        EXPECT_EQ(tag(copy, "Keys:CreationDate"), DateText::writeMoment(moment));
        if (c.fileDates)
            EXPECT_EQ(statModified(copy), moment.toSecsSinceEpoch());
    }
}

// Hours are elapsed time from the item's own moment: on the New York autumn night one and two
// hours after 00:30 -04:00 are the two 01:30s, and every zone writes the moment it reached.
TEST_F(DateCli, HoursShiftTheItemsMomentByElapsedTime) {
    // 04:30 UTC is the 00:30 -04:00 of the clip. Going through seconds since the epoch turns the
    // UTC value into a local QDateTime, so writeMoment uses the offset of the zone the test runs
    // in.
    const QDateTime base = QDateTime::fromSecsSinceEpoch(
        QDateTime(QDate(2021, 11, 7), QTime(4, 30), Qt::UTC).toSecsSinceEpoch());
    // New York leaves summer time at 06:00 UTC that night. One hour on is 05:30 UTC, 01:30 -04:00;
    // two hours on is 06:30 UTC, 01:30 -05:00. Only the offset tells the two apart.
    for (const int hours : {1, 2}) {
        SCOPED_TRACE(hours);
        QDir(storage).removeRecursively();
        QDir().mkpath(storage);
        make("night.mov", {"com.apple.quicktime.creationdate=2021-11-07T00:30:00-0400"},
             {"-movflags", "use_metadata_tags"});
        const auto run =
            cli({"change-date", "--add", "--hours", QString::number(hours), source("night.mov")});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        // addSecs counts elapsed seconds and not clock readings, so the expected value is right in
        // zones with and without a change that night.
        const QDateTime reached = base.addSecs(hours * 3600);
        EXPECT_EQ(tag(stored("night.mov"), "Keys:CreationDate"), DateText::writeMoment(reached));
        EXPECT_EQ(statModified(stored("night.mov")), reached.toSecsSinceEpoch());
    }
}

} // namespace
