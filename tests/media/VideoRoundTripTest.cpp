// Saves and removals of MPEG-4, QuickTime, M4V and M4A files through the command line, on files
// tagged by independent tools in every place they keep metadata (the item list, the user data,
// the QuickTime keys, XMP, a cover, positions), read back by exiftool and ffprobe.

#include "tests/media/MediaFixtures.h"

#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace mediatest;

namespace {

// exiftool's reading (-a -G1 -j), leaving out what describes the file rather than its metadata
// and the structure a rewrite may move (box offsets and sizes, the file type box, which follows
// the export's file type).
QJsonObject metadataTags(const QString &path) {
    // With -a and -G1 a tag kept in several places appears once for each, with its group in front,
    // such as ItemList:Title and Keys:Title. The tests depend on these "group:name" keys.
    const auto r = testsupport::run(u"exiftool"_qs, {u"-a"_qs, u"-G1"_qs, u"-j"_qs, path});
    // exiftool prints an array with one object per file. Output that does not parse gives an empty
    // object here.
    QJsonObject tags = QJsonDocument::fromJson(r.out).array().at(0).toObject();
    // keys() returns a copy of the names, so removing entries inside the loop does not disturb it.
    for (const QString &key : tags.keys()) {
        const QString group = key.section(u':', 0, 0);
        if (group == u"System" || group == u"File" || group == u"ExifTool" ||
            group == u"Composite" || key == u"SourceFile" || key.endsWith(u"Offset") ||
            key.contains(u"MediaDataSize") || key == u"QuickTime:MajorBrand" ||
            key == u"QuickTime:MinorVersion" || key == u"QuickTime:CompatibleBrands" ||
            key == u"QuickTime:HandlerVendorID" || key == u"XMP-x:XMPToolkit")
            tags.remove(key);
    }
    return tags;
}

// ffprobe's format tags.
QMap<QString, QString> probeTags(const QString &path) {
    const auto r = testsupport::run(
        u"ffprobe"_qs, {u"-v"_qs, u"error"_qs, u"-of"_qs, u"json"_qs, u"-show_format"_qs, path});
    QMap<QString, QString> out;
    // Each missing level reads as an empty object, so a file without tags gives an empty map.
    const QJsonObject tags =
        QJsonDocument::fromJson(r.out).object()[u"format"].toObject()[u"tags"].toObject();
    for (const QString &key : tags.keys())
        out.insert(key, tags[key].toString());
    return out;
}

// Goes through QVariant because exiftool writes number-like values as bare JSON numbers, for which
// QJsonValue::toString() gives an empty string: a rating of 3 becomes "3" this way. A missing key
// gives empty text.
QString text(const QJsonValue &value) {
    return value.toVariant().toString();
}

// The packets of the sound and picture streams (a cover is an attached picture, which a removal
// drops): `ffmpeg -map 0:V? -map 0:a? -c copy -f streamhash`.
QStringList mediaPacketHashes(const QString &file) {
    const auto r = testsupport::run(
        u"ffmpeg"_qs, {u"-v"_qs, u"error"_qs, u"-i"_qs, file, u"-map"_qs, u"0:V?"_qs, u"-map"_qs,
                       u"0:a?"_qs, u"-c"_qs, u"copy"_qs, u"-f"_qs, u"streamhash"_qs, u"-"_qs});
    // A failed run gives an empty list, and two such lists compare equal, so a caller has to check
    // that the list is not empty before trusting a match.
    return r.exitCode == 0 ? QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts)
                           : QStringList();
}

// Keeps the tagged sources and the tool's results in separate directories. An output has the file
// name of its source, so a test can read both after a command and compare them. cli() puts
// --storage in front of each command, which makes the results land where output() looks for them.
class VideoRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTools())
            GTEST_SKIP() << "ffmpeg, ffprobe and exiftool are needed";
        cover = testsupport::makePictureIn(sources.path(), u"cover.jpg"_qs);
        ASSERT_FALSE(cover.isEmpty());
    }
    testsupport::RunResult cli(const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{u"--storage"_qs, storage.path()} + arguments);
    }
    QString output(const QString &name) const { return QDir(storage.path()).filePath(name); }

    // A clip tagged everywhere a file of its kind keeps tags.
    QString richFixture(const QString &name, const QStringList &ffmpegOptions,
                        const QStringList &exiftoolTags) {
        const QString path = testsupport::makeClipIn(kClip, sources.path(), name, ffmpegOptions);
        // In exiftool, "<=" takes the value from the named file, here the picture. A failure in
        // either step gives an empty path, which the callers assert on.
        if (path.isEmpty() ||
            !exiftoolWrite(path, exiftoolTags + QStringList{u"-ItemList:CoverArt<="_qs + cover}))
            return {};
        return path;
    }

    QTemporaryDir sources, storage;
    QString cover;
};

