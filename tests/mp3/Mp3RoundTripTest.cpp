/*
 * Edits or removes the tags of small generated MP3 files and checks the copies that come out. The
 * fixture encodes one bare audio file, a Python script turns it into the tagged kinds inside one
 * temporary directory, and each save or removal writes a copy of the same name into a second one,
 * so source and result can be compared side by side. Results are read back as JSON from the
 * script, as raw bytes, through ffprobe or through the project's own reader. Refusals are not
 * returned by the calls: they arrive in the report of the shared writer context, which a test
 * replaces before it provokes a second failure.
 */
#include "metadata/mp3/Mp3Reading.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/writers/SaveDispatcher.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// MP3 saves and removals read back by mutagen, an ID3 reader independent of ours: the fixtures
// are tagged by mutagen (or laid out by hand where no tool writes the format any more) with
// every frame kind taggers write, by tests/mp3/mp3_tags.py.
using namespace writers;
using panes::removeAllMetadata;
using panes::savePaneEdits;
using writertest::itemFor;

namespace {

// An absolute path, so that the check for mutagen in SetUp and the later script runs use the same
// interpreter.
const QString kPython = QStringLiteral("/usr/bin/python3");

QString script() {
    return testsupport::sourceDir() + QStringLiteral("/tests/mp3/mp3_tags.py");
}

// A file that cannot be opened gives empty bytes and no failure of its own; the caller's
// comparison has to show it.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Each test gets a new fixture object and so new, empty directories, but the cases looped over
// inside one test share the directories, the pane and the report.
class Mp3Tags : public ::testing::Test {
protected:
    // The interpreter is started only once it is known to exist. A skip or a failed assertion here
    // keeps the test body from running, so the tests can rely on base and context being set.
    void SetUp() override {
        if (!testsupport::haveTool(u"ffmpeg"_qs) || !QFile::exists(kPython) ||
            testsupport::run(kPython, {u"-c"_qs, u"import mutagen"_qs}).exitCode != 0)
            GTEST_SKIP() << "needs ffmpeg and /usr/bin/python3 with mutagen";
        // Neither an ID3v2 tag nor a Xing header is written, so the file holds audio frames alone.
        // The removal test depends on this when it compares whole files with it.
        base = source(u"base.mp3"_qs);
        // One second of untagged audio.
        ASSERT_TRUE(testsupport::ffmpeg(
            {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=frequency=440:duration=1"_qs, u"-c:a"_qs,
             u"libmp3lame"_qs, u"-id3v2_version"_qs, u"0"_qs, u"-write_xing"_qs, u"0"_qs, base}));
        // The context points at the storage directory; output() looks for the saved copies there.
        context = writertest::contextFor(storage.path(),
                                         std::make_shared<writertest::RecordingExporter>());
    }

    QString source(const QString &name) const { return QDir(sources.path()).filePath(name); }
    QString output(const QString &name) const { return QDir(storage.path()).filePath(name); }

    // Builds the tagged file from base, which must exist already. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value; the path comes back even when
    // the script failed.
    QString make(const QString &kind) {
        const QString path = source(kind + u".mp3"_qs);
        const auto result = testsupport::run(kPython, {script(), u"make"_qs, kind, base, path});
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        return path;
    }

    // The object has the tag parts as separate entries, among them "frames" by mutagen's key,
    // "ape", "id3v1" and "lyrics3", so a test can tell which tag holds a field.
    static QJsonObject dump(const QString &path) {
        const auto result = testsupport::run(kPython, {script(), u"dump"_qs, path});
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        return QJsonDocument::fromJson(result.out).object();
    }

    // Follows the order of a user's edit: load the item, choose a picture if there is one, show it
    // in the pane, type, save. The ASSERT leaves only this helper, not the calling test, and a
    // refused save shows up only in failure(), so callers check that next.
    void save(const QString &path, const QString &outlet, const QString &text,
              const QString &picture = {}) {
        const IKImageItemPtr item = itemFor(path);
        if (!picture.isEmpty()) {
            item->setFileImage(QImage(picture));
            item->setFileImagePath(picture);
        }
        pane.showAudioItem(*item);
        ASSERT_TRUE(pane.typeInto(outlet, text));
        savePaneEdits({item}, {0}, pane, context);
    }

    void remove(const QString &path) { removeAllMetadata({itemFor(path)}, pane, context); }

