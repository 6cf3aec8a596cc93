// One field vocabulary over every container: the field table, the edit the panes produce, and
// whole saves through the command line that reach every given file in its own container's form,
// read back by mutagen, exiftool and ffprobe and by our own import.

#include "metadata/MetadataEdit.h"
#include "metadata/panes/PaneEdit.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using metadata::Container;
using metadata::MetadataEdit;
using metadata::MetadataField;
using writertest::exifTags;
using writertest::formatTags;
using writertest::makeMedia;

namespace {

// The absolute path ties the mutagen check in SetUp and the later tag reads to one interpreter,
// whichever python3 comes first on the PATH.
const QString kPython = QStringLiteral("/usr/bin/python3");

TEST(MetadataFieldTable, EveryFieldNamesRealPaneFieldsAndOneOption) {
    panes::PaneEditState pane;
    QSet<QString> options, names;
    for (const metadata::FieldFacts &f : metadata::fieldTable()) {
        SCOPED_TRACE(f.label);
        // Addresses are compared, so the lookup must return this very row. Two rows for the same
        // field would fail here, since factsOf can return only one of them.
        EXPECT_EQ(&metadata::factsOf(f.field), &f);
        // The sets hold what earlier rows used, so an option or name that appears twice fails at
        // its second row.
        EXPECT_FALSE(options.contains(QLatin1String(f.option)));
        EXPECT_FALSE(names.contains(QLatin1String(f.name)));
        options.insert(QLatin1String(f.option));
        names.insert(QLatin1String(f.name));
        EXPECT_EQ(metadata::fieldOfOption(QLatin1String(f.option)), &f);
        // A null outlet means that pane has no such field. A name that is given must resolve in
        // the pane, so a misspelled outlet shows up here and not as an edit that is silently lost.
        if (f.audioOutlet)
            EXPECT_NE(pane.fieldText(QLatin1String(f.audioOutlet)), nullptr) << f.audioOutlet;
        if (f.videoOutlet)
            EXPECT_NE(pane.fieldText(QLatin1String(f.videoOutlet)), nullptr) << f.videoOutlet;
        // A container holds a field only where the pane its files use has it.
        for (int c = 0; c < metadata::kContainerCount; ++c) {
            const auto container = static_cast<Container>(c);
            // Identifiers are indexed by the container's enum value, and a null entry means the
            // container has no place for the field.
            if (!f.identifiers[c])
                continue;
            // Video and MXF files are edited in the video pane and the other containers in the
            // audio pane. An identifier without an outlet in the matching pane would be a field
            // that nobody could type into.
            const bool video = container == Container::Video || container == Container::Mxf;
            EXPECT_TRUE(video ? f.videoOutlet != nullptr : f.audioOutlet != nullptr)
                << metadata::containerName(container).toStdString();
        }
    }
    // Album artist and track number are two fields, each with its own place.
    EXPECT_STREQ(metadata::identifierIn(MetadataField::AlbumArtist, Container::Id3), "TPE2");
    EXPECT_STREQ(metadata::identifierIn(MetadataField::Track, Container::Id3), "TRCK");
    EXPECT_STREQ(metadata::identifierIn(MetadataField::AlbumArtist, Container::Mpeg4Audio),
                 "itsk/aART");
    EXPECT_STREQ(metadata::identifierIn(MetadataField::Track, Container::Mpeg4Audio), "itsk/trkn");
    EXPECT_EQ(metadata::fieldOfOption(u"--shoot-date"_qs)->field, MetadataField::RecordingDate);
    // An unknown option gives null and not a default row, so callers have to check the result
    // before using it.
    EXPECT_EQ(metadata::fieldOfOption(u"--nothing"_qs), nullptr);
}

TEST(MetadataEdit, ThePanesGiveTheirChangedFieldsOnly) {
    IKImageItem song;
    song.setFilePath(u"/m/song.mp3"_qs);
    song.setFileTitle(u"Old"_qs);
    song.setFileAlbumArist(u"Various"_qs);
    song.setTrackNumber(u"3/12"_qs);
    panes::PaneEditState pane;
    pane.showAudioItem(song);
    EXPECT_TRUE(panes::audioPaneEdit(pane, &song).isEmpty());
    pane.typeInto(u"titlelab"_qs, u"New"_qs);
    pane.typeInto(u"trackNumberField"_qs, u"4/12"_qs);
    pane.typeInto(u"releaseYearlab"_qs, u"1999"_qs);
    const MetadataEdit audio = panes::audioPaneEdit(pane, &song);
    EXPECT_EQ(audio.fields,
              (QMap<MetadataField, QString>{{MetadataField::Title, u"New"_qs},
                                            {MetadataField::Track, u"4/12"_qs},
                                            {MetadataField::ReleaseYear, u"1999"_qs}}));
    EXPECT_FALSE(audio.artwork);
    EXPECT_FALSE(audio.createdDate);

    IKImageItem clip;
    clip.setFilePath(u"/m/clip.mp4"_qs);
    clip.setFileDirector(u"Dee"_qs);
    pane.showVideoItem(clip);
    pane.typeInto(u"mediaMake"_qs, u"Eve"_qs);
    pane.typeInto(u"mediaCreatedDate"_qs, u"2020:01:02 03:04:05"_qs);
    pane.typeInto(u"mediaLatitude"_qs, u"-33.86"_qs);
    const MetadataEdit video = panes::videoPaneEdit(pane, &clip);
    EXPECT_EQ(video.fields.value(MetadataField::Director), u"Eve");
    EXPECT_EQ(video.fields.value(MetadataField::Latitude), u"-33.86");
    EXPECT_TRUE(video.fields.contains(MetadataField::Longitude)); // a location is written whole
    EXPECT_EQ(video.createdDate, u"2020:01:02 03:04:05"_qs);
    EXPECT_EQ(metadata::fieldsNotHeld(video, Container::Id3),
              (QStringList{u"director"_qs, u"latitude"_qs, u"longitude"_qs, u"altitude"_qs}));
}

class FieldSaves : public ::testing::Test {
protected:
    void SetUp() override {
        // Finding the interpreter is not enough: the import has to succeed, because mutagen may be
        // missing from this Python. A nonzero exit code skips the test.
        if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs) ||
            !testsupport::haveTool(u"ffprobe"_qs) ||
            testsupport::run(kPython, {u"-c"_qs, u"import mutagen"_qs}).exitCode != 0)
            GTEST_SKIP() << "needs ffmpeg, ffprobe, exiftool and /usr/bin/python3 with mutagen";
    }
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{u"--storage"_qs, storage.path()} + arguments);
    }
    QString source(const QString &name) const { return QDir(sources.path()).filePath(name); }
    QString output(const QString &name) const { return QDir(storage.path()).filePath(name); }

    // The records `list --json` makes of `paths`, by file name.
    QMap<QString, QJsonObject> records(const QStringList &paths) {
        // Listing reads the given paths where they are and exports nothing, so this call does
        // without the storage option that cli() adds.
        const auto listed =
            testsupport::run(testsupport::cliPath(), QStringList{u"--json"_qs, u"list"_qs} + paths);
        // Records are keyed by bare file name, so the paths of one call need distinct names; a
        // second file of the same name would replace the first. Output that is not JSON gives an
        // empty map, and the callers' comparisons then fail on empty strings.
        QMap<QString, QJsonObject> byName;
        for (const auto &r : QJsonDocument::fromJson(listed.out).array())
            byName.insert(r.toObject()[u"name"].toString(), r.toObject());
        return byName;
    }

    // mutagen's tags of a file as text ("TPE2" -> "Various Artists", "trkn" -> "[(3, 12)]").
    QMap<QString, QString> mutagenTags(const QString &path) {
        // The script unwraps a list that holds exactly one string, so a Vorbis ["Various Artists"]
        // becomes plain text. Everything else goes through str(): an ID3 frame gives its text, and
        // the MPEG-4 track, a list with a tuple inside, gives "[(3, 12)]". A file without tags
        // yields an empty object.
        const auto result =
            testsupport::run(kPython, {u"-c"_qs,
                                       u"import json, sys, mutagen\n"
                                       u"f = mutagen.File(sys.argv[1])\n"
                                       u"t = f.tags or {}\n"
                                       u"print(json.dumps({k: str(v) if not isinstance(v, list) or "
                                       u"len(v) != 1 or not isinstance(v[0], str) else v[0] "
                                       u"for k, v in t.items()}))"_qs,
                                       path});
        // If the script fails it prints no JSON, and the map stays empty. Checks for a value then
        // fail, but a check that a tag is absent would pass, so it is best paired with one for a
        // tag that must be there.
        QMap<QString, QString> tags;
        const QJsonObject object = QJsonDocument::fromJson(result.out).object();
        for (auto it = object.begin(); it != object.end(); ++it)
            tags.insert(it.key(), it.value().toString());
        return tags;
    }

    QTemporaryDir sources, storage;
};

