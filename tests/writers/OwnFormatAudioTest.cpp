// WAV, AIFF, FLAC and Ogg saved and cleared in their own tag formats, checked by an independent
// reader (tests/writers/own_format_audio.py: its own chunk walk plus mutagen) and by ffmpeg.
#include "metadata/aiff/AiffReading.h"
#include "metadata/mp3/Mp3Reading.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/wav/WavReading.h"
#include "metadata/writers/SaveDispatcher.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace writers;
using panes::removeAllMetadata;
using panes::savePaneEdits;
using writertest::itemFor;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QString script() {
    return testsupport::sourceDir() + QStringLiteral("/tests/writers/own_format_audio.py");
}

bool makeFixture(const QString &kind, const QString &path) {
    return testsupport::run(kPython, {script(), QStringLiteral("make"), kind, path}).exitCode == 0;
}

// Every tag of the file as "section/key" -> text, plus "chunks" (their ids in order), "audio"
// (a hash of the sample data) and "size" for WAV and AIFF.
QMap<QString, QString> dump(const QString &path) {
    const auto result = testsupport::run(kPython, {script(), QStringLiteral("dump"), path});
    QMap<QString, QString> fields;
    const QJsonObject object = QJsonDocument::fromJson(result.out).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        fields.insert(it.key(), it.value().toString());
    if (result.exitCode != 0)
        fields.insert(QStringLiteral("error"), QString::fromUtf8(result.err));
    return fields;
}

std::string text(const QMap<QString, QString> &fields) {
    QString out;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        out += it.key() + u'=' + it.value() + u'\n';
    return out.toStdString();
}

// The hashes of the audio packets alone (a cover is a stream of its own to ffmpeg).
QByteArray audioHashes(const QString &path) {
    const auto result = testsupport::run(u"ffmpeg"_qs, {u"-v"_qs, u"error"_qs, u"-i"_qs, path,
                                                        u"-map"_qs, u"0:a"_qs, u"-c"_qs, u"copy"_qs,
                                                        u"-f"_qs, u"streamhash"_qs, u"-"_qs});
    return result.exitCode == 0 ? result.out : QByteArray();
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

IKImageItemPtr readRecord(const QString &path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == u"wav" || suffix == u"flac")
        return metadata::wav::readWavFile(path);
    if (suffix == u"aiff")
        return metadata::aiff::readAiffFile(path);
    return metadata::mp3::readMp3File(path);
}

