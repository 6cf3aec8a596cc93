// The metadata list's entries, export, reading and reload routing, and the artwork pictures, on
// records made here (no media needed).
#include "metadata/lists/MetadataList.h"
#include "metadata/lists/ArtworkExport.h"
#include "metadata/lists/MetadataReload.h"
#include "metadata/writers/WriteReport.h"
#include "platform/StagedFile.h"
#include "platform/Workspace.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace metadatalist;

namespace {

// Checks how metadata lists are built, exported, read and compared with a file's own values, how a
// reload chooses a writer, and how artwork becomes pictures. Records come from setters on an item
// that has only a path and a name, and write() puts bytes on disk where a test needs a file.
// Output goes to a temporary storage folder that lives as long as the test, so within one test the
// order of exports matters: earlier results decide later names. The reload tests pass in functions
// that note each call, so they check routing and report lines and not media content.
IKImageItemPtr record(const QString &folder, const QString &name) {
    auto item = std::make_shared<IKImageItem>();
    item->setFilePath(QDir(folder).filePath(name));
    item->setFileName(name);
    return item;
}

// Replaces whatever the file held. The QFile closes on return, so the bytes are on disk when the
// caller uses the returned path, and a call can be nested inside the one that reads the file.
QString write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

class Lists : public ::testing::Test {
protected:
    QString in(const QString &name) const { return QDir(sources.path()).filePath(name); }
    QString out(const QString &name) const { return QDir(storage.path()).filePath(name); }
    // googletest builds a new fixture for each test, so both folders start empty and are removed
    // afterwards. A name such as "metadata 2.plist" therefore depends only on what the same test
    // did before.
    QTemporaryDir sources, storage;
};

TEST_F(Lists, AudioAndVideoEntriesTakeTheirKindsKeys) {
    const auto song = record(sources.path(), QStringLiteral("song.mp3"));
    song->setFileTitle(QStringLiteral("Song"));
    song->setTrackNumber(QStringLiteral("7"));
    song->setFileAlbumArist(QStringLiteral("Various Artists"));
    song->setFileComments(QString(QLatin1String(""))); // present though empty
    // Set on an audio record to show that the kind chooses the keys: the same field does give a
    // Director key on the .mov below. No file exists at either path, so the kind can come only
    // from the name.
    song->setFileDirector(QStringLiteral("not an audio key"));
    const QVariantMap audio = entryFor(*song);
    EXPECT_EQ(audio.value(QStringLiteral("Title")), QStringLiteral("Song"));
    EXPECT_EQ(audio.value(QStringLiteral("Track Number")), QStringLiteral("7"));
    EXPECT_EQ(audio.value(QStringLiteral("Album Artist")), QStringLiteral("Various Artists"));
    EXPECT_TRUE(audio.contains(QStringLiteral("Comments")));
    EXPECT_FALSE(audio.contains(QStringLiteral("Director")));
    EXPECT_FALSE(audio.contains(QStringLiteral("Artist"))); // absent field, absent key

    const auto clip = record(sources.path(), QStringLiteral("clip.mov"));
    clip->setFileDirector(QStringLiteral("Dee"));
    clip->setShootDateStr(QStringLiteral("2021:05:06 07:08:09"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    clip->setFileImage(picture);
    const QVariantMap video = entryFor(*clip);
    EXPECT_EQ(video.value(QStringLiteral("Director")), QStringLiteral("Dee"));
    EXPECT_EQ(video.value(QStringLiteral("Camera Date")), QStringLiteral("2021:05:06 07:08:09"));
    const QByteArray tiff = video.value(kArtworkDataKey).toByteArray();
    EXPECT_TRUE(tiff.startsWith("II*") || tiff.startsWith("MM\0*")) << tiff.left(4).toHex().data();
    // The colour has to come back exactly, unlike in the JPEG test at the end, which allows a
    // tolerance.
    EXPECT_EQ(QImage::fromData(tiff).pixelColor(3, 3), QColor(Qt::blue));

    // A name that is neither audio nor video gives an empty entry. An export lists such an item
    // under notMedia.
    EXPECT_TRUE(entryFor(*record(sources.path(), QStringLiteral("notes.txt"))).isEmpty());
    // Chosen fields only.
    EXPECT_EQ(entryFor(*clip, QStringList{QStringLiteral("Director")}).keys(),
              QStringList{QStringLiteral("Director")});
}

TEST_F(Lists, PositionsAreWrittenSignedAndZeroIsKeptWhenThereIsOne) {
    struct Case {
        const char *latSign, *lonSign, *altSign;
        double lat, lon, alt;
        const char *latitude, *longitude, *altitude; // null: no key
    };
    // Sign and magnitude are separate fields: "-" with 33.86 becomes "-33.860000", with six
    // decimals, while a "+" is not written. The sign also tells a real zero from no reading. In
    // the third case "+" with 0 gives "0.000000", but the empty altitude sign leaves the altitude
    // key out.
    const Case cases[] = {
        {"-", "+", "+", 33.86, 151.21, 35, "-33.860000", "151.210000", "35.000000"},
        {"+", "-", "-", 51.5, 0.1278, 12, "51.500000", "-0.127800", "-12.000000"},
        // On the equator and the prime meridian: a real position.
        {"+", "+", "", 0, 0, 0, "0.000000", "0.000000", nullptr},
        // No position read at all.
        {"", "", "", 0, 0, 0, nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const auto clip = record(sources.path(), QStringLiteral("clip.mp4"));
        clip->setLatitudeFormat(QLatin1String(c.latSign));
        clip->setLongtitudeFormat(QLatin1String(c.lonSign));
        clip->setAtitudeFormat(QLatin1String(c.altSign));
        clip->setFilelatitude(c.lat);
        clip->setFilelongtitude(c.lon);
        clip->setFileAtitude(c.alt);
        const QVariantMap entry = entryFor(*clip);
        // The last case has a null latitude, which cannot be traced as text, so it gets a label of
        // its own.
        SCOPED_TRACE(c.latitude ? c.latitude : "none");
        // A null text asks for the key to be absent. That needs contains(), because value() gives
        // an empty string both for a missing key and for an empty one.
        const auto expect = [&](const QString &key, const char *text) {
            if (text)
                EXPECT_EQ(entry.value(key).toString(), QLatin1String(text)) << key.toStdString();
            else
                EXPECT_FALSE(entry.contains(key)) << key.toStdString();
        };
        expect(kLatitudeKey, c.latitude);
        expect(kLongitudeKey, c.longitude);
        expect(kAltitudeKey, c.altitude);
    }
}

TEST_F(Lists, SameStemIsACollisionNotASilentReplacement) {
    const auto song = record(sources.path(), QStringLiteral("a.mp3"));
    song->setFileTitle(QStringLiteral("song"));
    const auto clip = record(sources.path(), QStringLiteral("a.mp4"));
    clip->setFileTitle(QStringLiteral("clip"));
    const auto other = record(sources.path(), QStringLiteral("b.c.wav"));
    other->setFileTitle(QStringLiteral("other"));
    const auto text = record(sources.path(), QStringLiteral("notes.txt"));
    // Both a.mp3 and a.mp4 come down to the key "a". The one that comes first in the list keeps
    // it, and the later one is returned as a collision. Only the last suffix is dropped, so
    // b.c.wav becomes "b.c".
    const ListExport result = exportList({song, clip, other, text}, storage.path(), {}, false);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.path, out(QStringLiteral("metadata.plist")));
    const QVariantMap root = plist::readFile(result.path).value_or(QVariant()).toMap();
    EXPECT_EQ(root.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b.c")}));
    EXPECT_EQ(root.value(QStringLiteral("a")).toMap().value(QStringLiteral("Title")).toString(),
              u"song");
    ASSERT_EQ(result.collisions.size(), 1);
    EXPECT_EQ(result.collisions.first().source, clip->filePath());
    ASSERT_EQ(result.notMedia.size(), 1);
    EXPECT_EQ(result.notMedia.first().source, text->filePath());
    // The lists of the result are kept apart: neither the collision nor the text file is counted
    // as skipped as well.
    EXPECT_TRUE(result.skipped.isEmpty());

    // A second export replaces our own list; a file the user put under the name stays.
    EXPECT_EQ(exportList({song}, storage.path(), {}, false).path, result.path);
    // Removing the list and writing other bytes under its name leaves a file that is no longer the
    // export's own result. The next export has to step aside to "metadata 2.plist" and leave those
    // bytes alone.
    QFile::remove(result.path);
    write(result.path, "mine");
    const ListExport beside = exportList({song}, storage.path(), {}, false);
    EXPECT_EQ(beside.path, out(QStringLiteral("metadata 2.plist")));
    QFile mine(result.path);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");
    // No selection: an empty root.
    const ListExport empty = exportList({}, storage.path(), {}, true);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(plist::readFile(empty.path).value_or(QVariant(1)).toMap().isEmpty());
}

TEST_F(Lists, ListsThatAreNoDictionaryOfEntriesAreRefused) {
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // A property list that parses, so this case reaches the check on the root's type, where the
    // truncated one stops inside an open dictionary.
    const QByteArray array = *plist::toXml(QVariantList{QStringLiteral("a")});
    const Case cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("not a list at all")},
        {"array root", array},
        {"truncated", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>")},
    };
    for (const Case &c : cases) {
        QString error;
        // A refusal has two halves, no value and a text that says why, and both are checked for
        // each case.
        EXPECT_FALSE(readList(write(in(QLatin1String(c.name)), c.bytes), &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // Binary lists read as well (these bytes are plistlib's binary form of {'a': {'T': 'x'}}).
    const QByteArray binary = QByteArray::fromHex(
        "62706c6973743030d101025161d1030451545178080b0d10120000000000000101000000000000000500"
        "000000000000000000000000000014");
    // The error pointer may be null when the caller does not want the reason.
    const auto read = readList(write(in(QStringLiteral("binary")), binary), nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value(QStringLiteral("a")).toMap().value(QStringLiteral("T")).toString(), u"x");
}

TEST_F(Lists, EachFileIsComparedWithItsOwnValues) {
    const auto first = record(sources.path(), QStringLiteral("one.mp3"));
    first->setFileTitle(QStringLiteral("One"));
    first->setFileArist(QStringLiteral("Ann"));
    const auto second = record(sources.path(), QStringLiteral("two.mp3"));
    second->setFileTitle(QStringLiteral("Two"));
    second->setFileArist(QStringLiteral("Ann"));

    // Each entry as exported, the artist changed in both.
    using metadata::MetadataField;
    for (const auto &item : {first, second}) {
        QVariantMap entry = entryFor(*item);
        entry.insert(QStringLiteral("Artist"), QStringLiteral("Bo"));
        QString refusal;
        // The edit holds only what differs from the record given. For one.mp3 the exported title
        // "One" equals its own and is dropped, and "Bo" against "Ann" stays. A comparison of
        // two.mp3 with the first file's values would have let "Two" through as a change.
        const auto edit = editForEntry(*item, entry, &refusal);
        ASSERT_TRUE(edit) << refusal.toStdString();
        // The artist alone: its own title (not the other file's) and the rest are not written.
        EXPECT_EQ(edit->fields, (QMap<MetadataField, QString>{{MetadataField::Artist, u"Bo"_qs}}));
        EXPECT_FALSE(edit->artwork); // no artwork written
        EXPECT_FALSE(edit->createdDate);
    }

    // Nothing changed: nothing to write.
    const auto same = editForEntry(*first, entryFor(*first), nullptr);
    // An edit without content and no edit at all mean different things: the first says there is
    // nothing to write, the second that the entry was refused. A caller has to test for the second
    // before it looks inside.
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->isEmpty());

    // A video's position, typed only when it differs from its own.
    const auto clip = record(sources.path(), QStringLiteral("clip.mp4"));
    // With the magnitudes below, these signs place the clip at -33.86, 151.21, which the entry
    // holds as "-33.860000" and "151.210000".
    clip->setLatitudeFormat(QStringLiteral("-"));
    clip->setLongtitudeFormat(QStringLiteral("+"));
    clip->setFilelatitude(33.86);
    clip->setFilelongtitude(151.21);
    EXPECT_FALSE(
        editForEntry(*clip, entryFor(*clip), nullptr)->fields.contains(MetadataField::Latitude));
    QVariantMap moved = entryFor(*clip);
    moved.insert(kLatitudeKey, QStringLiteral("-34.5"));
    const auto located = editForEntry(*clip, moved, nullptr);
    ASSERT_TRUE(located);
    // Only the latitude was changed, yet the longitude comes along with the record's own value, so
    // the edit holds a whole position. The changed half keeps the list's text, "-34.5", and is not
    // padded to six decimals.
    EXPECT_EQ(located->fields.value(MetadataField::Latitude), u"-34.5");
    EXPECT_EQ(located->fields.value(MetadataField::Longitude), u"151.210000");
}

TEST_F(Lists, EntriesThatCannotBeReadAreRefusedWithAReason) {
    const auto song = record(sources.path(), QStringLiteral("song.flac"));
    const auto clip = record(sources.path(), QStringLiteral("clip.mp4"));
    const auto tune = record(sources.path(), QStringLiteral("tune.m4a"));
    struct Case {
        IKImageItemPtr item;
        // A QVariant and not a map, so that one case can pass plain text where a dictionary
        // belongs.
        QVariant entry;
        // A fragment of the expected reason. It is searched for in the refusal and also labels the
        // case when a check fails.
        const char *reasonHas;
    };
    // Values of the keys a kind reads must be text: a number, an array, a date or a real is
    // refused by the name of its type, even 12.5, which would be a valid latitude. Text is then
    // checked for its range: with "12" and "200" the latitude passes and the longitude, beyond
    // 180, is the one named.
    const Case cases[] = {
        {song, QVariantMap{{QStringLiteral("Title"), 12}}, "\"Title\" is a integer"},
        {song, QVariantMap{{QStringLiteral("Release Year"), QVariantList{1}}}, "is a array"},
        {song, QStringLiteral("flat text"), "not a dictionary"},
        {clip, QVariantMap{{QStringLiteral("Camera Date"), QDateTime::currentDateTimeUtc()}},
         "is a date"},
        {clip,
         QVariantMap{{kLatitudeKey, QStringLiteral("north")}, {kLongitudeKey, QStringLiteral("2")}},
         "no latitude"},
        {clip,
         QVariantMap{{kLatitudeKey, QStringLiteral("12")}, {kLongitudeKey, QStringLiteral("200")}},
         "no longitude"},
        {clip, QVariantMap{{kLatitudeKey, 12.5}, {kLongitudeKey, QStringLiteral("2")}},
         "is a real"},
        // An MPEG-4 track-number item holds numbers only.
        {tune, QVariantMap{{QStringLiteral("Track Number"), QStringLiteral("A1")}},
         "track number \"A1\" is no number"},
    };
    for (const Case &c : cases) {
        QString refusal;
        EXPECT_FALSE(editForEntry(*c.item, c.entry, &refusal)) << c.reasonHas;
        EXPECT_TRUE(refusal.contains(QLatin1String(c.reasonHas)))
            << refusal.toStdString() << " / " << c.reasonHas;
    }
    // Keys the kind does not read may hold anything.
    EXPECT_TRUE(editForEntry(*song, QVariantMap{{QStringLiteral("Director"), 3}}, nullptr));
    // The counterpart of the "A1" case: a number with a total, "3/12", is accepted for the same
    // file.
    EXPECT_TRUE(
        editForEntry(*tune, QVariantMap{{QStringLiteral("Track Number"), u"3/12"_qs}}, nullptr));
}

TEST_F(Lists, ReloadRoutesByKindAndReportsWhatItCannotWrite) {
    QList<IKImageItemPtr> items;
    QVariantMap list;
    for (const char *name : {"a.mp3", "b.FLAC", "c.wav", "d.m4a", "e.mxf", "f.mov", "g.aiff",
                             "notes.txt", "lost.mp3", "s.mp3", "s.mp4"}) {
        const QString file = QString::fromLatin1(name);
        items << record(sources.path(), file);
        write(items.last()->filePath(), "x");
        // The key is the name up to its first dot. lost.mp3 gets none, so that its entry is
        // missing, and s.mp3 and s.mp4 insert the same key "s", which the map holds once. The
        // entries are empty, and the files are still expected to reach their writers.
        if (file != u"lost.mp3")
            list.insert(file.section(u'.', 0, 0), QVariantMap{});
    }
    QStringList calls;
    // Makes a writer that notes its label and the file, then reports success itself, since the
    // reload counts on the report for its lines. The label is a pointer to a literal and stays
    // valid in the copied function; calls is held by reference and has to outlive the writers.
    const auto recorder = [&calls](const char *writer) {
        return [&calls, writer](const IKImageItem &item, const QVariant &,
                                const writers::WriterContext &context) {
            calls << QStringLiteral("%1 %2").arg(QLatin1String(writer), item.fileName());
            context.report->succeeded(item.filePath(), QString());
        };
    };
    // The functions are matched by position, so the order mp3, flac, audio, mxf, video has to
    // follow the members of ReloadWriters. Two of them swapped would still compile.
    const ReloadWriters recording{recorder("mp3"), recorder("flac"), recorder("audio"),
                                  recorder("mxf"), recorder("video")};
    writers::WriterContext context;
    context.storageLocation = storage.path();
    context.report = std::make_shared<writers::WriteReport>();
    // Rows are indexes into items; here every item is selected.
    QList<int> rows;
    for (int i = 0; i < items.size(); ++i)
        rows << i;
    // Eleven items give ten lines: seven reach a writer, three fail (lost.mp3, s.mp3 and s.mp4),
    // and notes.txt leaves no line at all.
    const int lines = reloadFromList(items, rows, list, context, recording);
    EXPECT_EQ(lines, 10); // notes.txt is skipped
    EXPECT_EQ(context.report->lines().size(), 10);
    // The calls come in row order. b.FLAC shows that the suffix is matched whatever its case, and
    // WAV, M4A and AIFF share the audio writer.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("mp3 a.mp3"), QStringLiteral("flac b.FLAC"),
                                  QStringLiteral("audio c.wav"), QStringLiteral("audio d.m4a"),
                                  QStringLiteral("mxf e.mxf"), QStringLiteral("video f.mov"),
                                  QStringLiteral("audio g.aiff")}));
    QStringList failedSources;
    for (const auto &line : context.report->lines())
        if (line.failed)
            failedSources << QFileInfo(line.source).fileName() + u": "_qs + line.reason;
    const QString failures = failedSources.join(u'\n');
    EXPECT_EQ(failedSources.size(), 3) << failures.toStdString();
    EXPECT_TRUE(failures.contains(u"lost.mp3: the list has no entry \"lost\""))
        << failures.toStdString();
    // Both files that share the entry fail, each naming the other. An export differs here: the
    // first item keeps the key and only the later one is turned away.
    EXPECT_TRUE(failures.contains(u"s.mp3: s.mp3 shares the entry \"s\" with s.mp4"))
        << failures.toStdString();
    EXPECT_TRUE(failures.contains(u"s.mp4: s.mp4 shares the entry")) << failures.toStdString();
}

// A field the file's container cannot hold is named on its line, as a save names it: a file
// that takes the rest of its entry is written and its line is a failure, one that takes nothing
// of it is not written.
TEST_F(Lists, ReloadNamesTheFieldsAFileCannotHold) {
    struct Case {
        const char *name;
        QVariantMap entry;
        const char *writer; // null: not written
        const char *reason; // null: succeeded
    };
    // The band alone leaves nothing to write for the FLAC file, so no writer is called. The M4A
    // file still has its title, so the audio writer runs and the line fails all the same. The MP3
    // file can hold a band and simply succeeds.
    const QList<Case> cases = {
        {"b.flac",
         {{u"Band"_qs, u"X"_qs}},
         nullptr,
         "no band field in the Vorbis comment; the file was not written"},
        {"d.m4a",
         {{u"Band"_qs, u"X"_qs}, {u"Title"_qs, u"T"_qs}},
         "audio",
         "no band field in MPEG-4 audio; the other fields were written"},
        {"e.mp3", {{u"Band"_qs, u"X"_qs}}, "mp3", nullptr},
    };
    QList<IKImageItemPtr> items;
    QVariantMap list;
    QList<int> rows;
    for (const Case &c : cases) {
        const QString file = QString::fromLatin1(c.name);
        items << record(sources.path(), file);
        write(items.last()->filePath(), "x");
        list.insert(file.section(u'.', 0, 0), c.entry);
        // The size before the append is the index of the item just added, so the rows become 0, 1
        // and 2.
        rows << rows.size();
    }
    QStringList calls;
    const auto recorder = [&calls](const char *writer) {
        return [&calls, writer](const IKImageItem &item, const QVariant &,
                                const writers::WriterContext &context) {
            calls << QStringLiteral("%1 %2").arg(QLatin1String(writer), item.fileName());
            // The writer reports plain success even for d.m4a. The failure expected on that file's
            // line must therefore come from the reload around the writer, which knows what was
            // left out.
            context.report->succeeded(item.filePath(), QString());
        };
    };
    const ReloadWriters recording{recorder("mp3"), recorder("flac"), recorder("audio"),
                                  recorder("mxf"), recorder("video")};
    writers::WriterContext context;
    context.storageLocation = storage.path();
    context.report = std::make_shared<writers::WriteReport>();
    reloadFromList(items, rows, list, context, recording);
    // Built from the cases that name a writer, in their order, which gives "audio d.m4a" and then
    // "mp3 e.mp3".
    QStringList expectedCalls;
    for (const Case &c : cases)
        if (c.writer)
            expectedCalls << QStringLiteral("%1 %2").arg(QLatin1String(c.writer),
                                                         QLatin1String(c.name));
    EXPECT_EQ(calls, expectedCalls);
    // One line for each file, whether or not a writer ran. The field that was left out of d.m4a
    // must change the writer's line and not add a second one.
    ASSERT_EQ(context.report->lines().size(), cases.size());
    for (const auto &line : context.report->lines()) {
        const QString name = QFileInfo(line.source).fileName();
        for (const Case &c : cases) {
            // Lines are paired with cases by file name, so this check does not depend on the order
            // of the report.
            if (name != QLatin1String(c.name))
                continue;
            EXPECT_EQ(line.failed, c.reason != nullptr) << c.name;
            if (c.reason) {
                EXPECT_EQ(line.reason, QLatin1String(c.reason)) << c.name;
            }
        }
    }
}

TEST_F(Lists, ArtworkBecomesJpegPicturesNamedAfterTheWholeFileName) {
    const auto clip = record(sources.path(), QStringLiteral("clip.mp4"));
    QImage picture(16, 12, QImage::Format_ARGB32);
    // Fully opaque, because JPEG has no alpha channel and a translucent colour would not come back
    // comparable.
    picture.fill(QColor(200, 30, 30, 255));
    clip->setFileImage(picture);
    const auto bare = record(sources.path(), QStringLiteral("bare.mp3"));
    RecordingWorkspace workspace;

    // One item with a picture and one without: the second is listed under withoutArtwork and is no
    // failure.
    const ArtworkExport first = exportArtwork({clip, bare}, storage.path(), false, &workspace);
    ASSERT_EQ(first.written.size(), 1);
    // The media suffix stays in the picture's name, so clip.mp4 and a clip.mov beside it would get
    // different pictures.
    EXPECT_EQ(first.written.first().output, out(QStringLiteral("clip.mp4.jpg")));
    EXPECT_EQ(first.withoutArtwork, QStringList{bare->filePath()});
    EXPECT_TRUE(first.failures.isEmpty());
    QFile jpeg(first.written.first().output);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    const QByteArray bytes = jpeg.readAll();
    // The opening bytes of a JPEG stream show that the content matches the .jpg name.
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
    const QImage back = QImage::fromData(bytes, "JPEG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), picture.size());
    // JPEG is lossy, so the red of a pixel near the middle may lie anywhere from 188 to 212.
    EXPECT_NEAR(back.pixelColor(8, 6).red(), 200, 12);
    // The run asks the workspace for a single reveal, rooted at the storage folder. The later
    // exports pass null and go without one.
    ASSERT_EQ(workspace.reveals().size(), 1);
    EXPECT_EQ(workspace.reveals().first().rootFolder, storage.path());

    // Replaced as our own earlier result, or kept beside it; two items of one name in one run
    // never share a picture.
    EXPECT_EQ(exportArtwork({clip}, storage.path(), false, nullptr).written.first().output,
              out(QStringLiteral("clip.mp4.jpg")));
    // With true, the earlier clip.mp4.jpg is kept and the new picture takes the next free name;
    // with false, the call before this one wrote over it.
    EXPECT_EQ(exportArtwork({clip}, storage.path(), true, nullptr).written.first().output,
              out(QStringLiteral("clip.mp4 2.jpg")));
    // The same file name in another folder, so both items ask for clip.mp4.jpg. The folder "sub"
    // is never made, as the picture comes from the record.
    const auto twin =
        record(QDir(sources.path()).filePath(QStringLiteral("sub")), QStringLiteral("clip.mp4"));
    twin->setFileImage(picture);
    // The flag is false, so an earlier result may be replaced. That must not extend to a picture
    // written moments before in the same run, or the second item would wipe out the first.
    const ArtworkExport both = exportArtwork({clip, twin}, storage.path(), false, nullptr);
    ASSERT_EQ(both.written.size(), 2);
    EXPECT_NE(both.written[0].output, both.written[1].output);
    // No partial or temporary files are left.
    for (const QString &name : QDir(storage.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(StagedFiles::isStagedName(name)) << name.toStdString();
}

} // namespace