// What --album-artist and --track write into each container, and what the record then shows.
// The sources carry an old track number (5); the videos hold neither field and say so.
TEST_F(FieldSaves, AlbumArtistAndTrackLandInEachContainersOwnPlace) {
    struct Case {
        const char *name;
        const char *mutagenAlbumArtist, *mutagenTrack; // null: not read by mutagen
        const char *exifAlbumArtist, *exifTrack;
        const char *exifTrackText;
        bool written;
    };
    // The track text is what exiftool prints: the number pair of an M4A appears as "3 of 12",
    // while ID3 and Vorbis keep the typed "3/12". The MP3 is read as ID3v2.3, the WAV and AIFF as
    // ID3v2.4. The null keys of the two videos are never used, because the check loop moves on
    // before reaching them.
    const Case kCases[] = {
        {"a.mp3", "TPE2", "TRCK", "ID3v2_3:Band", "ID3v2_3:Track", "3/12", true},
        {"a.m4a", "aART", "trkn", "ItemList:AlbumArtist", "ItemList:TrackNumber", "3 of 12", true},
        {"a.flac", "albumartist", "tracknumber", "Vorbis:Albumartist", "Vorbis:TrackNumber", "3/12",
         true},
        {"a.wav", "TPE2", "TRCK", "ID3v2_4:Band", "ID3v2_4:Track", "3/12", true},
        {"a.aiff", "TPE2", "TRCK", "ID3v2_4:Band", "ID3v2_4:Track", "3/12", true},
        {"a.mp4", nullptr, nullptr, nullptr, nullptr, nullptr, false},
        {"a.mov", nullptr, nullptr, nullptr, nullptr, nullptr, false},
    };
    QStringList paths;
    for (const Case &c : kCases) {
        const QString path = source(QString::fromLatin1(c.name));
        ASSERT_TRUE(makeMedia(path, {u"title=Old"_qs, u"track=5"_qs})) << c.name;
        paths << path;
    }
    const auto saved = cli(QStringList{u"save"_qs, u"--album-artist"_qs, u"Various Artists"_qs,
                                       u"--track"_qs, u"3/12"_qs} +
                           paths);
    // One file that cannot take the fields makes the whole run exit with 1, even though the five
    // audio files are written.
    EXPECT_EQ(saved.exitCode, 1) << saved.out.constData(); // the videos cannot hold them
    QStringList outputs;
    // Only files that should exist are listed; the two videos took nothing, so they have no export
    // to read.
    for (const Case &c : kCases)
        if (c.written)
            outputs << output(QString::fromLatin1(c.name));
    const auto shown = records(outputs);
    for (const Case &c : kCases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        if (!c.written) {
            // The line names the source path and joins the unheld fields with "or". It ends by
            // saying that nothing was written, because these were the only fields given.
            EXPECT_TRUE(saved.out.contains(
                (source(name) + u" failed: no album artist or track field in MP4/QuickTime video; "
                                u"the file was not written"_qs)
                    .toUtf8()))
                << saved.out.constData();
            EXPECT_FALSE(QFile::exists(output(name)));
            continue;
        }
        const QString out = output(name);
        const auto mutagen = mutagenTags(out);
        EXPECT_EQ(mutagen.value(QLatin1String(c.mutagenAlbumArtist)), u"Various Artists");
        const QString track = mutagen.value(QLatin1String(c.mutagenTrack));
        // Both spellings mean track 3 of 12: the text form from ID3 and Vorbis, and the number
        // pair from MPEG-4.
        EXPECT_TRUE(track == u"3/12" || track == u"[(3, 12)]") << track.toStdString();
        const QJsonObject exif = exifTags(out);
        EXPECT_EQ(exif[QLatin1String(c.exifAlbumArtist)].toString(), u"Various Artists");
        // exiftool writes plain numbers without quotes in its JSON, and going through a variant
        // turns a number or a string into text alike.
        EXPECT_EQ(exif[QLatin1String(c.exifTrack)].toVariant().toString(),
                  QString::fromLatin1(c.exifTrackText));
        // ffprobe reports the track in one form for all five audio files, so no expected text per
        // container is needed here.
        EXPECT_EQ(formatTags(out).value(u"track"_qs), u"3/12");
        // Our own reading: each field in its own place, the title untouched.
        const QJsonObject record = shown.value(name);
        EXPECT_EQ(record[u"albumArtist"].toString(), u"Various Artists");
        EXPECT_EQ(record[u"track"].toString(), u"3/12");
        EXPECT_EQ(record[u"title"].toString(), u"Old");
    }
}

