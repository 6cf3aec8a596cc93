/*
 * Checks saving and clearing of audio metadata from the typed field to the bytes of the written
 * file. Media files are made in one temporary directory, edited through a pane state and written
 * by savePaneEdits() or removeAllMetadata() as copies into another, then read back with separate
 * tools and compared with their untouched sources. M4A goes through an exporter that records what
 * it is asked for, so those tests examine requests instead of files. The pane has to show an item
 * before text is typed into it, and the context's report gathers the results of all calls made
 * within a test.
 */
#include "metadata/m4a/M4aWriting.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/writers/SaveDispatcher.h"
#include "platform/Log.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace writers;
using panes::removeAllMetadata;
using panes::savePaneEdits;
using writertest::exifTags;
using writertest::formatTags;
using writertest::itemFor;
using writertest::makeMedia;
using writertest::streamHashes;

namespace {

// Sources and saved copies are kept apart, so the original is still there for comparing audio
// streams and tags after a save.
class AudioWriters : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp() returns at once and the test body is not run, so no test meets the
        // empty context that is left behind.
        if (!testsupport::haveTool(u"ffmpeg"_qs) || !testsupport::haveTool(u"exiftool"_qs))
            GTEST_SKIP() << "needs ffmpeg and exiftool";
        // The context gets the same object, which lets a test ask afterwards what was exported.
        exporter = std::make_shared<writertest::RecordingExporter>();
        context = writertest::contextFor(storage.path(), exporter);
    }

    QString source(const QString &name) const { return QDir(sources.path()).filePath(name); }
    // A saved copy keeps the file name of its source, so one name finds both files.
    QString output(const QString &name) const { return QDir(storage.path()).filePath(name); }

    // Shows the first item, types the fields in, saves all of them.
    void save(const QList<IKImageItemPtr> &items, const QList<std::pair<QString, QString>> &typed) {
        pane.showAudioItem(*items.first());
        // ASSERT_TRUE returns from the function it stands in, so a field that does not accept its
        // text ends save() before anything is written.
        for (const auto &[outlet, text] : typed)
            ASSERT_TRUE(pane.typeInto(outlet, text)) << outlet.toStdString();
        // Rows are positions in the item list: two items give 0 and 1, so the one pane edit is
        // applied to both files.
        QList<int> rows;
        for (int i = 0; i < items.size(); ++i)
            rows << i;
        savePaneEdits(items, rows, pane, context);
    }

    QTemporaryDir sources, storage;
    std::shared_ptr<writertest::RecordingExporter> exporter;
    WriterContext context;
    panes::PaneEditState pane;
};

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Reads a size stored as four bytes of seven bits each, highest first. The bytes 00 00 02 01 give
// 2 * 128 + 1 = 257. The caller must make sure that four bytes are there.
quint32 synchsafe(const QByteArray &b, int at) {
    return (quint32(quint8(b[at]) & 0x7f) << 21) | (quint32(quint8(b[at + 1]) & 0x7f) << 14) |
           (quint32(quint8(b[at + 2]) & 0x7f) << 7) | quint32(quint8(b[at + 3]) & 0x7f);
}

// The frames of the ID3v2.3 tag at the front, walked by hand: every frame must fill the tag
// exactly (no padding), and the ids come back in order.
QList<QByteArray> v23FrameIds(const QByteArray &bytes, qint64 *tagEnd) {
    QList<QByteArray> ids;
    // The size at offset 6 leaves out the ten bytes of the tag header itself, hence the 10 added
    // here and the start of the walk at 10.
    const qint64 end = 10 + synchsafe(bytes, 6);
    qint64 at = 10;
    // A frame header takes ten bytes; with fewer left before the end there is no further frame to
    // read.
    while (at + 10 <= end) {
        const QByteArray id = bytes.mid(at, 4);
        // In version 2.3 a frame's size is a plain 32-bit number, unlike the tag's: 00 00 01 00
        // means 256 here, where seven-bit reading would give 128 and send the walk to the wrong
        // place.
        const quint32 size = (quint32(quint8(bytes[at + 4])) << 24) |
                             (quint32(quint8(bytes[at + 5])) << 16) |
                             (quint32(quint8(bytes[at + 6])) << 8) | quint32(quint8(bytes[at + 7]));
        // Zeros in place of an id are padding. The walk stops in front of them, so the reported
        // end falls short of the tag's size and the caller notices.
        if (id == QByteArray(4, '\0'))
            break;
        ids << id;
        // The stored size covers the frame's content only. A size that is too large carries the
        // position past the tag's end, which the caller's comparison catches as well.
        at += 10 + size;
    }
    *tagEnd = at;
    return ids;
}

} // namespace

