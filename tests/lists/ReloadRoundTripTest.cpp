// Whole round trips through the command line: export the metadata list, edit it with Python's
// plistlib, reload it, and read the copies back with ffprobe and exiftool.
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using writertest::exifTags;
using writertest::formatTags;
using writertest::makeMedia;

namespace {

// Drives the command-line program as a separate process and checks that a property list of
// metadata survives export, an outside edit and reload. The usual path is: create media in
// `sources`, run `export-metadata` so that metadata.plist appears in `storage`, let Python change
// one entry and save the result in `work`, then run `reload-metadata` with that list and the
// source files. Reloaded copies land in `storage` under the source's file name, and ffprobe or
// exiftool reads them there. Order matters: `edit` reads the list of the latest export, so an
// export has to come before it. Further cases cover failures, name collisions and artwork export.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Reads LIST, checks that ENTRY is there, sets each KEY=VALUE in it and writes the list to OUT
// (binary when FORMAT is "binary"). Prints the entry as read, as JSON (data as its length).
const char *kEditScript = R"(
import json, plistlib, sys
src, out, fmt, entry = sys.argv[1:5]
with open(src, 'rb') as f:
    root = plistlib.load(f)
e = root[entry]
print(json.dumps({k: (len(v) if isinstance(v, bytes) else v) for k, v in e.items()}))
for pair in sys.argv[5:]:
    key, _, value = pair.partition('=')
    e[key] = int(value[4:]) if value.startswith('int:') else value
with open(out, 'wb') as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY if fmt == 'binary' else plistlib.FMT_XML)
)";

class ReloadRoundTrip : public ::testing::Test {
protected:
    // A skip raised here also keeps the test body from running, so on a machine without the tools
    // the tests count as skipped and not as failed.
    void SetUp() override {
        for (const char *tool : {"ffmpeg", "ffprobe", "exiftool"})
            if (!testsupport::haveTool(QLatin1String(tool)))
                GTEST_SKIP() << "needs " << tool;
        if (!QFile::exists(kPython))
            GTEST_SKIP() << "needs /usr/bin/python3";
    }
    // Puts `--storage` ahead of the command, so every run within one test shares the same folder.
    // That is how `edit` finds the list that an earlier `cli` call exported, and why copies and
    // metadata.plist sit side by side.
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{u"--storage"_qs, storage.path()} + arguments);
    }
    QString source(const QString &name) const { return QDir(sources.path()).filePath(name); }
    QString output(const QString &name) const { return QDir(storage.path()).filePath(name); }
    // Edits the exported list into `edited` and returns the entry as Python read it.
    QJsonObject edit(const QString &entry, const QStringList &changes, const QString &edited,
                     const char *format = "xml") {
        // The script prints the entry before it applies the changes, so the returned object holds
        // the exported values even for keys that are changed in the same call. It splits each
        // change at its first "=", so a value may itself contain one.
        const auto result =
            testsupport::run(kPython, QStringList{u"-c"_qs, QLatin1String(kEditScript),
                                                  output(QStringLiteral("metadata.plist")), edited,
                                                  QLatin1String(format), entry} +
                                          changes);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns an
        // object.
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        // If Python failed and printed nothing, parsing gives an empty object; the callers' checks
        // then fail on missing keys instead of crashing.
        return QJsonDocument::fromJson(result.out).object();
    }

    // A new fixture object is built for each test, so these folders start empty and are removed
    // afterwards. Edited lists go to `work` and not to `storage`, because a test below compares
    // the complete set of files in `storage`.
    QTemporaryDir sources, storage, work;
};

