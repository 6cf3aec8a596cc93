#include "core/DateText.h"
#include "metadata/ItemEdit.h"
#include "metadata/panes/PaneEdit.h"
#include "metadata/video/VideoWriting.h"
#include "metadata/writers/OutputFile.h"
#include "metadata/writers/SaveDispatcher.h"
#include "platform/FileDates.h"
#include "platform/StagedFile.h"
#include "tests/support/TestSupport.h"
#include "tests/writers/WriterTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <functional>

using namespace writers;
using panes::removeAllMetadata;
using panes::removeMetadata;
using panes::savePaneEdits;
using writertest::itemFor;
using writertest::RecordingExporter;

namespace {

// The folder must exist already, because opening a QFile makes no directories. An existing file is
// truncated. The QFile is destroyed on return, so the bytes are flushed and the file closed before
// the caller uses the path.
QString touch(const QString &folder, const QString &name, const QByteArray &bytes = "data") {
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Writers that only count what reaches them.
struct CountingWriters {
    // One entry for each call, in call order, as the slot's label and the file name, for example
    // "saveMp3 song.mp3". Comparing the whole list therefore checks routing, order and the absence
    // of repeated calls together.
    QStringList calls;
    // The lambdas hold a pointer to this object, so it must outlive the ContainerWriters it hands
    // out. They touch no file and add no line to the report.
    ContainerWriters writers() {
        const auto record = [this](const char *name) {
            return [this, name](const IKImageItem &item, const metadata::MetadataEdit &,
                                const WriterContext &) {
                calls << QStringLiteral("%1 %2").arg(QLatin1String(name), item.fileName());
            };
        };
        // The slots are filled by position, so these labels must follow the order in which
        // ContainerWriters declares its members. A label out of place would make the tests expect
        // the wrong writer.
        return {record("saveMp3"),     record("removeMp3"),   record("saveFlac"),
                record("saveAudio"),   record("removeAudio"), record("saveVideo"),
                record("removeVideo"), record("copyMxf")};
    }
};

media::MetadataItem item(const char *identifier, const QVariant &value) {
    return media::MetadataItem::fromIdentifier(QString::fromLatin1(identifier), value);
}

// The video writer's plan for the edit of a pane that shows `movie`.
VideoExportPlan planFor(const IKImageItem &movie, const panes::PaneEditState &pane,
                        const media::MetadataItemList &source) {
    // The pane is first reduced to an edit relative to this movie, and the plan is then made from
    // that edit and the source items passed in. No exporter takes part, so a test can look at the
    // plan alone.
    return planVideoSave(movie, panes::videoPaneEdit(pane, &movie), source);
}

// Keeps order and duplicates, so comparing the result also shows a moved, doubled or leftover
// item.
QStringList identifiers(const media::MetadataItemList &items) {
    QStringList ids;
    for (const auto &i : items)
        ids << i.identifier();
    return ids;
}

} // namespace

// The kind comes from the path alone: none of these files exists. M4A and M4B share one kind, WAV,
// AIFF and OGG share another, and an extension that no writer handles gives None. The check of a
// file's actual bytes belongs to the dispatcher and has its own test below.
TEST(Routing, ByExtensionWithoutRegardToCase) {
    struct Case {
        const char *path;
        ContainerKind kind;
    };
    const Case kCases[] = {
        {"/a/b.mp3", ContainerKind::Mp3},         {"/a/b.MP3", ContainerKind::Mp3},
        {"/a/b.flac", ContainerKind::Flac},       {"/a/b.m4a", ContainerKind::Mpeg4Audio},
        {"/a/b.M4B", ContainerKind::Mpeg4Audio},  {"/a/b.wav", ContainerKind::OtherAudio},
        {"/a/b.aiff", ContainerKind::OtherAudio}, {"/a/b.ogg", ContainerKind::OtherAudio},
        {"/a/b.MXF", ContainerKind::Mxf},         {"/a/b.mp4", ContainerKind::Video},
        {"/a/b.mov", ContainerKind::Video},       {"/a/b.txt", ContainerKind::None},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(containerKindOf(QString::fromLatin1(c.path)), c.kind) << c.path;
}

TEST(Dispatcher, SelectedItemsGoToTheirWritersOnceEach) {
    const QList<IKImageItemPtr> items{itemFor(u"/m/song.mp3"_qs), itemFor(u"/m/clip.mov"_qs),
                                      itemFor(u"/m/tune.flac"_qs), itemFor(u"/m/film.mp4"_qs),
                                      itemFor(u"/m/notes.txt"_qs)};
    // An untouched pane still routes: files go to their writers even when nothing was typed. The
    // storage folder need not exist, because the counting writers write nothing.
    const panes::PaneEditState pane;
    const auto context = writertest::contextFor(u"/nowhere"_qs, nullptr);

    CountingWriters save;
    // Four rows are selected but three are counted: row 4 is a text file, whose kind is None, so
    // it reaches no writer. Row 1, clip.mov, is not selected and must not appear in the calls.
    EXPECT_EQ(savePaneEdits(items, {0, 2, 3, 4}, pane, context, save.writers()), 3);
    EXPECT_EQ(save.calls, (QStringList{u"saveMp3 song.mp3"_qs, u"saveFlac tune.flac"_qs,
                                       u"saveVideo film.mp4"_qs}));

    // An empty selection means no items, not the whole list. Clearing the whole list is a separate
    // call, removeAllMetadata, which takes no rows.
    CountingWriters none;
    EXPECT_EQ(savePaneEdits(items, {}, pane, context, none.writers()), 0);
    EXPECT_EQ(removeMetadata(items, {}, pane, context, none.writers()), 0);
    EXPECT_TRUE(none.calls.isEmpty());

    const QList<IKImageItemPtr> all{itemFor(u"/m/voice.wav"_qs), itemFor(u"/m/song.mp3"_qs),
                                    itemFor(u"/m/tune.flac"_qs), itemFor(u"/m/tape.mxf"_qs)};
    CountingWriters removeAll;
    // Saving has a FLAC slot of its own, but removal does not: FLAC goes through removeAudio
    // together with WAV. MXF is copied on save, yet its removal goes through removeVideo.
    EXPECT_EQ(removeAllMetadata(all, pane, context, removeAll.writers()), 4);
    EXPECT_EQ(removeAll.calls,
              (QStringList{u"removeAudio voice.wav"_qs, u"removeMp3 song.mp3"_qs,
                           u"removeAudio tune.flac"_qs, u"removeVideo tape.mxf"_qs}));
}

// One edit, three kinds: each file's writer gets the fields its container holds, and a field its
// container cannot hold is named on its line.
TEST(Dispatcher, AnEditReachesEveryKindInTheFieldsItsContainerHolds) {
    const auto song = itemFor(u"/m/song.mp3"_qs);
    song->setFileArist(u"Sam"_qs);
    const auto clip = itemFor(u"/m/clip.mp4"_qs);
    clip->setFileArist(u"Cleo"_qs);
    const auto tape = itemFor(u"/m/tape.mxf"_qs);
    const QDateTime created(QDate(2020, 1, 2), QTime(3, 4, 5));
    // The file's own date is set to the same moment that is typed at the end of the test. That
    // makes the last check tell a typed date from a date that merely differs from the file's.
    song->setFileCreateDate(created);
    song->setFileCreateDateStr(u"2020:01:02 03:04:05"_qs);
    metadata::MetadataEdit edit;
    edit.fields = {{metadata::MetadataField::Title, u"New"_qs},
                   {metadata::MetadataField::Track, u"3"_qs}};
    const auto context = writertest::contextFor(u"/nowhere"_qs, nullptr);
    QStringList seen;
    // A dash stands for a field that is missing from the edit the writer receives, so the recorded
    // text shows both what was passed on and what was held back.
    const auto writer = [&seen](const IKImageItem &item, const metadata::MetadataEdit &written,
                                const WriterContext &c) {
        using metadata::MetadataField;
        seen << QStringLiteral("%1 title=%2 artist=%3 track=%4")
                    .arg(item.fileName(), written.fields.value(MetadataField::Title, u"-"_qs),
                         written.fields.value(MetadataField::Artist, u"-"_qs),
                         written.fields.value(MetadataField::Track, u"-"_qs));
        // The writer itself reports success for each file. The clip's line still ends up failed
        // below, with its output kept, because the dispatcher adds the name of the field it had to
        // leave out.
        c.report->succeeded(item.filePath(), u"/out/"_qs + item.fileName());
    };
    ContainerWriters writers;
    writers.saveMp3 = writer;
    writers.saveVideo = writer;
    writers.copyMxf = writer;
    // The result counts the three items dealt with, not the files written: the tape is refused
    // before any writer is called, so only two entries are seen.
    EXPECT_EQ(saveEdit({song, clip, tape}, {0, 1, 2}, edit, context, writers), 3);
    EXPECT_EQ(seen, (QStringList{u"song.mp3 title=New artist=- track=3"_qs,
                                 u"clip.mp4 title=New artist=- track=-"_qs}));
    const auto lines = context.report->lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[0].failed);
    EXPECT_TRUE(lines[1].failed);
    EXPECT_EQ(lines[1].output, u"/out/clip.mp4");
    EXPECT_EQ(lines[1].reason,
              u"no track field in MP4/QuickTime video; the other fields were written");
    // The MXF copy holds no metadata at all: nothing of the edit reaches it, so it is not made.
    EXPECT_TRUE(lines[2].failed);
    EXPECT_TRUE(lines[2].output.isEmpty());
    EXPECT_EQ(lines[2].reason, u"no title or track field in MXF; the file was not written");

    // A field is written into a file only where it changes the file's own value.
    seen.clear();
    edit.fields = {{metadata::MetadataField::Artist, u"Sam"_qs}};
    // The song's artist is already Sam, so its edit arrives without fields, but its writer is
    // still called. The clip's artist is Cleo, so there the field stays in.
    EXPECT_EQ(saveEdit({song, clip}, {0, 1}, edit, context, writers), 2);
    EXPECT_EQ(seen, (QStringList{u"song.mp3 title=- artist=- track=-"_qs,
                                 u"clip.mp4 title=- artist=Sam track=-"_qs}));

    // A typed created date dates every output, the file created at that very moment too.
    edit.createdDate = u"2020:01:02 03:04:05"_qs;
    // Starts false, so the check at the end also fails if the MP3 writer is never called.
    bool dated = false;
    writers.saveMp3 = [&dated](const IKImageItem &, const metadata::MetadataEdit &written,
                               const WriterContext &) {
        dated = written.createdDate == u"2020:01:02 03:04:05"_qs;
    };
    saveEdit({song}, {0}, edit, context, writers);
    EXPECT_TRUE(dated);
}

// What of an edit reaches one file: the fields its container holds that change the file's own
// value, and a position whole, the file's own texts for the parts the edit lacks.
TEST(ItemEdit, KeepsWhatChangesTheFileAndTakesAPositionWhole) {
    using metadata::MetadataField;
    IKImageItem clip;
    clip.setFilePath(u"/v/clip.mp4"_qs);
    clip.setFileTitle(u"Same"_qs);
    // The sign is stored apart from the size: "-" with 33.86 is a latitude of -33.86, and "+" with
    // 151.21 a longitude of 151.21.
    clip.setLatitudeFormat(u"-"_qs);
    clip.setFilelatitude(33.86);
    clip.setLongtitudeFormat(u"+"_qs);
    clip.setFilelongtitude(151.21);
    clip.setAtitudeFormat(u"+"_qs);
    clip.setFileAtitude(12);
    metadata::MetadataEdit edit;
    edit.fields = {{MetadataField::Title, u"Same"_qs},
                   {MetadataField::Subtitle, u"Sub"_qs},
                   {MetadataField::Latitude, u"-34.5"_qs}};
    QStringList notHeld;
    // The title equals the file's own and drops out, the subtitle has no place in a video, and the
    // latitude differs. Since a position is written whole, longitude 151.21 and altitude 12 are
    // filled in from the file with six decimals, as 151.210000 and 12.000000.
    const auto own = metadata::editForItem(clip, edit, metadata::Container::Video, &notHeld);
    EXPECT_EQ(own.fields,
              (QMap<MetadataField, QString>{{MetadataField::Latitude, u"-34.5"_qs},
                                            {MetadataField::Longitude, u"151.210000"_qs},
                                            {MetadataField::Altitude, u"12.000000"_qs}}));
    // Only fields the container cannot hold are named here. The unchanged title is left out
    // silently, because nothing of the user's wish is lost.
    EXPECT_EQ(notHeld, QStringList{u"subtitle"_qs});

    // The file's own position typed again is no edit of it.
    edit.fields = {{MetadataField::Latitude, u"-33.860000"_qs}};
    // The comparison treats -33.860000 as the file's own -33.86, so the edit comes out empty and
    // no longitude or altitude is added. The list of fields not held may be null.
    EXPECT_TRUE(metadata::editForItem(clip, edit, metadata::Container::Video, nullptr).isEmpty());
    // An MP3 file holds no position: nothing of it is written, and it is named.
    edit.fields = {{MetadataField::Latitude, u"-34.5"_qs}};
    // The list still holds "subtitle" from the first call. Expecting just "latitude" afterwards
    // shows that each call given a list replaces its contents instead of adding to them.
    EXPECT_TRUE(metadata::editForItem(clip, edit, metadata::Container::Id3, &notHeld).isEmpty());
    EXPECT_EQ(notHeld, QStringList{u"latitude"_qs});
}

TEST(FileDateRule, SourceDatesUnlessAReadableDateWasTyped) {
    // The two source dates differ, so a rule that swapped them or used one for both would fail the
    // cases that keep the source's dates.
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1500000000);
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1600000000);
    const SourceDates source{created, modified};
    // The expected moment is read with the same parser as the typed text, so the test does not
    // depend on the machine's time zone.
    const QDateTime typed = *DateText::read(u"2020:01:02 03:04:05"_qs);
    struct Case {
        // The text now in the field and the text it showed at first. Equal texts mean the user
        // left the date alone, and then the source's dates stand even though the text itself is
        // readable as another date.
        const char *typed;
        const char *remembered;
        QDateTime created, modified;
    };
    const Case kCases[] = {
        {"2019:01:01 00:00:00", "2019:01:01 00:00:00", created, modified}, // left as shown
        {"2020:01:02 03:04:05", "2019:01:01 00:00:00", typed, typed},      // colon form
        {"2020-01-02 03:04:05", "2019:01:01 00:00:00", typed, typed},      // dash form
        {"next tuesday", "2019:01:01 00:00:00", created, modified},        // unreadable
    };
    for (const auto &c : kCases) {
        const auto dates =
            fileDateRule(source, QString::fromLatin1(c.typed), QString::fromLatin1(c.remembered));
        // A typed date sets both creation and modification, while an unreadable one falls back to
        // the source's pair and does not give an invalid date.
        EXPECT_EQ(dates.created, c.created) << c.typed;
        EXPECT_EQ(dates.modified, c.modified) << c.typed;
    }
}

