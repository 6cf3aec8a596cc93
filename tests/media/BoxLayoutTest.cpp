// Files whose boxes are laid out unusually (several mdat boxes, free padding, 64-bit sizes, a
// size-0 last box, chunk offsets past 4 GiB) and files that are broken (truncated, a size past
// the end, empty). The unusual ones are built from a real clip by moving its media data around
// and patching its chunk offsets, so the packets stay checkable with ffmpeg.

#include "tests/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include "platform/media/BoxWriter.h"
#include "platform/media/ExportSession.h"
#include "platform/media/IsoFile.h"
#include "platform/media/PassthroughWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

// The sample tables' chunk offset boxes of a movie.
std::vector<media::BoxNode *> offsetTables(media::BoxNode &moov) {
    // The pointers lead into the tree passed in, so they hold only as long as that tree lives and
    // its child lists are not changed.
    std::vector<media::BoxNode *> out;
    for (auto &trak : moov.children) {
        if (trak.type != media::fourcc("trak"))
            continue;
        // Each result is dereferenced at once, so every trak handed in must have an mdia, a minf
        // and an stbl.
        auto *stbl = trak.child(media::fourcc("mdia"))
                         ->child(media::fourcc("minf"))
                         ->child(media::fourcc("stbl"));
        for (auto &c : stbl->children) {
            // Both kinds share one layout, version and flags, a count, then the offsets; they
            // differ in the entry width of 32 or 64 bits.
            if (c.type == media::fourcc("stco") || c.type == media::fourcc("co64"))
                out.push_back(&c);
        }
    }
    return out;
}

// Rewrites every chunk offset o as map(o), as co64 when `wide`.
void remapOffsets(media::BoxNode &moov, const std::function<std::uint64_t(std::uint64_t)> &map,
                  bool wide) {
    for (media::BoxNode *t : offsetTables(moov)) {
        media::BytesReader r(t->payload);
        // Steps over the version and flags, which the new header writes again as zero.
        r.skip(4);
        const std::uint32_t count = r.u32();
        media::BoxWriter w;
        w.fullBoxHeader(0, 0);
        w.u32(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            // The entry is read in the table's old width and written in the new one, so the two
            // widths are chosen separately.
            const std::uint64_t o = map(t->type == media::fourcc("co64") ? r.u64() : r.u32());
            // A narrow entry keeps just the low 32 bits, so without `wide` the map must return
            // values below 4 GiB.
            if (wide)
                w.u64(o);
            else
                w.u32(std::uint32_t(o));
        }
        // Type and payload change after the loop because the loop still reads both: the type picks
        // the entry width, the payload feeds the reader.
        t->type = wide ? media::fourcc("co64") : media::fourcc("stco");
        t->payload = w.take();
    }
}

// A clip taken apart for rebuilding. Chunk offsets in moov count from the start of the clip, so
// subtracting mediaOffset turns one into a position within media.
struct Source {
    QByteArray ftyp;
    media::BoxNode moov;
    QByteArray media;              // the mdat payload
    std::uint64_t mediaOffset = 0; // where the payload started in the clip
};

// Fills the Source from the file's top-level boxes and returns false if the file cannot be parsed
// or has no ftyp or no media. With several mdat boxes the last one would win, so the clip should
// have one.
bool loadClip(const QString &path, Source *s) {
    const QByteArray bytes = readAll(path);
    media::MemoryByteSource source(bytes);
    media::IsoLayout layout;
    if (!media::readIsoLayout(source, &layout, nullptr))
        return false;
    s->moov = layout.movie;
    for (const auto &b : layout.topLevel) {
        if (b.type == media::fourcc("ftyp"))
            s->ftyp = bytes.mid(qsizetype(b.offset), qsizetype(b.size));
        if (b.type == media::fourcc("mdat")) {
            s->media = bytes.mid(qsizetype(b.payloadOffset()), qsizetype(b.payloadSize()));
            s->mediaOffset = b.payloadOffset();
        }
    }
    return !s->ftyp.isEmpty() && !s->media.isEmpty();
}

// Writes a box header whose size counts the header itself. For 100 payload bytes, form 32 writes
// 108 in 8 bytes, and form 64 writes the marker 1, the type and then 116 as a 64-bit size, 16
// bytes in all. Form 0 writes size 0, meaning that the box runs to the end of the file, so nothing
// may follow it.
QByteArray boxHeader(std::uint32_t type, std::uint64_t payloadSize, int form) {
    media::BoxWriter w;
    if (form == 64) {
        w.u32(1);
        w.fourcc(type);
        w.u64(payloadSize + 16);
    } else if (form == 0) {
        w.u32(0);
        w.fourcc(type);
    } else {
        w.u32(std::uint32_t(payloadSize + 8));
        w.fourcc(type);
    }
    return w.take();
}