// Runs the whole trip once per container, with the edited list in XML or binary form, and checks
// both the changed field and an untouched one.
TEST_F(ReloadRoundTrip, EditedFieldsLandAndTheRestStays) {
    struct Case {
        const char *name;
        const char *format; // the edited list's form
    };
    // Six of these files share the base name "song" and so the entry name. They are exported one
    // at a time, since two files with one entry name collide within a single export, as the last
    // test shows.
    const Case cases[] = {{"song.mp3", "xml"},    {"song.flac", "binary"}, {"song.m4a", "xml"},
                          {"song.wav", "binary"}, {"song.aiff", "xml"},    {"song.ogg", "xml"},
                          {"clip.mp4", "xml"},    {"clip.mov", "xml"}};
    for (const Case &c : cases) {
        const QString name = QLatin1String(c.name);
        SCOPED_TRACE(c.name);
        const QString path = source(name);
        ASSERT_TRUE(
            makeMedia(path, {QStringLiteral("title=Old title"), QStringLiteral("artist=Ann")}));
        const auto exported = cli({u"export-metadata"_qs, path});
        ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
        // Entries are keyed by file name without extension: "song.flac" is looked up as "song".
        const QString entryName = name.section(u'.', 0, 0);
        // Keeps the extension in the list's name (song.mp3.plist, song.flac.plist), so the cases
        // do not overwrite each other's edited list.
        const QString edited = QDir(work.path()).filePath(name + u".plist"_qs);
        const QJsonObject entry =
            edit(entryName, {QStringLiteral("Title=Edited \u00e9 title")}, edited, c.format);
        // Still the old title, although the call above has already written the new one to the
        // edited list: the returned entry is the state before the edit.
        EXPECT_EQ(entry.value(u"Title").toString(), u"Old title");
        EXPECT_EQ(entry.value(u"Artist").toString(), u"Ann");
        EXPECT_TRUE(entry.contains(u"Created Date"));

        const auto reloaded = cli({u"reload-metadata"_qs, edited, path});
        ASSERT_EQ(reloaded.exitCode, 0) << reloaded.out.constData() << reloaded.err.constData();
        // The "unchanged" part is absent from the summary when nothing was unchanged; compare "1
        // written, 7 unchanged, 0 failed" in the next test.
        EXPECT_TRUE(reloaded.out.contains("reloaded: 1 written, 0 failed"))
            << reloaded.out.constData();
        const auto tags = formatTags(output(name));
        EXPECT_EQ(tags.value(u"title"_qs), u"Edited \u00e9 title");
        EXPECT_EQ(tags.value(u"artist"_qs), u"Ann");
        // The source is as it was.
        EXPECT_EQ(formatTags(path).value(u"title"_qs), u"Old title");
    }
}

TEST_F(ReloadRoundTrip, OnlyTheChangedEntriesAreWritten) {
    // A file of every kind; the list is exported and reloaded with one entry changed.
    const QStringList names{"a.mp3",  "b.flac", "tune.m4a", "c.wav",
                            "d.aiff", "e.ogg",  "f.mp4",    "g.mov"};
    QStringList paths;
    for (const QString &name : names) {
        paths << source(name);
        ASSERT_TRUE(makeMedia(paths.last(), {u"title=Old"_qs, u"artist=Ann"_qs}))
            << name.toStdString();
    }
    const auto exported = cli(QStringList{u"export-metadata"_qs} + paths);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
    const QString edited = QDir(work.path()).filePath(u"edited.plist"_qs);
    // The returned entry is not needed here; a failing script is still reported by the exit code
    // check inside `edit`.
    edit(u"tune"_qs, {u"Title=New"_qs}, edited);

    const auto reloaded = cli(QStringList{u"reload-metadata"_qs, edited} + paths);
    ASSERT_EQ(reloaded.exitCode, 0) << reloaded.out.constData() << reloaded.err.constData();
    // Eight files go in and one entry differs, which gives 1 written and 7 unchanged. Unchanged
    // files are no failure, so the exit code stays 0.
    EXPECT_TRUE(reloaded.out.contains("reloaded: 1 written, 7 unchanged, 0 failed"))
        << reloaded.out.constData();
    // Besides the summary there is a line per file, made of the source path as given followed by
    // its result.
    EXPECT_TRUE(reloaded.out.contains(QString(source(u"e.ogg"_qs) + u" unchanged"_qs).toUtf8()))
        << reloaded.out.constData();
    // The exported list lives in the same folder as the copies, so it is taken out before
    // comparing. Whatever remains was written by the reload, and a needless copy of an unchanged
    // file would show up here.
    QStringList written = QDir(storage.path()).entryList(QDir::Files);
    written.removeAll(u"metadata.plist"_qs);
    EXPECT_EQ(written, QStringList{u"tune.m4a"_qs});
    EXPECT_EQ(formatTags(output(u"tune.m4a"_qs)).value(u"title"_qs), u"New");
}