class OwnFormatAudio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::haveTool(u"ffmpeg"_qs) || !QFile::exists(kPython))
            GTEST_SKIP() << "needs ffmpeg and /usr/bin/python3 with mutagen";
        exporter = std::make_shared<writertest::RecordingExporter>();
        context = writertest::contextFor(storage.path(), exporter);
    }
    QString source(const QString &name) const { return QDir(sources.path()).filePath(name); }
    QString output(const QString &name) const { return QDir(storage.path()).filePath(name); }
    QStringList storageEntries() const {
        return QDir(storage.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    void save(const QString &path, const QString &outlet, const QString &text) {
        pane = panes::PaneEditState();
        pane.showAudioItem(*itemFor(path));
        ASSERT_TRUE(pane.typeInto(outlet, text)) << outlet.toStdString();
        savePaneEdits({itemFor(path)}, {0}, pane, context);
    }

    // Saves `picture`, dropped from the file `png`, as the artwork of the file at `path`.
    void saveArtwork(const QString &path, const QImage &picture, const QString &png) {
        auto item = itemFor(path);
        item->setFileImage(picture);
        item->setFileImagePath(png);
        pane = panes::PaneEditState();
        pane.showAudioItem(*item);
        savePaneEdits({item}, {0}, pane, context);
    }

    QTemporaryDir sources, storage;
    std::shared_ptr<writertest::RecordingExporter> exporter;
    WriterContext context;
    panes::PaneEditState pane;
};

struct SaveCase {
    const char *kind;
    const char *file;
    const char *outlet;
    const char *typed;
    // What the independent reader must see changed; every other entry stays as it was.
    QList<std::pair<const char *, const char *>> changed;
};

const QList<SaveCase> kSaveCases = {
    // WAV with RIFF INFO and an id3 chunk: both tags take the edit, each keeps its own fields
    // (INFO's album, comment, date "2021-05-06", genre, ISFT, IENG ... and the ID3 frames).
    {"wav-info-id3",
     "a.wav",
     "titlelab",
     "New Title",
     {{"info/INAM", "New Title"}, {"id3/TIT2", "New Title"}}},
    {"wav-info-id3",
     "date.wav",
     "recordDatelab",
     "2022-07-08",
     {{"info/ICRD", "2022-07-08"}, {"id3/TDRC", "2022-07-08"}}},
    // The album artist goes to TPE2; the track number (IPRT, ITRK and TRCK) stays.
    {"wav-info-id3", "various.wav", "ablumAristlab", "Various", {{"id3/TPE2", "Various"}}},
    // The upper-case chunk id stays.
    {"wav-info-ID3",
     "upper.wav",
     "abulmlab",
     "New Album",
     {{"info/IPRD", "New Album"}, {"id3/TALB", "New Album"}}},
    // Comments and lyrics in two languages stay as they are when another field is saved.
    {"wav-languages", "languages.wav", "ablumAristlab", "Various", {{"id3/TPE2", "Various"}}},
    {"aiff-languages",
     "languages.aiff",
     "artistlab",
     "New Author",
     {{"text/AUTH", "New Author"}, {"id3/TPE1", "New Author"}}},
    // INFO only: no id3 chunk appears for a field INFO holds; both track places are updated.
    {"wav-info", "info.wav", "titlelab", "New Title", {{"info/INAM", "New Title"}}},
    {"wav-info",
     "track.wav",
     "trackNumberField",
     "7/12",
     {{"info/IPRT", "7/12"}, {"info/ITRK", "7/12"}}},
    // A field INFO has no place for goes into a new id3 chunk at the end.
    {"wav-info",
     "subtitle.wav",
     "subtitlelab",
     "A Subtitle",
     {{"chunks", "fmt ,LIST,afsp,data,cue ,id3 "},
      {"id3/TIT3", "A Subtitle"},
      {"id3/version", "2.4"}}},
    // AIFF: the text chunks and the ID3 chunk.
    {"aiff",
     "a.aiff",
     "titlelab",
     "New Title",
     {{"text/NAME", "New Title"}, {"id3/TIT2", "New Title"}}},
    {"aiff",
     "author.aiff",
     "artistlab",
     "New Author",
     {{"text/AUTH", "New Author"}, {"id3/TPE1", "New Author"}}},
    {"aiff",
     "copyright.aiff",
     "copyrightlab",
     "(c) 2024 Us",
     {{"text/(c) ", "(c) 2024 Us"}, {"id3/TCOP", "(c) 2024 Us"}}},
    {"aiff", "various.aiff", "ablumAristlab", "Various", {{"id3/TPE2", "Various"}}},
    // The version 2.3 tag keeps its version; the date is written in its version 2.3 frames.
    {"aiff", "date.aiff", "recordDatelab", "2022-07-08", {{"id3/TDRC", "2022-07-08"}}},
    {"aiff",
     "comment.aiff",
     "commentslab",
     "New note",
     {{"text/ANNO", "New note"}, {"id3/COMM::eng", "New note"}}},
    // FLAC and Ogg: the Vorbis comment; pictures and unknown fields stay.
    {"flac", "a.flac", "titlelab", "New Title", {{"tags/title", "New Title"}}},
    {"flac", "various.flac", "ablumAristlab", "Various", {{"tags/albumartist", "Various"}}},
    {"flac", "track.flac", "trackNumberField", "4", {{"tags/tracknumber", "4"}}},
    // A track with its total: the file's own total field takes the new total too.
    {"flac",
     "total.flac",
     "trackNumberField",
     "4/10",
     {{"tags/tracknumber", "4/10"}, {"tags/tracktotal", "10"}}},
    {"ogg", "a.ogg", "titlelab", "New Title", {{"tags/title", "New Title"}}},
    {"opus", "a.opus", "ablumAristlab", "Various", {{"tags/albumartist", "Various"}}},
};

} // namespace