TEST(MxfCopy, TakesThePanesCreatedDateWhenItWasEdited) {
    QTemporaryDir sources, storage;
    const QString path = touch(sources.path(), u"TAPE.MXF"_qs, "mxf bytes");
    // A moment years in the past, so an output that merely kept the time of its own creation could
    // not be mistaken for one that took over the source's dates.
    const QDateTime old = QDateTime::fromSecsSinceEpoch(1400000000);
    ASSERT_TRUE(FileDates::setModificationDate(path, old));
    FileDates::setCreationDate(path, old);
    const auto context = writertest::contextFor(storage.path(), nullptr);

    panes::PaneEditState pane;
    pane.showVideoItem(*itemFor(path));
    pane.typeInto(u"mediaCreatedDate"_qs, u"2021:06:07 08:09:10"_qs);
    // No writers are passed, so the default ones run and a real file is made. The exporter in the
    // context is null, which is enough here because an MXF file is copied and not exported.
    EXPECT_EQ(savePaneEdits({itemFor(path)}, {0}, pane, context), 1);
    const QString output = QDir(storage.path()).filePath(u"TAPE.MXF"_qs);
    ASSERT_TRUE(QFile::exists(output));
    // The typed date goes onto the file and not into its contents: the bytes stay those of the
    // source, and the permissions are carried over as well.
    EXPECT_EQ(testsupport::fileHash(output), testsupport::fileHash(path));
    EXPECT_EQ(QFile::permissions(output), QFile::permissions(path));
    const QDateTime typed = *DateText::read(u"2021:06:07 08:09:10"_qs);
    EXPECT_EQ(FileDates::modificationDate(output), typed);
    EXPECT_EQ(FileDates::creationDate(output), typed);

    // Left as shown: the source's own dates.
    pane.showVideoItem(*itemFor(path));
    // Showing the item again resets the field, so this save has no typed date. It also replaces
    // the output of the first save, and its modification date must go back from the typed moment
    // to the source's.
    savePaneEdits({itemFor(path)}, {0}, pane, context);
    EXPECT_EQ(FileDates::modificationDate(output), old);
    // The cast is unchecked and relies on contextFor having put a RecordingWorkspace into the
    // context. Each of the two save commands reveals its output once.
    const auto reveals = std::static_pointer_cast<RecordingWorkspace>(context.workspace)->reveals();
    ASSERT_EQ(reveals.size(), 2);
    EXPECT_EQ(reveals[0].rootFolder, storage.path());
    EXPECT_EQ(context.report->failureCount(), 0);
}