// ftyp, moov, then the media as described: each part a box header form and a slice.
enum class Layout { TwoMdatsWithFree, LargeSizeMdat, SizeZeroMdat, MovieLast };

// The start of the chunk nearest the middle of the media data: the media may be split there.
qsizetype middleChunk(media::BoxNode &moov, const Source &s) {
    // Position 0 is the starting candidate and a chunk replaces it only when strictly nearer to
    // the middle. With 1000 bytes of media and chunks at 0, 400 and 700, the distances are 500,
    // 100 and 200, so the result is 400.
    qsizetype best = 0;
    for (media::BoxNode *t : offsetTables(moov)) {
        media::BytesReader r(t->payload);
        r.skip(4);
        const std::uint32_t count = r.u32();
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto rel =
                qsizetype((t->type == media::fourcc("co64") ? r.u64() : r.u32()) - s.mediaOffset);
            if (std::abs(rel - s.media.size() / 2) < std::abs(best - s.media.size() / 2))
                best = rel;
        }
    }
    return best;
}

// Takes the Source by value because it rewrites the chunk offsets in moov; the caller's copy stays
// as loaded and can serve the next layout.
QByteArray build(Source s, Layout layout) {
    const QByteArray &m = s.media;
    // Has to be found before the offsets are remapped, while they still count from s.mediaOffset.
    const qsizetype half = middleChunk(s.moov, s);
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 measures the movie box; pass 1 writes it with the final offsets.
        const std::uint64_t moovSize = media::serializedSize(s.moov);
        QByteArray out = s.ftyp;
        std::uint64_t movieAt = 0;
        if (layout != Layout::MovieLast) {
            // Zeros hold the movie box's place so that everything after it already lands at its
            // final position.
            movieAt = std::uint64_t(out.size());
            out += QByteArray(qsizetype(moovSize), '\0');
        }
        std::function<std::uint64_t(std::uint64_t)> map;
        if (layout == Layout::TwoMdatsWithFree) {
            // The added 8 is the size of the mdat header, since chunk offsets point at the media
            // bytes and not at the box.
            const std::uint64_t first = std::uint64_t(out.size()) + 8;
            out += boxHeader(media::fourcc("mdat"), std::uint64_t(half), 32) + m.left(half);
            out += boxHeader(media::fourcc("free"), 100, 32) + QByteArray(100, 'f');
            const std::uint64_t second = std::uint64_t(out.size()) + 8;
            out +=
                boxHeader(media::fourcc("mdat"), std::uint64_t(m.size() - half), 32) + m.mid(half);
            const std::uint64_t base = s.mediaOffset;
            // Splitting at a chunk start keeps every chunk whole on one side. With half 400 and
            // first 1040, the free box ends at 1548 and second is 1556, so a chunk at 450 in the
            // media moves to 1556 + 50 = 1606.
            map = [=](std::uint64_t o) {
                const std::uint64_t rel = o - base;
                return rel < std::uint64_t(half) ? first + rel
                                                 : second + (rel - std::uint64_t(half));
            };
        } else {
            // A free box without payload is just its 8-byte header, the smallest padding a box can
            // give.
            out += boxHeader(media::fourcc("free"), 0, 32);
            const int form = layout == Layout::LargeSizeMdat  ? 64
                             : layout == Layout::SizeZeroMdat ? 0
                                                              : 32;
            // The 64-bit header takes 16 bytes; the size-0 header is as short as the ordinary one.
            const std::uint64_t start = std::uint64_t(out.size()) + (form == 64 ? 16 : 8);
            out += boxHeader(media::fourcc("mdat"), std::uint64_t(m.size()), form) + m;
            const std::uint64_t base = s.mediaOffset;
            map = [=](std::uint64_t o) { return start + (o - base); };
        }
        if (pass == 1) {
            // moovSize was measured on this same tree in this pass, so the box fits the reserved
            // zeros exactly and the replacement shifts nothing.
            const QByteArray moov = media::serializeBox(s.moov);
            if (layout == Layout::MovieLast)
                out += moov;
            else
                out.replace(qsizetype(movieAt), moov.size(), moov);
            return out;
        }
        remapOffsets(s.moov, map, false);
    }
    return {};
}