TEST_F(OwnFormatAudio, ASaveChangesOnlyTheEditedFieldInEveryTag) {
    for (const SaveCase &c : kSaveCases) {
        const QString file = QString::fromLatin1(c.file);
        SCOPED_TRACE(file.toStdString());
        const QString path = source(file);
        ASSERT_TRUE(makeFixture(QString::fromLatin1(c.kind), path));
        QMap<QString, QString> expected = dump(path);
        ASSERT_FALSE(expected.contains(u"error"_qs)) << expected.value(u"error"_qs).toStdString();
        for (const auto &[key, value] : c.changed)
            expected.insert(QString::fromLatin1(key), QString::fromUtf8(value));

        save(path, QString::fromLatin1(c.outlet), QString::fromUtf8(c.typed));
        ASSERT_EQ(context.report->failureCount(), 0)
            << context.report->lines().last().reason.toStdString();
        EXPECT_EQ(text(dump(output(file))), text(expected));
        const QByteArray hashes = audioHashes(path);
        EXPECT_FALSE(hashes.isEmpty());
        EXPECT_EQ(audioHashes(output(file)), hashes);
        if (QString::fromLatin1(c.outlet) == u"titlelab") {
            EXPECT_EQ(readRecord(output(file))->fileTitle(), u"New Title");
        }
        if (file.endsWith(u".flac") && testsupport::haveTool(u"flac"_qs)) {
            EXPECT_EQ(testsupport::run(u"flac"_qs, {u"-t"_qs, u"-s"_qs, output(file)}).exitCode, 0);
        }
    }
    // Nothing but the outputs: no temporary file is left.
    EXPECT_EQ(storageEntries().size(), kSaveCases.size());
}

TEST_F(OwnFormatAudio, AnOldCoverArtFieldIsSavedAsAFrontCoverOfItsOwnType) {
    const QString path = source(u"cover.ogg"_qs);
    ASSERT_TRUE(makeFixture(u"ogg-coverart"_qs, path));
    const QMap<QString, QString> before = dump(path);
    ASSERT_TRUE(before.contains(u"tags/coverart"_qs));
    save(path, u"titlelab"_qs, u"New Title"_qs);
    ASSERT_EQ(context.report->failureCount(), 0)
        << context.report->lines().last().reason.toStdString();
    const QMap<QString, QString> after = dump(output(u"cover.ogg"_qs));
    EXPECT_EQ(after.value(u"tags/title"_qs), u"New Title");
    // The picture's own bytes, its own type, the front cover.
    const QString png = QString::fromLatin1(
        QCryptographicHash::hash(
            QByteArray::fromBase64(before.value(u"tags/coverart"_qs).toLatin1()),
            QCryptographicHash::Sha1)
            .toHex());
    EXPECT_EQ(after.value(u"pictures"_qs), u"image/png 3 "_qs + png);
    EXPECT_EQ(audioHashes(output(u"cover.ogg"_qs)), audioHashes(path));
}

