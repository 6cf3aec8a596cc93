/*
 * Runs real clips through media::ExportSession and judges the result from the output file. A test
 * makes a clip in a temporary folder, opens it as an Asset and hands it to exportAsset, which
 * turns the asynchronous export into a blocking call and reports what the completion handler saw.
 * The output is then read back twice: through Asset::open, and through exiftool and ffmpeg, so a
 * mistake shared by the engine's reader and writer still shows. Sources and exports live in
 * separate folders, which lets a test list the export folder to find stray files. The last test
 * drives sessions directly to have many running together.
 */
#include "tests/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include "platform/media/BoxReader.h"
#include "platform/media/ExportSession.h"
#include "platform/media/Identifiers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

// What the completion handler saw. The defaults describe a handler that never ran: status Unknown
// and zero completions.
struct ExportResult {
    media::ExportStatus status = media::ExportStatus::Unknown;
    QString error;
    // A count rather than a flag, so a handler called twice shows up as 2.
    int completions = 0;
    // True when the handler ran on the thread that called exportAsset, whichever thread that was.
    bool onMainThread = false;
};

// Runs one export and returns only after it has ended, so callers can inspect the output file at
// once. Failures come back in the status and error fields; nothing is asserted here, because some
// tests expect the export to fail.
ExportResult exportAsset(const std::shared_ptr<const media::Asset> &asset, const QString &output,
                         const char *fileType, const std::optional<media::MetadataItemList> &items,
                         const char *preset = media::AVAssetExportPresetPassthrough,
                         bool optimize = false) {
    auto session = media::ExportSession::create(asset, QLatin1String(preset));
    session->setOutputPath(output);
    session->setShouldOptimizeForNetworkUse(optimize);
    session->setOutputFileType(QLatin1String(fileType));
    // A missing list and an empty one mean different things: with nullopt setMetadata is not
    // called and the source's metadata stay, while an empty list is passed on and clears them.
    if (items)
        session->setMetadata(*items);
    auto result = std::make_shared<ExportResult>();
    // Atomic because the handler increments it on another thread.
    std::atomic<int> completions{0};
    QThread *main = QThread::currentThread();
    // The handler holds its own reference to result but reaches completions through a reference to
    // this function's local, so it must have run before the function returns.
    session->exportAsynchronously([&, result, main](media::ExportSession &s) {
        ++completions;
        result->status = s.status();
        result->error = s.error();
        result->onMainThread = QThread::currentThread() == main;
    });
    // Has to come before the fields and the counter are read: until the export ends they may still
    // hold their defaults.
    session->waitUntilFinished();
    result->completions = completions;
    return *result;
}

// Gives the box types in file order, without descending into any box. A file that cannot be opened
// or parsed gives an empty list, in which indexOf then finds nothing.
std::vector<std::uint32_t> topLevelTypes(const QString &path) {
    auto source = media::FileByteSource::open(path, nullptr);
    std::vector<media::BoxHeader> boxes;
    std::vector<std::uint32_t> types;
    if (source && media::readTopLevelBoxes(*source, &boxes, nullptr)) {
        for (const auto &b : boxes)
            types.push_back(b.type);
    }
    return types;
}

// Position of the first box of a type, or -1. The parameter is a reference to an array of five
// chars, so only a four-letter literal with its terminator compiles. With ftyp, mdat, moov in the
// list, "moov" gives 2.
int indexOf(const std::vector<std::uint32_t> &types, const char (&type)[5]) {
    for (size_t i = 0; i < types.size(); ++i) {
        if (types[i] == media::fourcc(type))
            return int(i);
    }
    return -1;
}