TEST(VideoPlan, ShootDateReplacesTheQuickTimeDateAndMakesAQuickTimeMovie) {
    IKImageItem movie;
    movie.setFileName(u"a.mov"_qs);
    movie.setShootDateStr(u"2019-05-12 10:20:30"_qs);
    const media::MetadataItemList source{
        item("mdta/com.apple.quicktime.creationdate", u"2019-05-12T10:20:30+0200"_qs),
        item("itsk/%A9nam", u"Old"_qs)};
    panes::PaneEditState pane;
    pane.showVideoItem(movie);

    // The typed date differs from the 2019 date the pane shows, so it counts as an edit. The date
    // item is replaced in its place, so the order of the source list stays as it was and the title
    // is carried over.
    pane.typeInto(u"mediaShootDate"_qs, u"2020:01:01 00:00:00"_qs);
    auto plan = planFor(movie, pane, source);
    EXPECT_EQ(plan.fileType, QString::fromLatin1(media::AVFileTypeQuickTimeMovie));
    EXPECT_EQ(identifiers(plan.metadata),
              (QStringList{u"mdta/com.apple.quicktime.creationdate"_qs, u"itsk/%A9nam"_qs}));
    // The keys' date keeps its form and names the typed local moment, with the local offset.
    const QString offset =
        DateText::writeMoment(*DateText::read(u"2020:01:01 00:00:00"_qs)).right(6).remove(u':');
    // The source's +0200 is not kept. The last six characters of the written moment, such as
    // +01:00, lose their colon to give +0100, the form the source used. Computing the offset lets
    // the test pass in any time zone.
    EXPECT_EQ(plan.metadata[0].stringValue(), u"2020-01-01T00:00:00"_qs + offset);

    // A title change alone: an M4V-typed export, the new title first, the rest carried over.
    pane.showVideoItem(movie);
    pane.typeInto(u"mediaTitle"_qs, u"New"_qs);
    plan = planFor(movie, pane, source);
    EXPECT_EQ(plan.fileType, QString::fromLatin1(media::AVFileTypeAppleM4V));
    // Two items and not three: the old title is dropped when the new one goes in. The date item
    // follows untouched, since showing the movie again discarded the shoot date typed before.
    ASSERT_EQ(plan.metadata.size(), 2);
    EXPECT_EQ(plan.metadata[0].identifier(), u"itsk/%A9nam");
    EXPECT_EQ(plan.metadata[0].stringValue(), u"New");
    EXPECT_EQ(plan.metadata[1].identifier(), u"mdta/com.apple.quicktime.creationdate");

    // Without any date item a shoot date goes in as "uiso/date".
    pane.showVideoItem(movie);
    pane.typeInto(u"mediaShootDate"_qs, u"2020:01:01 00:00:00"_qs);
    plan = planFor(movie, pane, {item("itsk/%A9nam", u"Old"_qs)});
    EXPECT_EQ(identifiers(plan.metadata), (QStringList{u"uiso/date"_qs, u"itsk/%A9nam"_qs}));
}