TEST_F(AudioWriters, Mp3SaveKeepsTheFilesOwnFramesInOneCleanVersion23Tag) {
    const QString a = source(u"a.mp3"_qs);
    const QString b = source(u"b.mp3"_qs);
    ASSERT_TRUE(makeMedia(a,
                          {u"title=Old A"_qs, u"artist=Ann"_qs, u"genre=Rock"_qs, u"track=3/12"_qs,
                           u"mood=calm"_qs, u"date=2001-02-03"_qs},
                          {u"-write_id3v1"_qs, u"1"_qs}));
    // The second file starts with a version 2.3 tag and the first does not, so the save is tried
    // on both a tag to convert and one already in the wanted version.
    ASSERT_TRUE(makeMedia(b, {u"title=Old B"_qs, u"artist=Bob"_qs, u"album=Bee"_qs},
                          {u"-id3v2_version"_qs, u"3"_qs}));

    save({itemFor(a), itemFor(b)}, {{u"titlelab"_qs, u"Nüe Titel"_qs}});
    for (const auto &line : context.report->lines())
        EXPECT_FALSE(line.failed) << line.output.toStdString() << ": " << line.reason.toStdString();

    const QByteArray bytes = fileBytes(output(u"a.mp3"_qs));
    // The length is given because the text contains zero bytes, where a plain C string would end
    // after the fourth byte.
    ASSERT_TRUE(bytes.startsWith(QByteArray("ID3\x03\x00\x00", 6))); // v2.3.0, no flags
    qint64 tagEnd = 0;
    const auto ids = v23FrameIds(bytes, &tagEnd);
    EXPECT_EQ(tagEnd, 10 + synchsafe(bytes, 6)); // no padding
    // The edited title replaces the old frame; a count of two would mean that it was only added.
    EXPECT_EQ(ids.count("TIT2"), 1);
    // An ID3v1 tag is the last 128 bytes of a file and starts with "TAG". The source was made with
    // one, so the save has to have dropped it.
    EXPECT_NE(bytes.mid(bytes.size() - 128, 3), "TAG"); // no ID3v1 tag
    EXPECT_EQ(streamHashes(output(u"a.mp3"_qs)), streamHashes(a));

    const QJsonObject tagsA = exifTags(output(u"a.mp3"_qs));
    EXPECT_EQ(tagsA[u"ID3v2_3:Title"].toString(), u"Nüe Titel");
    EXPECT_EQ(tagsA[u"ID3v2_3:Artist"].toString(), u"Ann");
    EXPECT_EQ(tagsA[u"ID3v2_3:Genre"].toString(), u"Rock");
    EXPECT_EQ(tagsA[u"ID3v2_3:Track"].toString(), u"3/12");
    EXPECT_TRUE(tagsA[u"ID3v2_3:UserDefinedText"].toString().contains(u"calm"));
    // The version 2.4 recording time in its version 2.3 frames.
    EXPECT_EQ(tagsA[u"ID3v2_3:Year"].toVariant().toString(), u"2001");
    // Version 2.3 splits the date: 2001-02-03 becomes the year 2001 and a day and month written as
    // DDMM, so 0302 is the third of February.
    EXPECT_EQ(tagsA[u"ID3v2_3:Date"].toVariant().toString(), u"0302");
    for (const QString &key : tagsA.keys())
        EXPECT_FALSE(key.startsWith(u"ID3v1")) << key.toStdString();

    // The second row keeps its own artist and album: only the edited title is shared.
    const QJsonObject tagsB = exifTags(output(u"b.mp3"_qs));
    EXPECT_EQ(tagsB[u"ID3v2_3:Title"].toString(), u"Nüe Titel");
    EXPECT_EQ(tagsB[u"ID3v2_3:Artist"].toString(), u"Bob");
    EXPECT_EQ(tagsB[u"ID3v2_3:Album"].toString(), u"Bee");
}

