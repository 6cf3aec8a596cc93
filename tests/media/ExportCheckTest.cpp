// The check a staged export passes before it gets its final name, the box reader's messages, the
// containers that declare no streams in their header, and what a failed save and a failed
// removal leave in the storage location.

#include "tests/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include "platform/index/MetadataIndex.h"
#include "platform/media/BoxReader.h"
#include "platform/media/ExportCheck.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/PassthroughWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

class ExportCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTools())
            GTEST_SKIP() << "ffmpeg, ffprobe and exiftool are needed";
        clip = testsupport::makeClipIn(kClip, dir.path(), u"clip.mp4"_qs,
                                       {u"-metadata"_qs, u"title=Old"_qs});
        ASSERT_FALSE(clip.isEmpty());
    }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }

    // Our pass-through writer's output for `items`, at `name`.
    QString staged(const QString &name, const media::MetadataItemList &items) {
        const QString out = path(name);
        media::PassthroughJob job;
        job.sourcePath = clip;
        job.outputPath = out;
        job.fileType = QLatin1String(media::AVFileTypeMPEG4);
        job.metadata = items;
        const auto outcome = media::writePassthrough(job);
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        return out;
    }

    QTemporaryDir dir;
    QString clip;
};

media::ExportExpectation passthroughOf(const QString &source,
                                       const media::MetadataItemList &items) {
    media::ExportExpectation e;
    e.sourcePath = source;
    e.fileType = QLatin1String(media::AVFileTypeMPEG4);
    e.metadata = items;
    e.samePayload = true;
    return e;
}

TEST_F(ExportCheck, AWholeOutputPassesAndEveryDamageIsNamed) {
    const media::MetadataItemList items{
        media::MetadataItem::fromIdentifier(u"itsk/%A9nam"_qs, u"New"_qs),
        media::MetadataItem::fromIdentifier(u"common/publisher"_qs, u"Pub"_qs)};
    const QString good = staged(u"good.mp4"_qs, items);
    QString error;
    EXPECT_TRUE(media::verifyExportedFile(good, passthroughOf(clip, items), &error))
        << error.toStdString();

    // An item that was asked for and is not there.
    auto missing = items;
    missing.append(media::MetadataItem::fromIdentifier(u"itsk/%A9ART"_qs, u"Nobody"_qs));
    EXPECT_FALSE(media::verifyExportedFile(good, passthroughOf(clip, missing), &error));
    EXPECT_TRUE(error.contains(u"itsk/%A9ART does not read back")) << error.toStdString();

    // A value that differs from the one asked for.
    auto changed = items;
    changed[0].value = u"Other"_qs;
    EXPECT_FALSE(media::verifyExportedFile(good, passthroughOf(clip, changed), &error));

    // Media data cut short (a full disk): the last samples are not all there.
    const QByteArray bytes = readAll(good);
    const QString cut = path(u"cut.mp4"_qs);
    ASSERT_TRUE(writeAll(cut, bytes.left(bytes.size() - 2000)));
    EXPECT_FALSE(media::verifyExportedFile(cut, passthroughOf(clip, items), &error));
    EXPECT_TRUE(error.startsWith(u"the written file failed its check")) << error.toStdString();

    // Samples that differ from the source's.
    std::unique_ptr<media::FileByteSource> source = media::FileByteSource::open(good, nullptr);
    std::vector<media::BoxHeader> boxes;
    ASSERT_TRUE(media::readTopLevelBoxes(*source, &boxes, nullptr));
    QByteArray flipped = bytes;
    for (const auto &b : boxes)
        if (b.type == media::fourcc("mdat"))
            flipped[qsizetype(b.payloadOffset())] = char(~flipped[qsizetype(b.payloadOffset())]);
    const QString other = path(u"flipped.mp4"_qs);
    ASSERT_TRUE(writeAll(other, flipped));
    EXPECT_FALSE(media::verifyExportedFile(other, passthroughOf(clip, items), &error));
    EXPECT_TRUE(error.contains(u"differ from the source")) << error.toStdString();

    // A removal whose output still holds items.
    media::ExportExpectation removal;
    removal.sourcePath = clip;
    removal.fileType = QLatin1String(media::AVFileTypeMPEG4);
    removal.dropAllMetadata = true;
    EXPECT_FALSE(media::verifyExportedFile(good, removal, &error));
    EXPECT_TRUE(error.contains(u"still holds")) << error.toStdString();
}