// ffmpeg writes these while it makes the clip. No case edits the artist, album or comment, so they
// show whether a save loses what it was not asked to touch.
const QStringList kTags{u"-metadata"_qs, u"title=Old title"_qs,
                        u"-metadata"_qs, u"artist=Ann"_qs,
                        u"-metadata"_qs, u"album=Bee"_qs,
                        u"-metadata"_qs, u"comment=kept"_qs,
                        u"-metadata"_qs, u"description=Old description"_qs};
// exiftool adds these to the finished clip. Title and description repeat the values in kTags, so
// one field lives in several places that an edit must keep in step; the director, the date, the
// positions and the XMP must survive edits to other fields.
const QStringList kPlaces{u"-UserData:Title=Old title"_qs,
                          u"-UserData:Artist=Ann"_qs,
                          u"-Keys:Title=Old title"_qs,
                          u"-Keys:Description=Old description"_qs,
                          u"-Keys:Director=Dee"_qs,
                          u"-Keys:CreationDate=2022:01:02 03:04:05+02:00"_qs,
                          u"-Keys:GPSCoordinates=40.7128 N, 74.0060 W"_qs,
                          u"-UserData:GPSCoordinates=40.7128 N, 74.0060 W"_qs,
                          u"-XMP-dc:Subject=harbour"_qs,
                          u"-XMP-xmp:Rating=3"_qs};

// One fixture and one edit to make on it. tagName carries no group, so "Title" stands for
// ItemList:Title, UserData:Title and Keys:Title alike.
struct RoundTripCase {
    const char *name;
    QStringList ffmpegOptions;
    QStringList saveArguments; // one field typed into the pane
    const char *tagName;       // exiftool's name of that field in every group
    const char *probeKey;      // ffprobe's
};

// The check mark lies outside Latin-1, so a value squeezed through a single-byte encoding would
// not come back equal.
const QString kNew = u"Brand-new ✓ value"_qs;

// Copies kTags and kNew while the program starts, so both must stay defined above it: globals of
// one source file are initialised in the order they are written.
const RoundTripCase kCases[] = {
    {"clip.mp4", kTags, {u"--title"_qs, kNew}, "Title", "title"},
    {"desc.mp4", kTags, {u"--description"_qs, kNew}, "Description", "description"},
    // QuickTime keys under ffmpeg's plain names ("title"), beside the user data and item list.
    {"clip.mov",
     kTags + QStringList{u"-movflags"_qs, u"use_metadata_tags"_qs},
     {u"--title"_qs, kNew},
     "Title",
     "title"},
    {"clip.m4v", kTags, {u"--title"_qs, kNew}, "Title", "title"},
    {"director.m4v", kTags, {u"--director"_qs, kNew}, "Director", "com.apple.quicktime.director"},
    {"song.m4a", kTags + QStringList{u"-vn"_qs}, {u"--title"_qs, kNew}, "Title", "title"},
};