TEST_F(AudioWriters, Mp3AlbumArtistGoesToTpe2AndArtworkAsItsOwnBytes) {
    const QString a = source(u"a.mp3"_qs);
    ASSERT_TRUE(makeMedia(a, {u"title=T"_qs, u"track=3/12"_qs}));
    const QString png = source(u"cover.png"_qs);
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(png));
    auto item = itemFor(a);
    item->setFileImage(picture);
    // The item carries both the decoded picture and the path of its file. The comparison below
    // expects the file's exact bytes, so the picture must not be encoded again on the way.
    item->setFileImagePath(png);

    save({item}, {{u"ablumAristlab"_qs, u"Various"_qs}});
    const QJsonObject tags = exifTags(output(u"a.mp3"_qs));
    // The album artist goes to the album-artist frame; the track number stays.
    EXPECT_EQ(tags[u"ID3v2_3:Band"].toString(), u"Various");
    EXPECT_EQ(tags[u"ID3v2_3:Track"].toString(), u"3/12");
    EXPECT_EQ(tags[u"ID3v2_3:Title"].toString(), u"T");
    EXPECT_EQ(tags[u"ID3v2_3:PictureMIMEType"].toString(), u"image/png");
    EXPECT_EQ(tags[u"ID3v2_3:PictureType"].toString(), u"Front Cover");
    // exiftool -b gives binary values as base64
    const QString data = tags[u"ID3v2_3:Picture"].toString();
    // The text before the colon is a marker and not part of the data. Without a colon, indexOf()
    // gives -1 and the whole text is decoded.
    EXPECT_EQ(QByteArray::fromBase64(data.mid(data.indexOf(u':') + 1).toLatin1()), fileBytes(png));

    // The placeholder shown: no picture is written.
    QFile::remove(output(u"a.mp3"_qs));
    // Both the path and the picture have to go; either one left behind would still describe
    // artwork.
    item->setFileImagePath(QString());
    item->setFileImage(QImage());
    save({item}, {{u"titlelab"_qs, u"U"_qs}});
    EXPECT_FALSE(exifTags(output(u"a.mp3"_qs)).contains(u"ID3v2_3:Picture"));
}

TEST_F(AudioWriters, Mp3ClearingStripsEveryTag) {
    const QString a = source(u"a.mp3"_qs);
    ASSERT_TRUE(makeMedia(a, {u"title=T"_qs, u"artist=A"_qs}, {u"-write_id3v1"_qs, u"1"_qs}));
    // An edit is left pending in the pane on purpose: clearing must ignore it and not write it
    // into the cleared copy.
    pane.showAudioItem(*itemFor(a));
    pane.typeInto(u"titlelab"_qs, u"shown text does not matter"_qs);
    removeAllMetadata({itemFor(a)}, pane, context);
    ASSERT_EQ(context.report->failureCount(), 0);
    const QByteArray bytes = fileBytes(output(u"a.mp3"_qs));
    // Tags can sit at both ends of an MP3, so the front is checked here and the last 128 bytes
    // next. The source was made with both kinds.
    EXPECT_FALSE(bytes.startsWith("ID3"));
    EXPECT_NE(bytes.mid(bytes.size() - 128, 3), "TAG");
    const QJsonObject tags = exifTags(output(u"a.mp3"_qs));
    EXPECT_FALSE(tags.contains(u"ID3v2_3:Title"));
    EXPECT_FALSE(tags.contains(u"ID3v2_4:Title"));
    EXPECT_EQ(streamHashes(output(u"a.mp3"_qs)), streamHashes(a));
}