TEST(VideoPlan, ArtworkOnlyWhenTheUserDroppedAPicture) {
    QTemporaryDir dir;
    IKImageItem movie;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The movie has a picture in memory but no path to a picture file yet. That alone must not
    // count as artwork from the user, so the first plan below comes out empty.
    movie.setFileImage(picture);
    panes::PaneEditState pane;

    pane.showVideoItem(IKImageItem()); // placeholder shown
    EXPECT_TRUE(planFor(movie, pane, {}).metadata.isEmpty());

    const QString png = QDir(dir.path()).filePath(u"cover.png"_qs);
    ASSERT_TRUE(picture.save(png));
    movie.setFileImagePath(png);
    pane.showVideoItem(movie);
    const auto plan = planFor(movie, pane, {item("itsk/covr", QByteArray("old"))});
    ASSERT_EQ(plan.metadata.size(), 1); // the file's cover is replaced
    EXPECT_EQ(plan.metadata[0].identifier(), u"common/artwork");
    QFile file(png);
    // Comparing with the bytes on disk shows that the picture file is embedded as it is and not
    // decoded and encoded again.
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(plan.metadata[0].dataValue(), file.readAll()); // the picture's own PNG bytes
    EXPECT_EQ(plan.metadata[0].dataType, u"com.apple.metadata.datatype.PNG");
}