TEST_F(OwnFormatAudio, RemoveTakesEveryTextChunkAndKeepsTheAudio) {
    const QList<std::tuple<const char *, const char *, QMap<QString, QString>>> cases = {
        {"wav-info-id3", "a.wav", {{u"chunks"_qs, u"fmt ,data,cue "_qs}, {u"size"_qs, u"ok"_qs}}},
        {"wav-info", "b.wav", {{u"chunks"_qs, u"fmt ,data,cue "_qs}, {u"size"_qs, u"ok"_qs}}},
        {"aiff", "a.aiff", {{u"chunks"_qs, u"COMM,APPL,SSND"_qs}, {u"size"_qs, u"ok"_qs}}},
        // Every metadata chunk goes (LIST exif with the camera's make, model and time, bext,
        // iXML, XMP, IDIT); the cue points with their labels and the sampler stay.
        {"wav-metadata",
         "c.wav",
         {{u"chunks"_qs, u"fmt ,data,cue ,LIST,smpl,inst"_qs}, {u"size"_qs, u"ok"_qs}}},
        // The XMP packet's APPL chunk goes, another application's stays, and so do the markers.
        {"aiff-xmp", "b.aiff", {{u"chunks"_qs, u"COMM,APPL,MARK,SSND"_qs}, {u"size"_qs, u"ok"_qs}}},
        {"flac", "a.flac", {{u"pictures"_qs, QString()}}},
        {"ogg", "a.ogg", {}},
        {"opus", "a.opus", {}},
        // Every attribute goes (WM/Picture, WM/Track, WM/AudioSourceURL, custom items ...), and
        // the XMP object after the data.
        {"wma", "a.wma", {{u"xmp"_qs, u"no"_qs}}},
    };
    for (const auto &[kind, name, left] : cases) {
        const QString file = QString::fromLatin1(name);
        SCOPED_TRACE(file.toStdString());
        const QString path = source(file);
        ASSERT_TRUE(makeFixture(QString::fromLatin1(kind), path));
        const QMap<QString, QString> before = dump(path);
        removeAllMetadata({itemFor(path)}, pane, context);
        ASSERT_EQ(context.report->failureCount(), 0)
            << context.report->lines().last().reason.toStdString();
        QMap<QString, QString> expected = left;
        if (before.contains(u"audio"_qs))
            expected.insert(u"audio"_qs, before.value(u"audio"_qs));
        EXPECT_EQ(text(dump(output(file))), text(expected));
        if (testsupport::haveTool(u"exiftool"_qs)) {
            // What an independent reader still finds: no tag but the format's own facts.
            // (The content description object of a WMA stays, its texts empty.)
            const QJsonObject tags = writertest::exifTags(output(file));
            for (const QString &key : tags.keys())
                EXPECT_FALSE(!key.startsWith(u"Composite:") &&
                             !tags[key].toVariant().toString().isEmpty() &&
                             (key.startsWith(u"XMP") || key.startsWith(u"XML") ||
                              key.endsWith(u":Make") || key.endsWith(u":Model") ||
                              key.endsWith(u"DateTimeOriginal") || key.endsWith(u":Title") ||
                              key.endsWith(u":Originator") || key.endsWith(u":Name")))
                    << key.toStdString();
        }
        const QByteArray hashes = audioHashes(path);
        EXPECT_FALSE(hashes.isEmpty());
        EXPECT_EQ(audioHashes(output(file)), hashes);
        if (file.endsWith(u".flac") && testsupport::haveTool(u"flac"_qs)) {
            EXPECT_EQ(testsupport::run(u"flac"_qs, {u"-t"_qs, u"-s"_qs, output(file)}).exitCode, 0);
        }
    }
}

namespace {

// The offset of the first chunk with this id (its header), searched from the first chunk on.
qsizetype chunkAt(const QByteArray &bytes, const char *id) {
    return bytes.indexOf(id, 12);
}

void setSize(QByteArray &bytes, qsizetype at, quint32 size, bool bigEndian) {
    char field[4];
    if (bigEndian)
        qToBigEndian(size, field);
    else
        qToLittleEndian(size, field);
    bytes.replace(at + 4, 4, QByteArray(field, 4));
}

} // namespace

