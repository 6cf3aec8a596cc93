// The importer, the media list and `clipharbor-cli list`.

#include "core/MediaKinds.h"
#include "library/MediaImporter.h"
#include "library/MediaList.h"
#include "metadata/Containers.h"
#include "metadata/video/VideoReading.h"
#include "metadata/wav/WavReading.h"
#include "platform/Log.h"
#include "tests/support/MediaFiles.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using testsupport::makeClip;

namespace {

// Follows media files from a chosen path to a row of the media list: the scan of folders, the
// choice of a reader by extension, the fields each reader fills, and the order in which rows and
// photos are announced. Tests build their files in a temporary directory, run import(), which
// returns only when the list is complete, and then inspect the rows. The later tests run the
// command line program instead and check its JSON, its table, its exit code and its peak memory.
QStringList names(const MediaList &list) {
    QStringList out;
    for (const IKImageItemPtr &r : list.items())
        out.append(r->fileName());
    return out;
}

// startImport() may return before the files are read, so the wait is what lets a test check the
// rows straight away.
void import(MediaList &list, const QStringList &paths) {
    list.startImport(paths);
    list.waitForImports();
}

// Replaces the content with the four bytes "text", whatever the extension says. The file is
// flushed and closed when the QFile goes out of scope, before the caller imports it. One test
// relies on the size being four bytes.
void touch(const QString &path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("text");
}

} // namespace

// Puts a video one level down and a song two levels down, with a text file beside them. Two rows
// prove that the scan descends all the way and drops files that are not media.
TEST(Importer, FolderWithSubfolderOfVideoAndAudio) {
    QTemporaryDir dir;
    const QString top = dir.filePath(QStringLiteral("drop"));
    QDir().mkpath(top + QStringLiteral("/deeper/deepest"));
    ASSERT_TRUE(makeClip(top + QStringLiteral("/deeper/clip.mp4"),
                         {QStringLiteral("-metadata"), QStringLiteral("title=Clip")}));
    ASSERT_TRUE(makeClip(top + QStringLiteral("/deeper/deepest/song.mp3"),
                         {QStringLiteral("-metadata"), QStringLiteral("artist=Singer")}));
    touch(top + QStringLiteral("/deeper/readme.txt"));

    MediaList list;
    import(list, {top});
    ASSERT_EQ(list.size(), 2) << names(list).join(u',').toStdString();
    EXPECT_TRUE(list.folderImported());
    // The parent is the directory that holds the dropped folder, not the folder itself: dropping
    // <tmp>/drop gives <tmp>. The row paths below must therefore start with it.
    EXPECT_EQ(list.importParent(), QDir::cleanPath(dir.path()));
    // Tells the rows apart by name, since the order inside a scanned folder depends on the file
    // system.
    for (const IKImageItemPtr &r : list.items()) {
        EXPECT_TRUE(r->filePath().startsWith(list.importParent() + u'/'));
        EXPECT_TRUE(r->fileMetaArray().isEmpty()) << "the folder scan keeps no item list";
        if (r->fileName() == u"clip.mp4") {
            EXPECT_EQ(r->fileTitle(), "Clip");
            EXPECT_EQ(r->filePixWidth(), 64);
        } else {
            EXPECT_EQ(r->fileArist(), "Singer");
            EXPECT_EQ(r->fileType(), "MP3 audio");
        }
    }
}

TEST(Importer, FolderScanTakesHiddenEntriesAndEntersALinkCycleOnce) {
    QTemporaryDir dir;
    const QString top = dir.filePath(QStringLiteral("top"));
    QDir().mkpath(top + QStringLiteral("/.hidden"));
    ASSERT_TRUE(makeClip(top + QStringLiteral("/.hidden/.secret.mp3")));
    // The link inside .hidden points back to top, which makes a cycle. A scan that kept following
    // it would never end, or would list the song again as top/.hidden/loop/.hidden/.secret.mp3, so
    // exactly one row is expected.
    ASSERT_TRUE(QFile::link(top, top + QStringLiteral("/.hidden/loop")));
    MediaList list;
    import(list, {top});
    EXPECT_EQ(names(list), QStringList({".secret.mp3"}));
}