class BoxLayouts : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTools())
            GTEST_SKIP() << "ffmpeg, ffprobe and exiftool are needed";
        ASSERT_TRUE(dir.isValid());
        // With faststart ffmpeg puts moov ahead of mdat; the broken-file test relies on mdat being
        // the last box. The title is what the layout test looks for after export.
        clip = testsupport::makeClipIn(kClip, dir.path(), QStringLiteral("base.mp4"),
                                       {QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                                        QStringLiteral("-metadata"), QStringLiteral("title=Base")});
        ASSERT_FALSE(clip.isEmpty());
        ASSERT_TRUE(loadClip(clip, &source));
    }
    // Exports `in` under a new name with its own metadata plus a long comment. An input that does
    // not open gives Unknown, with the reason in `error`.
    media::ExportStatus rewrite(const QString &in, const QString &outName, QString *error) {
        const auto asset = media::Asset::open(in, error);
        if (!asset)
            return media::ExportStatus::Unknown;
        auto items = asset->metadata();
        // The 4000 characters make the movie box grow, so media behind it must move and the chunk
        // offsets must be rewritten.
        items.append(media::MetadataItem::fromIdentifier(QStringLiteral("itsk/%A9cmt"),
                                                         QString(4000, u'c')));
        auto session = media::ExportSession::create(
            asset, QLatin1String(media::AVAssetExportPresetPassthrough));
        session->setOutputPath(QDir(dir.path()).filePath(outName));
        session->setOutputFileType(QLatin1String(media::AVFileTypeMPEG4));
        session->setMetadata(items);
        session->exportAsynchronously({});
        // The export runs asynchronously, so status and error are read after this wait.
        session->waitUntilFinished();
        *error = session->error();
        return session->status();
    }
    QTemporaryDir dir;
    QString clip;
    Source source;
};

TEST_F(BoxLayouts, UnusualLayoutsExportWithTheSamePackets) {
    // One hash per stream, video and audio. They cover packets and not file positions, so a
    // correct export matches however its boxes are arranged.
    const QStringList reference = streamHashes(clip);
    ASSERT_EQ(reference.size(), 2);
    const struct {
        Layout layout;
        const char *name;
    } kCases[] = {
        {Layout::TwoMdatsWithFree, "two-mdats.mp4"},
        {Layout::LargeSizeMdat, "largesize.mp4"},
        {Layout::SizeZeroMdat, "size-zero.mp4"},
        {Layout::MovieLast, "movie-last.mp4"},
    };
    for (const auto &c : kCases) {
        const QString in = QDir(dir.path()).filePath(QStringLiteral("in-") + QLatin1String(c.name));
        ASSERT_TRUE(writeAll(in, build(source, c.layout)));
        ASSERT_EQ(streamHashes(in), reference) << c.name << ": the built source itself is wrong";
        QString error;
        ASSERT_EQ(rewrite(in, QLatin1String(c.name), &error), media::ExportStatus::Completed)
            << c.name << ": " << error.toStdString();
        const QString output = QDir(dir.path()).filePath(QLatin1String(c.name));
        EXPECT_EQ(streamHashes(output), reference) << c.name;
        EXPECT_EQ(exiftoolRead(output, QStringLiteral("ItemList:Title")), QStringLiteral("Base"))
            << c.name;
    }
}

TEST_F(BoxLayouts, EveryCopyStrategyKeepsThePackets) {
    // A clip of several folios, so that the kernel copy has a head up to the output's next 64 KiB
    // boundary and a bulk after it; the comment shifts the media data off their old offsets.
    const QString big = testsupport::makeClipIn(
        kClip, dir.path(), QStringLiteral("big.mp4"),
        {QStringLiteral("-s"), QStringLiteral("640x480"), QStringLiteral("-qp"),
         QStringLiteral("0"), QStringLiteral("-g"), QStringLiteral("1"),
         QStringLiteral("-movflags"), QStringLiteral("+faststart")});
    ASSERT_FALSE(big.isEmpty());
    // Three times 64 KiB leaves at least one full 64 KiB block in the file wherever the media
    // begins; a smaller clip might never reach the bulk copy.
    ASSERT_GT(QFileInfo(big).size(), 3 * 64 * 1024);
    const QStringList reference = streamHashes(big);
    const struct {
        media::CopyStrategy strategy;
        const char *name;
    } kCases[] = {
        {media::CopyStrategy::Automatic, "automatic.mp4"},
        {media::CopyStrategy::ReadWrite, "readwrite.mp4"},
        {media::CopyStrategy::CopyFileRange, "copyrange.mp4"},
        {media::CopyStrategy::CopyFileRangeUnaligned, "copyrange-unaligned.mp4"},
    };
    for (const auto &c : kCases) {
        media::setCopyStrategyForTesting(c.strategy);
        QString error;
        const media::ExportStatus status = rewrite(big, QLatin1String(c.name), &error);
        // The strategy is a process-wide setting. It goes back to Automatic before the ASSERT,
        // which would leave the test at once and pass the forced strategy on to later tests.
        media::setCopyStrategyForTesting(media::CopyStrategy::Automatic);
        ASSERT_EQ(status, media::ExportStatus::Completed) << c.name << ": " << error.toStdString();
        EXPECT_EQ(streamHashes(QDir(dir.path()).filePath(QLatin1String(c.name))), reference)
            << c.name;
    }
}

