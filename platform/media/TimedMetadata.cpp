/*
 * Extracts the samples of the first track whose sample entry type is among the wanted formats,
 * with their bytes and their times in milliseconds. The box layout is read first, then the track's
 * tables are decoded into chunk offsets, runs and durations. A final walk through runs, chunks and
 * samples joins these and reads the bytes from the file. The helpers answer a missing box with
 * null, empty or zero, and the caller turns that into a skipped track or an error.
 */
#include "platform/media/TimedMetadata.h"

#include "platform/media/BoxReader.h"
#include "platform/media/ByteSource.h"
#include "platform/media/IsoFile.h"

#include <algorithm>

namespace media {
namespace {

// Limits are inclusive: a sample of exactly 4 MiB passes, as does a track totalling exactly 64
// MiB.
constexpr std::uint64_t kMaxSampleBytes = 4ull << 20;
constexpr std::uint64_t kMaxTrackBytes = 64ull << 20;

const BoxNode *sampleTable(const BoxNode &trak) {
    const BoxNode *mdia = trak.child(fourcc("mdia"));
    const BoxNode *minf = mdia ? mdia->child(fourcc("minf")) : nullptr;
    return minf ? minf->child(fourcc("stbl")) : nullptr;
}

// The first sample entry's type (stsd: version and flags, entry count, then entries).
QByteArray sampleEntryType(const BoxNode &stbl) {
    const BoxNode *stsd = stbl.child(fourcc("stsd"));
    if (!stsd)
        return {};
    BytesReader r(stsd->payload);
    r.skip(4);
    const std::uint32_t entries = r.u32();
    r.skip(4); // entry size
    const std::uint32_t type = r.u32();
    // With a count of zero, any bytes that follow are not taken for an entry.
    return r.ok() && entries > 0 ? fourccBytes(type) : QByteArray();
}

// Zero stands for a missing or truncated header as well as a stored zero; the caller rejects it,
// because the sample times are divided by this value.
std::uint32_t mediaTimescale(const BoxNode &trak) {
    const BoxNode *mdia = trak.child(fourcc("mdia"));
    const BoxNode *mdhd = mdia ? mdia->child(fourcc("mdhd")) : nullptr;
    if (!mdhd)
        return 0;
    BytesReader r(mdhd->payload);
    const std::uint8_t version = r.u8();
    r.skip(3);
    // Version 1 stores these two times in 64 bits each, other versions in 32.
    r.skip(version == 1 ? 16 : 8); // creation and modification times
    const std::uint32_t timescale = r.u32();
    return r.ok() ? timescale : 0;
}

// Entries of a table box whose payload is version and flags, a count, and `width` bytes each.
bool tableCount(qsizetype width, BytesReader &r, std::uint32_t *count) {
    r.skip(4);
    *count = r.u32();
    // Dividing the remaining bytes avoids overflow in count times width: with 20 bytes left and a
    // width of 8, a count of 2 passes and 3 fails. On success the reader stands at the first
    // entry.
    return r.ok() && *count <= std::uint64_t(r.remaining()) / std::uint64_t(width);
}

} // namespace

std::optional<TimedTrack> readTimedMetadata(const QString &path, const QList<QByteArray> &formats,
                                            QString *error) {
    // A file without a matching track also returns nullopt, but no message is set for it here,
    // unlike for a table that does not read.
    error->clear();
    auto source = FileByteSource::open(path, error);
    if (!source)
        return std::nullopt;
    IsoLayout layout;
    if (!readIsoLayout(*source, &layout, error))
        return std::nullopt;
    for (const BoxNode &trak : layout.movie.children) {
        if (trak.type != fourcc("trak"))
            continue;
        const BoxNode *stbl = sampleTable(trak);
        const QByteArray format = stbl ? sampleEntryType(*stbl) : QByteArray();
        // The first match settles the result: if one of its tables is bad, the call fails without
        // trying later tracks.
        if (!formats.contains(format))
            continue;
        const auto bad = [&](const char *what) {
            *error = QStringLiteral("the %1 track's %2 does not read")
                         .arg(QString::fromLatin1(format), QLatin1String(what));
            return std::nullopt;
        };
        const std::uint32_t timescale = mediaTimescale(trak);
        if (timescale == 0)
            return bad("media header");

        // Sample sizes.
        const BoxNode *stsz = stbl->child(fourcc("stsz"));
        if (!stsz)
            return bad("sample size table");
        BytesReader sizes(stsz->payload);
        sizes.skip(4);
        const std::uint32_t fixedSize = sizes.u32();
        const std::uint32_t count = sizes.u32();
        // A nonzero fixed size means that no per-sample sizes follow, so the count is compared
        // with the payload only when that size is zero.
        if (!sizes.ok() || (fixedSize == 0 && count > std::uint64_t(sizes.remaining()) / 4))
            return bad("sample size table");

        // Chunk offsets.
        std::vector<std::uint64_t> chunks;
        // If both boxes are present, the 64-bit offsets replace the 32-bit ones.
        for (const auto &[type, wide] :
             {std::pair{fourcc("stco"), false}, std::pair{fourcc("co64"), true}}) {
            const BoxNode *box = stbl->child(type);
            if (!box)
                continue;
            BytesReader r(box->payload);
            std::uint32_t n = 0;
            if (!tableCount(wide ? 8 : 4, r, &n))
                return bad("chunk offset table");
            chunks.resize(n);
            for (std::uint64_t &offset : chunks)
                offset = wide ? r.u64() : r.u32();
        }

        // Sample-to-chunk runs.
        struct Run {
            std::uint32_t firstChunk, samplesPerChunk;
        };
        std::vector<Run> runs;
        if (const BoxNode *stsc = stbl->child(fourcc("stsc"))) {
            BytesReader r(stsc->payload);
            std::uint32_t n = 0;
            if (!tableCount(12, r, &n))
                return bad("sample-to-chunk table");
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint32_t first = r.u32();
                const std::uint32_t perChunk = r.u32();
                r.skip(4);
                // Chunk numbers start at 1; raising a stored 0 to 1 keeps the index chunk - 1
                // below from wrapping.
                runs.push_back({std::max<std::uint32_t>(first, 1), perChunk});
            }
        }

        // Sample durations.
        std::vector<std::uint64_t> durations;
        if (const BoxNode *stts = stbl->child(fourcc("stts"))) {
            BytesReader r(stts->payload);
            std::uint32_t n = 0;
            if (!tableCount(8, r, &n))
                return bad("time-to-sample table");
            for (std::uint32_t i = 0; i < n && durations.size() < count; ++i) {
                const std::uint32_t samples = r.u32();
                const std::uint32_t delta = r.u32();
                // Cut off at the sample count: with 5 samples, entries of 3 at 100 and 4 at 50
                // give 100, 100, 100, 50, 50.
                durations.insert(durations.end(),
                                 std::min<std::uint64_t>(samples, count - durations.size()), delta);
            }
        }
        // Samples beyond the table's entries get a duration of 0, so durations can be indexed by
        // any sample number below count.
        durations.resize(count, 0);

        TimedTrack track;
        track.format = format;
        std::uint64_t sample = 0, total = 0, time = 0;
        for (std::size_t run = 0; run < runs.size() && sample < count; ++run) {
            // A run lasts until the next run's first chunk, and the last one through the final
            // chunk. With 4 chunks and runs starting at 1 (3 samples each) and 3 (2 each), chunks
            // 1 and 2 hold 3 samples and chunks 3 and 4 hold 2, 10 in all.
            const std::uint64_t to =
                run + 1 < runs.size() ? runs[run + 1].firstChunk : chunks.size() + 1;
            for (std::uint64_t chunk = runs[run].firstChunk;
                 chunk < to && chunk <= chunks.size() && sample < count; ++chunk) {
                std::uint64_t offset = chunks[chunk - 1];
                for (std::uint32_t k = 0; k < runs[run].samplesPerChunk && sample < count;
                     ++k, ++sample) {
                    BytesReader at(stsz->payload);
                    std::uint64_t size = fixedSize;
                    if (fixedSize == 0) {
                        // The sizes follow 12 bytes of version and flags, fixed size and count, so
                        // sample 2 has its size at byte 20.
                        at.skip(qsizetype(12 + sample * 4));
                        size = at.u32();
                    }
                    total += size;
                    // Tested before the read, so an oversized entry is refused without fetching
                    // its bytes.
                    if (size > kMaxSampleBytes || total > kMaxTrackBytes)
                        return bad("samples (too large)");
                    bool ok = false;
                    TimedSample timed;
                    timed.bytes = source->read(offset, size, &ok);
                    if (!ok)
                        return bad("samples (past the end of the file)");
                    // Converted from the running sum in timescale units, so rounding does not
                    // build up: at 30000 with samples of 1001, the fourth starts at 3003, which is
                    // 100 ms, where adding up rounded durations of 33 would give 99.
                    timed.startMs = qint64(time * 1000 / timescale);
                    timed.durationMs = qint64(durations[sample] * 1000 / timescale);
                    time += durations[sample];
                    track.samples.append(std::move(timed));
                    // Samples of a chunk lie back to back, so only the chunk's start comes from
                    // the offset table.
                    offset += size;
                }
            }
        }
        return track;
    }
    return std::nullopt;
}

} // namespace media