TEST(Importer, FolderThenFileAndKindsByExtension) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    ASSERT_TRUE(makeClip(folder + QStringLiteral("/a.mp4")));
    ASSERT_TRUE(makeClip(folder + QStringLiteral("/b.mp3")));
    // The upper-case extension must be recognised as a video just like a lower-case one.
    const QString movie = dir.filePath(QStringLiteral("CAMERA.MOV"));
    ASSERT_TRUE(makeClip(movie));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    touch(text);

    MediaList list;
    QList<std::pair<qsizetype, qsizetype>> appended;
    // Collects the first and last row of each announcement, both inclusive, for the check at the
    // end.
    QObject::connect(&list, &MediaList::rowsAppended, [&appended](qsizetype first, qsizetype last) {
        appended.append({first, last});
    });
    import(list, {folder, text, movie, movie});
    // The two rows from the folder come in file system order and are sorted before comparing. The
    // rows after them must keep the order of the arguments, with the text file leaving no gap.
    QStringList folderNames = names(list).mid(0, 2);
    folderNames.sort();
    EXPECT_EQ(folderNames, QStringList({"a.mp4", "b.mp3"}));
    EXPECT_EQ(names(list).mid(2), QStringList({"CAMERA.MOV", "CAMERA.MOV"})); // twice: two rows
    // False although one of the paths was a folder; the import of a single folder in the first
    // test gives true.
    EXPECT_FALSE(list.folderImported());
    const IKImageItemPtr mov = list.at(2);
    EXPECT_NE(mov->fileType(), "Image");
    EXPECT_NE(mov->fileType(), "Audio");
    EXPECT_GT(mov->fileduration(), 0.5);
    EXPECT_FALSE(mov->fileMetaArray().isEmpty()) << "a chosen video keeps its item list";

    // The refreshes announce every row once, in order.
    qsizetype next = 0;
    // Each range must begin where the one before ended. For the four rows here, (0,1) followed by
    // (2,3) passes, while a gap or an overlap breaks the match with next. The final comparison
    // catches rows that were never announced.
    for (const auto &[first, last] : appended) {
        EXPECT_EQ(first, next);
        next = last + 1;
    }
    EXPECT_EQ(next, list.size());
}

TEST(Importer, ManyFilesReadSideBySideArriveInScanOrder) {
    // More files than one batch and than the readers' window, of kinds that read at different
    // speeds, with pictures and other files among them: the list and the photo browser get them
    // in the order the folder scan found them, each once.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("many"));
    QDir().mkpath(folder);
    // The seeds lie beside the folder, not in it, so the scan does not find them, yet on the same
    // file system, which hard links need.
    const QString clip = dir.filePath(QStringLiteral("seed.mp4"));
    const QString song = dir.filePath(QStringLiteral("seed.mp3"));
    const QString picture = dir.filePath(QStringLiteral("seed.jpg"));
    ASSERT_TRUE(makeClip(clip));
    ASSERT_TRUE(makeClip(song));
    ASSERT_TRUE(testsupport::ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"),
                                     QStringLiteral("-i"), QStringLiteral("color=size=16x16"),
                                     QStringLiteral("-frames:v"), QStringLiteral("1"), picture}));
    // With five cases in turn this makes 240 songs, 240 pictures, 240 text files and 480 videos,
    // hence 720 rows and 240 photos.
    constexpr int kFiles = 1200;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("%1/f%2").arg(folder).arg(i);
        switch (i % 5) {
        case 0:
            // A hard link gives a regular directory entry without copying the data or encoding
            // another clip, which keeps 1200 files cheap.
            ASSERT_EQ(
                ::link(QFile::encodeName(song), QFile::encodeName(name + QStringLiteral(".mp3"))),
                0);
            break;
        case 1:
            ASSERT_EQ(::link(QFile::encodeName(picture),
                             QFile::encodeName(name + QStringLiteral(".jpg"))),
                      0);
            break;
        case 2:
            touch(name + QStringLiteral(".txt"));
            break;
        default:
            ASSERT_EQ(
                ::link(QFile::encodeName(clip), QFile::encodeName(name + QStringLiteral(".mp4"))),
                0);
            break;
        }
    }
    // The order the file system lists the folder in, as the scan reads it.
    QStringList media, photos;
    // No sorting is asked for, so the iterator yields the raw directory order. Sorting here would
    // make the comparison fail even when the importer kept its scan order.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(u".jpg"))
            photos.append(path);
        else if (!path.endsWith(u".txt"))
            media.append(QFileInfo(path).fileName());
    }
    MediaList list;
    QStringList found;
    // Pictures do not become rows; the list reports them through this signal. The connection has
    // to exist before the import starts, or early photos would be missed.
    QObject::connect(&list, &MediaList::photoFound,
                     [&found](const QString &path) { found.append(path); });
    import(list, {folder});
    EXPECT_EQ(names(list), media);
    EXPECT_EQ(found, photos);
    // 1200 / 5 is 240. The pictures are not counted on top of the text files, or the result would
    // be 480.
    EXPECT_EQ(list.importCounts().skipped, kFiles / 5);
}

