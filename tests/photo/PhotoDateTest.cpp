// clipharbor-cli photo-date, photo-edit and photo-copy, and the texts the date window opens with,
// against exiftool and the file dates, in UTC and in Tokyo: what was asked changed, every other
// tag equal, the picture data equal, the sources unchanged, bad values refused with nothing
// written.
#include "core/DateText.h"
#include "photo/PhotoDates.h"
#include "platform/FileDates.h"
#include "tests/photo/PhotoFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>

namespace {

using namespace photofixtures;

// Runs the command line tool on made photos and compares source and output by tags, picture data,
// file hash and file dates. Most tests go from makePhoto() through cli() to output() and
// changedTags(). The loops repeat the cases in two zones because camera dates carry no zone while
// file dates are points in time: mixing up local time and UTC goes unnoticed in UTC but shifts a
// date by nine hours in Tokyo.
constexpr const char *kZones[] = {"UTC", "Asia/Tokyo"};

// The tags a write may leave different without being asked: the file system's, exiftool's own,
// the values exiftool derives from others, and the XMP packet's writer.
bool bookkeeping(const QString &key) {
    // A tag not named here counts as a change. The offsets are matched by their ending because the
    // group in front of the colon can differ.
    return key == u"SourceFile" || key.startsWith(u"System:") || key.startsWith(u"File:") ||
           key.startsWith(u"ExifTool:") || key.startsWith(u"Composite:") ||
           key == u"XMP-x:XMPToolkit" || // the name of the program that wrote the XMP packet
           // where a TIFF's picture data lies (the data itself is compared by its hash)
           key.endsWith(u":StripOffsets") || key.endsWith(u":TileOffsets");
}

// The tags of `after` that differ from `before` (added, removed or changed), bookkeeping aside.
std::map<std::string, std::string> changedTags(const QJsonObject &before,
                                               const QJsonObject &after) {
    std::map<std::string, std::string> changed;
    // Keys from both sides, so added and removed tags are found too. Shared keys appear twice in
    // the sum, hence the removal of duplicates.
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString &key : keys) {
        // An absent key gives an undefined value, which differs from any value present, so
        // additions and removals pass through the same comparison.
        if (bookkeeping(key) || before.value(key) == after.value(key))
            continue;
        const QJsonValue v = after.value(key);
        // Lists are joined by a bar, so the keywords sea, sky and sun read "sea|sky|sun". A tag
        // that is gone gets a marker, which keeps it distinct from one that is now empty.
        changed[key.toStdString()] = (v.isUndefined() ? QStringLiteral("<removed>")
                                      : v.isArray()   ? v.toVariant().toStringList().join(u'|')
                                                      : v.toVariant().toString())
                                         .toStdString();
    }
    return changed;
}

// The file's modification time as stat(2) reports it, in seconds.
qint64 statModified(const QString &path) {
    // The word struct is needed because stat is also the name of the function called next.
    struct stat info {};
    // The -1 of a failed call can't equal the dates expected here, which lie in 2018 or later, so
    // a missing file fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.st_mtim.tv_sec);
}

// A date text read in the process's zone, in seconds since the epoch.
qint64 localSeconds(const char *text) {
    // The text must be a readable date, as the result is dereferenced unchecked. Call it inside
    // the scope of the time zone under test: the same text is nine hours earlier in Tokyo than in
    // UTC.
    return DateText::read(QString::fromLatin1(text))->toSecsSinceEpoch();
}