// A release year saved into each audio container reads back as the release year (an AIFF's ID3
// chunk holds it as a TXXX "YEAR" frame, as a WAV's does).
TEST_F(FieldSaves, AReleaseYearReadsBackFromEveryAudioContainer) {
    const QStringList names{u"y.mp3"_qs, u"y.m4a"_qs, u"y.flac"_qs, u"y.wav"_qs, u"y.aiff"_qs};
    QStringList paths, outputs;
    for (const QString &name : names) {
        ASSERT_TRUE(makeMedia(source(name), {u"title=Old"_qs})) << name.toStdString();
        paths << source(name);
        outputs << output(name);
    }
    // One command covers all five containers, and each has to take the year, since a single failed
    // file would make the exit code nonzero.
    const auto saved = cli(QStringList{u"save"_qs, u"--release-year"_qs, u"1999"_qs} + paths);
    ASSERT_EQ(saved.exitCode, 0) << saved.out.constData();
    const auto shown = records(outputs);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // The year is read by the program's own import, so this checks that its writer and reader
        // agree on the place in each container.
        EXPECT_EQ(shown.value(name)[u"releaseYear"].toString(), u"1999");
        EXPECT_EQ(shown.value(name)[u"title"].toString(), u"Old");
    }
}

// Files tagged before by other programs: the track number reads as the track and the album
// artist as the album artist, never the one in the other's field.
TEST_F(FieldSaves, FilesTaggedElsewhereShowTrackAndAlbumArtistApart) {
    const QStringList kinds{u"mp3"_qs, u"m4a"_qs, u"flac"_qs, u"aiff"_qs};
    QStringList paths;
    for (const QString &kind : kinds) {
        const QString path = source(u"tagged."_qs + kind);
        // ffmpeg writes both tags and no save follows, so this exercises the import alone on a
        // layout the program did not produce.
        ASSERT_TRUE(makeMedia(path, {u"track=3/12"_qs, u"album_artist=Various Artists"_qs}))
            << kind.toStdString();
        paths << path;
    }
    const auto shown = records(paths);
    for (const QString &kind : kinds) {
        SCOPED_TRACE(kind.toStdString());
        const QJsonObject record = shown.value(u"tagged."_qs + kind);
        EXPECT_EQ(record[u"albumArtist"].toString(), u"Various Artists");
        // Only the leading number is required, so "3" and "3/12" both pass, while an album artist
        // shown as the track would fail.
        EXPECT_TRUE(record[u"track"].toString().startsWith(u"3"))
            << record[u"track"].toString().toStdString();
    }
}