// GoogleTest builds a new fixture for each test, so each has its own temporary folder and output
// names cannot clash between tests.
class ExportSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests need no tool check
        // of their own.
        if (!haveTools())
            GTEST_SKIP() << "ffmpeg, ffprobe and exiftool are needed";
        ASSERT_TRUE(dir.isValid());
        // A subfolder for exports alone. The source clips sit one level up, so a listing of this
        // folder holds just what the exports left and what a test put there itself.
        out = QDir(dir.path()).filePath(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    // A clip tagged the way cameras and tools tag them: iTunes items by ffmpeg, QuickTime keys,
    // user data location and cover art by exiftool.
    QString taggedClip(const QString &name) {
        // The clip has to exist before exiftool can tag it, so the iTunes items come first and the
        // other key spaces are added to the finished file.
        const QString clip =
            testsupport::makeClipIn(kClip, dir.path(), name,
                                    {QStringLiteral("-metadata"), QStringLiteral("title=Harbour"),
                                     QStringLiteral("-metadata"), QStringLiteral("artist=Ana Lind"),
                                     QStringLiteral("-metadata"), QStringLiteral("album=Coast")});
        const QString picture = testsupport::makePictureIn(dir.path(), QStringLiteral("cover.jpg"));
        // With "<=" exiftool takes the value from the named file, here the picture's bytes. If any
        // step fails the function returns an empty string, which callers assert on before they
        // open the clip.
        if (clip.isEmpty() || picture.isEmpty() ||
            !exiftoolWrite(clip, {QStringLiteral("-Keys:CreationDate=2019:05:12 10:20:30+02:00"),
                                  QStringLiteral("-Keys:GPSCoordinates=37.3318, -122.0312, 10"),
                                  QStringLiteral("-UserData:GPSCoordinates=37.3318, -122.0312, 10"),
                                  QStringLiteral("-ItemList:CoverArt<=") + picture}))
            return {};
        return clip;
    }
    // Deletes the folder with all clips and exports when the fixture is destroyed.
    QTemporaryDir dir;
    QString out;
};

// Editing one value must not cost any other item, whatever its key space, nor alter a single media
// packet or the source file.
TEST_F(ExportSessionTest, ChangingOneItemKeepsEveryOtherItemAndThePackets) {
    const QString clip = taggedClip(QStringLiteral("tagged.mp4"));
    ASSERT_FALSE(clip.isEmpty());
    // Taken before the asset is opened, so any later write to the source changes the hash compared
    // at the end.
    const QByteArray sourceHash = testsupport::fileHash(clip);
    const auto asset = media::Asset::open(clip);
    ASSERT_TRUE(asset);
    // Seven is what taggedClip writes: title, artist, album, creation date, two locations and the
    // cover. It is a lower bound because ffmpeg adds an encoder tag of its own.
    ASSERT_GE(asset->metadata().size(), 7);

    media::MetadataItemList items = asset->metadata();
    // Values are changed in place, which keeps the order. The same list is later compared whole
    // with what the output holds.
    for (auto &i : items) {
        if (i.identifier() == QStringLiteral("itsk/%A9nam"))
            i.value = QStringLiteral("Harbour at dusk");
    }
    const QString output = QDir(out).filePath(QStringLiteral("tagged.mp4"));
    const ExportResult r = exportAsset(asset, output, media::AVFileTypeMPEG4, items);
    ASSERT_EQ(r.status, media::ExportStatus::Completed) << r.error.toStdString();
    EXPECT_EQ(r.completions, 1);
    // Callers must expect completion on another thread than the one that started the export.
    EXPECT_FALSE(r.onMainThread);

    const auto written = media::Asset::open(output);
    ASSERT_TRUE(written);
    // Compares the whole list, so a lost, added, reordered or altered item fails here.
    EXPECT_EQ(written->metadata(), items);
    EXPECT_EQ(exiftoolRead(output, QStringLiteral("ItemList:Title")),
              QStringLiteral("Harbour at dusk"));
    EXPECT_EQ(exiftoolRead(output, QStringLiteral("ItemList:Artist")), QStringLiteral("Ana Lind"));
    EXPECT_EQ(exiftoolRead(output, QStringLiteral("Keys:CreationDate")),
              QStringLiteral("2019:05:12 10:20:30+02:00"));
    // Only presence is checked, since exiftool prints coordinates in a format of its own.
    EXPECT_FALSE(exiftoolRead(output, QStringLiteral("UserData:GPSCoordinates")).isEmpty());
    EXPECT_EQ(streamHashes(output), streamHashes(clip));
    EXPECT_EQ(testsupport::fileHash(clip), sourceHash);
    // Hidden files are listed too, so a temporary file left under a dot name would show.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("tagged.mp4")});
}