TEST(VideoWriter, TwoRowsBothGetTheTitleAndKeepTheirOwnItems) {
    QTemporaryDir sources, storage;
    const QString a = touch(sources.path(), u"a.mp4"_qs);
    const QString b = touch(sources.path(), u"b.mp4"_qs);
    auto exporter = std::make_shared<RecordingExporter>();
    // The key is taken from an item and not from the bare path, so that it has the same form as
    // the path the writer asks the exporter for.
    exporter->sourceMetadata[itemFor(a)->filePath()] = {item("itsk/%A9nam", u"A"_qs),
                                                        item("itsk/%A9ART", u"Ann"_qs)};
    exporter->sourceMetadata[itemFor(b)->filePath()] = {item("itsk/%A9nam", u"B"_qs),
                                                        item("itsk/%A9alb", u"Bee album"_qs)};
    const auto context = writertest::contextFor(storage.path(), exporter);
    const QList<IKImageItemPtr> items{itemFor(a), itemFor(b)};
    panes::PaneEditState pane;
    // The pane shows only the first file, yet its edit applies to both rows. Fields that were
    // shown but not typed into must not spread: Ann stays with the first file and the album with
    // the second.
    pane.showVideoItem(*items[0]);
    pane.typeInto(u"mediaTitle"_qs, u"Both"_qs);

    EXPECT_EQ(savePaneEdits(items, {0, 1}, pane, context), 2);
    const auto exports = exporter->exports();
    ASSERT_EQ(exports.size(), 2);
    // A new title is placed first, so index 0 is the typed one and index 1 is the item carried
    // over from that file's own metadata.
    EXPECT_EQ(exports[0].metadata[0].stringValue(), u"Both");
    EXPECT_EQ(exports[0].metadata[1].stringValue(), u"Ann");
    EXPECT_EQ(exports[1].metadata[0].stringValue(), u"Both");
    EXPECT_EQ(exports[1].metadata[1].stringValue(), u"Bee album");
    EXPECT_EQ(exports[1].output, QDir(storage.path()).filePath(u"b.mp4"_qs));
    EXPECT_EQ(context.report->lines().size(), 2);
    EXPECT_EQ(context.report->failureCount(), 0);
}

TEST(VideoWriter, AFailedExportLeavesACopyAndIsReported) {
    QTemporaryDir sources, storage;
    const QString a = touch(sources.path(), u"a.mp4"_qs, "original");
    auto exporter = std::make_shared<RecordingExporter>();
    exporter->status = media::ExportStatus::Failed;
    exporter->error = u"no moov"_qs;
    const auto context = writertest::contextFor(storage.path(), exporter);
    panes::PaneEditState pane;

    // The export fails, so the writer falls back to an unchanged copy of the source. The command
    // still counts as a failure, and the exporter's own error text must reach the report line.
    savePaneEdits({itemFor(a)}, {0}, pane, context);
    const QString output = QDir(storage.path()).filePath(u"a.mp4"_qs);
    EXPECT_EQ(testsupport::fileHash(output), testsupport::fileHash(a));
    ASSERT_EQ(context.report->failureCount(), 1);
    EXPECT_TRUE(context.report->lines()[0].reason.contains(u"no moov"));

    // The remover's export carries no metadata at all; when it fails, nothing is left at the
    // output (a copy with the source's metadata would pass for the clean file), and it is reported.
    // (The save's copy is an earlier result, which no later command destroys: it goes first.)
    ASSERT_TRUE(QFile::remove(output));
    removeMetadata({itemFor(a)}, {0}, pane, context);
    EXPECT_TRUE(exporter->exports().last().metadata.isEmpty());
    EXPECT_FALSE(QFile::exists(output));
    // The report was not reset between the two commands: one failure comes from the save and one
    // from the removal.
    EXPECT_EQ(context.report->failureCount(), 2);
}

// An exporter whose export fails after another program changed the source under it.
class ChangingSourceExporter : public RecordingExporter {
public:
    // Called with the source path as an export starts. An empty function leaves the source alone.
    std::function<void(const QString &)> change;
    ProgressReader start(const media::ExportRequest &request, Completion completion,
                         const Cancellable &cancellable = {}) override {
        if (change)
            change(request.sourcePath);
        // The source is changed before the recorded export begins, so by the time the failure is
        // delivered the file already differs from the one the writer first looked at.
        return RecordingExporter::start(request, std::move(completion), cancellable);
    }
};

TEST(VideoWriter, AFallbackCopyIsLeftOnlyWhenItHoldsTheSourceAsRead) {
    // Large enough for each change to show in its own way: truncating leaves 1000 bytes, appending
    // gives 205000, and the rewrite keeps 200000, so the size alone cannot reveal it.
    const QByteArray original(200000, 'm');
    const struct {
        const char *name;
        std::function<void(const QString &)> change;
        bool copyLeft;
    } cases[] = {
        {"unchanged", nullptr, true},
        {"truncated", [](const QString &p) { QFile(p).resize(1000); }, false},
        {"appended",
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::Append);
             f.write(QByteArray(5000, 'x'));
         },
         false},
        {"rewritten in place, same size",
         [](const QString &p) {
             QFile f(p);
             // ReadWrite keeps the existing contents, where WriteOnly alone would truncate the
             // file and turn this into a change of size.
             f.open(QIODevice::ReadWrite);
             f.seek(100);
             f.write("changed");
             // Closed before the time is set back, because buffered bytes flushed later would move
             // the modification time forward again.
             f.close();
             // A writer that sets the old time back still changes the change time.
             FileDates::setModificationDate(p, QDateTime::currentDateTime().addDays(-3));
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir sources, storage;
        const QString a = touch(sources.path(), u"a.mp4"_qs, original);
        auto exporter = std::make_shared<ChangingSourceExporter>();
        exporter->status = media::ExportStatus::Failed;
        exporter->error = u"no moov"_qs;
        exporter->change = c.change;
        const auto context = writertest::contextFor(storage.path(), exporter);
        // Calls the video writer directly with an empty edit, since the fallback copy is its own
        // work and needs neither a pane nor the dispatcher.
        saveVideoMetadata(*itemFor(a), {}, context);
        const QString output = QDir(storage.path()).filePath(u"a.mp4"_qs);
        ASSERT_EQ(context.report->failureCount(), 1);
        const QString reason = context.report->lines()[0].reason;
        // The file and the message must agree: either a copy exists and the reason says so, or
        // there is none and the reason says that.
        EXPECT_EQ(QFile::exists(output), c.copyLeft) << reason.toStdString();
        EXPECT_EQ(reason.contains(u"copied unchanged"), c.copyLeft) << reason.toStdString();
        if (c.copyLeft)
            EXPECT_EQ(testsupport::fileHash(output), testsupport::fileHash(a));
        else
            EXPECT_TRUE(reason.contains(u"no copy was left")) << reason.toStdString();
        // Hidden files are counted too, so a leftover staging file under a dotted name would fail
        // the test: one file when the copy is kept, none otherwise.
        EXPECT_TRUE(QDir(storage.path()).entryList(QDir::Files | QDir::Hidden).size() ==
                    (c.copyLeft ? 1 : 0));
    }
}