// Each file goes to the reader of its container's row in the registry, by its extension in any
// letter case: WAV, FLAC and AU to the audio file reading, AIFF to its own, the other audio kinds
// to the asset reading; videos to the video reader.
TEST(Importer, EachExtensionReachesItsContainersReader) {
    struct Case {
        const char *path;
        const char *container; // null: not imported
        containers::Media media;
    };
    using containers::Media;
    // The last case is a bare "mp3": it has no dot and so no extension, and must not match. For
    // cases without a container the media value is ignored, because the loop continues before
    // comparing it.
    const Case kCases[] = {
        {"a.wav", "wav", Media::Audio},   {"a.FLAC", "flac", Media::Audio},
        {"a.au", "au", Media::Audio},     {"a.AIF", "aiff", Media::Audio},
        {"a.aiff", "aiff", Media::Audio}, {"a.m4a", "m4a", Media::Audio},
        {"a.ogg", "ogg", Media::Audio},   {"a.CAF", "other", Media::Audio},
        {"a.mp3", "mp3", Media::Audio},   {"a.MXF", "mxf", Media::Video},
        {"a.mov", "video", Media::Video}, {"a.txt", nullptr, Media::Audio},
        {"mp3", nullptr, Media::Audio},
    };
    for (const Case &c : kCases) {
        const containers::ContainerRow *row = containers::forPath(QLatin1String(c.path));
        if (!c.container) {
            EXPECT_EQ(row, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.path;
        EXPECT_STREQ(row->name, c.container) << c.path;
        EXPECT_EQ(row->media, c.media) << c.path;
    }
    // Every name of the audio and the video lists has a row of its media, with a reader and
    // both writers.
    for (const auto &[patterns, media] : {std::pair{MediaKinds::audioPatterns(), Media::Audio},
                                          std::pair{MediaKinds::videoPatterns(), Media::Video}})
        for (const QString &pattern : patterns) {
            // Dropping the first character turns a pattern such as "*.mp3" into ".mp3", giving
            // "/m/a.MP3". The file need not exist, since the lookup uses only the name, and the
            // upper case tests the letter-case rule for every pattern.
            const QString path = u"/m/a"_qs + pattern.mid(1).toUpper();
            const containers::ContainerRow *row = containers::forPath(path);
            ASSERT_NE(row, nullptr) << path.toStdString();
            EXPECT_EQ(row->media, media) << path.toStdString();
            // The three members are tested as callable or not; none of them is run here.
            EXPECT_TRUE(row->read && row->save && row->remove) << path.toStdString();
        }
}

TEST(Importer, AudioFilesReachTheirReaders) {
    QTemporaryDir dir;
    // The same two tags go into all four containers, so any difference between the rows comes from
    // the container and its reader. The track number is a value that could land in a wrong field.
    const QStringList tags{QStringLiteral("-metadata"), QStringLiteral("title=Tagged"),
                           QStringLiteral("-metadata"), QStringLiteral("track=7")};
    const QString aif = dir.filePath(QStringLiteral("song.AIF"));
    const QString wav = dir.filePath(QStringLiteral("take.wav"));
    const QString ogg = dir.filePath(QStringLiteral("tune.ogg"));
    const QString m4a = dir.filePath(QStringLiteral("voice.m4a"));
    ASSERT_TRUE(makeClip(aif, QStringList{QStringLiteral("-f"), QStringLiteral("aiff")} + tags));
    ASSERT_TRUE(makeClip(wav, tags));
    ASSERT_TRUE(makeClip(ogg, tags));
    ASSERT_TRUE(makeClip(m4a, tags));

    // Has to be in place before the import, so that messages logged while the files are read are
    // captured.
    Log::Capture log;
    MediaList list;
    import(list, {aif, wav, ogg, m4a});
    ASSERT_EQ(list.size(), 4);
    // AIFF: the NAME chunk is read ("caaf/info-title"), which the general reader does not.
    EXPECT_EQ(list.at(0)->fileTitle(), "Tagged");
    // WAV: the info dictionary gives the track number; only this reader asks for an ID3 tag.
    EXPECT_EQ(list.at(1)->trackNumber(), "7");
    // One message for four files: a second would mean that another file had gone through the WAV
    // reader as well, and none that the WAV file had not.
    EXPECT_EQ(log.lines().count(QLatin1String(metadata::wav::Id3TagFailedMessage)), 1);
    // Ogg and M4A: the general reader, whose table takes the iTunes track number.
    EXPECT_EQ(list.at(2)->fileTitle(), "Tagged");
    EXPECT_EQ(list.at(2)->trackNumber(), "7");
    EXPECT_EQ(list.at(3)->fileTitle(), "Tagged");
    EXPECT_EQ(list.at(3)->trackNumber(), "7");
    // None of the files has an album artist, so a value here would be the track number or another
    // tag stored in the wrong field.
    for (const IKImageItemPtr &r : list.items())
        EXPECT_EQ(r->fileAlbumArist(), QString()) << r->fileName().toStdString();
    // M4A in particular shares its container format with MP4 video and must still be listed as
    // audio.
    for (const IKImageItemPtr &r : list.items())
        EXPECT_NE(r->fileType(), "Movie") << r->fileName().toStdString();
}

TEST(Importer, VideoWithoutMetadataItemsIsListedWithItsFacts) {
    QTemporaryDir dir;
    const QString bare = dir.filePath(QStringLiteral("bare.mp4"));
    // Dropping the input's metadata is not enough, as FFmpeg adds an encoder tag of its own; the
    // bitexact flag keeps that out too, leaving a file without metadata items.
    ASSERT_TRUE(makeClip(bare, {QStringLiteral("-map_metadata"), QStringLiteral("-1"),
                                QStringLiteral("-fflags"), QStringLiteral("+bitexact")}));
    MediaList list;
    import(list, {bare});
    ASSERT_EQ(list.size(), 1);
    const IKImageItemPtr r = list.at(0);
    EXPECT_EQ(r->fileName(), "bare.mp4");
    EXPECT_FALSE(r->fileSize().isEmpty());
    EXPECT_FALSE(r->fileCreateDateStr().isEmpty());
    // Allows for the padding that codecs add, so the length need not be exactly one second. The
    // text form is rounded to "1s".
    EXPECT_NEAR(r->fileduration(), 1.0, 0.15);
    EXPECT_EQ(r->fileduratStr(), "1s");
    EXPECT_TRUE(r->fileTitle().isEmpty());

    // Without an index entry the duration comes from the asset; a scanned file takes none.
    const auto noIndex = [](const QString &) { return std::optional<QVariantMap>(); };
    const IKImageItemPtr chosen =
        metadata::video::makeVideoRecord(bare, metadata::video::ImportKind::SingleFile, noIndex);
    EXPECT_NEAR(chosen->fileduration(), 1.0, 0.15);
    EXPECT_EQ(chosen->fileduratStr(), "1s");
    EXPECT_EQ(chosen->fileType(), "Movie");
    EXPECT_FALSE(chosen->fileSize().isEmpty());
    // The same file and the same empty lookup as above; only the import kind differs. The scan
    // leaves the duration at zero and its text empty.
    const IKImageItemPtr scanned =
        metadata::video::makeVideoRecord(bare, metadata::video::ImportKind::FolderScan, noIndex);
    EXPECT_EQ(scanned->fileduration(), 0);
    EXPECT_TRUE(scanned->fileduratStr().isEmpty());
}

TEST(Importer, VideoThatIsNoMediaIsListedFromTheIndex) {
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.mp4"));
    // The name says video but the content is four bytes of text. The extension alone earns the
    // file its row, with the size known and the duration left at zero.
    touch(broken);
    MediaList list;
    import(list, {broken});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0)->fileName(), "broken.mp4");
    EXPECT_EQ(list.at(0)->fileSize(), "4 bytes");
    EXPECT_EQ(list.at(0)->fileduration(), 0);
}