// The same source is exported with and without the option, and the order of moov and mdat must
// follow it both times.
TEST_F(ExportSessionTest, MovieAfterTheMediaDataMovesFirstWhenOptimizedForNetworkUse) {
    // ffmpeg writes moov after mdat unless asked for faststart.
    const QString clip =
        testsupport::makeClipIn(kClip, dir.path(), QStringLiteral("late.mov"),
                                {QStringLiteral("-metadata"), QStringLiteral("title=Late")});
    ASSERT_FALSE(clip.isEmpty());
    const auto before = topLevelTypes(clip);
    // The source has to start with moov last; otherwise the optimized export would prove nothing
    // about moving it.
    ASSERT_GT(indexOf(before, "moov"), indexOf(before, "mdat"));
    const auto asset = media::Asset::open(clip);
    ASSERT_TRUE(asset);
    media::MetadataItemList items = asset->metadata();
    // One more item than the source has, so the movie box cannot simply be carried over as it was.
    items.append(media::MetadataItem::fromIdentifier(
        QLatin1String(media::AVMetadataIdentifierQuickTimeMetadataCreationDate),
        QStringLiteral("2021-07-01T08:00:00+0000")));
    for (const bool optimize : {false, true}) {
        const QString output =
            QDir(out).filePath(optimize ? QStringLiteral("first.mov") : QStringLiteral("last.mov"));
        const ExportResult r = exportAsset(asset, output, media::AVFileTypeQuickTimeMovie, items,
                                           media::AVAssetExportPresetPassthrough, optimize);
        ASSERT_EQ(r.status, media::ExportStatus::Completed) << r.error.toStdString();
        const auto after = topLevelTypes(output);
        // Checks both directions. With ftyp, moov, mdat the comparison is 1 < 2, true, as optimize
        // demands; with moov last it is false, which the plain export needs.
        EXPECT_EQ(indexOf(after, "moov") < indexOf(after, "mdat"), optimize);
        // Chunk offsets in moov are absolute file positions. Putting moov in front shifts the
        // media data, so offsets that were not adjusted would make ffmpeg read other bytes and
        // change the hashes.
        EXPECT_EQ(streamHashes(output), streamHashes(clip));
        // The item was given as +0000 with dashes and a T; exiftool prints the same moment in its
        // own notation.
        EXPECT_EQ(exiftoolRead(output, QStringLiteral("Keys:CreationDate")),
                  QStringLiteral("2021:07:01 08:00:00+00:00"));
        EXPECT_EQ(exiftoolRead(output, QStringLiteral("QuickTime:MajorBrand")),
                  QStringLiteral("Apple QuickTime (.MOV/QT)"));
    }
}