// One title and one artist into a video, an MP3, a FLAC and a WAV: each file gets both, in its
// own container's form, whichever file comes first.
TEST_F(FieldSaves, OneEditReachesEveryFileOfAMixedSelection) {
    const QStringList names{u"clip.mp4"_qs, u"song.mp3"_qs, u"song.flac"_qs, u"take.wav"_qs};
    QStringList paths;
    for (const QString &name : names) {
        paths << source(name);
        ASSERT_TRUE(makeMedia(paths.last(), {u"title=Old"_qs, u"album=Kept"_qs}))
            << name.toStdString();
    }
    // The second order is MP3, MP4, WAV, FLAC, so the selection starts once with a video and once
    // with an audio file. An edit shaped by the first file's type would lose fields in one of the
    // two rounds.
    for (const QStringList &order : {paths, QStringList{paths[1], paths[0], paths[3], paths[2]}}) {
        // The exports of the previous round are deleted first; left in place, they could satisfy
        // the checks even if this round wrote nothing.
        for (const QString &name : names)
            QFile::remove(output(name));
        const auto saved = cli(
            QStringList{u"save"_qs, u"--title"_qs, u"New"_qs, u"--artist"_qs, u"Ann"_qs} + order);
        ASSERT_EQ(saved.exitCode, 0) << saved.out.constData() << saved.err.constData();
        QStringList outputs;
        for (const QString &name : names)
            outputs << output(name);
        const auto shown = records(outputs);
        const QMap<QString, QPair<const char *, const char *>> exifKeys{
            {u"clip.mp4"_qs, {"ItemList:Title", "ItemList:Artist"}},
            {u"song.mp3"_qs, {"ID3v2_3:Title", "ID3v2_3:Artist"}},
            {u"song.flac"_qs, {"Vorbis:Title", "Vorbis:Artist"}},
            {u"take.wav"_qs, {"RIFF:Title", "RIFF:Artist"}},
        };
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            const QJsonObject exif = exifTags(output(name));
            EXPECT_EQ(exif[QLatin1String(exifKeys[name].first)].toString(), u"New");
            EXPECT_EQ(exif[QLatin1String(exifKeys[name].second)].toString(), u"Ann");
            const auto probed = formatTags(output(name));
            EXPECT_EQ(probed.value(u"title"_qs), u"New");
            EXPECT_EQ(probed.value(u"artist"_qs), u"Ann");
            // The album was not part of the edit and has to survive in all four containers.
            EXPECT_EQ(probed.value(u"album"_qs), u"Kept");
            EXPECT_EQ(shown.value(name)[u"title"].toString(), u"New");
            EXPECT_EQ(shown.value(name)[u"artist"].toString(), u"Ann");
        }
        const auto mutagen = mutagenTags(output(u"song.mp3"_qs));
        EXPECT_EQ(mutagen.value(u"TIT2"_qs), u"New");
        EXPECT_EQ(mutagen.value(u"TPE1"_qs), u"Ann");
    }
}