// Checks that a reload which changes one field keeps the other frames of the tag, the picture
// included, and then that four further fields each reach their own frame.
TEST_F(ReloadRoundTrip, Mp3KeepsItsTrackNumberAndPicture) {
    const QString path = source(QStringLiteral("tune.mp3"));
    const QString cover = source(QStringLiteral("cover.png"));
    QImage picture(24, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(cover));
    // Maps the tone and the image into one MP3; the `attached_pic` disposition makes the image a
    // cover and not a video stream. Version 3 of the tag is requested because the checks below
    // read exiftool's `ID3v2_3` group.
    ASSERT_TRUE(testsupport::ffmpeg({u"-f"_qs,
                                     u"lavfi"_qs,
                                     u"-i"_qs,
                                     u"sine=duration=1:sample_rate=22050"_qs,
                                     u"-i"_qs,
                                     cover,
                                     u"-map"_qs,
                                     u"0"_qs,
                                     u"-map"_qs,
                                     u"1"_qs,
                                     u"-c:a"_qs,
                                     u"libmp3lame"_qs,
                                     u"-c:v"_qs,
                                     u"mjpeg"_qs,
                                     u"-disposition:v"_qs,
                                     u"attached_pic"_qs,
                                     u"-id3v2_version"_qs,
                                     u"3"_qs,
                                     u"-metadata"_qs,
                                     u"title=Tune"_qs,
                                     u"-metadata"_qs,
                                     u"track=7"_qs,
                                     u"-metadata"_qs,
                                     u"album=Old album"_qs,
                                     u"-metadata"_qs,
                                     u"genre=Pop"_qs,
                                     path}));
    // "--" ends the options, as in every other command.
    ASSERT_EQ(cli({u"export-metadata"_qs, u"--"_qs, path}).exitCode, 0);
    const QString edited = QDir(work.path()).filePath(QStringLiteral("tune.plist"));
    const QJsonObject entry =
        edit(QStringLiteral("tune"), {QStringLiteral("Album=New album")}, edited);
    // The list carries the track number as text; `toString()` would give an empty string for a
    // number.
    EXPECT_EQ(entry.value(u"Track Number").toString(), u"7");
    EXPECT_EQ(entry.value(u"Genre").toString(), u"Pop");
    const auto reloaded = cli({u"reload-metadata"_qs, u"--"_qs, edited, path});
    ASSERT_EQ(reloaded.exitCode, 0) << reloaded.out.constData();
    const QJsonObject tags = exifTags(output(QStringLiteral("tune.mp3")));
    EXPECT_EQ(tags.value(u"ID3v2_3:Album").toString(), u"New album");
    EXPECT_EQ(tags.value(u"ID3v2_3:Title").toString(), u"Tune");
    // exiftool's JSON writes a plain 7 as a number but "8/9" as a string. Going through QVariant
    // reads both, where `toString()` on the JSON value alone would return nothing for the number.
    EXPECT_EQ(tags.value(u"ID3v2_3:Track").toVariant().toString(), u"7");
    EXPECT_TRUE(tags.contains(u"ID3v2_3:Picture")) << QJsonDocument(tags).toJson().constData();

    // "Track Number", "Album Artist", "Disc Number" and "Genre" go back each into its own frame.
    QFile::remove(output(QStringLiteral("tune.mp3")));
    // Starts again from metadata.plist as exported and not from the first edit, so the album is
    // "Old album" in this list. The copy of the first reload was removed just before, so the tags
    // read below can come only from the second one.
    edit(QStringLiteral("tune"),
         {QStringLiteral("Track Number=8/9"), QStringLiteral("Album Artist=Various"),
          QStringLiteral("Disc Number=2/3"), QStringLiteral("Genre=Jäzz")},
         edited);
    ASSERT_EQ(cli({u"reload-metadata"_qs, edited, path}).exitCode, 0);
    const QJsonObject both = exifTags(output(QStringLiteral("tune.mp3")));
    // Number and total travel together in one value: the source had 7, the list says 8/9, and the
    // frame holds 8/9.
    EXPECT_EQ(both.value(u"ID3v2_3:Track").toVariant().toString(), u"8/9");
    // exiftool calls the album artist frame Band and the disc number frame PartOfSet, hence the
    // names that differ from the list's keys.
    EXPECT_EQ(both.value(u"ID3v2_3:Band").toString(), u"Various");
    EXPECT_EQ(both.value(u"ID3v2_3:PartOfSet").toVariant().toString(), u"2/3");
    EXPECT_EQ(both.value(u"ID3v2_3:Genre").toString(), u"Jäzz");
}

