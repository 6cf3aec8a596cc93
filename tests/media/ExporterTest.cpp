// The standard exporter port over media::ExportSession: the refusals it makes before an export
// starts, and the metadata writes through it.
#include "tests/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include "platform/media/Asset.h"
#include "platform/media/Exporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

// Drives the standard exporter through real export requests and checks the reported status and
// what ends up on disk. The refusal test goes through a helper that starts a request, waits, and
// returns the result stored by the callback; the metadata test calls the exporter's shorter entry
// points and waits itself. In both, the wait has to come before the result is read, because the
// callbacks write into the caller's locals. Sources and outputs share a temporary directory owned
// by the fixture, so each test starts with an empty one.
class ExporterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Starts `request` and waits for its one completion.
    media::ExportResult run(const media::ExportRequest &request) {
        media::ExportResult result;
        int completions = 0;
        exporter->start(request, [&](const media::ExportResult &ended) {
            result = ended;
            ++completions;
        });
        // The callback holds references to result and completions, so this wait must stay ahead of
        // the return: a callback running later would write into a stack frame that is gone.
        exporter->waitForAll();
        EXPECT_EQ(completions, 1);
        return result;
    }

    QTemporaryDir dir;
    std::shared_ptr<media::Exporter> exporter = media::Exporter::standard();
};

TEST_F(ExporterTest, RefusalsEndTheExportBeforeAnythingIsWritten) {
    // A file that is no ISO media, named .wav: a metadata write keeps the source's container.
    const QString notIso = path("take.wav");
    // The length of 12 is needed for the four zero bytes: without it the array would end at the
    // first of them and hold only "RIFF".
    ASSERT_TRUE(writeAll(notIso, QByteArray("RIFF\0\0\0\0WAVE", 12)));
    struct Case {
        media::ExportRequest request;
        QString error;
    };
    media::ExportRequest metadataWrite;
    metadataWrite.sourcePath = notIso;
    metadataWrite.outputPath = path("out/take.wav");
    metadataWrite.preset = QLatin1String(media::AVAssetExportPresetPassthrough);
    metadataWrite.metadata = media::MetadataItemList{};
    metadataWrite.keepsSourceContainer = true;
    media::ExportRequest missing;
    missing.sourcePath = path("missing.mp4");
    missing.outputPath = path("out/missing.mp4");
    missing.preset = QLatin1String(media::AVAssetExportPresetPassthrough);
    const Case cases[] = {
        {metadataWrite, QStringLiteral("take.wav is not an MPEG-4 or QuickTime file")},
        {missing, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.sourcePath.toStdString());
        const media::ExportResult result = run(c.request);
        EXPECT_EQ(result.status, media::ExportStatus::Failed);
        EXPECT_FALSE(result.error.isEmpty());
        // An empty expected text means that any message will do; only the .wav case pins the
        // wording.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(result.error, c.error);
        }
        EXPECT_FALSE(QFile::exists(c.request.outputPath));
    }
}

TEST_F(ExporterTest, AMetadataWriteGivesTheOutputExactlyTheItems) {
    if (!haveTools())
        GTEST_SKIP() << "needs ffmpeg";
    const QString clip = testsupport::makeClipIn(kClip, dir.path(), QStringLiteral("clip.mp4"));
    ASSERT_FALSE(clip.isEmpty());
    const media::MetadataItemList items = {
        media::MetadataItem::fromIdentifier(QStringLiteral("itsk/%A9nam"),
                                            QStringLiteral("Harbour")),
        media::MetadataItem::fromIdentifier(QStringLiteral("itsk/%A9ART"), QStringLiteral("Lind"))};
    // Starts as Unknown so that a first export whose callback never ran fails the assertion below.
    media::ExportStatus status = media::ExportStatus::Unknown;
    exporter->exportPassthrough(
        clip, path("titled.mp4"), QLatin1String(media::AVFileTypeMPEG4), items,
        [&](media::ExportStatus ended, const QString &) { status = ended; });
    exporter->waitForAll();
    ASSERT_EQ(status, media::ExportStatus::Completed);
    const auto written = media::Asset::open(path("titled.mp4"));
    ASSERT_TRUE(written);
    // The lists are compared whole and in order, so an item carried over from the source fails
    // here just as a lost one does.
    EXPECT_EQ(identifiers(written->metadata()), identifiers(items));
    EXPECT_EQ(itemNamed(written->metadata(), QStringLiteral("itsk/%A9nam")).stringValue(),
              u"Harbour");

    exporter->exportWithoutMetadata(
        clip, path("bare.mp4"), QLatin1String(media::AVFileTypeMPEG4),
        [&](media::ExportStatus ended, const QString &) { status = ended; });
    exporter->waitForAll();
    ASSERT_EQ(status, media::ExportStatus::Completed);
    EXPECT_TRUE(media::Asset::open(path("bare.mp4"))->metadata().isEmpty());
}

} // namespace