// A field a file's container cannot hold is named on that file's line: a file that took the
// rest is written and counted as failed; one that took nothing is not written at all.
// AU files and the audio kinds TagLib cannot write (CAF ...) hold no field: a save names the
// fields and writes no copy that would pass for a saved file.
TEST_F(FieldSaves, KindsWithoutATagHoldNoField) {
    for (const QString &name : {u"tone.au"_qs, u"tone.caf"_qs}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = source(name);
        ASSERT_TRUE(makeMedia(path));
        const auto saved =
            cli({u"save"_qs, u"--title"_qs, u"New"_qs, u"--genre"_qs, u"Pop"_qs, path});
        EXPECT_EQ(saved.exitCode, 1);
        EXPECT_TRUE(saved.out.contains((path + u" failed: no title or genre field in this kind of "
                                               u"file; the file was not written"_qs)
                                           .toUtf8()))
            << saved.out.constData();
        EXPECT_FALSE(QFile::exists(output(name)));
    }
}

// A field a file's container cannot hold is named on that file's line: a file that took the
// rest is written and counted as failed; one that took nothing is not written at all.
TEST_F(FieldSaves, AFieldTheContainerCannotHoldIsReportedForThatFile) {
    const QString flac = source(u"song.flac"_qs);
    const QString mp3 = source(u"song.mp3"_qs);
    ASSERT_TRUE(makeMedia(flac, {u"title=Old"_qs}));
    ASSERT_TRUE(makeMedia(mp3, {u"title=Old"_qs}));
    const auto saved = cli(
        {u"--json"_qs, u"save"_qs, u"--title"_qs, u"New"_qs, u"--band"_qs, u"Band"_qs, flac, mp3});
    EXPECT_EQ(saved.exitCode, 1);
    const QJsonArray lines = QJsonDocument::fromJson(saved.out).array();
    // The array is indexed below, so a wrong size has to stop the test here. Its entries follow
    // the order of the arguments: the FLAC first, then the MP3.
    ASSERT_EQ(lines.size(), 2) << saved.out.constData();
    const QJsonObject flacLine = lines[0].toObject();
    EXPECT_TRUE(flacLine[u"failed"].toBool());
    // The FLAC counts as failed and still has an output: the title was written, and only the band
    // is named as left out.
    EXPECT_EQ(flacLine[u"reason"].toString(),
              u"no band field in the Vorbis comment; the other fields were written");
    EXPECT_EQ(flacLine[u"output"].toString(), output(u"song.flac"_qs));
    EXPECT_EQ(mutagenTags(output(u"song.flac"_qs)).value(u"title"_qs), u"New");
    EXPECT_FALSE(mutagenTags(output(u"song.flac"_qs)).contains(u"band"_qs));
    // ID3 keeps the band in TPE2.
    EXPECT_FALSE(lines[1].toObject()[u"failed"].toBool());
    EXPECT_EQ(mutagenTags(output(u"song.mp3"_qs)).value(u"TPE2"_qs), u"Band");

    // An MPEG-4 track-number item holds numbers only: other text is not put there.
    const QString m4a = source(u"song.m4a"_qs);
    // The file starts with track 5 and no total, which gives the later check an old value to find
    // unchanged.
    ASSERT_TRUE(makeMedia(m4a, {u"track=5"_qs}));
    const auto lettered = cli({u"save"_qs, u"--title"_qs, u"New"_qs, u"--track"_qs, u"A1"_qs, m4a});
    // "A1" is refused for its form and not for its field, yet it is treated like an unheld field:
    // the title is saved, the line says what was left out, and the run exits with 1.
    EXPECT_EQ(lettered.exitCode, 1);
    EXPECT_TRUE(lettered.out.contains("no non-numeric track field in MPEG-4 audio; the other "
                                      "fields were written"))
        << lettered.out.constData();
    EXPECT_EQ(mutagenTags(output(u"song.m4a"_qs)).value(u"\u00a9nam"_qs), u"New");
    // The old track stays as it was, with 0 standing for the total that was never given. The
    // refused text neither replaced nor cleared it.
    EXPECT_EQ(mutagenTags(output(u"song.m4a"_qs)).value(u"trkn"_qs), u"[(5, 0)]");

    // The first save of this test left an export at this path, which would make the final check
    // fail although the director save writes nothing.
    QFile::remove(output(u"song.flac"_qs));
    // The director is the only field given and the Vorbis comment has no place for it, so nothing
    // remains to write. The message therefore ends differently from the one for a partly written
    // file.
    const auto nothing = cli({u"save"_qs, u"--director"_qs, u"Dee"_qs, flac});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_TRUE(nothing.out.contains("no director field in the Vorbis comment; the file was not "
                                     "written"))
        << nothing.out.constData();
    EXPECT_FALSE(QFile::exists(output(u"song.flac"_qs)));
}

} // namespace