TEST_F(AudioWriters, FlacCopyGainsOrChangesTheEditedEntriesAlone) {
    const QString a = source(u"a.flac"_qs);
    const QString b = source(u"b.flac"_qs);
    ASSERT_TRUE(
        makeMedia(a, {u"title=Old"_qs, u"artist=Ann"_qs, u"genre=Jazz"_qs, u"date=2001"_qs}));
    ASSERT_TRUE(makeMedia(b, {u"artist=Bob"_qs}));
    // The capture has to exist before the save, since the message looked for at the end is logged
    // during it.
    Log::Capture log;
    save({itemFor(a), itemFor(b)},
         {{u"titlelab"_qs, u"New"_qs}, {u"ablumAristlab"_qs, u"Various"_qs}});
    ASSERT_EQ(context.report->failureCount(), 0);

    // The album artist goes to ALBUMARTIST; the track number stays.
    auto tags = formatTags(output(u"a.flac"_qs));
    // What is expected is built from the source's own tags with just the two edits laid over them.
    // Comparing the whole maps catches a lost or an unexpected entry, which checks of single
    // fields would miss.
    auto before = formatTags(a);
    before[u"title"_qs] = u"New"_qs;
    before[u"album_artist"_qs] = u"Various"_qs;
    EXPECT_EQ(tags, before);
    tags = formatTags(output(u"b.flac"_qs));
    before = formatTags(b);
    before[u"title"_qs] = u"New"_qs;
    before[u"album_artist"_qs] = u"Various"_qs;
    EXPECT_EQ(tags, before);
    EXPECT_EQ(streamHashes(output(u"a.flac"_qs)), streamHashes(a));
    // The save logs this message for a FLAC file, but the report above counts no failure, so it
    // does not stop the tags from being written.
    EXPECT_TRUE(log.contains(u"AudioFileGetPropertyInfo failed for ID3 tag"_qs));
}

TEST_F(AudioWriters, OtherKindsAreWrittenAndClearedInTheirOwnFormat) {
    for (const QString &name : {u"a.wav"_qs, u"a.aiff"_qs, u"a.ogg"_qs, u"a.flac"_qs}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = source(name);
        ASSERT_TRUE(makeMedia(path, {u"artist=Ann"_qs}));
        // A new pane state for each format keeps the edits of the previous round out of this one.
        pane = panes::PaneEditState();
        save({itemFor(path)}, {{u"titlelab"_qs, u"Saved"_qs}});
        const auto tags = formatTags(output(name));
        EXPECT_EQ(tags.value(u"title"_qs), u"Saved");
        EXPECT_EQ(tags.value(u"artist"_qs), u"Ann");
        EXPECT_EQ(streamHashes(output(name)), streamHashes(path));

        // The item is made from the source again, and the result replaces the copy saved above
        // under the same name. The source does contain an artist, so its absence below shows that
        // tags were really taken out.
        removeAllMetadata({itemFor(path)}, pane, context);
        const auto cleared = formatTags(output(name));
        EXPECT_FALSE(cleared.contains(u"title"_qs));
        EXPECT_FALSE(cleared.contains(u"artist"_qs));
        EXPECT_EQ(streamHashes(output(name)), streamHashes(path));
    }
    // The context is shared by all four rounds, so this covers each save and each clearing at
    // once.
    EXPECT_EQ(context.report->failureCount(), 0);
    EXPECT_TRUE(exporter->exports().isEmpty()); // none of them went through the M4A export
}