// An empty list is a request to remove everything, unlike the missing list in the next test.
TEST_F(ExportSessionTest, EmptyListClearsEveryKeySpace) {
    const QString clip = taggedClip(QStringLiteral("clear.m4v"));
    ASSERT_FALSE(clip.isEmpty());
    const auto asset = media::Asset::open(clip);
    ASSERT_TRUE(asset);
    const QString output = QDir(out).filePath(QStringLiteral("clear.m4v"));
    const ExportResult r =
        exportAsset(asset, output, media::AVFileTypeAppleM4V, media::MetadataItemList{});
    ASSERT_EQ(r.status, media::ExportStatus::Completed) << r.error.toStdString();
    const auto written = media::Asset::open(output);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->metadata().isEmpty())
        << identifiers(written->metadata()).join(u' ').toStdString();
    EXPECT_TRUE(exiftoolRead(output, QStringLiteral("ItemList:All")).isEmpty());
    EXPECT_TRUE(exiftoolRead(output, QStringLiteral("Keys:All")).isEmpty());
    // Also shows that exiftool can read the output, which the two empty answers above cannot show
    // by themselves.
    EXPECT_EQ(exiftoolRead(output, QStringLiteral("QuickTime:MajorBrand")),
              QStringLiteral("Apple iTunes Video (.M4V) Video"));
    // Just the first two streams, video and audio, are compared. ffmpeg presents the source's
    // cover art as a further stream, and clearing the metadata removes it from the output.
    EXPECT_EQ(streamHashes(output).mid(0, 2), streamHashes(clip).mid(0, 2));
}

// Passing nullopt leaves the session without a list, and the output must then hold the same items
// in the same order as the source.
TEST_F(ExportSessionTest, WithoutAListTheSourcesMetadataStay) {
    const QString clip = taggedClip(QStringLiteral("keep.mp4"));
    ASSERT_FALSE(clip.isEmpty());
    const auto asset = media::Asset::open(clip);
    const QString output = QDir(out).filePath(QStringLiteral("keep.mp4"));
    const ExportResult r = exportAsset(asset, output, media::AVFileTypeMPEG4, std::nullopt);
    ASSERT_EQ(r.status, media::ExportStatus::Completed) << r.error.toStdString();
    EXPECT_EQ(media::Asset::open(output)->metadata(), asset->metadata());
}

// One list of common identifiers goes to two file types, and each item must land under the key
// that suits the container.
TEST_F(ExportSessionTest, CommonItemsAreFoundWhereTheReadersLook) {
    const QString clip = testsupport::makeClipIn(kClip, dir.path(), QStringLiteral("common.mov"));
    ASSERT_FALSE(clip.isEmpty());
    const auto asset = media::Asset::open(clip);
    const QString picture = testsupport::makePictureIn(dir.path(), QStringLiteral("art.jpg"));
    const media::MetadataItemList items = {
        media::MetadataItem::fromIdentifier(
            QLatin1String(media::AVMetadataCommonIdentifierPublisher), QStringLiteral("Larkspan")),
        media::MetadataItem::fromIdentifier(
            QLatin1String(media::AVMetadataCommonIdentifierCopyrights),
            QStringLiteral("2024 A. Lind")),
        media::MetadataItem::fromIdentifier(QLatin1String(media::AVMetadataCommonIdentifierArtwork),
                                            readAll(picture)),
    };
    // The three identifiers expected for one file type, plus the exiftool tag that should show the
    // publisher.
    struct Case {
        const char *fileType;
        const char *name;
        const char *publisher;
        const char *copyright;
        const char *artwork;
        const char *exiftoolPublisher;
    };
    const Case kCases[] = {
        {media::AVFileTypeQuickTimeMovie, "common.mov", "mdta/com.apple.quicktime.publisher",
         "mdta/com.apple.quicktime.copyright", "mdta/com.apple.quicktime.artwork",
         "Keys:Publisher"},
        {media::AVFileTypeAppleM4V, "common.m4v", "itsk/%A9pub", "itsk/cprt", "itsk/covr",
         "ItemList:Publisher"},
    };
    for (const Case &c : kCases) {
        const QString output = QDir(out).filePath(QLatin1String(c.name));
        const ExportResult r = exportAsset(asset, output, c.fileType, items);
        ASSERT_EQ(r.status, media::ExportStatus::Completed) << r.error.toStdString();
        const auto written = media::Asset::open(output);
        ASSERT_TRUE(written);
        // itemNamed returns an empty item when nothing matches, so a missing key fails the
        // comparison instead of stopping the loop.
        EXPECT_EQ(itemNamed(written->metadata(), QLatin1String(c.publisher)).stringValue(),
                  QStringLiteral("Larkspan"));
        EXPECT_EQ(itemNamed(written->metadata(), QLatin1String(c.copyright)).stringValue(),
                  QStringLiteral("2024 A. Lind"));
        // Artwork is compared byte for byte with the picture file, so a re-encoded or cut image
        // fails.
        EXPECT_EQ(itemNamed(written->metadata(), QLatin1String(c.artwork)).dataValue(),
                  readAll(picture));
        EXPECT_EQ(exiftoolRead(output, QLatin1String(c.exiftoolPublisher)),
                  QStringLiteral("Larkspan"));
    }
}