// Gives each test its own temporary directory, with sources directly in it and the tool's output
// in a subdirectory, so both can have the same file name.
class PhotoDates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QString why;
        // Skipping in SetUp also skips the test body, so the tests may take JPEG as available and
        // ask canMake() only for other formats.
        if (!canMake(QStringLiteral("jpg"), &why))
            GTEST_SKIP() << why.toStdString();
        // Only the path is set. The directory is not created here, so a refused command can be
        // shown to leave nothing behind.
        storage = dir.filePath(QStringLiteral("out"));
    }
    // A photo with camera dates, an XMP copy of the original date, a make and a lens make, and
    // file dates of its own; `extension` says the format.
    QString makePhoto(const QString &name, bool withDates = true) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(makePicture(path));
        // The lens make and model are there so that an edit of the camera's make and model can be
        // seen to leave them alone.
        QStringList tags = {QStringLiteral("-Make=Acme"), QStringLiteral("-Model=Box"),
                            QStringLiteral("-LensMake=Sigma"), QStringLiteral("-LensModel=Art"),
                            QStringLiteral("-Artist=Someone")};
        // The digitized date is one second after the original, so a command that mixes the two up
        // gives a visibly wrong value.
        if (withDates)
            tags << QStringLiteral("-DateTimeOriginal=2019:05:06 07:08:09")
                 << QStringLiteral("-CreateDate=2019:05:06 07:08:10")
                 << QStringLiteral("-XMP-exif:DateTimeOriginal=2019:05:06 07:08:09");
        // IPTC tags go only into JPEG files; the keyword and object name are the old values that
        // edits replace or remove.
        if (name.endsWith(u".jpg"))
            tags << QStringLiteral("-Keywords=old") << QStringLiteral("-ObjectName=Before");
        EXPECT_TRUE(exiftoolWrite(path, tags));
        // The file dates come last because writing tags changes the file and with it the
        // modification date. Created at 9:00 and modified at 17:00 differ, so a test can tell
        // which of them was used. Both are read in the current zone.
        EXPECT_TRUE(FileDates::setCreationDate(path, *DateText::read(u"2018:01:01 09:00:00"_qs)));
        EXPECT_TRUE(
            FileDates::setModificationDate(path, *DateText::read(u"2018:01:01 17:00:00"_qs)));
        return path;
    }
    // Puts the storage option in front of the arguments, so each run writes into this test's own
    // directory.
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{QStringLiteral("--storage"), storage} + arguments);
    }
    // An output keeps its source's file name, so sources in one test need different names or their
    // outputs must be removed in between.
    QString output(const QString &source) const {
        return QDir(storage).filePath(QFileInfo(source).fileName());
    }
    // Hidden files are listed too, so a temporary file left behind would show. A directory that
    // doesn't exist gives an empty list.
    QStringList written() const {
        return QDir(storage).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
    QString storage;
};

struct DateCase {
    const char *name;
    const char *extension;
    QStringList options;
    // Compared as a whole with changedTags(), so a tag that changes without being listed fails as
    // surely as a listed one that doesn't.
    std::map<std::string, std::string> expectedTags; // exiftool keys that must change, and to what
    const char *created;                             // the output's file dates
    const char *modified;
};