// Needs no outside tools: the recording exporter decides the outcome, so the source does not have
// to be real audio.
TEST(M4aWriter, AFailedExportIsCountedAndLeavesNothing) {
    QTemporaryDir sources, storage;
    const QString path = QDir(sources.path()).filePath(u"a.m4a"_qs);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("not really");
    // Closing writes the buffered bytes out before the writers look at the file.
    file.close();
    auto exporter = std::make_shared<writertest::RecordingExporter>();
    exporter->status = media::ExportStatus::Failed;
    exporter->error = u"cannot carry pcm_s16le"_qs;
    const auto context = writertest::contextFor(storage.path(), exporter);
    panes::PaneEditState pane;
    savePaneEdits({itemFor(path)}, {0}, pane, context);
    removeAllMetadata({itemFor(path)}, pane, context);
    // One failure comes from the save and one from the clearing, as both go through the exporter.
    EXPECT_EQ(context.report->failureCount(), 2);
    EXPECT_TRUE(context.report->lines()[0].reason.contains(u"pcm_s16le"));
    EXPECT_FALSE(QFile::exists(QDir(storage.path()).filePath(u"a.m4a"_qs)));
    // The entries are read by index below, so the test stops here if either call did not reach the
    // exporter.
    ASSERT_EQ(exporter->exports().size(), 2);
    EXPECT_EQ(exporter->exports()[0].fileType, QString::fromLatin1(media::AVFileTypeAppleM4A));
    // Clearing an M4A file is an export with an empty metadata list.
    EXPECT_TRUE(exporter->exports()[1].metadata.isEmpty());
}

TEST(M4aPlan, ChangedFieldsUnderTheirFlagsThenEveryOtherItem) {
    IKImageItem song;
    panes::PaneEditState pane;
    pane.showAudioItem(song);
    const media::MetadataItemList source{
        media::MetadataItem::fromIdentifier(u"itsk/%A9nam"_qs, u"Old"_qs),
        media::MetadataItem::fromIdentifier(u"itsk/%A9gen"_qs, u"Jazz"_qs),
        media::MetadataItem::fromIdentifier(u"itsk/trkn"_qs, u"1"_qs)};
    // Setting the field directly, without typeInto(), changes its text but does not mark its group
    // as edited.
    pane.audio.copyright = u"typed without an edit"_qs;
    pane.typeInto(u"titlelab"_qs, u"New"_qs);
    pane.typeInto(u"ablumAristlab"_qs, u"Various"_qs);
    // The plan is made anew from the current pane at each call, so the same helper shows the
    // effect of each further edit. The order of the items is part of the comparison.
    const auto texts = [&] {
        QStringList got;
        for (const auto &i : planM4aSave(song, panes::audioPaneEdit(pane, &song), source))
            got << i.identifier() + u'=' + i.stringValue();
        return got;
    };
    // The copyright, typed while no edit of its group had begun, is not written. The album
    // artist goes to the album-artist item; the source's track number stays.
    EXPECT_EQ(texts(), (QStringList{u"itsk/%A9nam=New"_qs, u"itsk/aART=Various"_qs,
                                    u"itsk/%A9gen=Jazz"_qs, u"itsk/trkn=1"_qs}));
    // Once the group's edit begins it is. MPEG-4 has no band item: the band is not written.
    pane.typeInto(u"bandlab"_qs, u"The Band"_qs);
    EXPECT_EQ(texts(), (QStringList{u"itsk/%A9nam=New"_qs, u"itsk/aART=Various"_qs,
                                    u"common/copyrights=typed without an edit"_qs,
                                    u"itsk/%A9gen=Jazz"_qs, u"itsk/trkn=1"_qs}));
    // The track number travels in the track-number item, beside the album artist.
    pane.typeInto(u"trackNumberField"_qs, u"7/12"_qs);
    // Once edited, the track number moves up among the changed items, and the source's value 1 is
    // left out, so the item does not occur twice.
    EXPECT_EQ(texts(),
              (QStringList{u"itsk/%A9nam=New"_qs, u"itsk/aART=Various"_qs, u"itsk/trkn=7/12"_qs,
                           u"common/copyrights=typed without an edit"_qs, u"itsk/%A9gen=Jazz"_qs}));
}