TEST(Importer, DropHandlerStopsAtAFileTheIndexDoesNotKnow) {
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("a.mp3"));
    const QString movie = dir.filePath(QStringLiteral("b.mp4"));
    touch(song);
    touch(movie);
    MediaList list;
    // The third URL names a file that was never created, and handling ends there. The song after
    // it is not added, which leaves two rows and not three. The rows are checked without a wait,
    // so they must be in the list when the call returns.
    importDroppedUrls({QUrl::fromLocalFile(song), QUrl::fromLocalFile(movie),
                       QUrl::fromLocalFile(dir.filePath("gone.mp4")), QUrl::fromLocalFile(song)},
                      list);
    ASSERT_EQ(list.size(), 2);
    // Both files hold only text, so these types come from the extensions. A real MP3 in the first
    // test has the more specific "MP3 audio".
    EXPECT_EQ(list.at(0)->fileType(), "Audio");
    EXPECT_EQ(list.at(1)->fileType(), "Movie");
    EXPECT_TRUE(list.localMode());
}

// The tags are written by FFmpeg and ExifTool, not by this program's own writers. A reader and a
// writer that shared the same mistake would agree with each other, but not with these tools.
TEST(ListCommand, JsonShowsWhatIndependentToolsWrote) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("clips"));
    QDir().mkpath(folder);
    ASSERT_TRUE(makeClip(folder + QStringLiteral("/ffmpeg.mp4"),
                         {QStringLiteral("-metadata"), QStringLiteral("title=Ffmpeg Title"),
                          QStringLiteral("-metadata"), QStringLiteral("artist=Ffmpeg Artist"),
                          QStringLiteral("-metadata"), QStringLiteral("album=Ffmpeg Album")}));
    ASSERT_TRUE(makeClip(folder + QStringLiteral("/ffmpeg.mp3"),
                         {QStringLiteral("-metadata"), QStringLiteral("title=Song Title"),
                          QStringLiteral("-metadata"), QStringLiteral("album=Song Album"),
                          QStringLiteral("-metadata"), QStringLiteral("track=7")}));
    // ID3v2.3 with UTF-16 text and a front cover, as FFmpeg writes it (read through id3lib).
    const QString cover = dir.filePath(QStringLiteral("cover.png"));
    ASSERT_TRUE(testsupport::makePicture(cover));
    // The first input is the sound and the second the cover. Mapping both and marking the picture
    // as attached makes it the tag's front cover instead of a video track.
    ASSERT_TRUE(testsupport::ffmpeg({QStringLiteral("-f"),
                                     QStringLiteral("lavfi"),
                                     QStringLiteral("-i"),
                                     QStringLiteral("sine=d=1"),
                                     QStringLiteral("-i"),
                                     cover,
                                     QStringLiteral("-map"),
                                     QStringLiteral("0"),
                                     QStringLiteral("-map"),
                                     QStringLiteral("1"),
                                     QStringLiteral("-c:v"),
                                     QStringLiteral("png"),
                                     QStringLiteral("-disposition:v"),
                                     QStringLiteral("attached_pic"),
                                     QStringLiteral("-id3v2_version"),
                                     QStringLiteral("3"),
                                     QStringLiteral("-metadata"),
                                     QStringLiteral("title=Çhanson ☃"),
                                     QStringLiteral("-metadata"),
                                     QStringLiteral("artist=Ärtist"),
                                     QStringLiteral("-metadata"),
                                     QStringLiteral("date=1999"),
                                     folder + QStringLiteral("/version3.mp3")}));
    const QString exif = folder + QStringLiteral("/exiftool.mp4");
    ASSERT_TRUE(makeClip(exif));
    // ExifTool is optional. The clip stays in the folder untagged when the tool is absent, so four
    // rows are expected either way and only the checks of its tags depend on this flag.
    const bool haveExiftool = testsupport::haveTool(QStringLiteral("exiftool"));
    if (haveExiftool) {
        // The coordinates are latitude, longitude and altitude, so south is negative. Overwriting
        // in place keeps ExifTool from leaving a backup copy in the folder that is listed next.
        ASSERT_EQ(testsupport::run(QStringLiteral("exiftool"),
                                   {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                                    QStringLiteral("-ItemList:Title=Exif Title"),
                                    QStringLiteral("-ItemList:Artist=Exif Artist"),
                                    QStringLiteral("-Keys:GPSCoordinates=-33.86, 151.2, 5"), exif})
                      .exitCode,
                  0);
    }

    const auto result = testsupport::run(
        testsupport::cliPath(), {QStringLiteral("--json"), QStringLiteral("list"), folder});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QJsonArray rows = QJsonDocument::fromJson(result.out).array();
    ASSERT_EQ(rows.size(), 4) << result.out.constData();
    // Rows come in the order of the folder scan, so they are looked up by name. A missing name
    // gives an empty object, whose fields then fail the checks without a crash.
    QHash<QString, QJsonObject> byName;
    for (const QJsonValue &row : rows)
        byName.insert(row[QStringLiteral("name")].toString(), row.toObject());

    const QJsonObject movie = byName.value(QStringLiteral("ffmpeg.mp4"));
    EXPECT_EQ(movie["title"].toString(), "Ffmpeg Title");
    EXPECT_EQ(movie["artist"].toString(), "Ffmpeg Artist");
    EXPECT_EQ(movie["album"].toString(), "Ffmpeg Album");
    EXPECT_EQ(movie["width"].toInt(), 64);
    // The duration is a JSON number, unlike the sample rate further down, which is text with its
    // unit.
    EXPECT_TRUE(movie["duration"].isDouble());
    EXPECT_FALSE(movie.contains("composer")); // empty fields are left out

    const QJsonObject song = byName.value(QStringLiteral("ffmpeg.mp3"));
    EXPECT_EQ(song["title"].toString(), "Song Title");
    EXPECT_EQ(song["album"].toString(), "Song Album");
    // The track number is the track, not the album artist.
    EXPECT_EQ(song["track"].toString(), "7");
    EXPECT_FALSE(song.contains("albumArtist"));
    EXPECT_EQ(song["sampleRate"].toString(), "8000 Hz");

    const QJsonObject version3 = byName.value(QStringLiteral("version3.mp3"));
    EXPECT_EQ(version3["title"].toString(), QStringLiteral("Çhanson ☃"));
    EXPECT_EQ(version3["artist"].toString(), QStringLiteral("Ärtist"));
    EXPECT_EQ(version3["releaseYear"].toString(), "1999");
    QFile coverFile(cover);
    ASSERT_TRUE(coverFile.open(QIODevice::ReadOnly));
    // Measured against the file on disk, so the cover must come out of the tag with its full
    // length, without the header of its frame.
    EXPECT_EQ(version3["artworkBytes"].toInteger(), coverFile.size()); // artwork as its byte length

    if (haveExiftool) {
        const QJsonObject tagged = byName.value(QStringLiteral("exiftool.mp4"));
        EXPECT_EQ(tagged["title"].toString(), "Exif Title");
        EXPECT_EQ(tagged["artist"].toString(), "Exif Artist");
        // Positions are signed numbers.
        EXPECT_NEAR(tagged["latitude"].toDouble(), -33.86, 1e-6);
        EXPECT_NEAR(tagged["longitude"].toDouble(), 151.2, 1e-6);
    }

    // Runs again without --json and with one path that does not exist. The good folder must still
    // be printed as a table, while the missing file is named on the error stream and turns the
    // exit code to 1.
    const auto table = testsupport::run(
        testsupport::cliPath(), {QStringLiteral("list"), folder, dir.filePath("missing.mp4")});
    EXPECT_EQ(table.exitCode, 1);
    EXPECT_TRUE(table.out.startsWith("Name")) << table.out.constData();
    EXPECT_TRUE(table.out.contains("Ffmpeg Artist"));
    EXPECT_TRUE(table.err.contains("missing.mp4"));
}

