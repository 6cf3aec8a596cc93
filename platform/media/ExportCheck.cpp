/*
 * Checks a written ISO media file by opening it again and comparing what it holds with what the
 * export was meant to produce. The file is parsed into its box layout and its contents; the
 * metadata is then checked to be either gone or readable with the wanted values. If the media data
 * should be unchanged, the sample tables of source and output are each boiled down to one
 * TrackSamples per track and compared pair by pair, followed by a few bytes read from both files.
 * The first mismatch ends the check, and its reason is passed up as text to verifyExportedFile,
 * which puts it into the final message.
 */
#include "platform/media/ExportCheck.h"

#include "platform/media/ByteSource.h"
#include "platform/media/FileTypes.h"
#include "platform/media/IsoFile.h"
#include "platform/media/MetadataBoxes.h"

#include <algorithm>
#include <cstring>

namespace media {
namespace {

constexpr std::uint32_t kTrak = fourcc("trak");
constexpr std::uint32_t kUuid = fourcc("uuid");
constexpr std::uint64_t kCompared = 4096; // bytes compared at each end of a track

// What a track's sample tables say about its media data.
struct TrackSamples {
    // All fields stay zero for a track without samples, so two such tracks compare as equal.
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    std::uint64_t firstOffset = 0, firstSize = 0;
    std::uint64_t lastOffset = 0, lastSize = 0;
    std::uint64_t end = 0; // the furthest byte any chunk reaches
};

// Combines three tables: sample sizes, chunk offsets and the runs that say how many samples each
// chunk holds. Returns true with `samples` untouched when there is no sample table or no size
// table. Returns false when a table is shorter than its count or the tables do not place every
// sample. `error` must not be null.
bool readSampleTables(const BoxNode &trak, TrackSamples *samples, QString *error) {
    const BoxNode *mdia = trak.child(fourcc("mdia"));
    const BoxNode *minf = mdia ? mdia->child(fourcc("minf")) : nullptr;
    const BoxNode *stbl = minf ? minf->child(fourcc("stbl")) : nullptr;
    if (!stbl)
        return true; // a track without samples
    std::vector<std::uint64_t> sizes;
    std::uint64_t fixedSize = 0, count = 0;
    if (const BoxNode *stsz = stbl->child(fourcc("stsz"))) {
        BytesReader r(stsz->payload);
        r.skip(4);
        // A size other than zero holds for every sample, and no per-sample entries are read; zero
        // means that a list of 32-bit sizes follows.
        fixedSize = r.u32();
        count = r.u32();
        if (fixedSize == 0) {
            // Tested before the resize, so that a false count in the file cannot ask for more
            // memory than the box could justify.
            if (!r.ok() || count > std::uint64_t(r.remaining()) / 4) {
                *error = QStringLiteral("a sample size table holds fewer entries than its count");
                return false;
            }
            sizes.resize(count);
            for (std::uint64_t &s : sizes)
                s = r.u32();
        }
    } else if (const BoxNode *stz2 = stbl->child(fourcc("stz2"))) {
        BytesReader r(stz2->payload);
        // Skips version and flags (4 bytes) and 3 reserved bytes; the next byte is the width of an
        // entry in bits.
        r.skip(7);
        const int field = r.u8();
        count = r.u32();
        // Entries may be half a byte wide, so the room is counted in bits: 2 bytes hold 16 / 4 = 4
        // entries of 4 bits. The width is tested first, which also keeps a zero out of the
        // division.
        if (!r.ok() || (field != 4 && field != 8 && field != 16) ||
            count > std::uint64_t(r.remaining()) * 8 / std::uint64_t(field)) {
            *error = QStringLiteral("a compact sample size table does not fit its box");
            return false;
        }
        sizes.resize(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            if (field == 16)
                sizes[i] = r.u16();
            else if (field == 8)
                sizes[i] = r.u8();
            else {
                // The entries start at byte 12 of the payload, two to a byte with the high half
                // first. Sample 3 is the low half of byte 13. The reader has no half-byte read, so
                // the payload is indexed directly; the count check above keeps the index inside
                // it.
                const std::uint8_t both = std::uint8_t(stz2->payload[qsizetype(12 + i / 2)]);
                sizes[i] = (i % 2) ? (both & 0x0f) : (both >> 4);
            }
        }
    } else {
        return true;
    }
    // `sizes` is empty when there is a fixed size, so it must not be indexed then.
    auto sizeOf = [&](std::uint64_t i) { return fixedSize ? fixedSize : sizes[i]; };

    std::vector<std::uint64_t> chunks;
    for (const BoxNode &c : stbl->children) {
        if (c.type != fourcc("stco") && c.type != fourcc("co64"))
            continue;
        BytesReader r(c.payload);
        r.skip(4);
        const std::uint32_t n = r.u32();
        const bool wide = c.type == fourcc("co64");
        // Entries take 4 bytes in stco and 8 in co64.
        if (!r.ok() || n > std::uint64_t(r.remaining()) / (wide ? 8 : 4)) {
            *error = QStringLiteral("a chunk offset table holds fewer entries than its count");
            return false;
        }
        chunks.resize(n);
        for (std::uint64_t &o : chunks)
            o = wide ? r.u64() : r.u32();
    }
    // A run applies from its first chunk, counted from 1, up to the chunk before the next run's
    // first.
    struct Run {
        std::uint32_t firstChunk, samplesPerChunk;
    };
    std::vector<Run> runs;
    if (const BoxNode *stsc = stbl->child(fourcc("stsc"))) {
        BytesReader r(stsc->payload);
        r.skip(4);
        const std::uint32_t n = r.u32();
        if (!r.ok() || n > std::uint64_t(r.remaining()) / 12) {
            *error = QStringLiteral("a sample-to-chunk table holds fewer entries than its count");
            return false;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t first = r.u32();
            const std::uint32_t perChunk = r.u32();
            // The sample description index is not needed to find the bytes.
            r.skip(4);
            runs.push_back({first, perChunk});
        }
    }
    samples->count = count;
    std::uint64_t sample = 0;
    for (size_t run = 0; run < runs.size() && sample < count; ++run) {
        // Chunk numbers start at 1. A 0 from the file is raised to 1, since chunks[chunk - 1]
        // would otherwise wrap around.
        const std::uint64_t from = std::max<std::uint32_t>(runs[run].firstChunk, 1);
        // The end is exclusive, and the last run reaches to the last chunk. With 4 chunks and the
        // runs (1, 3) and (3, 1), chunks 1 and 2 hold three samples each and chunks 3 and 4 one
        // each, 8 in all.
        const std::uint64_t to =
            run + 1 < runs.size() ? runs[run + 1].firstChunk : chunks.size() + 1;
        // The next run's first chunk is also a number from the file, so the chunk is checked
        // against the table as well.
        for (std::uint64_t chunk = from; chunk < to && chunk <= chunks.size() && sample < count;
             ++chunk) {
            std::uint64_t offset = chunks[chunk - 1];
            if (fixedSize) {
                // Samples of one size: the chunk at once (a table of millions of PCM samples).
                const std::uint64_t n =
                    std::min<std::uint64_t>(runs[run].samplesPerChunk, count - sample);
                // A run may state zero samples per chunk; going on would make n - 1 wrap around.
                if (n == 0)
                    continue;
                if (sample == 0) {
                    samples->firstOffset = offset;
                    samples->firstSize = fixedSize;
                }
                // With 1500 samples of 4 bytes and 1024 to a chunk, the second chunk holds n =
                // 476: its last sample starts at offset + 1900 and its data end at offset + 1904.
                samples->lastOffset = offset + (n - 1) * fixedSize;
                samples->lastSize = fixedSize;
                samples->bytes += n * fixedSize;
                samples->end = std::max(samples->end, offset + n * fixedSize);
                sample += n;
                continue;
            }
            // Samples lie back to back in a chunk, so each one's size moves the offset to the
            // next. `sample` counts on across chunks while k starts again in each.
            for (std::uint32_t k = 0; k < runs[run].samplesPerChunk && sample < count;
                 ++k, ++sample) {
                const std::uint64_t size = sizeOf(sample);
                if (sample == 0) {
                    samples->firstOffset = offset;
                    samples->firstSize = size;
                }
                samples->lastOffset = offset;
                samples->lastSize = size;
                samples->bytes += size;
                offset += size;
                samples->end = std::max(samples->end, offset);
            }
        }
    }
    // The runs or the chunks gave out before all samples had a place, so the totals would describe
    // part of the track and could not be compared.
    if (sample != count) {
        *error = QStringLiteral("the sample tables place %1 of %2 samples")
                     .arg(QString::number(sample), QString::number(count));
        return false;
    }
    return true;
}

// Keeps the tracks in movie box order; checkPayload pairs source and output by that position.
bool readAllTracks(const IsoLayout &layout, std::vector<TrackSamples> *tracks, QString *error) {
    for (const BoxNode &c : layout.movie.children) {
        if (c.type != kTrak)
            continue;
        TrackSamples t;
        if (!readSampleTables(c, &t, error))
            return false;
        tracks->push_back(t);
    }
    return true;
}

// A read that fails on either side counts as a difference.
bool sameBytes(const ByteSource &a, std::uint64_t aOffset, const ByteSource &b,
               std::uint64_t bOffset, std::uint64_t length) {
    bool okA = false, okB = false;
    const QByteArray x = a.read(aOffset, length, &okA);
    const QByteArray y = b.read(bOffset, length, &okB);
    return okA && okB && x == y;
}

// Compares the track count, then for each track the sample count, the total bytes and the ends of
// the media data. Offsets are not compared, since the data may lie elsewhere in the new file. The
// source file must still be there, unchanged, when this runs.
bool checkPayload(const QString &sourcePath, const IsoLayout &written, const ByteSource &output,
                  QString *error) {
    std::unique_ptr<FileByteSource> source = FileByteSource::open(sourcePath, error);
    IsoLayout original;
    if (!source || !readIsoLayout(*source, &original, error))
        return false;
    std::vector<TrackSamples> before, after;
    if (!readAllTracks(original, &before, error) || !readAllTracks(written, &after, error))
        return false;
    if (before.size() != after.size()) {
        *error = QStringLiteral("it has %1 tracks where the source has %2")
                     .arg(QString::number(after.size()), QString::number(before.size()));
        return false;
    }
    for (size_t i = 0; i < before.size(); ++i) {
        const TrackSamples &s = before[i], &o = after[i];
        const QString track = QString::number(i + 1);
        if (s.count != o.count || s.bytes != o.bytes) {
            *error = QStringLiteral(
                         "track %1 holds %2 samples of %3 bytes where the source has %4 of %5")
                         .arg(track, QString::number(o.count), QString::number(o.bytes),
                              QString::number(s.count), QString::number(s.bytes));
            return false;
        }
        if (o.end > output.size()) {
            *error =
                QStringLiteral("track %1's media data run past the end of the file").arg(track);
            return false;
        }
        // A track without samples has no first or last sample to read.
        if (o.count == 0)
            continue;
        // Takes up to 4096 bytes from the start of the first sample and from the end of the last,
        // so the cost does not grow with the track. For a last sample of 10000 bytes the
        // comparison starts 5904 bytes into it; a sample of 100 bytes is compared whole.
        const std::uint64_t head = std::min(kCompared, s.firstSize);
        const std::uint64_t tail = std::min(kCompared, s.lastSize);
        if (!sameBytes(*source, s.firstOffset, output, o.firstOffset, head) ||
            !sameBytes(*source, s.lastOffset + s.lastSize - tail, output,
                       o.lastOffset + o.lastSize - tail, tail)) {
            *error = QStringLiteral("track %1's samples differ from the source's").arg(track);
            return false;
        }
    }
    return true;
}

// Items whose written form reads back in another spelling (numbers, positions, pictures that may
// be re-encoded): for these the item must be there, with any value.
bool comparedByPresenceOnly(const MetadataItem &item) {
    const QString id = item.identifier();
    for (const char *name : {"itsk/trkn", "itsk/disk", "itsk/gnre", "itsk/tmpo", "itsk/covr",
                             "uiso/loci", "uiso/yrrc", "mdta/com.apple.quicktime.artwork"})
        if (id == QLatin1String(name))
            return true;
    // Numbers, dictionaries and other values that are neither text nor bytes are not compared by
    // content either.
    return item.value.typeId() != QMetaType::QString &&
           item.value.typeId() != QMetaType::QByteArray;
}

// One identifier can occur several times, so the search goes on past an item with another value
// until one matches.
bool holdsValue(const MetadataItemList &items, const QString &identifier,
                const MetadataItem &wanted) {
    for (const MetadataItem &item : items) {
        if (item.identifier() != identifier)
            continue;
        if (comparedByPresenceOnly(wanted))
            return true;
        if (wanted.value.typeId() == QMetaType::QString) {
            // The value may read back as raw bytes where text was wanted; it is then decoded as
            // UTF-8 before the comparison.
            const QString text = item.value.typeId() == QMetaType::QString
                                     ? item.value.toString()
                                     : QString::fromUtf8(item.dataValue());
            if (text == wanted.value.toString())
                return true;
        } else if (item.dataValue() == wanted.dataValue()) {
            return true;
        }
    }
    return false;
}

// Tells which wanted items checkItems passes over. A dictionary counts as empty when its "data"
// entry is, whatever else it holds; a number is not empty, even when it is 0.
bool isEmptyValue(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isEmpty();
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap().value(QStringLiteral("data")).toByteArray().isEmpty();
    return false;
}

// Works in one direction: each wanted item must be found, while extra items in the written file
// are accepted.
bool checkItems(const MetadataItemList &wanted, const MetadataItemList &written,
                const QString &fileType, QString *error) {
    for (const MetadataItem &item : wanted) {
        if (isEmptyValue(item.value))
            continue;
        QString identifier = item.identifier();
        // A common key is looked up under the native key that stands for it in this file type, as
        // that is the form in which it reads back. A common key without a native one is passed
        // over.
        if (item.keySpace == QLatin1String(KeySpace::Common)) {
            QString keySpace;
            QByteArray key;
            if (!nativeItemForCommonKey(item.key, fileType, &keySpace, &key))
                continue;
            identifier = MetadataItem::identifierFor(keySpace, key);
        } else if (item.keySpace != QLatin1String(KeySpace::iTunes) &&
                   item.keySpace != QLatin1String(KeySpace::QuickTimeMetadata) &&
                   item.keySpace != QLatin1String(KeySpace::QuickTimeUserData) &&
                   item.keySpace != QLatin1String(KeySpace::ISOUserData)) {
            continue; // no place for it in an ISO file: left out by design
        }
        if (!holdsValue(written, identifier, item)) {
            *error = QStringLiteral("the item %1 does not read back").arg(identifier);
            return false;
        }
    }
    return true;
}

// Looks at the top-level boxes alone. The first 16 payload bytes of a uuid box say what kind it
// is, and the size test before the read keeps that read inside the box.
bool holdsXmpBox(const ByteSource &source, const IsoLayout &layout) {
    static const char kXmpUuid[] =
        "\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC";
    for (const BoxHeader &box : layout.topLevel) {
        char id[16];
        if (box.type == kUuid && box.payloadSize() >= 16 &&
            source.readAt(box.payloadOffset(), id, 16) && std::memcmp(id, kXmpUuid, 16) == 0)
            return true;
    }
    return false;
}

} // namespace

// The checks run from cheap to costly: file type, structure, metadata, then media data.
// `expectation.metadata` may be null, which skips the item check, and `sourcePath` is used when
// `samePayload` is set. `error` may be null; the helpers write to `why` instead, because they need
// a valid pointer.
bool verifyExportedFile(const QString &path, const ExportExpectation &expectation, QString *error) {
    QString why;
    auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("the written file failed its check: %1").arg(reason);
        return false;
    };
    if (!isIsoFileType(expectation.fileType))
        return true; // other containers are the caller's to check
    std::unique_ptr<FileByteSource> output = FileByteSource::open(path, &why);
    if (!output)
        return fail(why);
    IsoLayout layout;
    AssetContents contents;
    // The order matters: the first test sets no reason, so an empty `why` means the file does not
    // look like ISO media at all.
    if (!looksLikeIsoMedia(*output) || !readIsoLayout(*output, &layout, &why) ||
        !readIsoContents(layout, &contents, &why))
        return fail(why.isEmpty() ? QStringLiteral("it is no MPEG-4 file") : why);
    // Takes precedence over a wanted item list, which is not looked at in this case. XMP sits in a
    // box of its own, so it is searched for separately from the items.
    if (expectation.dropAllMetadata) {
        if (!contents.metadata.isEmpty())
            return fail(
                QStringLiteral("it still holds %1").arg(contents.metadata.first().identifier()));
        if (holdsXmpBox(*output, layout))
            return fail(QStringLiteral("it still holds XMP"));
    } else if (expectation.metadata &&
               !checkItems(*expectation.metadata, contents.metadata, expectation.fileType, &why)) {
        return fail(why);
    }
    if (expectation.samePayload && !checkPayload(expectation.sourcePath, layout, *output, &why))
        return fail(why);
    return true;
}

} // namespace media