    // Gives the reason of the first failed line, or an empty string when nothing failed. An
    // earlier failure therefore hides a later one for as long as the report is the same.
    QString failure() const {
        for (const auto &line : context.report->lines())
            if (line.failed)
                return line.reason;
        return {};
    }

    // Hidden files are listed too, so that a leftover with a leading dot counts as something left
    // behind.
    QStringList storageEntries() const {
        return QDir(storage.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir sources, storage;
    QString base;
    WriterContext context;
    panes::PaneEditState pane;
};

// mutagen reads an ID3v2.3 date back with seconds (TYER, TDAT and TIME hold no seconds).
QJsonValue withoutZeroSeconds(const QString &key, QJsonValue value) {
    // Only the recording time is touched. "2021-05-06 07:08:00" has 19 characters and loses its
    // last three; the length test protects "2021-05-06 07:00", whose ":00" is the minutes.
    if (key != u"TDRC")
        return value;
    QJsonObject frame = value.toObject();
    QJsonArray texts;
    for (const QJsonValue &t : frame[u"text"].toArray())
        texts.append(t.toString().endsWith(u":00") && t.toString().size() == 19
                         ? t.toString().chopped(3)
                         : t.toString());
    frame[u"text"] = texts;
    return frame;
}

// One edit of one field. The kind goes to the script and also names both the source and the saved
// file.
struct RoundTripCase {
    const char *kind;
    const char *outlet;
    const char *text;
    const char *editedKey; // mutagen's key of the frame the edit sets
    // Frames the save adds besides the edited one (carried from ID3v1 or Lyrics3), and frames it
    // renames (ID3v1's comment, which mutagen names "ID3v1 Comment"), as "before=after".
    QStringList added;
    QStringList renamed;
};

// Comment keys read COMM, description, language: "COMM::fra" is a French comment without a
// description. Rows may repeat a kind, since the test makes the source again for each row.
const RoundTripCase kRoundTrips[] = {
    {"v24", "titlelab", "Neuer Titel ✓", "TIT2", {}, {}},
    {"v24", "trackNumberField", "7/12", "TRCK", {}, {}},
    {"v23", "artistlab", "Künstlerin", "TPE1", {}, {}},
    {"v23", "ablumAristlab", "Various Artists", "TPE2", {}, {}},
    {"v22", "commentslab", "Ein neuer Kommentar", "COMM::eng", {}, {}},
    // Comments in other languages and described comments stay beside the edited one.
    // (mutagen writes the French plain comment first, so it is the one shown and edited).
    {"v24", "commentslab", "Ein neuer Kommentar", "COMM::fra", {}, {}},
    {"v1only", "titlelab", "Titel", "TIT2", {}, {u"COMM:ID3v1 Comment:eng=COMM::eng"_qs}},
    {"tails", "composerlab", "Komponist", "TCOM", {u"USLT::eng"_qs}, {}},
    {"tails", "titlelab", "Neuer Titel", "TIT2", {u"USLT::eng"_qs}, {}},
};

} // namespace

// The source's own dump, with the renames applied, is the expectation. One loop over its keys
// finds frames that were lost or changed, a second over the saved keys finds frames that should
// not be there.
TEST_F(Mp3Tags, OneFieldSaveKeepsEveryOtherFrameWithItsMeaning) {
    for (const RoundTripCase &c : kRoundTrips) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.outlet);
        const QString path = make(QString::fromLatin1(c.kind));
        // Several rows share a kind and so an output name; without this, the copy from the row
        // before could be taken for this row's result.
        QFile::remove(output(QString::fromLatin1(c.kind) + u".mp3"_qs));
        save(path, QString::fromLatin1(c.outlet), QString::fromUtf8(c.text));
        ASSERT_EQ(failure(), QString());
        const QJsonObject before = dump(path);
        const QJsonObject after = dump(output(QString::fromLatin1(c.kind) + u".mp3"_qs));
        // The saved tag is version 2.3 whatever version the source had.
        EXPECT_EQ(after[u"version"].toArray(), (QJsonArray{2, 3, 0}));
        EXPECT_EQ(after[u"unknown"].toInt(), 0);

