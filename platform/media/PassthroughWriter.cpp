#include "platform/media/PassthroughWriter.h"

#include "platform/media/BoxWriter.h"
#include "platform/media/ByteSource.h"
#include "platform/media/FileTypes.h"
#include "platform/media/IsoFile.h"
#include "platform/media/MetadataBoxes.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {
namespace {

constexpr std::uint32_t kFtyp = fourcc("ftyp");
constexpr std::uint32_t kMoov = fourcc("moov");
constexpr std::uint32_t kUdta = fourcc("udta");
constexpr std::uint32_t kFree = fourcc("free");
constexpr std::uint32_t kTrak = fourcc("trak");
constexpr std::uint32_t kStco = fourcc("stco");
constexpr std::uint32_t kCo64 = fourcc("co64");

constexpr std::uint64_t kBlock = 4096;
// The page cache keeps a file's data in folios of up to this size, each at a multiple of its
// size; a copy_file_range whose output starts inside one runs about 1.4x slower on ext4 than one
// that starts on a boundary (measured by bench/media/run-media-bench.sh).
constexpr std::uint64_t kFolio = 64 * 1024;
constexpr std::uint64_t kCopyChunk = 64ull << 20; // progress and cancellation between chunks

// The benchmark compares the strategies through CLIPHARBOR_COPY_STRATEGY (readwrite, copyrange,
// copyrange-unaligned).
CopyStrategy strategyFromEnvironment() {
    const QByteArray name = qgetenv("CLIPHARBOR_COPY_STRATEGY");
    if (name == "readwrite")
        return CopyStrategy::ReadWrite;
    if (name == "copyrange")
        return CopyStrategy::CopyFileRange;
    if (name == "copyrange-unaligned")
        return CopyStrategy::CopyFileRangeUnaligned;
    return CopyStrategy::Automatic;
}

std::atomic<CopyStrategy> gStrategy{strategyFromEnvironment()};

std::uint32_t code(const char *s) {
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

bool fileTypeBox(const QString &fileType, QByteArray *box) {
    const FileType *type = fileTypeWithId(fileType);
    if (!type || !type->iso)
        return false;
    const FileTypeBrands &b = type->brands;
    BoxWriter w;
    w.begin(kFtyp);
    w.fourcc(code(b.major));
    w.u32(b.minor);
    for (const char *c : b.compatible) {
        if (c)
            w.fourcc(code(c));
    }
    w.end();
    *box = w.take();
    return true;
}

// One chunk offset table of the movie, and the offsets it holds.
struct OffsetTable {
    BoxNode *box = nullptr;
    std::vector<std::uint64_t> offsets;
    bool wide = false; // co64, or promoted to it
};

bool readOffsetTable(BoxNode *box, OffsetTable *table, QString *error) {
    BytesReader r(box->payload);
    r.skip(4); // version and flags
    const std::uint32_t count = r.u32();
    const qsizetype width = box->type == kCo64 ? 8 : 4;
    if (!r.ok() || std::uint64_t(count) * std::uint64_t(width) > std::uint64_t(r.remaining())) {
        if (error)
            *error = QStringLiteral("chunk offset table '%1' holds fewer entries than its count")
                         .arg(fourccText(box->type));
        return false;
    }
    table->box = box;
    table->wide = box->type == kCo64;
    table->offsets.resize(count);
    for (std::uint64_t &o : table->offsets)
        o = width == 8 ? r.u64() : r.u32();
    return true;
}

bool collectTables(BoxNode &movie, std::vector<OffsetTable> *tables, QString *error) {
    for (BoxNode &trak : movie.children) {
        if (trak.type != kTrak)
            continue;
        BoxNode *mdia = trak.child(fourcc("mdia"));
        BoxNode *minf = mdia ? mdia->child(fourcc("minf")) : nullptr;
        BoxNode *stbl = minf ? minf->child(fourcc("stbl")) : nullptr;
        if (!stbl)
            continue;
        // Media in other files (reference movies) would be pointed at the wrong bytes.
        if (const BoxNode *dinf = minf->child(fourcc("dinf"))) {
            std::vector<ChildBox> refs;
            if (readChildBoxes(dinf->payload, &refs, nullptr)) {
                for (const ChildBox &dref : refs) {
                    if (dref.type != fourcc("dref"))
                        continue;
                    std::vector<ChildBox> entries;
                    if (dref.payload.size() >= 8 &&
                        readChildBoxes(dref.payload.sliced(8), &entries, nullptr)) {
                        for (const ChildBox &e : entries) {
                            BytesReader r(e.payload);
                            if ((r.u32() & 1) == 0) {
                                if (error)
                                    *error = QStringLiteral(
                                        "the movie refers to media data in other files");
                                return false;
                            }
                        }
                    }
                }
            }
        }
        for (BoxNode &c : stbl->children) {
            if (c.type == kStco || c.type == kCo64) {
                OffsetTable t;
                if (!readOffsetTable(&c, &t, error))
                    return false;
                tables->push_back(std::move(t));
            } else if (c.type == fourcc("saio")) {
                if (error)
                    *error = QStringLiteral("sample auxiliary information (saio) is not supported "
                                            "by the pass-through export");
                return false;
            }
        }
    }
    return true;
}

void writeOffsetTable(OffsetTable &t) {
    BoxWriter w;
    w.fullBoxHeader(0, 0);
    w.u32(std::uint32_t(t.offsets.size()));
    for (const std::uint64_t o : t.offsets) {
        if (t.wide)
            w.u64(o);
        else
            w.u32(std::uint32_t(o));
    }
    t.box->type = t.wide ? kCo64 : kStco;
    t.box->payload = w.take();
}

// The movie with the item list replaced: user data and meta boxes that hold items go, the new
// ones take the place of the old user data box.
bool replaceMetadata(BoxNode &movie, const MetadataItemList &items, const QString &fileType,
                     QString *error) {
    MetadataBoxes boxes;
    if (!buildMetadataBoxes(items, fileType, &boxes, error))
        return false;
    std::vector<BoxNode> kept;
    std::vector<BoxNode> userData;
    size_t insertAt = SIZE_MAX;
    for (BoxNode &c : movie.children) {
        if (c.type == kUdta) {
            std::vector<ChildBox> children;
            if (!readChildBoxes(c.payload, &children, error))
                return false;
            for (const ChildBox &u : children) {
                if (!isMetadataUserDataChild(u.type, u.payload)) {
                    BoxNode node;
                    node.type = u.type;
                    node.payload = u.payload.toByteArray();
                    userData.push_back(std::move(node));
                }
            }
        }
        if (isMetadataMovieChild(c.type, c.payload)) {
            if (insertAt == SIZE_MAX)
                insertAt = kept.size();
            continue;
        }
        kept.push_back(std::move(c));
    }
    for (BoxNode &n : boxes.userData)
        userData.push_back(std::move(n));
    std::vector<BoxNode> added;
    if (!userData.empty()) {
        BoxNode udta;
        udta.type = kUdta;
        udta.container = true;
        udta.children = std::move(userData);
        added.push_back(std::move(udta));
    }
    if (boxes.movieMeta)
        added.push_back(std::move(*boxes.movieMeta));
    if (insertAt == SIZE_MAX)
        insertAt = kept.size();
    kept.insert(kept.begin() + std::ptrdiff_t(insertAt), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
    movie.children = std::move(kept);
    return true;
}

constexpr std::uint32_t kMeta = fourcc("meta");
constexpr std::uint32_t kUuid = fourcc("uuid");

// The user-data children that describe the content rather than the track's structure: text
// items, the 3GPP asset boxes, XMP and the track name. Hint, selection, kind and loudness boxes
// stay.
constexpr std::uint32_t kTrackUserDataText[] = {
    fourcc("XMP_"), fourcc("meta"), fourcc("name"), fourcc("titl"), fourcc("dscp"), fourcc("cprt"),
    fourcc("perf"), fourcc("auth"), fourcc("gnre"), fourcc("kywd"), fourcc("albm"), fourcc("yrrc"),
    fourcc("loci"), fourcc("date"), fourcc("free"), fourcc("skip"),
};

bool isTrackUserDataText(std::uint32_t type) {
    if ((type >> 24) == 0xA9)
        return true;
    for (const std::uint32_t code : kTrackUserDataText)
        if (type == code)
            return true;
    return false;
}

constexpr char kXmpUuid[] = "\xBE\x7A\xCF\xCB\x97\xA9\x42\xE8\x9C\x71\x99\x94\x91\xE3\xAF\xAC";

bool isXmpBox(const BoxNode &box) {
    return box.type == kUuid && box.payload.size() >= 16 &&
           std::memcmp(box.payload.constData(), kXmpUuid, 16) == 0;
}

// Removes what a movie keeps of metadata beyond the item list the new boxes replace: meta boxes
// of every handler in the movie and its tracks, the movie's user data, XMP boxes in the movie and
// its tracks (older Adobe writers put them there), and the text in the tracks' user data.
bool dropAllMovieMetadata(BoxNode &movie, QString *error) {
    std::erase_if(movie.children, [](const BoxNode &c) {
        return c.type == kUdta || c.type == kMeta || isXmpBox(c);
    });
    for (BoxNode &trak : movie.children) {
        if (trak.type != kTrak)
            continue;
        std::erase_if(trak.children,
                      [](const BoxNode &c) { return c.type == kMeta || isXmpBox(c); });
        for (BoxNode &udta : trak.children) {
            if (udta.type != kUdta)
                continue;
            std::vector<ChildBox> children;
            if (!readChildBoxes(udta.payload, &children, error))
                return false;
            BoxWriter kept;
            for (const ChildBox &c : children)
                if (!isTrackUserDataText(c.type))
                    kept.box(c.type, c.payload.toByteArray());
            udta.payload = kept.take();
        }
        std::erase_if(trak.children, [](const BoxNode &c) {
            return c.type == kUdta && c.payload.isEmpty() && c.children.empty();
        });
    }
    return true;
}

// The top-level boxes a removal leaves out: XMP (a uuid box with the XMP identifier), and the
// file-level meta and user data boxes some writers put beside the movie.
bool isTopLevelMetadata(const ByteSource &source, const BoxHeader &box) {
    if (box.type == kMeta || box.type == kUdta)
        return true;
    if (box.type != kUuid || box.payloadSize() < 16)
        return false;
    char id[16];
    return source.readAt(box.payloadOffset(), id, 16) && std::memcmp(id, kXmpUuid, 16) == 0;
}

bool writeAll(int fd, std::uint64_t offset, const char *data, std::uint64_t length,
              QString *error) {
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, data, length, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (error)
                *error = QStringLiteral("cannot write the output: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        data += n;
        offset += std::uint64_t(n);
        length -= std::uint64_t(n);
    }
    return true;
}

bool readWriteCopy(int in, std::uint64_t inOffset, int out, std::uint64_t outOffset,
                   std::uint64_t length, QString *error) {
    constexpr std::uint64_t kBuffer = 1u << 20;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    while (length > 0) {
        const std::uint64_t want = std::min(length, kBuffer);
        const ssize_t got = ::pread(in, buffer.get(), want, off_t(inOffset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (error)
                *error = QStringLiteral("cannot read the source's media data");
            return false;
        }
        if (!writeAll(out, outOffset, buffer.get(), std::uint64_t(got), error))
            return false;
        inOffset += std::uint64_t(got);
        outOffset += std::uint64_t(got);
        length -= std::uint64_t(got);
    }
    return true;
}

bool kernelCopy(int in, std::uint64_t inOffset, int out, std::uint64_t outOffset,
                std::uint64_t length, QString *error) {
    while (length > 0) {
        loff_t from = loff_t(inOffset), to = loff_t(outOffset);
        const ssize_t n = ::copy_file_range(in, &from, out, &to, length, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return readWriteCopy(in, inOffset, out, outOffset, length, error);
        inOffset += std::uint64_t(n);
        outOffset += std::uint64_t(n);
        length -= std::uint64_t(n);
    }
    return true;
}

// copy_file_range at block-matching offsets lets the file system copy or share whole blocks; at
// shifted offsets a plain read/write loop is faster (measured on ext4). The kernel copy starts
// with the bytes up to the output's next folio boundary, so that the bulk of it runs from one.
// Falls back to the loop where the kernel cannot copy between the two files.
bool copyRange(int in, std::uint64_t inOffset, int out, std::uint64_t outOffset,
               std::uint64_t length, QString *error) {
    const CopyStrategy strategy = gStrategy.load();
    const bool aligned = (inOffset % kBlock) == (outOffset % kBlock);
    if (strategy == CopyStrategy::ReadWrite || (strategy == CopyStrategy::Automatic && !aligned))
        return readWriteCopy(in, inOffset, out, outOffset, length, error);
    if (strategy != CopyStrategy::CopyFileRangeUnaligned) {
        const std::uint64_t head = std::min(length, (kFolio - outOffset % kFolio) % kFolio);
        if (head > 0 && !kernelCopy(in, inOffset, out, outOffset, head, error))
            return false;
        inOffset += head;
        outOffset += head;
        length -= head;
    }
    return kernelCopy(in, inOffset, out, outOffset, length, error);
}

// Copies the range as copyRange does, but only where the source holds data: a hole of a sparse
// source (a recorder's preallocated tail, a zero-filled box) is skipped and stays a hole in the
// new output, which reads as zeros there, instead of being written out as real blocks.
bool copyDataOf(int in, std::uint64_t inOffset, int out, std::uint64_t outOffset,
                std::uint64_t length, QString *error) {
    const std::uint64_t end = inOffset + length;
    std::uint64_t at = inOffset;
    while (at < end) {
        const off_t data = ::lseek(in, off_t(at), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                return true; // only a hole is left up to the end of the file
            // No hole support here: copy the rest as it is.
            return copyRange(in, at, out, outOffset + (at - inOffset), end - at, error);
        }
        if (std::uint64_t(data) >= end)
            return true;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            hole = off_t(end);
        const std::uint64_t stop = std::min<std::uint64_t>(std::uint64_t(hole), end);
        if (!copyRange(in, std::uint64_t(data), out, outOffset + (std::uint64_t(data) - inOffset),
                       stop - std::uint64_t(data), error))
            return false;
        at = stop;
    }
    return true;
}

struct Placement {
    BoxHeader source;
    std::uint64_t destination = 0;
};

// Lays out the media boxes after `headerSize` bytes, each at its old offset modulo 4 KiB.
std::uint64_t placeMediaBoxes(std::vector<Placement> &media, std::uint64_t headerSize) {
    std::uint64_t position = headerSize;
    for (Placement &p : media) {
        std::uint64_t destination =
            position + (p.source.offset + kBlock - position % kBlock) % kBlock;
        if (destination != position && destination - position < 8)
            destination += kBlock; // a free box needs its 8-byte header
        p.destination = destination;
        position = destination + p.source.size;
    }
    return position;
}

bool mapOffset(const std::vector<Placement> &media, std::uint64_t offset, std::uint64_t *mapped) {
    // Media boxes are in file order; find the last one that starts at or before the offset.
    auto it =
        std::upper_bound(media.begin(), media.end(), offset,
                         [](std::uint64_t o, const Placement &p) { return o < p.source.offset; });
    if (it == media.begin())
        return false;
    --it;
    if (offset < it->source.payloadOffset() || offset > it->source.end())
        return false;
    *mapped = it->destination + (offset - it->source.offset);
    return true;
}

struct FileCloser {
    int fd = -1;
    ~FileCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

void setCopyStrategyForTesting(CopyStrategy strategy) {
    gStrategy = strategy;
}

PassthroughOutcome writePassthrough(const PassthroughJob &job) {
    PassthroughOutcome outcome;
    auto fail = [&](const QString &message) {
        outcome.error = message;
        return outcome;
    };
    QString error;
    std::unique_ptr<FileByteSource> source = FileByteSource::open(job.sourcePath, &error);
    if (!source)
        return fail(error);
    if (source->size() == 0)
        return fail(QStringLiteral("%1: the file is empty").arg(job.sourcePath));
    if (!looksLikeIsoMedia(*source)) {
        outcome.notIsoMedia = true;
        return fail(QStringLiteral("%1: not an ISO base media file").arg(job.sourcePath));
    }
    IsoLayout layout;
    if (!readIsoLayout(*source, &layout, &error))
        return fail(QStringLiteral("%1: %2").arg(job.sourcePath, error));
    if (layout.fragmented)
        return fail(QStringLiteral(
                        "%1: fragmented movies (moof) are not supported by the pass-through export")
                        .arg(job.sourcePath));
    QByteArray ftyp;
    if (!fileTypeBox(job.fileType, &ftyp))
        return fail(QStringLiteral("unknown output file type %1").arg(job.fileType));

    BoxNode movie = layout.movie;
    const std::optional<MetadataItemList> metadata =
        job.dropAllMetadata ? std::optional<MetadataItemList>(MetadataItemList()) : job.metadata;
    if (metadata && !replaceMetadata(movie, *metadata, job.fileType, &error))
        return fail(error);
    if (job.dropAllMetadata && !dropAllMovieMetadata(movie, &error))
        return fail(QStringLiteral("%1: %2").arg(job.sourcePath, error));
    std::vector<OffsetTable> tables;
    if (!collectTables(movie, &tables, &error))
        return fail(QStringLiteral("%1: %2").arg(job.sourcePath, error));

    std::vector<Placement> media;
    for (const BoxHeader &box : layout.topLevel) {
        if (box.type == kFtyp || box.type == kMoov || box.type == kFree ||
            box.type == fourcc("skip") || box.type == fourcc("wide"))
            continue;
        if (job.dropAllMetadata && isTopLevelMetadata(*source, box))
            continue;
        media.push_back({box, 0});
    }

    // The movie's size depends on which tables need 64-bit offsets, and the offsets on the
    // movie's size: promote tables until nothing changes (sizes only grow, so this ends).
    const bool movieFirst =
        job.optimizeForNetworkUse || media.empty() ||
        layout.topLevel[size_t(layout.movieIndex)].offset < media.front().source.offset;
    std::uint64_t movieSize = 0;
    std::uint64_t total = 0;
    for (int round = 0;; ++round) {
        for (OffsetTable &t : tables)
            writeOffsetTable(t); // for the size only: the offsets are mapped below
        movieSize = serializedSize(movie);
        const std::uint64_t header = std::uint64_t(ftyp.size()) + (movieFirst ? movieSize : 0);
        total = placeMediaBoxes(media, header) + (movieFirst ? 0 : movieSize);
        bool promoted = false;
        for (OffsetTable &t : tables) {
            if (t.wide)
                continue;
            for (const std::uint64_t o : t.offsets) {
                std::uint64_t mapped = 0;
                if (mapOffset(media, o, &mapped) && mapped > 0xffffffffull) {
                    t.wide = true;
                    promoted = true;
                    break;
                }
            }
        }
        if (!promoted)
            break;
        if (round > int(tables.size()) + 1)
            return fail(QStringLiteral("cannot lay out the chunk offsets"));
    }
    for (OffsetTable &t : tables) {
        for (std::uint64_t &o : t.offsets) {
            std::uint64_t mapped = 0;
            if (!mapOffset(media, o, &mapped))
                return fail(QStringLiteral("%1: a chunk offset (%2) points outside the media data")
                                .arg(job.sourcePath, QString::number(o)));
            o = mapped;
        }
        writeOffsetTable(t);
    }
    if (movieSize > 0xffffffffull)
        return fail(QStringLiteral("the movie box would be larger than 4 GiB"));
    const QByteArray moov = serializeBox(movie);
    if (std::uint64_t(moov.size()) != movieSize)
        return fail(
            QStringLiteral("internal error: the movie box changed size while it was written"));

    // No O_TRUNC: the caller's temporary file is new and empty, and on ext4 a truncation to zero
    // makes the close start writing the whole file back (auto_da_alloc), which costs as much as
    // a third of the copy.
    FileCloser out;
    out.fd =
        ::open(QFile::encodeName(job.outputPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (out.fd < 0)
        return fail(QStringLiteral("%1: %2").arg(job.outputPath,
                                                 QString::fromLocal8Bit(std::strerror(errno))));
    const std::uint64_t movieAt = movieFirst ? std::uint64_t(ftyp.size()) : total - movieSize;
    if (!writeAll(out.fd, 0, ftyp.constData(), std::uint64_t(ftyp.size()), &error) ||
        !writeAll(out.fd, movieAt, moov.constData(), std::uint64_t(moov.size()), &error))
        return fail(error);

    std::uint64_t position =
        std::uint64_t(ftyp.size()) + (movieFirst ? std::uint64_t(moov.size()) : 0);
    std::uint64_t mediaBytes = 0, copied = 0;
    for (const Placement &p : media)
        mediaBytes += p.source.size;
    for (const Placement &p : media) {
        if (p.destination > position) {
            QByteArray pad(qsizetype(p.destination - position), '\0');
            BoxWriter w;
            w.u32(std::uint32_t(pad.size()));
            w.fourcc(kFree);
            pad.replace(0, 8, w.data());
            if (!writeAll(out.fd, position, pad.constData(), std::uint64_t(pad.size()), &error))
                return fail(error);
        }
        std::uint64_t done = 0;
        while (done < p.source.size) {
            if (job.cancelled && job.cancelled->load()) {
                outcome.cancelled = true;
                return fail(QStringLiteral("cancelled"));
            }
            const std::uint64_t length = std::min(kCopyChunk, p.source.size - done);
            if (!copyDataOf(source->descriptor(), p.source.offset + done, out.fd,
                            p.destination + done, length, &error))
                return fail(error);
            done += length;
            copied += length;
            if (job.progress && mediaBytes)
                job.progress(double(copied) / double(mediaBytes));
        }
        position = p.destination + p.source.size;
    }
    if (!movieFirst)
        position += std::uint64_t(moov.size());
    if (position != total)
        return fail(
            QStringLiteral("internal error: the output is not the size it was laid out for"));
    struct stat info {};
    if (::fstat(out.fd, &info) != 0 ||
        (std::uint64_t(info.st_size) != total && ::ftruncate(out.fd, off_t(total)) != 0))
        return fail(QStringLiteral("cannot size the output"));

    // What was written must read back before it is handed out.
    std::unique_ptr<FileByteSource> written = FileByteSource::open(job.outputPath, &error);
    if (!written || !readIsoAsset(*written, &error))
        return fail(QStringLiteral("the written file does not read back: %1").arg(error));
    outcome.ok = true;
    return outcome;
}

} // namespace media