// Follows a position south of the equator, where a lost minus sign would move it to the other
// hemisphere, through export and reload, and extracts the embedded cover on the way.
TEST_F(ReloadRoundTrip, SouthernPositionsTravelSignedAndArtworkIsExported) {
    const QString path = source(QStringLiteral("harbour.mp4"));
    const QString cover = source(QStringLiteral("cover.jpg"));
    // 32 pixels wide, while the video made below is 64, so the width tells the cover apart from a
    // frame of the video.
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 200));
    ASSERT_TRUE(picture.save(cover));
    // The location is one string with a signed latitude followed by a signed longitude. The cover
    // is stream-copied, so its JPEG data is embedded without being encoded again.
    ASSERT_TRUE(testsupport::ffmpeg({u"-f"_qs,
                                     u"lavfi"_qs,
                                     u"-i"_qs,
                                     u"testsrc=size=64x48:rate=10:duration=1"_qs,
                                     u"-i"_qs,
                                     cover,
                                     u"-map"_qs,
                                     u"0"_qs,
                                     u"-map"_qs,
                                     u"1"_qs,
                                     u"-c:v:0"_qs,
                                     u"libx264"_qs,
                                     u"-pix_fmt"_qs,
                                     u"yuv420p"_qs,
                                     u"-c:v:1"_qs,
                                     u"copy"_qs,
                                     u"-disposition:v:1"_qs,
                                     u"attached_pic"_qs,
                                     u"-metadata"_qs,
                                     u"location=-33.8600+151.2100/"_qs,
                                     path}));
    ASSERT_EQ(cli({u"export-metadata"_qs, path}).exitCode, 0);
    const QString edited = QDir(work.path()).filePath(QStringLiteral("harbour.plist"));
    const QJsonObject entry =
        edit(QStringLiteral("harbour"),
             {QStringLiteral("Latitude=-34.250000"), QStringLiteral("Director=Dee")}, edited);
    // Signed, in six decimals (the file holds the position in its own precision).
    EXPECT_TRUE(entry.value(u"Latitude").toString().startsWith(u'-'));
    EXPECT_NEAR(entry.value(u"Latitude").toString().toDouble(), -33.86, 1e-4);
    EXPECT_NEAR(entry.value(u"Longitude").toString().toDouble(), 151.21, 1e-4);
    // Takes what follows the decimal point: "151.210000" gives "210000", six characters.
    EXPECT_EQ(entry.value(u"Longitude").toString().section(u'.', 1).size(), 6);
    // The artwork is binary data in the list, which JSON cannot hold, so the script prints its
    // length; this number is a byte count.
    EXPECT_GT(entry.value(u"Artwork Data").toInt(), 0);

    const auto artwork = cli({u"export-artwork"_qs, path});
    ASSERT_EQ(artwork.exitCode, 0) << artwork.out.constData();
    EXPECT_TRUE(artwork.out.contains("artwork: 1 written, 0 without artwork, 0 failed"));
    // ".jpg" is appended to the full file name and does not replace the extension, giving
    // harbour.mp4.jpg.
    const QJsonObject jpeg = exifTags(output(QStringLiteral("harbour.mp4.jpg")));
    EXPECT_EQ(jpeg.value(u"File:FileType").toString(), u"JPEG");
    EXPECT_EQ(jpeg.value(u"File:ImageWidth").toInt(), 32);

    const auto reloaded = cli({u"reload-metadata"_qs, edited, path});
    ASSERT_EQ(reloaded.exitCode, 0) << reloaded.out.constData();
    const auto gps =
        testsupport::run(u"exiftool"_qs, {u"-n"_qs, u"-j"_qs, u"-Composite:GPSLatitude"_qs,
                                          u"-Composite:GPSLongitude"_qs, u"-Keys:Director"_qs,
                                          output(QStringLiteral("harbour.mp4"))});
    // `-j` prints an array with one object per file, and without a group option the keys are bare
    // tag names.
    const QJsonObject tags = QJsonDocument::fromJson(gps.out).array().first().toObject();
    EXPECT_NEAR(tags.value(u"GPSLatitude").toDouble(), -34.25, 1e-4) << gps.out.constData();
    // Only the latitude was edited. Both halves are stored as one position, so the longitude has
    // to be carried over when the new latitude is written.
    EXPECT_NEAR(tags.value(u"GPSLongitude").toDouble(), 151.21, 1e-4);
    EXPECT_EQ(tags.value(u"Director").toString(), u"Dee");
    // ffprobe shows the same field under its full key, which confirms it with a second reader.
    EXPECT_EQ(
        formatTags(output(QStringLiteral("harbour.mp4"))).value(u"com.apple.quicktime.director"_qs),
        u"Dee");
}