TEST(BoxReaderMessages, NameTheNumbersEvenForUnprintableTypes) {
    // A box of type 01 02 25 31 ("%1" among its bytes) claiming 4096 bytes in a 16-byte file.
    const QByteArray bytes = QByteArray::fromHex("00001000"
                                                 "01022531") +
                             QByteArray(8, '\0');
    media::MemoryByteSource source(bytes);
    std::vector<media::BoxHeader> boxes;
    QString error;
    EXPECT_FALSE(media::readTopLevelBoxes(source, &boxes, &error));
    EXPECT_EQ(error, u"box '%01%02%251' at offset 0 claims 4096 bytes but only 16 remain"_qs);
}

TEST_F(ExportCheck, ProgramStreamsAndFlvOpenWithTheirLength) {
    for (const char *name : {"clip.vob", "clip.mpg", "clip.flv"}) {
        SCOPED_TRACE(name);
        const QString file = path(QLatin1String(name));
        const bool flv = QLatin1String(name).endsWith(u"flv");
        ASSERT_TRUE(testsupport::ffmpeg(
            {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc=size=160x120:rate=10"_qs, u"-f"_qs,
             u"lavfi"_qs, u"-i"_qs, u"sine"_qs, u"-t"_qs, u"1"_qs, u"-c:v"_qs,
             flv ? u"flv"_qs : u"mpeg2video"_qs, u"-c:a"_qs, flv ? u"libmp3lame"_qs : u"mp2"_qs,
             u"-ar"_qs, u"44100"_qs, file}));
        QString error;
        const auto asset = media::Asset::open(file, &error);
        ASSERT_TRUE(asset) << error.toStdString();
        EXPECT_NEAR(asset->duration(), 1.0, 0.2);
        EXPECT_EQ(asset->tracksWithMediaType(media::MediaType::Video).size(), 1);
        EXPECT_EQ(asset->tracksWithMediaType(media::MediaType::Audio).size(), 1);
        const auto facts = MetadataIndex::attributes(file);
        ASSERT_TRUE(facts);
        EXPECT_NEAR(facts->value(QLatin1String(MetadataIndex::DurationSeconds)).toDouble(), 1.0,
                    0.2);
        EXPECT_EQ(facts->value(QLatin1String(MetadataIndex::AudioSampleRate)).toLongLong(), 44100);
    }
}

TEST_F(ExportCheck, FlacInMpeg4ShowsTheStreamInfoRate) {
    const QString file = path(u"flac.mp4"_qs);
    ASSERT_TRUE(testsupport::ffmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"sine=sample_rate=96000"_qs,
                                     u"-t"_qs, u"1"_qs, u"-c:a"_qs, u"flac"_qs, u"-strict"_qs,
                                     u"-2"_qs, file}));
    // The sample entry's rate field (16.16, 28 bytes after its type) says 0, as some writers leave
    // it.
    QByteArray bytes = readAll(file);
    const qsizetype entry = bytes.indexOf("fLaC");
    ASSERT_GT(entry, 0);
    bytes.replace(entry + 28, 4, QByteArray(4, '\0'));
    ASSERT_TRUE(writeAll(file, bytes));
    const auto facts = MetadataIndex::attributes(file);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->value(QLatin1String(MetadataIndex::AudioSampleRate)).toLongLong(), 96000);
}

TEST_F(ExportCheck, AFailedSaveLeavesItsCopyAndAFailedRemovalNothing) {
    QTemporaryDir storage;
    // A fragmented movie: the pass-through export refuses it.
    const QString fragmented = testsupport::makeClipIn(
        kClip, dir.path(), u"fragmented.mp4"_qs,
        {u"-metadata"_qs, u"title=Old"_qs, u"-movflags"_qs, u"frag_keyframe+empty_moov"_qs});
    ASSERT_FALSE(fragmented.isEmpty());
    const QString output = QDir(storage.path()).filePath(u"fragmented.mp4"_qs);
    const auto cli = [&](const QStringList &arguments) {
        return testsupport::run(testsupport::cliPath(),
                                QStringList{u"--storage"_qs, storage.path()} + arguments);
    };
    const auto saved = cli({u"save"_qs, u"--title"_qs, u"New"_qs, fragmented});
    EXPECT_EQ(saved.exitCode, 1);
    EXPECT_TRUE(saved.out.contains("copied unchanged")) << saved.out.constData();
    EXPECT_EQ(testsupport::fileHash(output), testsupport::fileHash(fragmented));

    // The save's copy is an earlier result, which a later command never destroys: take it away
    // so that what is left is the removal's own doing.
    ASSERT_TRUE(QFile::remove(output));
    const auto removed = cli({u"remove"_qs, fragmented});
    EXPECT_EQ(removed.exitCode, 1);
    EXPECT_TRUE(removed.out.contains("nothing was written")) << removed.out.constData();
    EXPECT_FALSE(QFileInfo::exists(output));
    // No staged file is left behind either.
    EXPECT_TRUE(QDir(storage.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