// Saves one edited field per case, then compares exiftool's readings of source and output. Tags
// with the edited name must hold the new value and are then taken out of both readings; whatever
// remains has to be identical.
TEST_F(VideoRoundTrip, TheEditedFieldShowsEverywhereItLivesAndNothingElseChanges) {
    for (const RoundTripCase &c : kCases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        const QString source = richFixture(name, c.ffmpegOptions, kPlaces);
        ASSERT_FALSE(source.isEmpty());
        const auto saved = cli(QStringList{u"save"_qs} + c.saveArguments + QStringList{source});
        ASSERT_EQ(saved.exitCode, 0) << saved.out.constData() << saved.err.constData();

        QJsonObject before = metadataTags(source);
        QJsonObject after = metadataTags(output(name));
        // The colon ties the match to the whole tag name: ":Title" finds Keys:Title but not a tag
        // whose name merely ends in Title.
        const QString suffix = u":"_qs + QLatin1String(c.tagName);
        QStringList placesBefore, placesAfter;
        for (const QString &key : before.keys())
            if (key.endsWith(suffix))
                placesBefore << key;
        for (const QString &key : after.keys()) {
            if (!key.endsWith(suffix))
                continue;
            placesAfter << key;
            EXPECT_EQ(text(after[key]), kNew) << key.toStdString();
        }
        // The field keeps every place it had (and gains at most the writer's own).
        for (const QString &key : placesBefore)
            EXPECT_TRUE(placesAfter.contains(key)) << key.toStdString();
        // Both lists are needed: a place that only the output has would otherwise be reported
        // below as an added tag.
        for (const QString &key : placesBefore + placesAfter) {
            before.remove(key);
            after.remove(key);
        }
        QStringList changed;
        // A tag the output has lost reads as null here, so this loop reports losses as well as
        // changed values. Tags that only the output has are left to the next loop.
        for (const QString &key : before.keys())
            if (before[key] != after[key])
                changed << key + u": "_qs + text(before[key]) + u" -> "_qs + text(after[key]);
        for (const QString &key : after.keys())
            if (!before.contains(key))
                changed << key + u": added "_qs + text(after[key]);
        // Joined into one string so that a failure prints all differences at once.
        EXPECT_EQ(changed.join(u'\n').toStdString(), "");

        // ffprobe (and the players built on FFmpeg) show the edit under each name they give it.
        const QMap<QString, QString> probed = probeTags(output(name));
        EXPECT_EQ(probed.value(QLatin1String(c.probeKey)), kNew);
        // ffprobe can show the same field under related names. For "title" the conditions also
        // take in "title-eng" and "com.apple.quicktime.title", and an old value under one of those
        // would still be seen by players.
        for (auto it = probed.cbegin(); it != probed.cend(); ++it) {
            if (it.key() == QLatin1String(c.probeKey) ||
                it.key().startsWith(QLatin1String(c.probeKey) + u'-') ||
                it.key().endsWith(u'.' + QLatin1String(c.probeKey))) {
                EXPECT_EQ(it.value(), kNew) << it.key().toStdString();
            }
        }
        // These hashes map all streams, so the cover's bytes have to survive the save along with
        // picture and sound.
        EXPECT_EQ(streamHashes(output(name)), streamHashes(source));
    }
}

// Guards against one clip's position spreading over a batch. Clips with two different positions
// and one with none are saved by a single command that types only a title.
TEST_F(VideoRoundTrip, ClipsSavedTogetherKeepTheirOwnLocations) {
    struct Clip {
        const char *name;
        const char *position; // ISO 6709, or null: none
        const char *gps;      // exiftool's coordinates
    };
    const Clip kClips[] = {
        {"new-york.mp4", "+40.7128-074.0060/", "40.7128 N, 74.0060 W"},
        {"london.mp4", "+51.5074-000.1278/", "51.5074 N, 0.1278 W"},
        {"nowhere.mp4", nullptr, nullptr},
    };
    QStringList paths;
    QList<QJsonObject> before;
    for (const Clip &c : kClips) {
        QStringList options{u"-metadata"_qs, u"title=Old"_qs};
        if (c.position)
            options << u"-metadata"_qs << u"location="_qs + QLatin1String(c.position);
        const QString path =
            testsupport::makeClipIn(kClip, sources.path(), QString::fromLatin1(c.name), options);
        ASSERT_FALSE(path.isEmpty());
        // exiftool adds the position as a QuickTime key and as user data, beside the one ffmpeg
        // was given, so the later edit has several places to reach.
        if (c.gps) {
            ASSERT_TRUE(
                exiftoolWrite(path, {u"-Keys:GPSCoordinates="_qs + QLatin1String(c.gps),
                                     u"-UserData:GPSCoordinates="_qs + QLatin1String(c.gps)}));
        }
        paths << path;
        // Read before the save, as the state that the position tags are held against afterwards.
        before << metadataTags(path);
    }
    // The pane shows New York; only the title is typed.
    const auto saved = cli(QStringList{u"save"_qs, u"--title"_qs, u"Trip"_qs} + paths);
    ASSERT_EQ(saved.exitCode, 0) << saved.out.constData() << saved.err.constData();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(kClips[i].name);
        const QJsonObject after = metadataTags(output(QFileInfo(paths[i]).fileName()));
        EXPECT_EQ(text(after[u"ItemList:Title"]), u"Trip");
        // Walks the keys of both readings. A position that vanished and one that newly appeared,
        // as could happen to nowhere.mp4, both fail, because the side without the key reads as
        // empty text.
        for (const QString &key : before[i].keys() + after.keys()) {
            if (key.contains(u"GPS") || key.contains(u"Location")) {
                EXPECT_EQ(text(after[key]), text(before[i][key])) << key.toStdString();
            }
        }
    }

    // A typed position goes into every place the file keeps one.
    const auto typed = cli(
        {u"save"_qs, u"--latitude"_qs, u"48.8566"_qs, u"--longitude"_qs, u"2.3522"_qs, paths[0]});
    ASSERT_EQ(typed.exitCode, 0) << typed.out.constData();
    // Saving the same source again gives the same output name, so this reads the result of the
    // second save.
    const QJsonObject paris = metadataTags(output(u"new-york.mp4"_qs));
    // exiftool prints degrees and minutes: 0.8566 of a degree times 60 is 51.396, so 48.8566
    // starts with 48 deg 51'.
    for (const char *key : {"Keys:GPSCoordinates", "UserData:GPSCoordinates"})
        EXPECT_TRUE(text(paris[QLatin1String(key)]).startsWith(u"48 deg 51'"))
            << key << text(paris[QLatin1String(key)]).toStdString();
    // This tag prints decimal degrees; comparing only the leading digits leaves room for rounding
    // in the stored form.
    EXPECT_TRUE(text(paris[u"UserData:LocationInformation"]).contains(u"Lat=48.85"))
        << text(paris[u"UserData:LocationInformation"]).toStdString();
}