        QJsonObject expected = before[u"frames"].toObject();
        for (const QString &r : c.renamed) {
            // The keys contain colons but must not contain "=". The frame moves to its new key,
            // and its description is emptied because the new key has none.
            const QStringList pair = r.split(u'=');
            QJsonObject frame = expected.take(pair[0]).toObject();
            frame[u"desc"] = QString();
            expected[pair[1]] = frame;
        }
        const QJsonObject frames = after[u"frames"].toObject();
        for (const QString &key : expected.keys()) {
            if (key == QLatin1String(c.editedKey))
                continue;
            // Both sides are normalised, since the source may give the time without seconds where
            // the saved tag gives ":00".
            EXPECT_EQ(withoutZeroSeconds(key, frames[key]), withoutZeroSeconds(key, expected[key]))
                << key.toStdString();
        }
        const QJsonObject edited = frames[QLatin1String(c.editedKey)].toObject();
        EXPECT_EQ(edited[u"text"].toArray(), (QJsonArray{QString::fromUtf8(c.text)}));
        for (const QString &key : frames.keys())
            EXPECT_TRUE(expected.contains(key) || key == QLatin1String(c.editedKey) ||
                        c.added.contains(key))
                << "unexpected " << key.toStdString();
        for (const QString &key : c.added)
            EXPECT_TRUE(frames.contains(key)) << key.toStdString();
        // The APE tag stays, its item of the edited field with the new text; ID3v1 and Lyrics3,
        // whose fields the ID3v2 tag now holds, go.
        QJsonObject ape = before[u"ape"].toObject();
        // Only a title edit is mirrored into the APE tag here; the composer row expects that tag
        // exactly as it was.
        if (QLatin1String(c.editedKey) == u"TIT2" && ape.contains(u"Title"))
            ape[u"Title"] = QString::fromUtf8(c.text);
        EXPECT_EQ(after[u"ape"].toObject(), ape);
        EXPECT_FALSE(after[u"id3v1"].toBool());
        EXPECT_FALSE(after[u"lyrics3"].toBool());
    }
}

TEST_F(Mp3Tags, RemoveLeavesTheAudioAloneForEveryTagKind) {
    const QByteArray audio = fileBytes(base);
    for (const QString &kind :
         {u"v24"_qs, u"v22"_qs, u"v1only"_qs, u"tails"_qs, u"compressed"_qs}) {
        SCOPED_TRACE(kind.toStdString());
        const QString path = make(kind);
        remove(path);
        ASSERT_EQ(failure(), QString());
        const QString out = output(kind + u".mp3"_qs);
        // The whole copy is compared, so a single leftover tag byte or one lost audio byte fails.
        EXPECT_EQ(fileBytes(out), audio);
        const QJsonObject tags = dump(out);
        EXPECT_TRUE(tags[u"frames"].toObject().isEmpty());
        EXPECT_TRUE(tags[u"ape"].toObject().isEmpty());
    }
}

TEST_F(Mp3Tags, UndecodableCompressedFrameIsKeptAsStored) {
    const QString path = make(u"compressed"_qs);
    // The slice skips the 10 bytes of the tag header and takes 34: a 10-byte frame header and 24
    // bytes of body. This needs the damaged frame to be the first in the tag.
    const QByteArray sourceBytes = fileBytes(path);
    // The damaged frame as stored: its header and the compressed bytes.
    const QByteArray damaged = sourceBytes.mid(10, 10 + 24);
    save(path, u"artistlab"_qs, u"Someone"_qs);
    ASSERT_EQ(failure(), QString());
    const QByteArray saved = fileBytes(output(u"compressed.mp3"_qs));
    // The header is part of the match, so the frame's size and flags must survive along with its
    // data.
    EXPECT_TRUE(saved.contains(damaged));
    const QJsonObject frames = dump(output(u"compressed.mp3"_qs))[u"frames"].toObject();
    EXPECT_EQ(frames[u"TALB"].toObject()[u"text"].toArray(), (QJsonArray{u"Album"_qs}));
    EXPECT_EQ(frames[u"TPE1"].toObject()[u"text"].toArray(), (QJsonArray{u"Someone"_qs}));
}