TEST_F(PhotoDates, DateCommandChangesTheCameraOrFileDatesAndNothingElse) {
    // CreateDate follows the digitized date, one second later; the other three follow the
    // original. makePhoto() writes no ModifyDate, so that one may appear as an added tag.
    const std::map<std::string, std::string> cameraDates = {
        {"ExifIFD:DateTimeOriginal", "2020:01:02 03:04:05"},
        {"ExifIFD:CreateDate", "2020:01:02 03:04:06"},
        {"IFD0:ModifyDate", "2020:01:02 03:04:05"},
        {"XMP-exif:DateTimeOriginal", "2020:01:02 03:04:05"},
    };
    // One date in dash form and one in colon form: both are accepted, and the tags hold the colon
    // form either way.
    const QStringList bothDates = {u"--original"_qs, u"2020-01-02 03:04:05"_qs, u"--digitized"_qs,
                                   u"2020:01:02 03:04:06"_qs};
    // When camera dates are written, both file dates become the original date. With
    // --file-dates-only the created date takes the original, 03:04:05, the modified date takes the
    // digitized one, 03:04:06, and no tag changes.
    const DateCase cases[] = {
        {"jpeg, dash-form original", "jpg", bothDates, cameraDates, "2020:01:02 03:04:05",
         "2020:01:02 03:04:05"},
        {"tiff", "tif", bothDates, cameraDates, "2020:01:02 03:04:05", "2020:01:02 03:04:05"},
        {"png", "png", bothDates, cameraDates, "2020:01:02 03:04:05", "2020:01:02 03:04:05"},
        {"digitized defaults to the original",
         "jpg",
         {u"--original"_qs, u"2020:01:02 03:04:05"_qs},
         {{"ExifIFD:DateTimeOriginal", "2020:01:02 03:04:05"},
          {"ExifIFD:CreateDate", "2020:01:02 03:04:05"},
          {"IFD0:ModifyDate", "2020:01:02 03:04:05"},
          {"XMP-exif:DateTimeOriginal", "2020:01:02 03:04:05"}},
         "2020:01:02 03:04:05",
         "2020:01:02 03:04:05"},
        {"file dates only",
         "jpg",
         bothDates + QStringList{u"--file-dates-only"_qs},
         {},
         "2020:01:02 03:04:05",
         "2020:01:02 03:04:06"},
    };
    int index = 0;
    for (const char *zone : kZones) {
        // Set before makePhoto() and localSeconds(), as both read their date texts in the zone in
        // force at that moment.
        testsupport::ScopedTimeZone timeZone(zone);
        for (const DateCase &c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.name);
            QString why;
            if (!canMake(QString::fromLatin1(c.extension), &why))
                continue;
            // The counter runs on across the zones, so a name is not used twice.
            const QString source =
                makePhoto(QStringLiteral("case%1.%2").arg(++index).arg(c.extension));
            // Taken before the command runs; hash and tags are the state that source and output
            // are measured against.
            const QByteArray sourceBytes = testsupport::fileHash(source);
            const QJsonObject before = exiftoolRead(source);
            const auto r = cli(QStringList{u"photo-date"_qs} + c.options + QStringList{source});
            ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
            const QString out = output(source);
            ASSERT_TRUE(QFileInfo::exists(out));
            EXPECT_EQ(changedTags(before, exiftoolRead(out)), c.expectedTags);
            EXPECT_EQ(pictureDataHash(out), pictureDataHash(source));
            EXPECT_EQ(testsupport::fileHash(source), sourceBytes);
            // With no tag to change, the output must be the source byte for byte. This is stricter
            // than the tag comparison, which passes over the bookkeeping tags.
            if (c.expectedTags.empty()) {
                EXPECT_EQ(testsupport::fileHash(out), sourceBytes);
            }
            EXPECT_EQ(statModified(out), localSeconds(c.modified));
            EXPECT_EQ(FileDates::creationDate(out)->toSecsSinceEpoch(), localSeconds(c.created));
            // The source keeps its own file dates.
            EXPECT_EQ(statModified(source), localSeconds("2018:01:01 17:00:00"));
            QFile::remove(out);
        }
    }
}

TEST_F(PhotoDates, TheXmpCopiesOfTheDatesFollowAndNoneIsAdded) {
    const QString source = makePhoto(QStringLiteral("xmp.jpg"));
    // The copies get different seconds, 9, 10 and 11, and two of them follow the original while
    // two follow the digitized date, so a wrong pairing shows in the result.
    ASSERT_TRUE(exiftoolWrite(source, {u"-XMP-exif:DateTimeDigitized=2019:05:06 07:08:10"_qs,
                                       u"-XMP-xmp:CreateDate=2019:05:06 07:08:10"_qs,
                                       u"-XMP-xmp:ModifyDate=2019:05:06 07:08:11"_qs,
                                       u"-XMP-photoshop:DateCreated=2019:05:06 07:08:09"_qs}));
    const QString bare = makePhoto(QStringLiteral("bare.jpg"));
    // Removes the XMP that makePhoto() wrote, leaving a photo with Exif dates only.
    ASSERT_TRUE(exiftoolWrite(bare, {u"-XMP:all="_qs}));
    // Read after the extra writes above, so that these don't count as changes made by the command.
    const QJsonObject before = exiftoolRead(source), bareBefore = exiftoolRead(bare);
    // Both photos go through a single run, so a packet found in the first must not lead to one in
    // the second.
    const auto r = cli({u"photo-date"_qs, u"--original"_qs, u"2020:01:02 03:04:05"_qs,
                        u"--digitized"_qs, u"2020:01:02 03:04:06"_qs, source, bare});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    const std::map<std::string, std::string> exif = {
        {"ExifIFD:DateTimeOriginal", "2020:01:02 03:04:05"},
        {"ExifIFD:CreateDate", "2020:01:02 03:04:06"},
        {"IFD0:ModifyDate", "2020:01:02 03:04:05"},
    };
    std::map<std::string, std::string> withXmp = exif;
    // The digitized date goes to DateTimeDigitized and xmp:CreateDate, the original to the other
    // three, xmp:ModifyDate among them.
    withXmp.insert({{"XMP-exif:DateTimeOriginal", "2020:01:02 03:04:05"},
                    {"XMP-exif:DateTimeDigitized", "2020:01:02 03:04:06"},
                    {"XMP-xmp:CreateDate", "2020:01:02 03:04:06"},
                    {"XMP-xmp:ModifyDate", "2020:01:02 03:04:05"},
                    {"XMP-photoshop:DateCreated", "2020:01:02 03:04:05"}});
    EXPECT_EQ(changedTags(before, exiftoolRead(output(source))), withXmp);
    // Only the Exif changes are expected here: any XMP date created for the bare photo would be an
    // extra entry and fail.
    EXPECT_EQ(changedTags(bareBefore, exiftoolRead(output(bare))), exif);
}