// Removes the metadata of all the rich fixtures and one odd file in a single command. Each output
// is checked through exiftool's groups, then through its raw bytes, and last by its packets.
TEST_F(VideoRoundTrip, RemoveLeavesNoMetadataAnywhereAndTheSamePackets) {
    QStringList paths;
    for (const RoundTripCase &c : kCases) {
        paths << richFixture(QString::fromLatin1(c.name), c.ffmpegOptions, kPlaces);
        ASSERT_FALSE(paths.last().isEmpty()) << c.name;
    }
    // An item list under a handler other than "mdir", which no reader shows, goes too.
    const QString odd = testsupport::makeClipIn(kClip, sources.path(), u"odd-handler.mp4"_qs,
                                                {u"-metadata"_qs, u"title=Hidden"_qs});
    QByteArray bytes = readAll(odd);
    // Searching for the handler type together with the four letters after it avoids a chance match
    // on "mdir" alone. Only the type is replaced, by as many bytes, so box sizes and offsets in
    // the file stay true.
    const qsizetype handler = bytes.indexOf("mdirappl");
    ASSERT_GE(handler, 0);
    bytes.replace(handler, 4, "abcd");
    ASSERT_TRUE(writeAll(odd, bytes));
    paths << odd;

    const auto removed = cli(QStringList{u"remove"_qs} + paths);
    ASSERT_EQ(removed.exitCode, 0) << removed.out.constData() << removed.err.constData();
    for (const QString &path : paths) {
        const QString out = output(QFileInfo(path).fileName());
        SCOPED_TRACE(out.toStdString());
        const QJsonObject tags = metadataTags(out);
        for (const QString &key : tags.keys()) {
            // The group is the part before the colon. XMP is matched by its beginning because
            // exiftool names its groups by schema, such as XMP-dc and XMP-xmp.
            const QString group = key.section(u':', 0, 0);
            EXPECT_FALSE(group == u"ItemList" || group == u"UserData" || group == u"Keys" ||
                         group.startsWith(u"XMP"))
                << key.toStdString() << " = " << text(tags[key]).toStdString();
        }
        // exiftool's reading is not enough for the file with the changed handler: a list that no
        // reader shows would pass the group check above, but its box type would still be in the
        // bytes.
        const QByteArray written = readAll(out);
        EXPECT_FALSE(written.contains("ilst"));
        EXPECT_FALSE(written.contains("XMP_"));
        EXPECT_FALSE(written.contains("\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8"));
        // Needed before the comparison: a failed ffmpeg run gives an empty list, and two of those
        // would count as the same packets.
        EXPECT_FALSE(mediaPacketHashes(out).isEmpty());
        EXPECT_EQ(mediaPacketHashes(out), mediaPacketHashes(path));
    }
}