TEST_F(OwnFormatAudio, DamagedSourcesAreRefusedAndLeaveNothing) {
    struct Damage {
        const char *kind;
        const char *file;
        std::function<void(QByteArray &)> damage;
        const char *reason;
    };
    const QList<Damage> cases = {
        {"wav-info", "empty-data.wav",
         [](QByteArray &b) { setSize(b, chunkAt(b, "data"), 0, false); }, "declares 0 bytes but"},
        {"wav-info", "long-data.wav",
         [](QByteArray &b) { setSize(b, chunkAt(b, "data"), 0x7fffffff, false); }, "remain"},
        {"wav-info-id3", "long-info.wav",
         [](QByteArray &b) { setSize(b, chunkAt(b, "INAM") - 4, 4000, false); }, "remain"},
        {"aiff", "comm.aiff",
         [](QByteArray &b) { setSize(b, chunkAt(b, "COMM"), 0xffffffff, true); }, "remain"},
        {"aiff", "frames.aiff",
         [](QByteArray &b) {
             const qsizetype comm = chunkAt(b, "COMM");
             char frames[4];
             qToBigEndian(quint32(100000), frames);
             b.replace(comm + 10, 4, QByteArray(frames, 4));
         },
         "fewer sample bytes"},
        {"flac", "block.flac",
         [](QByteArray &b) {
             // STREAMINFO's size field claims the whole rest of the file and more.
             b[5] = char(0x7f);
         },
         "remain"},
        {"wav-info", "not-a-wav.wav", [](QByteArray &b) { b = "plain text, no RIFF header"; },
         "no WAV file"},
    };
    for (const Damage &c : cases) {
        const QString file = QString::fromLatin1(c.file);
        SCOPED_TRACE(file.toStdString());
        const QString path = source(file);
        ASSERT_TRUE(makeFixture(QString::fromLatin1(c.kind), path));
        QByteArray bytes = readAll(path);
        c.damage(bytes);
        writeAll(path, bytes);
        for (const bool remove : {false, true}) {
            context.report = std::make_shared<WriteReport>();
            if (remove)
                removeAllMetadata({itemFor(path)}, pane, context);
            else
                save(path, u"titlelab"_qs, u"Changed"_qs);
            ASSERT_EQ(context.report->failureCount(), 1);
            EXPECT_TRUE(context.report->lines().first().reason.contains(QLatin1String(c.reason)))
                << context.report->lines().first().reason.toStdString();
            EXPECT_TRUE(storageEntries().isEmpty()) << storageEntries().join(u' ').toStdString();
        }
        EXPECT_EQ(readAll(path), bytes); // the source is untouched
    }
}

TEST_F(OwnFormatAudio, TrailingNulPaddingIsTrimmedFromInfoTexts) {
    const QString path = source(u"padded.wav"_qs);
    ASSERT_TRUE(makeFixture(u"wav-info"_qs, path));
    QByteArray bytes = readAll(path);
    const qsizetype at = bytes.indexOf("Old Title");
    ASSERT_GT(at, 0);
    bytes.replace(at, 9, QByteArray("Old", 3) + QByteArray(6, '\0'));
    writeAll(path, bytes);
    EXPECT_EQ(readRecord(path)->fileTitle(), u"Old");
}

TEST_F(OwnFormatAudio, OggWithCoverAndFlacStreamFactsAreRead) {
    for (const char *kind : {"ogg", "opus", "flac"}) {
        SCOPED_TRACE(kind);
        const QString path = source(u"a."_qs + QLatin1String(kind));
        ASSERT_TRUE(makeFixture(QLatin1String(kind), path));
        const IKImageItemPtr record = readRecord(path);
        // The cover's description ("Picture Description") and type are no title or comment.
        EXPECT_EQ(record->fileTitle(), u"Old Title");
        EXPECT_EQ(record->fileComments(), u"a comment");
        EXPECT_EQ(record->fileArist(), u"An Artist");
        EXPECT_EQ(record->fileAblumName(), u"An Album");
        if (QLatin1String(kind) == u"flac") {
            EXPECT_EQ(record->fileSampleRate(), u"48000 Hz");
            EXPECT_EQ(record->fileChannels(), u"1");
            EXPECT_TRUE(record->fileBitRate().endsWith(u" bps"))
                << record->fileBitRate().toStdString();
        }
    }
    // A file whose only entry is the described cover has no title and no comment at all.
    const QString bare = source(u"bare.opus"_qs);
    ASSERT_TRUE(makeFixture(u"opus-picture-only"_qs, bare));
    const IKImageItemPtr record = readRecord(bare);
    EXPECT_EQ(record->fileTitle(), QString());
    EXPECT_EQ(record->fileComments(), QString());
}