TEST_F(BoxLayouts, ChunkOffsetsPast4GiBBecome64Bit) {
    // The media data sit just under 4 GiB in a sparse file; a 64 KiB comment pushes them past.
    const std::uint64_t gap = (4ull << 30) - 32768;
    Source s = source;
    const QByteArray ftyp = s.ftyp;
    const std::uint64_t moovSize = media::serializedSize(s.moov);
    const std::uint64_t mdatAt = std::uint64_t(ftyp.size()) + moovSize;
    // The 16 is the 64-bit mdat header. The gap is 4294934528, so ftyp, moov, that header and the
    // media must together stay under 32768 bytes for the input's offsets to fit in 32 bits. Adding
    // 65536 for the comment gives at least 4295000064, beyond the limit of 4294967296.
    const std::uint64_t mediaStart = mdatAt + 16 + gap;
    const std::uint64_t base = s.mediaOffset;
    remapOffsets(
        s.moov, [=](std::uint64_t o) { return mediaStart + (o - base); }, false);
    const QString in = QDir(dir.path()).filePath(QStringLiteral("big-in.mp4"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ftyp);
        f.write(media::serializeBox(s.moov));
        // The claimed payload includes the gap, so the hole lies inside mdat and the box ends
        // exactly at the end of the file.
        f.write(boxHeader(media::fourcc("mdat"), gap + std::uint64_t(s.media.size()), 64));
        // Seeking past the end and writing there leaves a hole, which takes no disk space where
        // the file system supports sparse files.
        ASSERT_TRUE(f.seek(qint64(mediaStart)));
        f.write(s.media);
    }
    const QStringList reference = streamHashes(clip);
    // Confirms that the handmade input plays back the clip's packets before the export is judged
    // by it.
    ASSERT_EQ(streamHashes(in), reference);

    const auto asset = media::Asset::open(in);
    ASSERT_TRUE(asset);
    auto items = asset->metadata();
    items.append(
        media::MetadataItem::fromIdentifier(QStringLiteral("itsk/%A9cmt"), QString(65536, u'c')));
    auto session =
        media::ExportSession::create(asset, QLatin1String(media::AVAssetExportPresetPassthrough));
    const QString output = QDir(dir.path()).filePath(QStringLiteral("big.mp4"));
    session->setOutputPath(output);
    session->setOutputFileType(QLatin1String(media::AVFileTypeMPEG4));
    session->setMetadata(items);
    session->exportAsynchronously({});
    session->waitUntilFinished();
    ASSERT_EQ(session->status(), media::ExportStatus::Completed) << session->error().toStdString();

    // Reads the box tree of the result directly, since equal packets alone would not show which
    // kind of offset table was written.
    auto written = media::FileByteSource::open(output, nullptr);
    media::IsoLayout layout;
    ASSERT_TRUE(media::readIsoLayout(*written, &layout, nullptr));
    for (media::BoxNode *t : offsetTables(layout.movie))
        EXPECT_EQ(t->type, media::fourcc("co64"));
    EXPECT_EQ(streamHashes(output), reference);
    QFile::remove(output);
    QFile::remove(in);
}