TEST(StagedCopy, KeepsTheHolesOfASparseSource) {
    QTemporaryDir dir;
    const QString sparse = dir.filePath(u"sparse.mp4"_qs);
    {
        // The block closes the file before the copy starts, so that the last buffered bytes are on
        // disk.
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("head");
        // Writing after a seek past the end leaves a hole. The file is 64 MiB plus 4 bytes long
        // but takes up only a few blocks, provided the file system of the temporary folder
        // supports sparse files.
        f.seek(qint64(64) << 20); // a 64 MiB hole
        f.write("tail");
    }
    StagedCopy copy(sparse, dir.filePath(u"out.mp4"_qs));
    QString error;
    QByteArray digest;
    // Create makes the staged copy and hands back a digest of its contents, and commit then puts
    // it in place. The digest must match one taken from the finished file, with the hole read as
    // zeros.
    ASSERT_TRUE(copy.create(&error, true, &digest)) << error.toStdString();
    ASSERT_TRUE(copy.commit(&error)) << error.toStdString();
    const QString out = dir.filePath(u"out.mp4"_qs);
    EXPECT_EQ(QFileInfo(out).size(), QFileInfo(sparse).size());
    EXPECT_EQ(StagedFiles::contentDigest(out), digest);
    EXPECT_EQ(testsupport::fileHash(out), testsupport::fileHash(sparse));
    struct stat info {};
    ASSERT_EQ(::stat(out.toLocal8Bit().constData(), &info), 0);
    // st_blocks counts units of 512 bytes whatever the block size of the file system. A
    // written-out hole would take 64 MiB, so a limit of 4 MiB leaves ample room for rounding.
    EXPECT_LT(qint64(info.st_blocks) * 512, qint64(4) << 20) << "the hole was written out";
}

TEST(VideoRemover, MirrorsTheImportedFolder) {
    QTemporaryDir sources, storage;
    QDir(sources.path()).mkpath(u"trip/day1"_qs);
    const QString a = touch(sources.path() + u"/trip/day1"_qs, u"a.mp4"_qs);
    auto exporter = std::make_shared<RecordingExporter>();
    auto context = writertest::contextFor(storage.path(), exporter);
    context.folderImported = true;
    // The output path is the source's path relative to this folder, put under the storage
    // location: trip/day1/a.mp4 here. The writer has to make the missing folders itself.
    context.importParent = sources.path();
    removeVideoMetadata(*itemFor(a), {}, context);
    const QString expected = storage.path() + u"/trip/day1/a.mp4"_qs;
    EXPECT_EQ(exporter->exports().value(0).output, expected);
    EXPECT_TRUE(QFile::exists(expected));

    // A folder imported from the root mirrors the whole path; a parent that is only a string
    // prefix of the source's path is no parent, and the output goes to the storage location.
    const struct {
        // Cutting the last character off the temporary folder's name gives a text that the source
        // path starts with but that is not one of its folders. Comparing strings without regard to
        // the separator would wrongly accept it.
        QString importParent;
        QString expected;
    } cases[] = {
        {u"/"_qs, storage.path() + a},
        {sources.path().chopped(1), storage.path() + u"/a.mp4"_qs},
    };
    for (const auto &c : cases) {
        // Only the path is computed here and nothing is written. With the root as parent, the
        // source's absolute path is simply appended to the storage location.
        context.importParent = c.importParent;
        EXPECT_EQ(removalOutputPath(*itemFor(a), context), c.expected)
            << c.importParent.toStdString();
    }
}

TEST(EveryWriter, WritesNoMirroredOutputThroughALinkInTheStorageLocation) {
    QTemporaryDir sources, storage, victim;
    QDir(sources.path()).mkpath(u"trip"_qs);
    const QStringList names{u"a.mp4"_qs, u"b.mp3"_qs, u"c.flac"_qs, u"d.wav"_qs, u"e.m4a"_qs};
    QList<IKImageItemPtr> items;
    QList<int> rows;
    for (const QString &name : names) {
        ASSERT_TRUE(writertest::makeMedia(sources.path() + u"/trip/"_qs + name));
        items << itemFor(sources.path() + u"/trip/"_qs + name);
        rows << rows.size();
    }
    // The folder that mirroring would use, trip, is a link to another folder. An output written to
    // trip/a.mp4 would land in that other folder, outside the storage location.
    ASSERT_TRUE(QFile::link(victim.path(), storage.path() + u"/trip"_qs));
    auto exporter = std::make_shared<RecordingExporter>();
    auto context = writertest::contextFor(storage.path(), exporter);
    context.folderImported = true;
    context.mirrorImportedFolder = true;
    context.importParent = sources.path();
    panes::PaneEditState pane;
    pane.typeInto(u"titlelab"_qs, u"X"_qs);
    pane.typeInto(u"mediaTitle"_qs, u"X"_qs);
    savePaneEdits(items, rows, pane, context);
    removeMetadata(items, rows, pane, context);
    EXPECT_TRUE(QDir(victim.path()).isEmpty())
        << QDir(victim.path())
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
               .join(u' ')
               .toStdString();
    EXPECT_TRUE(exporter->exports().isEmpty());
    // Equal counts mean that no line is a success, and the loop below then checks that each was
    // refused because of the link and not for some other reason.
    ASSERT_EQ(context.report->failureCount(), context.report->lines().size());
    EXPECT_GE(context.report->lines().size(), names.size());
    for (const auto &line : context.report->lines())
        EXPECT_TRUE(line.reason.contains(u"is a link")) << line.reason.toStdString();
}