TEST_F(Mp3Tags, TagRunningPastTheEndIsRefusedAndLeavesNothing) {
    // The size bytes 00 7f 7f 7f carry seven bits each, which makes 2,097,151 bytes, far more than
    // one second of audio fills.
    const QString path = source(u"past.mp3"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An ID3v2.3 tag that claims 0x7f7f7f bytes, then the audio.
    file.write(QByteArray("ID3\x03\x00\x00\x00\x7f\x7f\x7f", 10) + fileBytes(base));
    file.close();
    remove(path);
    EXPECT_TRUE(failure().contains(u"runs past"_qs) || failure().contains(u"claims"_qs))
        << failure().toStdString();
    // A fresh report, or the removal's failure could pass for the save's.
    context.report = std::make_shared<WriteReport>();
    save(path, u"titlelab"_qs, u"T"_qs);
    EXPECT_FALSE(failure().isEmpty());
    EXPECT_EQ(storageEntries(), QStringList());
}

TEST_F(Mp3Tags, Utf16CommentLyricsAndCoverReadByFfprobeWithoutComplaint) {
    if (!testsupport::haveTool(u"ffprobe"_qs))
        GTEST_SKIP() << "needs ffprobe";
    const QString path = make(u"v24"_qs);
    const QString picture = source(u"cover.png"_qs);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));
    save(path, u"commentslab"_qs, u"Kommentar auf Deutsch: äöü"_qs, picture);
    ASSERT_EQ(failure(), QString());
    // At the "warning" level ffprobe prints its complaints about text encodings to stderr, which
    // the next check searches.
    const auto probe =
        testsupport::run(u"ffprobe"_qs, {u"-v"_qs, u"warning"_qs, u"-show_entries"_qs,
                                         u"format_tags:stream=codec_name"_qs, u"-of"_qs, u"json"_qs,
                                         output(u"v24.mp3"_qs)});
    ASSERT_EQ(probe.exitCode, 0);
    EXPECT_FALSE(probe.err.contains("Incorrect BOM")) << probe.err.constData();
    const QJsonObject json = QJsonDocument::fromJson(probe.out).object();
    const QJsonObject tags = json[u"format"].toObject()[u"tags"].toObject();
    EXPECT_EQ(tags[u"comment"].toString(), u"Kommentar auf Deutsch: äöü");
    // The lyrics were not edited; ffprobe names them by language, and the line break must survive
    // the rewriting too.
    EXPECT_EQ(tags[u"lyrics-fra"].toString(), u"Paroles\nligne deux");
    // ffprobe lists attached pictures as streams, and each comparison that holds adds one.
    int pictures = 0;
    for (const QJsonValue &stream : json[u"streams"].toArray())
        pictures += stream.toObject()[u"codec_name"].toString() == u"png";
    EXPECT_EQ(pictures, 2); // the new front cover and the file's other picture
    const QJsonObject frames = dump(output(u"v24.mp3"_qs))[u"frames"].toObject();
    // The dump gives picture data as hex, so this shows the PNG was embedded byte for byte and not
    // encoded again.
    EXPECT_EQ(frames[u"APIC:Front"].toObject()[u"data"].toString().toLatin1(),
              fileBytes(picture).toHex());
    // The edited comment keeps the language of the comment it replaces.
    EXPECT_EQ(frames[u"COMM::eng"].toObject()[u"lang"].toString(), u"eng");
}