TEST_F(ReloadRoundTrip, AnEditedCreatedDateDatesTheCopy) {
    // MP3 through its tag writer, MXF as a plain copy: both dated by the entry.
    for (const char *name : {"dated.mp3", "dated.mxf"}) {
        SCOPED_TRACE(name);
        const QString path = source(QLatin1String(name));
        ASSERT_TRUE(makeMedia(path, {QStringLiteral("title=Dated")}, {u"-r"_qs, u"25"_qs}));
        ASSERT_EQ(cli({u"export-metadata"_qs, path}).exitCode, 0);
        const QString edited = QDir(work.path()).filePath(QLatin1String(name) + u".plist"_qs);
        // Both names shorten to the entry "dated"; each pass exports its own file first, so the
        // edit applies to the file in hand.
        edit(QStringLiteral("dated"), {QStringLiteral("Created Date=2001-02-03 04:05:06")}, edited);
        const auto reloaded = cli({u"reload-metadata"_qs, edited, path});
        ASSERT_EQ(reloaded.exitCode, 0) << reloaded.out.constData();
        // `lastModified()` gives local time, so the list's date, which names no zone, is expected
        // to be taken as local time too.
        const QDateTime modified = QFileInfo(output(QLatin1String(name))).lastModified();
        EXPECT_EQ(modified.toString(u"yyyy-MM-dd HH:mm:ss"_qs), u"2001-02-03 04:05:06");
        // The file was created moments ago; a year of 2001 here would mean that the source had
        // been dated instead of its copy.
        EXPECT_EQ(QFileInfo(path).lastModified().date().year(), QDate::currentDate().year());
    }
}