TEST(EveryWriter, RefusesToWriteOverItsSource) {
    QTemporaryDir folder;
    const QStringList names{u"a.mp4"_qs, u"b.mp3"_qs, u"c.flac"_qs,
                            u"d.wav"_qs, u"e.m4a"_qs, u"f.mxf"_qs};
    QList<IKImageItemPtr> items;
    QList<int> rows;
    for (const QString &name : names) {
        items << itemFor(touch(folder.path(), name, "untouched"));
        rows << rows.size();
    }
    auto exporter = std::make_shared<RecordingExporter>();
    // The storage location is the sources' own folder, so each output path is the path of its
    // source.
    const auto context = writertest::contextFor(folder.path(), exporter);
    panes::PaneEditState pane;
    pane.typeInto(u"titlelab"_qs, u"X"_qs);

    savePaneEdits(items, rows, pane, context);
    removeAllMetadata(items, pane, context);
    EXPECT_TRUE(exporter->exports().isEmpty());
    // Six files, each refused once by the save and once by the removal, make twelve failures. No
    // command may skip an item without a line in the report.
    EXPECT_EQ(context.report->failureCount(), 2 * names.size());
    for (const auto &i : items)
        EXPECT_EQ(testsupport::fileHash(i->filePath()),
                  QCryptographicHash::hash("untouched", QCryptographicHash::Sha256).toHex());
}

TEST(Dispatcher, TwoSelectedFilesOfOneNameAreNotBothWritten) {
    QTemporaryDir one, two, storage;
    const QString a = touch(one.path(), u"clip.mxf"_qs, "first");
    const QString b = touch(two.path(), u"clip.mxf"_qs, "second");
    const auto context = writertest::contextFor(storage.path(), nullptr);
    panes::PaneEditState pane;
    // Both rows lead to the same output name in one command. The first keeps it and the second is
    // refused, so the result holds "first" and the second file's contents are not lost unnoticed.
    savePaneEdits({itemFor(a), itemFor(b)}, {0, 1}, pane, context);
    EXPECT_EQ(testsupport::fileHash(QDir(storage.path()).filePath(u"clip.mxf"_qs)),
              testsupport::fileHash(a));
    ASSERT_EQ(context.report->lines().size(), 2);
    EXPECT_FALSE(context.report->lines()[0].failed);
    EXPECT_TRUE(context.report->lines()[1].failed);
    // A later command writes that name again.
    savePaneEdits({itemFor(b)}, {0}, pane, context);
    // The same context is used, so the names already written are remembered for one command and
    // not for the life of the context. The earlier output may then be replaced.
    EXPECT_EQ(testsupport::fileHash(QDir(storage.path()).filePath(u"clip.mxf"_qs)),
              testsupport::fileHash(b));
}

TEST(VideoPlan, ALocationIsWrittenOnlyWhereTheUserTypedOne) {
    IKImageItem movie;
    movie.setFilePath(u"/v/a.mp4"_qs);
    movie.setLatitudeFormat(u"-"_qs);
    movie.setFilelatitude(33.86);
    movie.setLongtitudeFormat(u"-"_qs);
    movie.setFilelongtitude(70.5);
    panes::PaneEditState pane;
    pane.showVideoItem(movie);
    const media::MetadataItemList source{item("uiso/loci", u"old"_qs),
                                         item("udta/%A9xyz", u"+51.5074-000.1278/"_qs)};
    // Untouched fields: every file keeps its own position (this one, or any other selected).
    auto plan = planFor(movie, pane, source);
    // The whole list is compared, so neither a changed position nor an added location key would
    // pass, even though the pane shows coordinates.
    EXPECT_EQ(plan.metadata, source);

    // A typed position goes into the 3GPP box, every other place the file keeps one, and the
    // QuickTime ISO 6709 key, which players read, also where the file had none. The degrees keep
    // the decimals of the texts (the file's own longitude has six).
    pane.typeInto(u"mediaLatitude"_qs, u"-33.5"_qs);
    plan = planFor(movie, pane, source);
    ASSERT_EQ(plan.metadata.size(), 3);
    EXPECT_EQ(plan.metadata[0].identifier(), u"uiso/loci");
    // This box takes the texts as they stand: the typed -33.5 and the file's own -70.500000. The
    // ISO 6709 places need fixed widths, so the longitude's degrees are padded to three digits and
    // both parts get six decimals, the larger number of the two texts.
    EXPECT_EQ(plan.metadata[0].stringValue(), u"-33.5-70.500000+");
    EXPECT_EQ(plan.metadata[1].identifier(), u"udta/%A9xyz");
    EXPECT_EQ(plan.metadata[1].stringValue(), u"-33.500000-070.500000/");
    EXPECT_EQ(plan.metadata[2].identifier(), u"mdta/com.apple.quicktime.location.ISO6709");
    EXPECT_EQ(plan.metadata[2].stringValue(), u"-33.500000-070.500000/");

    // Four decimals typed stay four: the form phones write.
    pane.typeInto(u"mediaLongtitude"_qs, u"-70.5000"_qs);
    // Both coordinates are typed now. Had the longitude kept its six-decimal text, the latitude
    // would have been widened to six decimals again.
    pane.typeInto(u"mediaLatitude"_qs, u"-33.5000"_qs);
    plan = planFor(movie, pane, source);
    ASSERT_EQ(plan.metadata.size(), 3);
    EXPECT_EQ(plan.metadata[1].stringValue(), u"-33.5000-070.5000/");
}