namespace {

// Two fields one container keeps in one place (ID3's TPE2, the ALBUMARTIST of an Ogg comment)
// given two texts: the first is written and the other named on the file's line; given one text
// they are saved without a word.
TEST_F(FieldSaves, FieldsSharingAPlaceTakeOneTextAndReportTheOther) {
    struct Case {
        const char *name;
        const char *container;
    };
    const Case kCases[] = {
        {"s.mp3", "ID3"}, {"s.wav", "RIFF INFO"}, {"s.aiff", "AIFF"}, {"s.ogg", "its tag"}};
    QStringList paths;
    for (const Case &c : kCases) {
        paths << source(QString::fromLatin1(c.name));
        ASSERT_TRUE(makeMedia(paths.last(), {u"title=Old"_qs})) << c.name;
    }
    const auto twoTexts = cli(QStringList{u"--json"_qs, u"save"_qs, u"--album-artist"_qs,
                                          u"Various Ärtists"_qs, u"--band"_qs, u"Bänd"_qs} +
                              paths);
    EXPECT_EQ(twoTexts.exitCode, 1);
    const QJsonArray lines = QJsonDocument::fromJson(twoTexts.out).array();
    ASSERT_EQ(lines.size(), std::size(kCases)) << twoTexts.out.constData();
    QStringList outputs;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(kCases[i].name);
        const QJsonObject line = lines[i].toObject();
        EXPECT_TRUE(line[u"failed"].toBool());
        EXPECT_EQ(line[u"reason"].toString(),
                  QStringLiteral("no separate band field in %1; the other fields were written")
                      .arg(QLatin1String(kCases[i].container)));
        outputs << line[u"output"].toString();
    }
    const auto shown = records(outputs);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        const QJsonObject record = shown.value(QString::fromLatin1(c.name));
        EXPECT_EQ(record[u"albumArtist"].toString(), u"Various Ärtists");
        EXPECT_EQ(record[u"band"].toString(), u"Various Ärtists");
        EXPECT_EQ(record[u"title"].toString(), u"Old");
    }

    for (const QString &out : outputs)
        QFile::remove(out);
    const auto oneText =
        cli(QStringList{u"save"_qs, u"--album-artist"_qs, u"Bänd"_qs, u"--band"_qs, u"Bänd"_qs} +
            paths);
    EXPECT_EQ(oneText.exitCode, 0) << oneText.out.constData();
    for (const auto &record : records(outputs))
        EXPECT_EQ(record[u"band"].toString(), u"Bänd");
}