// Each refusal must arrive through the handler, exactly once, and leave the disk as it was.
TEST_F(ExportSessionTest, RefusedOutputsFailOnceWithAnError) {
    const QString clip = testsupport::makeClipIn(kClip, dir.path(), QStringLiteral("refused.mp4"));
    ASSERT_FALSE(clip.isEmpty());
    const auto asset = media::Asset::open(clip);
    const QByteArray sourceHash = testsupport::fileHash(clip);
    const QString existing = QDir(out).filePath(QStringLiteral("existing.mp4"));
    ASSERT_TRUE(writeAll(existing, "keep me"));

    // The message is a fragment that the session's error has to contain, so the full text may hold
    // more, such as a path.
    struct Case {
        QString output;
        const char *fileType;
        const char *preset;
        const char *message;
    };
    // The source exists on disk as well, so the second and third rows pass only if the source
    // check wins over the check for an existing file. The third spells the same path with "./",
    // which a plain string comparison would miss.
    const Case kCases[] = {
        {existing, media::AVFileTypeMPEG4, media::AVAssetExportPresetPassthrough,
         "a file exists at the output path"},
        {clip, media::AVFileTypeMPEG4, media::AVAssetExportPresetPassthrough,
         "the output path is the source file"},
        {QDir(dir.path()).filePath(QStringLiteral("./refused.mp4")), media::AVFileTypeMPEG4,
         media::AVAssetExportPresetPassthrough, "the output path is the source file"},
        {QDir(out).filePath(QStringLiteral("no/such/folder.mp4")), media::AVFileTypeMPEG4,
         media::AVAssetExportPresetPassthrough, "does not exist"},
        {QDir(out).filePath(QStringLiteral("badtype.mp4")), "public.nonsense",
         media::AVAssetExportPresetPassthrough, "unknown output file type"},
    };
    for (const Case &c : kCases) {
        const ExportResult r =
            exportAsset(asset, c.output, c.fileType, media::MetadataItemList{}, c.preset);
        EXPECT_EQ(r.status, media::ExportStatus::Failed) << c.message;
        EXPECT_EQ(r.completions, 1);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.message))) << r.error.toStdString();
    }
    EXPECT_EQ(readAll(existing), QByteArray("keep me"));
    EXPECT_EQ(testsupport::fileHash(clip), sourceHash);
    // Only the file the test wrote itself may be there; badtype.mp4 must not have been created.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("existing.mp4")});
}