TEST(Dispatcher, AFileWhoseBytesAreAnotherKindIsRefusedNotRouted) {
    QTemporaryDir folder;
    struct Case {
        const char *name;
        // The lengths are given because the bytes contain zeros, at which a plain literal would
        // end. The MPEG-4 literals are split after \x18 because the f of ftyp is a hex digit and
        // would be read as part of the escape.
        QByteArray bytes;
        const char *refusal; // null: routed
    };
    const Case kCases[] = {
        {"song.wav",
         QByteArray("\0\0\0\x18"
                    "ftypM4A \0\0\0\0",
                    16),
         "song.wav is an MPEG-4 file named .wav"},
        {"clip.mp3",
         QByteArray("\0\0\0\x18"
                    "ftypisom\0\0\0\0",
                    16),
         "clip.mp3 is an MPEG-4 file named .mp3"},
        {"tone.mp3", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), "tone.mp3 is a WAV file named .mp3"},
        {"tune.m4a", QByteArray("fLaC\0\0\0\x22", 8), "tune.m4a is a FLAC file named .m4a"},
        {"real.mp3", QByteArray("ID3\x03\0\0\0\0\0\0\xFF\xFB\x90\x64", 14), nullptr},
        {"real.flac", QByteArray("fLaC\0\0\0\x22", 8), nullptr},
        {"odd.wav", QByteArray("no signature at all"), nullptr},
    };
    QList<IKImageItemPtr> items;
    QList<int> rows;
    for (const Case &c : kCases) {
        items << itemFor(touch(folder.path(), QString::fromLatin1(c.name), c.bytes));
        rows << rows.size();
    }
    // The storage location is the source folder itself, which does no harm here because the
    // counting writers never write.
    const auto context = writertest::contextFor(folder.path(), nullptr);
    const panes::PaneEditState pane;
    CountingWriters save;
    // All seven rows are counted although only three reach a writer: a refused file is dealt with
    // too. In odd.wav no known signature is found, so its extension decides.
    EXPECT_EQ(savePaneEdits(items, rows, pane, context, save.writers()), int(std::size(kCases)));
    EXPECT_EQ(save.calls, (QStringList{u"saveMp3 real.mp3"_qs, u"saveFlac real.flac"_qs,
                                       u"saveAudio odd.wav"_qs}));
    // Refusals are collected in report order and compared as a list, so each mislabelled file must
    // give exactly one, in the order of the rows.
    QStringList refusals;
    for (const auto &line : context.report->lines())
        if (line.failed)
            refusals << line.reason;
    QStringList expected;
    for (const Case &c : kCases)
        if (c.refusal)
            expected << QString::fromLatin1(c.refusal);
    EXPECT_EQ(refusals, expected);
}

// No output replaces a file of the list (whichever item it belongs to) or a file the user put in
// the storage location; an earlier output of ours is replaced.
TEST(EveryWriter, KeepsListedFilesAndFilesItDidNotWrite) {
    QTemporaryDir root;
    const QString x = QDir(root.path()).filePath(u"x"_qs);
    const QString y = QDir(root.path()).filePath(u"y"_qs);
    QDir().mkpath(x);
    QDir().mkpath(y);
    const QString fromX = touch(x, u"a.mxf"_qs, "from x");
    const QString inY = touch(y, u"a.mxf"_qs, "listed in y");
    const QString usersOwn = touch(y, u"b.mxf"_qs, "the user's own");
    const QString fromXb = touch(x, u"b.mxf"_qs, "from x, b");
    const QString fromXc = touch(x, u"c.mxf"_qs, "from x, c");
    const QString earlier = touch(y, u"c.mxf"_qs, "an earlier output");
    // Marks c.mxf by hand as an output of an earlier run. The attribute is what sets it apart from
    // b.mxf, which the user put there. The temporary folder must support extended attributes, or
    // the test stops here.
    ASSERT_EQ(
        ::setxattr(QFile::encodeName(earlier).constData(), StagedFiles::OutputAttribute, "1", 1, 0),
        0);
    const QList<IKImageItemPtr> items{itemFor(fromX), itemFor(inY), itemFor(fromXb),
                                      itemFor(fromXc)};
    const auto context = writertest::contextFor(y, nullptr);
    const panes::PaneEditState pane;
    // Row 1 is not selected, yet its file y/a.mxf is protected, because the rule covers the whole
    // list. So row 0 is refused for a listed file, row 2 for the unmarked b.mxf, and row 3
    // replaces the marked c.mxf.
    savePaneEdits(items, {0, 2, 3}, pane, context);

    const auto hashOf = [](const QByteArray &bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    };
    EXPECT_EQ(testsupport::fileHash(inY), hashOf("listed in y"));
    EXPECT_EQ(testsupport::fileHash(usersOwn), hashOf("the user's own"));
    EXPECT_EQ(testsupport::fileHash(earlier), hashOf("from x, c"));
    const auto lines = context.report->lines();
    // One line for each selected row, in row order, so the indexes 0, 1 and 2 below stand for
    // a.mxf, b.mxf and c.mxf.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].failed);
    EXPECT_TRUE(lines[0].reason.contains(u"a file of the list"_qs))
        << lines[0].reason.toStdString();
    EXPECT_TRUE(lines[1].failed);
    EXPECT_TRUE(lines[1].reason.contains(u"not written by ClipHarbor"_qs))
        << lines[1].reason.toStdString();
    EXPECT_FALSE(lines[2].failed) << lines[2].reason.toStdString();
    // Nothing else was left in the storage location.
    EXPECT_EQ(QDir(y).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