namespace {

// A small tmpfs mounted for the life of the object, where the test may mount one (root, no
// container restriction); `mounted()` false otherwise.
class SmallDisk {
public:
    explicit SmallDisk(const QString &size) {
        mounted_ = testsupport::run(u"mount"_qs, {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs,
                                                  u"size="_qs + size, u"tmpfs"_qs, dir_.path()})
                       .exitCode == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            testsupport::run(u"umount"_qs, {dir_.path()});
    }
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace

TEST_F(OwnFormatAudio, AFullDiskFailsTheSaveAndLeavesNothing) {
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"wav-info-id3", "a.wav", "No space left on device"},
        {"flac", "a.flac", "the written copy does not read back"}};
    for (const auto &[kind, name, reason] : cases) {
        SCOPED_TRACE(name);
        SmallDisk disk(u"512k"_qs);
        if (!disk.mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here";
        const QString file = QString::fromLatin1(name);
        const QString path = source(file);
        ASSERT_TRUE(makeFixture(QString::fromLatin1(kind), path));
        // Room for a copy of the source and a little more, not for a tag grown by 200 KB.
        const qint64 room = QFileInfo(path).size() + 16 * 1024;
        {
            QFile filler(QDir(disk.path()).filePath(u"filler"_qs));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            ASSERT_TRUE(filler.write(QByteArray(512 * 1024 - room - 8192, 'x')) > 0);
        }
        context = writertest::contextFor(disk.path(), exporter);
        save(path, u"commentslab"_qs, QString(200 * 1024, u'c'));
        ASSERT_EQ(context.report->failureCount(), 1);
        // Our chunk writer sees the failed write; TagLib does not check its writes, and the
        // FLAC copy is caught when it is read back.
        EXPECT_TRUE(context.report->lines().first().reason.contains(QLatin1String(reason)))
            << context.report->lines().first().reason.toStdString();
        EXPECT_EQ(
            QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"filler"_qs});
    }
}

TEST_F(OwnFormatAudio, ArtworkGoesIntoTheId3ChunkOfWavAndAiff) {
    const QString png = source(u"cover.png"_qs);
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(png));
    const QByteArray pngHash =
        QCryptographicHash::hash(readAll(png), QCryptographicHash::Sha1).toHex();
    for (const auto &[kind, name] : {std::pair{"wav-info", "a.wav"}, std::pair{"aiff", "a.aiff"}}) {
        SCOPED_TRACE(name);
        const QString path = source(QString::fromLatin1(name));
        ASSERT_TRUE(makeFixture(QString::fromLatin1(kind), path));
        QMap<QString, QString> expected = dump(path);
        saveArtwork(path, picture, png);
        ASSERT_EQ(context.report->failureCount(), 0)
            << context.report->lines().last().reason.toStdString();
        expected.insert(u"id3/APIC:"_qs, u"image/png 3 "_qs + QString::fromLatin1(pngHash));
        if (QLatin1String(kind) == u"wav-info") {
            // The INFO-only file gains an ID3 chunk for the picture; INFO stays as it was.
            expected.insert(u"chunks"_qs, u"fmt ,LIST,afsp,data,cue ,id3 "_qs);
            expected.insert(u"id3/version"_qs, u"2.4"_qs);
        }
        EXPECT_EQ(text(dump(output(QString::fromLatin1(name)))), text(expected));
    }
}

TEST_F(OwnFormatAudio, FlacCoverStatesTheSizeAndDepthOfItsPicture) {
    if (!testsupport::haveTool(u"metaflac"_qs))
        GTEST_SKIP() << "metaflac is not installed";
    const QString png = source(u"cover.png"_qs);
    QImage picture(12, 7, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(png));
    const QString path = source(u"a.flac"_qs);
    ASSERT_TRUE(makeFixture(u"flac"_qs, path));
    saveArtwork(path, picture, png);
    ASSERT_EQ(context.report->failureCount(), 0)
        << context.report->lines().last().reason.toStdString();
    const auto listed = testsupport::run(
        u"metaflac"_qs, {u"--list"_qs, u"--block-type=PICTURE"_qs, output(u"a.flac"_qs)});
    ASSERT_EQ(listed.exitCode, 0);
    // The new front cover replaced the fixture's and states its size.
    const QByteArray &text = listed.out;
    EXPECT_EQ(text.count("type: 3 (Cover (front))"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("width: 12\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("height: 7\n"));
    EXPECT_TRUE(text.contains("depth: 32\n"));
}