TEST_F(PhotoDates, BadDatesAreRefusedWithNothingWritten) {
    const QString source = makePhoto(QStringLiteral("photo.jpg"));
    const QByteArray sourceBytes = testsupport::fileHash(source);
    // Covers a day that doesn't exist, a bad second date after a good first one, a date without a
    // time, a digitized date without an original, an unknown option or copy, and an edit with no
    // field. Where --original has no value, the source path added below comes right after it.
    const QStringList bad[] = {
        {u"photo-date"_qs, u"--original"_qs, u"2020:02:31 03:04:05"_qs},
        {u"photo-date"_qs, u"--original"_qs, u"2020:01:02 03:04:05"_qs, u"--digitized"_qs,
         u"yesterday"_qs},
        {u"photo-date"_qs, u"--original"_qs, u"2021:06:01"_qs, u"--file-dates-only"_qs},
        {u"photo-date"_qs, u"--digitized"_qs, u"2020:01:02 03:04:05"_qs},
        {u"photo-date"_qs, u"--original"_qs},
        {u"photo-edit"_qs, u"--camera-date"_qs, u"2020-13-01 00:00:00"_qs},
        {u"photo-edit"_qs, u"--title"_qs, u"x"_qs, u"--lens"_qs, u"y"_qs},
        {u"photo-edit"_qs},
        {u"photo-copy"_qs, u"--copy"_qs, u"sideways"_qs},
    };
    for (const QStringList &arguments : bad) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto r = cli(arguments + QStringList{source});
        // Exit code 2 stands for arguments that were refused, as against 1, which a later test
        // expects when a photo itself fails.
        EXPECT_EQ(r.exitCode, 2) << r.out.toStdString() << r.err.toStdString();
        // Checked after each run, so a stray file is reported with the arguments that caused it.
        EXPECT_TRUE(written().isEmpty()) << written().join(u' ').toStdString();
    }
    EXPECT_EQ(testsupport::fileHash(source), sourceBytes);
}

struct EditCase {
    const char *name;
    QStringList options;
    std::map<std::string, std::string> expectedTags;
    const char *modified; // nullptr: the source's dates
};

TEST_F(PhotoDates, EditWritesOnlyTheGivenFields) {
    // The keywords text "sea, sky,,sun " is split at commas, trimmed and freed of its empty part,
    // and the result replaces the old keyword. An empty title removes the tag instead of storing
    // an empty one. The camera date sets both Exif dates and the existing XMP copy but, unlike
    // photo-date, leaves ModifyDate alone.
    const EditCase cases[] = {
        {"title", {u"--title"_qs, u"After"_qs}, {{"IPTC:ObjectName", "After"}}, nullptr},
        {"keywords split at commas",
         {u"--keywords"_qs, u"sea, sky,,sun "_qs},
         {{"IPTC:Keywords", "sea|sky|sun"}},
         nullptr},
        {"make and model keep the lens tags",
         {u"--make"_qs, u"Nikon"_qs, u"--model"_qs, u"Z6"_qs},
         {{"IFD0:Make", "Nikon"}, {"IFD0:Model", "Z6"}},
         nullptr},
        {"an emptied title is removed",
         {u"--title"_qs, u""_qs},
         {{"IPTC:ObjectName", "<removed>"}},
         nullptr},
        {"description, copyright and comments",
         {u"--description"_qs, u"A view"_qs, u"--copyright"_qs, u"(c) Me"_qs, u"--comments"_qs,
          u"nice"_qs},
         {{"IFD0:ImageDescription", "A view"},
          {"IFD0:Copyright", "(c) Me"},
          {"ExifIFD:UserComment", "nice"}},
         nullptr},
        {"camera date",
         {u"--camera-date"_qs, u"2021-03-04 05:06:07"_qs},
         {{"ExifIFD:DateTimeOriginal", "2021:03:04 05:06:07"},
          {"ExifIFD:CreateDate", "2021:03:04 05:06:07"},
          {"XMP-exif:DateTimeOriginal", "2021:03:04 05:06:07"}},
         "2021:03:04 05:06:07"},
    };
    int index = 0;
    for (const char *zone : kZones) {
        testsupport::ScopedTimeZone timeZone(zone);
        for (const EditCase &c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.name);
            const QString source = makePhoto(QStringLiteral("edit%1.jpg").arg(++index));
            const QByteArray sourceBytes = testsupport::fileHash(source);
            const QJsonObject before = exiftoolRead(source);
            const auto r = cli(QStringList{u"photo-edit"_qs} + c.options + QStringList{source});
            ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
            const QString out = output(source);
            EXPECT_EQ(changedTags(before, exiftoolRead(out)), c.expectedTags);
            EXPECT_EQ(pictureDataHash(out), pictureDataHash(source));
            EXPECT_EQ(testsupport::fileHash(source), sourceBytes);
            // Without a date of its own, an edit must give the output the source's modification
            // date, not the time of writing. Only the camera date case moves it.
            EXPECT_EQ(statModified(out),
                      localSeconds(c.modified ? c.modified : "2018:01:01 17:00:00"));
            QFile::remove(out);
        }
    }
}