// Dates as other programs and our own save leave them: an Ogg's DATE is its record date (and
// gives the year only where the comment has none), an M4A's record date and release year are
// two items, not two values of one.
TEST_F(FieldSaves, RecordDateAndReleaseYearStayApart) {
    const QString ogg = source(u"foreign.ogg"_qs);
    ASSERT_TRUE(makeMedia(ogg, {u"DATE=2018-03-04T05:06:07"_qs}));
    const QJsonObject foreign = records({ogg}).value(u"foreign.ogg"_qs);
    EXPECT_EQ(foreign[u"recordDateText"].toString(), u"2018-03-04 05:06:07");
    EXPECT_EQ(foreign[u"releaseYear"].toString(), u"2018");

    const QString m4a = source(u"both.m4a"_qs);
    ASSERT_TRUE(makeMedia(m4a, {u"title=Old"_qs}));
    const auto saved = cli({u"save"_qs, u"--record-date"_qs, u"2011:02:03 04:05:06"_qs,
                            u"--release-year"_qs, u"1987"_qs, m4a, ogg});
    ASSERT_EQ(saved.exitCode, 0) << saved.out.constData();
    const auto tags = mutagenTags(output(u"both.m4a"_qs));
    EXPECT_EQ(tags.value(u"\u00a9day"_qs), u"1987");
    EXPECT_TRUE(tags.value(u"----:com.apple.iTunes:RECORDINGDATE"_qs).contains("2011:02:03"))
        << tags.value(u"----:com.apple.iTunes:RECORDINGDATE"_qs).toStdString();
    const auto shown = records({output(u"both.m4a"_qs), output(u"foreign.ogg"_qs)});
    for (const QString &name : {u"both.m4a"_qs, u"foreign.ogg"_qs}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(shown.value(name)[u"recordDateText"].toString(), u"2011:02:03 04:05:06");
        EXPECT_EQ(shown.value(name)[u"releaseYear"].toString(), u"1987");
    }
}

// A folder given to save or remove is imported as the list command imports it: every media file
// below it, at any depth, gets its copy; other files are left out.
TEST_F(FieldSaves, SaveAndRemoveTakeFoldersAsListDoes) {
    const QString folder = source(u"album"_qs);
    ASSERT_TRUE(QDir().mkpath(folder + u"/disc 2"_qs));
    ASSERT_TRUE(makeMedia(folder + u"/one.mp3"_qs, {u"title=Old"_qs}));
    ASSERT_TRUE(makeMedia(folder + u"/disc 2/two.flac"_qs, {u"title=Old"_qs}));
    QFile notes(folder + u"/notes.txt"_qs);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not media");
    notes.close();

    const auto saved = cli({u"save"_qs, u"--title"_qs, u"Nëw"_qs, folder});
    EXPECT_EQ(saved.exitCode, 0) << saved.out.constData() << saved.err.constData();
    const auto shown = records({output(u"one.mp3"_qs), output(u"two.flac"_qs)});
    EXPECT_EQ(shown.value(u"one.mp3"_qs)[u"title"].toString(), u"Nëw");
    EXPECT_EQ(shown.value(u"two.flac"_qs)[u"title"].toString(), u"Nëw");
    EXPECT_FALSE(QFile::exists(output(u"notes.txt"_qs)));

    for (const QString &name : {u"one.mp3"_qs, u"two.flac"_qs})
        QFile::remove(output(name));
    const auto removed = cli({u"remove"_qs, folder});
    EXPECT_EQ(removed.exitCode, 0) << removed.out.constData() << removed.err.constData();
    const auto cleared = records({output(u"one.mp3"_qs), output(u"two.flac"_qs)});
    ASSERT_EQ(cleared.size(), 2) << removed.out.constData();
    for (const auto &record : cleared)
        EXPECT_TRUE(record[u"title"].toString().isEmpty());
}

} // namespace