TEST_F(VideoRoundTrip, AMatroskaFileIsRefusedAndLeftAlone) {
    const QString mkv = testsupport::makeClipIn(kClip, sources.path(), u"clip.mkv"_qs,
                                                {u"-metadata"_qs, u"title=Old"_qs});
    ASSERT_FALSE(mkv.isEmpty());
    const QByteArray hash = testsupport::fileHash(mkv);
    for (const QStringList &command :
         {QStringList{u"save"_qs, u"--title"_qs, u"New"_qs, mkv}, QStringList{u"remove"_qs, mkv}}) {
        const auto result = cli(command);
        EXPECT_EQ(result.exitCode, 1) << result.out.constData();
        EXPECT_TRUE(result.out.contains("is a Matroska file")) << result.out.constData();
        // A refused save must not leave an unchanged copy of the source either.
        EXPECT_FALSE(QFileInfo::exists(output(u"clip.mkv"_qs)));
    }
    // Compared once after both commands, so it covers the save and the removal together.
    EXPECT_EQ(testsupport::fileHash(mkv), hash);
}

} // namespace

namespace {

TEST_F(VideoRoundTrip, MovieTitlesKeptOnlyInUserDataOrKeysAreShown) {
    // ffmpeg's QuickTime movies keep title, artist and album in the user data; with its own tags
    // kept, in the QuickTime keys under their plain names. Neither has an item list.
    const struct {
        const char *name;
        QStringList options;
    } kMovies[] = {
        {"userdata.mov", {}},
        {"keys.mov", {u"-movflags"_qs, u"use_metadata_tags"_qs}},
    };
    for (const auto &m : kMovies) {
        SCOPED_TRACE(m.name);
        // The tags are the same in both rows; the row's own options decide where ffmpeg stores
        // them.
        const QString movie = testsupport::makeClipIn(
            kClip, sources.path(), QString::fromLatin1(m.name),
            m.options + QStringList{u"-metadata"_qs, u"title=Harbour"_qs, u"-metadata"_qs,
                                    u"artist=Ann"_qs, u"-metadata"_qs, u"album=Coast"_qs});
        ASSERT_FALSE(movie.isEmpty());
        const auto listed = cli({u"--json"_qs, u"list"_qs, movie});
        ASSERT_EQ(listed.exitCode, 0) << listed.err.constData();
        // The command prints an array with one record per file. If it does not parse, the fields
        // read as empty and the failure message shows the raw output.
        const QJsonObject record = QJsonDocument::fromJson(listed.out).array().at(0).toObject();
        EXPECT_EQ(record[u"title"].toString(), u"Harbour") << listed.out.constData();
        EXPECT_EQ(record[u"artist"].toString(), u"Ann");
        EXPECT_EQ(record[u"album"].toString(), u"Coast");
    }
}

TEST_F(VideoRoundTrip, AnEditedShootDateKeepsTheKeysFormWithTheLocalZone) {
    const QString movie = testsupport::makeClipIn(kClip, sources.path(), u"zoned.mov"_qs);
    ASSERT_FALSE(movie.isEmpty());
    // The old date is at +02:00. A save that kept this offset instead of working out the local one
    // would fail below wherever the two differ.
    ASSERT_TRUE(exiftoolWrite(movie, {u"-Keys:CreationDate=2022:01:02 03:04:05+02:00"_qs}));
    const auto saved = cli({u"save"_qs, u"--shoot-date"_qs, u"2023-03-04 05:06:07"_qs, movie});
    ASSERT_EQ(saved.exitCode, 0) << saved.out.constData();
    // The typed date is local time: the key names that moment, with the local offset.
    const int seconds = QDateTime(QDate(2023, 3, 4), QTime(5, 6, 7)).offsetFromUtc();
    // The sign is written on its own and the digits come from the absolute value: -12600 seconds
    // gives "-", 12600 / 3600 = 3 and 12600 % 3600 / 60 = 30, so "-03:30".
    const QString offset =
        QString::asprintf("%c%02d:%02d", seconds < 0 ? '-' : '+', std::abs(seconds) / 3600,
                          std::abs(seconds) % 3600 / 60);
    EXPECT_EQ(text(metadataTags(output(u"zoned.mov"_qs))[u"Keys:CreationDate"]),
              u"2023:03:04 05:06:07"_qs + offset);
    // The same moment as ffprobe shows it: dashes and a T in the date, and no colon in the offset,
    // so +02:00 becomes +0200. remove() changes the string it is called on, hence the copy of the
    // const offset.
    EXPECT_EQ(probeTags(output(u"zoned.mov"_qs)).value(u"com.apple.quicktime.creationdate"_qs),
              u"2023-03-04T05:06:07"_qs + QString(offset).remove(u':'));
}

} // namespace