TEST_F(BoxLayouts, CancelledExportLeavesNothingBehind) {
    // 2 GiB of (sparse) media data take long enough to copy that the cancel lands mid-way.
    const std::uint64_t gap = 2ull << 30;
    Source s = source;
    // Offsets a little above 2 GiB still fit the 32-bit tables, so the movie box keeps its
    // measured size.
    const std::uint64_t mediaStart =
        std::uint64_t(s.ftyp.size()) + media::serializedSize(s.moov) + 16 + gap;
    const std::uint64_t base = s.mediaOffset;
    remapOffsets(
        s.moov, [=](std::uint64_t o) { return mediaStart + (o - base); }, false);
    const QString in = QDir(dir.path()).filePath(QStringLiteral("long.mp4"));
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(s.ftyp);
        f.write(media::serializeBox(s.moov));
        f.write(boxHeader(media::fourcc("mdat"), gap + std::uint64_t(s.media.size()), 64));
        ASSERT_TRUE(f.seek(qint64(mediaStart)));
        f.write(s.media);
    }
    const auto asset = media::Asset::open(in);
    ASSERT_TRUE(asset);
    // The output gets a folder of its own, so whatever is found there at the end was left by the
    // export and is not the input.
    const QString outFolder = QDir(dir.path()).filePath(QStringLiteral("cancel"));
    QDir().mkpath(outFolder);
    auto session =
        media::ExportSession::create(asset, QLatin1String(media::AVAssetExportPresetPassthrough));
    session->setOutputPath(QDir(outFolder).filePath(QStringLiteral("long.mp4")));
    session->setOutputFileType(QLatin1String(media::AVFileTypeMPEG4));
    int completions = 0;
    media::ExportStatus seen = media::ExportStatus::Unknown;
    // The callback writes to locals by reference, so they must outlive the export and are read
    // after waitUntilFinished.
    session->exportAsynchronously([&](media::ExportSession &e) {
        ++completions;
        seen = e.status();
    });
    session->cancelExport();
    session->waitUntilFinished();
    // A cancelled export still has to report its end, and exactly once.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(seen, media::ExportStatus::Cancelled);
    EXPECT_EQ(session->status(), media::ExportStatus::Cancelled);
    // Hidden files are listed too, so a staged file with a leading dot would also be found.
    EXPECT_TRUE(QDir(outFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(BoxLayouts, BrokenFilesFailWithAClearError) {
    const QByteArray bytes = readAll(clip);
    QByteArray pastEnd = bytes;
    // The last box (mdat, after the faststart moov) claims far more than the file holds.
    media::MemoryByteSource memory(bytes);
    std::vector<media::BoxHeader> boxes;
    ASSERT_TRUE(media::readTopLevelBoxes(memory, &boxes, nullptr));
    const std::uint64_t mdatAt = boxes.back().offset;
    // A box starts with its big-endian size, so this changes the highest byte: the claim becomes
    // at least 0x7f000000, or 2130706432 bytes.
    pastEnd[qsizetype(mdatAt)] = char(0x7f);

    QByteArray moovTooBig = bytes;
    // A box inside moov (its first child) claims more than moov holds.
    for (const auto &b : boxes) {
        if (b.type == media::fourcc("moov")) {
            // The payload of moov begins with its first child's header, so the byte at this
            // position is the top byte of that child's size. 0x10 there makes it claim at least
            // 268435456 bytes.
            const qsizetype child = qsizetype(b.payloadOffset());
            moovTooBig[child] = char(0x10);
        }
    }

    // The messages are fragments because the full text holds sizes and offsets that depend on the
    // clip.
    const struct {
        const char *name;
        QByteArray content;
        const char *message;
    } kCases[] = {
        {"empty.mp4", QByteArray(), "the file is empty"},
        {"truncated.mp4", bytes.left(bytes.size() * 2 / 3), "claims"},
        {"header-only.mp4", bytes.left(20), "claims"},
        {"past-end.mp4", pastEnd, "but only"},
        {"inner-overrun.mp4", moovTooBig, "its parent has"},
    };
    for (const auto &c : kCases) {
        const QString path = QDir(dir.path()).filePath(QLatin1String(c.name));
        ASSERT_TRUE(writeAll(path, c.content));
        QString error;
        EXPECT_FALSE(media::Asset::open(path, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.message)))
            << c.name << ": " << error.toStdString();
        // The error must name the file as well as the cause.
        EXPECT_TRUE(error.contains(path)) << c.name << ": " << error.toStdString();

        // The command line tool has to report the same cause on its error output and exit with 1.
        const auto items =
            testsupport::run(testsupport::cliPath(), {QStringLiteral("items"), path});
        EXPECT_EQ(items.exitCode, 1) << c.name;
        EXPECT_TRUE(items.err.contains(c.message)) << c.name << ": " << items.err.constData();
    }
}

} // namespace