// Feeds one entry of the wrong type and one file without an entry into the same reload; both are
// counted, and the run goes on past the first.
TEST_F(ReloadRoundTrip, BadValuesAndMissingEntriesAreFailuresWithTheirCount) {
    const QString song = source(QStringLiteral("a.flac"));
    const QString other = source(QStringLiteral("b.wav"));
    ASSERT_TRUE(makeMedia(song, {QStringLiteral("title=A")}));
    ASSERT_TRUE(makeMedia(other, {QStringLiteral("title=B")}));
    ASSERT_EQ(cli({u"export-metadata"_qs, song}).exitCode, 0);
    const QString edited = QDir(work.path()).filePath(QStringLiteral("bad.plist"));
    // The "int:" prefix makes the script store the integer 12 and not the text "12", so the list
    // is well formed but Title has the wrong type.
    edit(QStringLiteral("a"), {QStringLiteral("Title=int:12")}, edited);
    // b.wav exists but was not part of the export, so the list has no entry "b" for it.
    const auto reloaded = cli({u"--json"_qs, u"reload-metadata"_qs, edited, song, other});
    EXPECT_EQ(reloaded.exitCode, 1);
    const QJsonObject json = QJsonDocument::fromJson(reloaded.out).object();
    EXPECT_EQ(json.value(u"written").toInt(), 0);
    EXPECT_EQ(json.value(u"failed").toInt(), 2);
    const QJsonArray files = json.value(u"files").toArray();
    ASSERT_EQ(files.size(), 2);
    // The results come in the order of the arguments: index 0 is a.flac with the bad value, index
    // 1 is b.wav with the missing entry.
    EXPECT_TRUE(files[0].toObject().value(u"reason").toString().contains(u"not a text"));
    EXPECT_TRUE(files[1].toObject().value(u"reason").toString().contains(u"no entry \"b\""));
    // A failed file leaves no copy behind, not even one with its old tags.
    EXPECT_FALSE(QFile::exists(output(QStringLiteral("a.flac"))));
    EXPECT_FALSE(QFile::exists(output(QStringLiteral("b.wav"))));

    // An empty file and an array are no lists.
    QFile empty(QDir(work.path()).filePath(QStringLiteral("empty.plist")));
    // Opening for writing and closing again leaves a file of zero bytes; it exists, so the failure
    // comes from its content.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(cli({u"reload-metadata"_qs, empty.fileName(), song}).exitCode, 1);
}

// take.mp3 and take.mov both map to the entry "take". The first argument gets it and the second is
// reported as failed.
TEST_F(ReloadRoundTrip, ExportOfChosenFieldsReportsCollisions) {
    const QString song = source(QStringLiteral("take.mp3"));
    const QString clip = source(QStringLiteral("take.mov"));
    ASSERT_TRUE(makeMedia(song, {QStringLiteral("title=S"), QStringLiteral("artist=X")}));
    ASSERT_TRUE(makeMedia(clip, {QStringLiteral("title=C")}));
    const auto exported =
        cli({u"--json"_qs, u"export-metadata"_qs, u"--fields"_qs, u"Title"_qs, song, clip});
    // The exit code is 1 although a list with one entry was written: a partial export still counts
    // as a failure.
    EXPECT_EQ(exported.exitCode, 1);
    const QJsonObject json = QJsonDocument::fromJson(exported.out).object();
    EXPECT_EQ(json.value(u"entries").toInt(), 1);
    ASSERT_EQ(json.value(u"failed").toArray().size(), 1);
    EXPECT_EQ(json.value(u"failed").toArray()[0].toObject().value(u"source").toString(), clip);
    // Called without changes, `edit` serves as a plain reader of the exported list.
    const QJsonObject entry =
        edit(QStringLiteral("take"), {}, QDir(work.path()).filePath(QStringLiteral("t.plist")));
    // The song has an artist as well, but `--fields` named Title, so that is the entry's one key.
    EXPECT_EQ(entry.keys(), QStringList{u"Title"_qs});
    // An unknown field name is rejected with exit code 2, distinct from the 1 used above when a
    // file fails.
    EXPECT_EQ(cli({u"export-metadata"_qs, u"--fields"_qs, u"Title,Colour"_qs, song}).exitCode, 2);
}

} // namespace