// With these flags ffmpeg writes an empty moov and describes the samples in later fragments. Such
// a file still opens as an asset; it is the export that has to refuse it.
TEST_F(ExportSessionTest, FragmentedMoviesFailCleanly) {
    const QString clip = testsupport::makeClipIn(
        kClip, dir.path(), QStringLiteral("fragments.mp4"),
        {QStringLiteral("-movflags"), QStringLiteral("frag_keyframe+empty_moov")});
    ASSERT_FALSE(clip.isEmpty());
    const auto asset = media::Asset::open(clip);
    ASSERT_TRUE(asset);
    const ExportResult r = exportAsset(asset, QDir(out).filePath(QStringLiteral("fragments.mp4")),
                                       media::AVFileTypeMPEG4, media::MetadataItemList{});
    EXPECT_EQ(r.status, media::ExportStatus::Failed);
    EXPECT_TRUE(r.error.contains(QStringLiteral("fragmented"))) << r.error.toStdString();
    // A refused export must leave neither a partial output nor a temporary file.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A Matroska source has no movie box to edit, so its packets must be carried into a new MP4 before
// the items can be written.
TEST_F(ExportSessionTest, OtherContainersGoThroughStreamCopyThenGetTheItemList) {
    const QString clip = testsupport::makeClipIn(
        kClip, dir.path(), QStringLiteral("source.mkv"),
        {QStringLiteral("-metadata"), QStringLiteral("title=From Matroska")});
    ASSERT_FALSE(clip.isEmpty());
    QString error;
    const auto asset = media::Asset::open(clip, &error);
    ASSERT_TRUE(asset) << error.toStdString();
    const QString output = QDir(out).filePath(QStringLiteral("source.mp4"));
    // The location is ISO 6709 text: latitude +37.3318, longitude -122.0312, altitude 10 metres.
    const media::MetadataItemList items = {
        media::MetadataItem::fromIdentifier(QStringLiteral("itsk/%A9nam"),
                                            QStringLiteral("Now an MP4")),
        media::MetadataItem::fromIdentifier(QStringLiteral("uiso/loci"),
                                            QStringLiteral("+37.3318-122.0312+010.000/")),
    };
    const ExportResult r = exportAsset(asset, output, media::AVFileTypeMPEG4, items);
    ASSERT_EQ(r.status, media::ExportStatus::Completed) << r.error.toStdString();
    EXPECT_EQ(r.completions, 1);
    const auto written = media::Asset::open(output);
    ASSERT_TRUE(written);
    // The identifiers must match exactly and in order, so a title carried over from the source or
    // an added encoder tag would fail.
    EXPECT_EQ(identifiers(written->metadata()), identifiers(items));
    EXPECT_EQ(itemNamed(written->metadata(), QStringLiteral("itsk/%A9nam")).stringValue(),
              QStringLiteral("Now an MP4"));
    EXPECT_EQ(itemNamed(written->metadata(), QStringLiteral("uiso/loci")).stringValue(),
              QStringLiteral("+37.3318-122.0312+010.000/"));
    // Equal packet hashes show that the streams were copied into the new container and not encoded
    // again.
    EXPECT_EQ(streamHashes(output), streamHashes(clip));
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("source.mp4")});
}

// Sixteen sessions share one asset and are started without waiting for each other.
TEST_F(ExportSessionTest, ManyExportsAtOnceAllComplete) {
    const QString clip = testsupport::makeClipIn(kClip, dir.path(), QStringLiteral("many.mp4"));
    ASSERT_FALSE(clip.isEmpty());
    const auto asset = media::Asset::open(clip);
    // The handlers hold it by reference and may run at the same time, so it is atomic and must
    // outlive the wait below.
    std::atomic<int> completed{0};
    // Keeps a reference to each session until every export has ended.
    std::vector<std::shared_ptr<media::ExportSession>> sessions;
    for (int i = 0; i < 16; ++i) {
        auto s = media::ExportSession::create(asset,
                                              QLatin1String(media::AVAssetExportPresetPassthrough));
        // Names run from many-0.mp4 to many-15.mp4; a shared name would be refused, because an
        // existing output is never overwritten.
        s->setOutputPath(QDir(out).filePath(QStringLiteral("many-%1.mp4").arg(i)));
        s->setOutputFileType(QLatin1String(media::AVFileTypeMPEG4));
        s->exportAsynchronously([&](media::ExportSession &e) {
            if (e.status() == media::ExportStatus::Completed)
                ++completed;
        });
        sessions.push_back(s);
    }
    // Waits for every session with one call; the counter is final only after it returns.
    media::ExportSession::waitForAllExports();
    EXPECT_EQ(completed.load(), 16);
    EXPECT_EQ(media::ExportSession::outstandingExports(), 0);
}

} // namespace