struct CopyCase {
    const char *copy;
    // Whether makePhoto() writes camera dates; without them the command has to find another date
    // to use.
    bool withDates;
    std::map<std::string, std::string> expectedTags;
    const char *created;
    const char *modified;
};

TEST_F(PhotoDates, CopiesMoveOneDateOrTheNameIntoAnotherPlace) {
    // Without camera dates, the created date takes their place: the second case moves the modified
    // date from 17:00 to 9:00. Copying the created date into the camera dates also sets ModifyDate
    // and the XMP copy, yet leaves both file dates as they were.
    const CopyCase cases[] = {
        {"camera-date-to-file-dates", true, {}, "2019:05:06 07:08:09", "2019:05:06 07:08:09"},
        {"camera-date-to-file-dates", false, {}, "2018:01:01 09:00:00", "2018:01:01 09:00:00"},
        {"file-name-to-comment",
         true,
         {{"ExifIFD:UserComment", "STEM"}},
         "2018:01:01 09:00:00",
         "2018:01:01 17:00:00"},
        {"created-to-camera-date",
         true,
         {{"ExifIFD:DateTimeOriginal", "2018:01:01 09:00:00"},
          {"ExifIFD:CreateDate", "2018:01:01 09:00:00"},
          {"IFD0:ModifyDate", "2018:01:01 09:00:00"},
          {"XMP-exif:DateTimeOriginal", "2018:01:01 09:00:00"}},
         "2018:01:01 09:00:00",
         "2018:01:01 17:00:00"},
        {"created-to-modified", true, {}, "2018:01:01 09:00:00", "2018:01:01 09:00:00"},
        {"modified-to-created", true, {}, "2018:01:01 17:00:00", "2018:01:01 17:00:00"},
    };
    int index = 0;
    for (const char *zone : kZones) {
        testsupport::ScopedTimeZone timeZone(zone);
        for (const CopyCase &c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.copy);
            // Kept apart from the file name because the comment case expects it without the
            // extension: the third case gives "copy3" in UTC and "copy9" in Tokyo.
            const QString stem = QStringLiteral("copy%1").arg(++index);
            const QString source = makePhoto(stem + QStringLiteral(".jpg"), c.withDates);
            const QByteArray sourceBytes = testsupport::fileHash(source);
            const QJsonObject before = exiftoolRead(source);
            const auto r =
                cli({u"photo-copy"_qs, u"--copy"_qs, QString::fromLatin1(c.copy), source});
            ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
            const QString out = output(source);
            // A copy, since the table is shared by both zones while the stem changes with each
            // run. STEM is replaced here by the name of the current file.
            std::map<std::string, std::string> expected = c.expectedTags;
            for (auto &[key, value] : expected)
                if (value == "STEM")
                    value = stem.toStdString();
            EXPECT_EQ(changedTags(before, exiftoolRead(out)), expected);
            EXPECT_EQ(pictureDataHash(out), pictureDataHash(source));
            EXPECT_EQ(testsupport::fileHash(source), sourceBytes);
            EXPECT_EQ(statModified(out), localSeconds(c.modified));
            EXPECT_EQ(FileDates::creationDate(out)->toSecsSinceEpoch(), localSeconds(c.created));
            QFile::remove(out);
        }
    }
}