namespace {

// The largest resident size of `program` run with `arguments`, in kilobytes (GNU time's %M);
// -1 when it did not run.
qint64 peakKilobytes(const QStringList &arguments) {
    // GNU time runs the program as its child and passes on its exit code. Its report goes to the
    // error stream after the program's own messages, which is why the last line is the one parsed.
    const testsupport::RunResult result =
        testsupport::run(u"/usr/bin/time"_qs,
                         QStringList{u"-f"_qs, u"peak %M"_qs, testsupport::cliPath()} + arguments);
    const QList<QByteArray> lines = result.err.trimmed().split('\n');
    if (result.exitCode != 0 || lines.isEmpty() || !lines.last().startsWith("peak "))
        return -1;
    // Skips the five characters of "peak ", so "peak 51200" gives 51200.
    return lines.last().mid(5).toLongLong();
}

} // namespace

TEST(Importer, FilesWhoseTagsClaimHundredsOfMegabytesAreListedWithoutReadingThem) {
    if (!testsupport::haveTool(u"ffmpeg"_qs) || !QFile::exists(u"/usr/bin/time"_qs))
        GTEST_SKIP() << "needs ffmpeg and GNU time";
    QTemporaryDir dir;
    const QString plain = dir.filePath(u"plain.mp3"_qs);
    // ID3 version 0 turns the tag off, so the file holds bare MPEG frames that can be placed
    // behind a handmade tag.
    ASSERT_TRUE(
        testsupport::ffmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=duration=0.3"_qs, u"-c:a"_qs,
                             u"libmp3lame"_qs, u"-id3v2_version"_qs, u"0"_qs, plain}));
    QFile audio(plain);
    ASSERT_TRUE(audio.open(QIODevice::ReadOnly));
    const QByteArray frames = audio.readAll();
    // Sparse files of 300 MB, a few kilobytes on disk: an ID3v2.4 tag whose header claims 256 MB
    // (one title frame, the rest a hole), the MPEG frames after it, then a hole to the end.
    const qint64 claimed = (qint64(1) << 28) - 1;
    QDir(dir.path()).mkpath(u"sparse"_qs);
    for (int i = 0; i < 4; ++i) {
        QFile file(dir.filePath(u"sparse/%1.mp3"_qs.arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The size field of an ID3v2 tag leaves out the ten-byte header. It holds seven bits per
        // byte, 28 in all, so the claimed total of 268435455 gives a body of 268435445, stored as
        // 7f 7f 7f 75.
        const qint64 body = claimed - 10;
        const char header[] = {'I',
                               'D',
                               '3',
                               4,
                               0,
                               0,
                               char((body >> 21) & 0x7f),
                               char((body >> 14) & 0x7f),
                               char((body >> 7) & 0x7f),
                               char(body & 0x7f)};
        file.write(header, 10);
        // The frame is its name, a size of 6, two flag bytes, the UTF-8 marker and "Hello": 4 + 4
        // + 2 + 1 + 5 = 16 bytes. The length is given explicitly because the text contains zero
        // bytes and would otherwise end after "TIT2".
        file.write(QByteArray("TIT2\0\0\0\x06\0\0\x03Hello", 16));
        // Jumps to the first byte after the claimed tag. The skipped range stays a hole that reads
        // as zeros, and the frames begin where a reader trusting the header looks for them.
        file.seek(claimed);
        file.write(frames);
        // 300 MB is 314572800 bytes, beyond the tag and the frames, so this extends the file and
        // cuts nothing off.
        file.resize(300ll << 20);
    }
    // The run with one small file measures what the program needs anyway; subtracting it leaves
    // the cost of the four large ones. A failed run returns -1, which the two checks below stop
    // before it can distort the difference.
    const qint64 baseline = peakKilobytes({u"list"_qs, plain});
    const qint64 sparse = peakKilobytes({u"list"_qs, dir.filePath(u"sparse"_qs)});
    ASSERT_GT(baseline, 0);
    ASSERT_GT(sparse, 0);
    // Reading one claimed tag whole takes 256 MB, a copy of it as much again: 2 GB for the four.
    // What is left is the module's libraries and the probes' buffers (a few megabytes each;
    // under AddressSanitizer its quarantine keeps freed blocks too, some 300 MB in all).
    EXPECT_LT(sparse - baseline, 768 * 1024)
        << baseline << " KB for one small file, " << sparse << " KB for the folder";
}