namespace {

// Genres other programs store as ID3v1's numbers show by name: ID3's "(17)" and "17"; "(17)"
// with its own text shows that text. A genre saved into an M4A is its text item.
TEST_F(FieldSaves, NumberedGenresShowTheirNames) {
    struct Case {
        const char *name;
        const char *tagging; // mutagen statements on `f`
        const char *shown;
    };
    const Case kCases[] = {
        {"paren.mp3", "f.add(TCON(encoding=3, text=['(17)']))", "Rock"},
        {"bare.mp3", "f.add(TCON(encoding=3, text=['8']))", "Jazz"},
        {"refined.mp3", "f.add(TCON(encoding=3, text=['(17)Krautrock']))", "Krautrock"},
        {"genre.m4a", "f['\\xa9gen'] = ['Rock']", "Rock"},
    };
    QStringList paths;
    for (const Case &c : kCases) {
        const QString path = source(QString::fromLatin1(c.name));
        ASSERT_TRUE(makeMedia(path)) << c.name;
        const bool mp3 = path.endsWith(u".mp3");
        const QString script =
            QStringLiteral("import sys\nfrom mutagen.id3 import ID3, TCON\nfrom mutagen.mp4 import "
                           "MP4\nf = %1(sys.argv[1])\n%2\nf.save(%3)")
                .arg(mp3 ? u"ID3"_qs : u"MP4"_qs, QLatin1String(c.tagging),
                     mp3 ? u"v2_version=3"_qs : QString());
        ASSERT_EQ(testsupport::run(kPython, {u"-c"_qs, script, path}).exitCode, 0) << c.name;
        paths << path;
    }
    const auto shown = records(paths);
    for (const Case &c : kCases)
        EXPECT_EQ(shown.value(QString::fromLatin1(c.name))[u"genre"].toString(),
                  QLatin1String(c.shown))
            << c.name;

    const auto saved = cli({u"save"_qs, u"--genre"_qs, u"Kräutrock"_qs, source(u"genre.m4a"_qs)});
    ASSERT_EQ(saved.exitCode, 0) << saved.out.constData();
    const auto tags = mutagenTags(output(u"genre.m4a"_qs));
    EXPECT_EQ(tags.value(u"\u00a9gen"_qs), u"Kräutrock");
    EXPECT_FALSE(tags.contains(u"gnre"_qs));
    EXPECT_EQ(records({output(u"genre.m4a"_qs)}).value(u"genre.m4a"_qs)[u"genre"].toString(),
              u"Kräutrock");
}

} // namespace

namespace {

// ffmpeg keeps a WMA's title, copyright, comment and year (also) as attributes of its own
// names, which it then reads over the content description: they are read where the tag has
// none, and a save takes the repeats of the fields it edits.
TEST_F(FieldSaves, AWmaSaveLeavesNoOldRepeatOfAnEditedField) {
    const QString wma = source(u"f.wma"_qs);
    ASSERT_TRUE(makeMedia(wma, {u"title=Old"_qs, u"date=2001"_qs, u"copyright=Kept"_qs,
                                u"comment=Nöte"_qs, u"artist=Ann"_qs}));
    const QJsonObject foreign = records({wma}).value(u"f.wma"_qs);
    EXPECT_EQ(foreign[u"title"].toString(), u"Old");
    EXPECT_EQ(foreign[u"artist"].toString(), u"Ann");
    EXPECT_EQ(foreign[u"comments"].toString(), u"Nöte");
    EXPECT_EQ(foreign[u"releaseYear"].toString(), u"2001");
    EXPECT_EQ(foreign[u"copyright"].toString(), u"Kept");
    const auto saved = cli({u"save"_qs, u"--title"_qs, u"Nëw"_qs, u"--release-year"_qs, u"1999"_qs,
                            u"--comments"_qs, u"Ändered"_qs, wma});
    ASSERT_EQ(saved.exitCode, 0) << saved.out.constData();
    const auto probed = formatTags(output(u"f.wma"_qs));
    EXPECT_EQ(probed.value(u"title"_qs), u"Nëw");
    EXPECT_FALSE(probed.contains(u"date"_qs)) << probed.value(u"date"_qs).toStdString();
    EXPECT_EQ(probed.value(u"wm/year"_qs), u"1999");
    EXPECT_EQ(probed.value(u"copyright"_qs), u"Kept");
    EXPECT_EQ(probed.value(u"comment"_qs), u"Ändered");
    const QJsonObject record = records({output(u"f.wma"_qs)}).value(u"f.wma"_qs);
    EXPECT_EQ(record[u"comments"].toString(), u"Ändered");
    EXPECT_EQ(record[u"artist"].toString(), u"Ann");
    EXPECT_EQ(record[u"title"].toString(), u"Nëw");
    EXPECT_EQ(record[u"releaseYear"].toString(), u"1999");
    EXPECT_EQ(record[u"copyright"].toString(), u"Kept");
}

} // namespace