TEST_F(PhotoDates, APhotoInTheStorageLocationIsNotItsOwnOutput) {
    // Made by hand, because the photo must lie in the storage directory before the tool first
    // runs.
    QDir().mkpath(storage);
    const QString inside = QDir(storage).filePath(QStringLiteral("kept.jpg"));
    // The same photo now lies in both places, and the copy's output path would be the copy itself.
    ASSERT_TRUE(QFile::copy(makePhoto(QStringLiteral("kept.jpg")), inside));
    const QByteArray bytes = testsupport::fileHash(inside);
    for (const QStringList &arguments :
         {QStringList{u"photo-date"_qs, u"--original"_qs, u"2020:01:02 03:04:05"_qs},
          QStringList{u"photo-date"_qs, u"--original"_qs, u"2020:01:02 03:04:05"_qs,
                      u"--file-dates-only"_qs},
          QStringList{u"photo-edit"_qs, u"--title"_qs, u"x"_qs},
          QStringList{u"photo-copy"_qs, u"--copy"_qs, u"created-to-modified"_qs}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto r = cli(arguments + QStringList{inside});
        // The arguments are valid, so this is the failure of one photo, with exit code 1, and not
        // a refusal of the command.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.contains("failed")) << r.out.toStdString();
        EXPECT_EQ(testsupport::fileHash(inside), bytes);
        // Nothing is added beside the photo either, such as an output under another name or a
        // temporary file.
        EXPECT_EQ(written(), QStringList{u"kept.jpg"_qs});
    }
}

TEST_F(PhotoDates, WindowTextsOfAPhotoWithoutCameraDatesSaveBackUnchanged) {
    for (const char *zone : kZones) {
        testsupport::ScopedTimeZone timeZone(zone);
        SCOPED_TRACE(zone);
        // The slash in Asia/Tokyo would name a directory that doesn't exist, so it becomes a
        // hyphen.
        const QString withDates =
            makePhoto(QStringLiteral("dated-%1.jpg").arg(zone).replace(u'/', u'-'));
        // Camera dates are shown in colon form as stored, without a shift by the zone: the text is
        // the same in UTC and Tokyo.
        const photo::ShownDates camera = photo::datesToShow(withDates);
        EXPECT_EQ(camera.original, u"2019:05:06 07:08:09");
        EXPECT_EQ(camera.digitized, u"2019:05:06 07:08:10");

        const QString plain =
            dir.filePath(QStringLiteral("plain-%1.png").arg(zone).replace(u'/', u'-'));
        // No tags are written, so the file dates are all there is to show: created for the
        // original, modified for the digitized date.
        ASSERT_TRUE(makePicture(plain));
        ASSERT_TRUE(FileDates::setCreationDate(plain, *DateText::read(u"2019:05:06 07:08:09"_qs)));
        ASSERT_TRUE(
            FileDates::setModificationDate(plain, *DateText::read(u"2019:05:06 08:00:00"_qs)));
        const photo::ShownDates files = photo::datesToShow(plain);
        // Local time, in the dash form that marks them as file dates.
        EXPECT_EQ(files.original, u"2019-05-06 07:08:09");
        EXPECT_EQ(files.digitized, u"2019-05-06 08:00:00");
        // Hands the shown texts back as they are, as saving the window unchanged would. In Tokyo a
        // text shown in one zone and read in another would move the file dates by nine hours.
        const auto r = cli({u"photo-date"_qs, u"--original"_qs, files.original, u"--digitized"_qs,
                            files.digitized, u"--file-dates-only"_qs, plain});
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
        const QString out = output(plain);
        // Compared with the source's own date rather than with a text, so the way through the dash
        // form and back has to lose nothing.
        EXPECT_EQ(FileDates::creationDate(out), FileDates::creationDate(plain));
        EXPECT_EQ(statModified(out), statModified(plain));
    }
}

} // namespace