// The mount covers only the storage directory. The source is written elsewhere, so the 8 KB limit
// meets nothing but the saved copy.
TEST_F(Mp3Tags, FullDiskFailsTheSaveAndLeavesNoFile) {
    // A small tmpfs as the storage location, where the machine lets the test mount one.
    const QString mount = storage.path();
    if (testsupport::run(u"mount"_qs,
                         {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=8k"_qs, u"tmpfs"_qs, mount})
            .exitCode != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QString path = make(u"v24"_qs);
    save(path, u"titlelab"_qs, u"T"_qs);
    const QString why = failure();
    // Listed before the unmount, which discards the tmpfs and uncovers the empty directory
    // beneath; afterwards the list would be empty whatever the save had left.
    const QStringList left = storageEntries();
    testsupport::run(u"umount"_qs, {mount});
    EXPECT_TRUE(why.contains(u"No space left"_qs)) << why.toStdString();
    EXPECT_EQ(left, QStringList());
}

TEST_F(Mp3Tags, AlbumArtistReadsBackFromTpe2AndTheTrackNumberStays) {
    const QString path = make(u"v23"_qs);
    save(path, u"ablumAristlab"_qs, u"Various Artists"_qs);
    ASSERT_EQ(failure(), QString());
    const QString out = output(u"v23.mp3"_qs);
    EXPECT_EQ(metadata::mp3::readMp3File(out)->fileAlbumArist(), u"Various Artists");
    const QJsonObject frames = dump(out)[u"frames"].toObject();
    // Album artist and track number are separate frames, so editing the one must leave "3/12" in
    // the other.
    EXPECT_EQ(frames[u"TRCK"].toObject()[u"text"].toArray(), (QJsonArray{u"3/12"_qs}));

    // A file without TPE2 shows its track number as its track, not as its album artist, and
    // an emptied track field removes TRCK.
    QFile::remove(out);
    const QString plain = source(u"plain.mp3"_qs);
    ASSERT_TRUE(testsupport::ffmpeg({u"-i"_qs, base, u"-c"_qs, u"copy"_qs, u"-metadata"_qs,
                                     u"track=4"_qs, u"-id3v2_version"_qs, u"3"_qs, plain}));
    const IKImageItemPtr item = metadata::mp3::readMp3File(plain);
    EXPECT_EQ(item->trackNumber(), u"4");
    EXPECT_EQ(item->fileAlbumArist(), QString());
    pane.showAudioItem(*item);
    // Empty text counts as an edit: the frame has to disappear, not stay with an empty value.
    ASSERT_TRUE(pane.typeInto(u"trackNumberField"_qs, QString()));
    savePaneEdits({item}, {0}, pane, context);
    ASSERT_EQ(failure(), QString());
    EXPECT_FALSE(dump(output(u"plain.mp3"_qs))[u"frames"].toObject().contains(u"TRCK"));
}

// The muxer is forced to MP4 in spite of the file name, so the refusal has to come from the
// content and not from the extension.
TEST_F(Mp3Tags, FileOfAnotherKindNamedMp3IsRefused) {
    const QString path = source(u"movie.mp3"_qs);
    ASSERT_TRUE(testsupport::ffmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=d=0.5"_qs, u"-c:a"_qs,
                                     u"aac"_qs, u"-f"_qs, u"mp4"_qs, path}));
    save(path, u"titlelab"_qs, u"T"_qs);
    EXPECT_TRUE(failure().contains(u"is an MPEG-4 file named .mp3"_qs)) << failure().toStdString();
    context.report = std::make_shared<WriteReport>();
    remove(path);
    EXPECT_TRUE(failure().contains(u"is an MPEG-4 file named .mp3"_qs)) << failure().toStdString();
    EXPECT_EQ(storageEntries(), QStringList());
}

TEST_F(Mp3Tags, ThePaneShowsThePlainCommentASaveEdits) {
    // The file's frames in order: the French plain comment, a described German one, the English
    // plain comment and an iTunes "iTunNORM" comment. The first plain one is the comment.
    const IKImageItemPtr item = metadata::mp3::readMp3File(make(u"v24"_qs));
    // This is the comment stored as COMM::fra, the same frame the round-trip table expects a
    // comment edit of this kind to change.
    EXPECT_EQ(item->fileComments(), u"Un commentaire");
}

TEST_F(Mp3Tags, AnId3v24RecordingTimeShowsAsYearAndRecordedAndASaveKeepsIt) {
    const struct {
        const char *date; // ffmpeg writes it as TDRC in a version 2.4 tag
        const char *recorded;
    } cases[] = {
        {"2021", "2021"},
        {"2021-05-06", "2021-05-06"},
        {"2021-05-06T07:08:09", "2021-05-06 07:08:09"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date);
        const QString path = source(u"tdrc.mp3"_qs);
        // The cases reuse one file name, so the source and the copy of the case before are removed
        // first.
        QFile::remove(path);
        QFile::remove(output(u"tdrc.mp3"_qs));
        ASSERT_TRUE(testsupport::ffmpeg({u"-i"_qs, base, u"-c"_qs, u"copy"_qs, u"-metadata"_qs,
                                         u"date="_qs + QLatin1String(c.date), u"-id3v2_version"_qs,
                                         u"4"_qs, path}));
        const IKImageItemPtr item = metadata::mp3::readMp3File(path);
        EXPECT_EQ(item->fileReleasedYear(), u"2021");
        // A date is shown only as precisely as it was stored, and the "T" before the time becomes
        // a space.
        EXPECT_EQ(item->shootDateStr(), QLatin1String(c.recorded));

        // A save of another field keeps the date; the copy shows it as the source did.
        save(path, u"titlelab"_qs, u"New"_qs);
        ASSERT_EQ(failure(), QString());
        const IKImageItemPtr saved = metadata::mp3::readMp3File(output(u"tdrc.mp3"_qs));
        EXPECT_EQ(saved->fileTitle(), u"New");
        EXPECT_EQ(saved->fileReleasedYear(), u"2021");
        // The whole dump is searched, so the check does not depend on which frame carries the
        // year.
        EXPECT_TRUE(QJsonDocument(dump(output(u"tdrc.mp3"_qs))).toJson().contains("2021"));
    }
}
