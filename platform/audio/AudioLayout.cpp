/*
 * Parses the outer structure of WAV, AIFF, FLAC, Ogg and ASF files into lists of offsets and
 * sizes, and rebuilds or edits files from them without decoding audio. For WAV and AIFF,
 * readChunkFile yields a ChunkFile whose chunk indexes the caller uses in its output list, and
 * writeChunkFile then needs that same source and layout. The readers check each declared size
 * against the bytes that remain before they move on, and return none for a file that does not add
 * up. sameBytes and digestOf compare content by byte ranges, and dropAsfXmp alone changes a file
 * in place.
 */
#include "platform/audio/AudioLayout.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileDevice>
#include <QMap>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// RIFF: "Multimedia Programming Interface and Data Specifications 1.0" (little-endian chunk
// sizes, LIST chunks, the INFO list). AIFF: "Audio Interchange File Format" 1.3 and AIFF-C
// (big-endian chunk sizes, COMM, SSND and the text chunks). FLAC: the format's metadata block
// headers and STREAMINFO. Ogg: RFC 3533 page headers and segment tables.
namespace audio::layout {
namespace {

// Caps the lists, because chunks may be empty and a large file could otherwise yield one entry for
// every 8 bytes. It also limits FLAC metadata blocks.
constexpr int kMaxChunks = 100000;
// Copies, comparisons and digests go in pieces of 1 MiB, so memory use does not grow with the
// file.
constexpr std::uint64_t kCopyBlock = 1 << 20;

// The output is overwritten even when the read fails, so callers may look at it only after a true
// result.
bool readBytes(const media::ByteSource &source, std::uint64_t offset, std::uint64_t length,
               QByteArray *out) {
    bool ok = false;
    *out = source.read(offset, length, &ok);
    return ok;
}

// Requires exactly four bytes from blank to tilde; the blank matters because ids such as "fmt "
// are padded with it.
bool printableId(const QByteArray &id) {
    if (id.size() != 4)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// Keeps error messages legible: a printable id is quoted, and any other is shown as hex digits.
QString idText(const QByteArray &id) {
    return printableId(id) ? QStringLiteral("\"%1\"").arg(QString::fromLatin1(id))
                           : QStringLiteral("0x%1").arg(QString::fromLatin1(id.toHex()));
}

// The same four bytes differ by format: 10 00 00 00 is 16 in a WAV file and 268,435,456 in an AIFF
// file.
quint32 sizeField(ChunkFormat format, const char *bytes) {
    return format == ChunkFormat::Wave ? qFromLittleEndian<quint32>(bytes)
                                       : qFromBigEndian<quint32>(bytes);
}

void putSize(ChunkFormat format, quint32 size, char *bytes) {
    if (format == ChunkFormat::Wave)
        qToLittleEndian(size, bytes);
    else
        qToBigEndian(size, bytes);
}

// True when a chunk header whose size fits the file starts at `at`, or the file ends there: what
// must follow a chunk that declares no bytes (a streamed WAV's "data" chunk of size 0 is followed
// by its samples instead).
bool chunkFollows(const media::ByteSource &source, std::uint64_t at) {
    if (at == source.size())
        return true;
    bool ok = false;
    const QByteArray header = source.read(at, 8, &ok);
    // The ok flag has to be tested first: with fewer than 8 bytes left, the unsigned subtraction
    // would wrap to a huge number. Little-endian is right because only WAV files are checked this
    // way.
    return ok && printableId(header.left(4)) &&
           qFromLittleEndian<quint32>(header.constData() + 4) <= source.size() - at - 8;
}

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

// The AIFF COMM chunk's sample frames against the SSND chunk's bytes (uncompressed AIFF only).
bool checkAiffSamples(const media::ByteSource &source, const ChunkFile &file, QString *error) {
    const int comm = file.indexOf("COMM");
    if (comm < 0) {
        setError(error, QStringLiteral("the AIFF file has no COMM chunk"));
        return false;
    }
    const Chunk &c = file.chunks[comm];
    // 18 bytes hold the channels, frame count, sample bits and 10-byte sample rate; AIFF-C adds a
    // 4-byte compression type, hence 22.
    const std::uint64_t needed = file.formType == "AIFC" ? 22 : 18;
    if (c.size < needed) {
        setError(
            error,
            QStringLiteral("the COMM chunk holds %1 bytes, fewer than %2").arg(c.size).arg(needed));
        return false;
    }
    QByteArray body;
    if (!readBytes(source, c.payload(), 18, &body))
        return false;
    const quint16 channels = qFromBigEndian<quint16>(body.constData());
    const quint32 frames = qFromBigEndian<quint32>(body.constData() + 2);
    const quint16 bits = qFromBigEndian<quint16>(body.constData() + 6);
    const int ssnd = file.audioIndex();
    // A file that declares no frames may leave out the sound chunk.
    if (frames == 0 && ssnd < 0)
        return true;
    if (ssnd < 0) {
        setError(error, QStringLiteral("the COMM chunk declares %1 sample frames but the file "
                                       "has no SSND chunk")
                            .arg(frames));
        return false;
    }
    const Chunk &s = file.chunks[ssnd];
    // The SSND chunk starts with two 4-byte fields, offset and block size, ahead of the samples.
    if (s.size < 8) {
        setError(
            error,
            QStringLiteral("the SSND chunk is %1 bytes, too short for its header").arg(s.size));
        return false;
    }
    // In AIFF-C the samples may be compressed, so their byte count does not follow from the frame
    // count and is not checked.
    if (file.formType == "AIFF") {
        QByteArray offsetField;
        if (!readBytes(source, s.payload(), 4, &offsetField))
            return false;
        const std::uint64_t dataOffset = qFromBigEndian<quint32>(offsetField.constData());
        // Sample widths round up to whole bytes: 1000 frames of 2 channels at 12 bits need 1000 *
        // 2 * 2 = 4000 bytes. The sum is done in 64 bits, where even the largest field values fit.
        const std::uint64_t sampleBytes =
            std::uint64_t(frames) * channels * ((std::uint64_t(bits) + 7) / 8);
        // The terms are ordered so that no unsigned subtraction wraps: the header is known to fit
        // before 8 is taken off, and the offset before it is taken off too. Surplus bytes are
        // accepted.
        if (s.size < 8 || dataOffset > s.size - 8 || s.size - 8 - dataOffset < sampleBytes) {
            setError(error,
                     QStringLiteral("the SSND chunk holds fewer sample bytes than the %1 frames "
                                    "the COMM chunk declares")
                         .arg(frames));
            return false;
        }
    }
    return true;
}

// Asks for a "fmt " chunk with at least the 16 bytes of the basic format fields, and for a "data"
// chunk. Unlike the AIFF check, it does not set the sample bytes against the format.
bool checkWave(const ChunkFile &file, QString *error) {
    const int fmt = file.indexOf("fmt ");
    if (fmt < 0) {
        setError(error, QStringLiteral("the WAV file has no \"fmt \" chunk"));
        return false;
    }
    if (file.chunks[fmt].size < 16) {
        setError(error, QStringLiteral("the \"fmt \" chunk holds %1 bytes, fewer than 16")
                            .arg(file.chunks[fmt].size));
        return false;
    }
    const int data = file.audioIndex();
    if (data < 0) {
        setError(error, QStringLiteral("the WAV file has no \"data\" chunk"));
        return false;
    }
    return true;
}

} // namespace

// Returns the first match in file order, or -1. An empty type matches any chunk with the id, so
// the type matters only for chunks such as LIST that carry one.
int ChunkFile::indexOf(const QByteArray &id, const QByteArray &type) const {
    for (int i = 0; i < chunks.size(); ++i)
        if (chunks[i].id == id && (type.isEmpty() || chunks[i].listType == type))
            return i;
    return -1;
}

// Depends on the format already being set; -1 means that the file has no audio chunk.
int ChunkFile::audioIndex() const {
    return indexOf(format == ChunkFormat::Wave ? QByteArray("data") : QByteArray("SSND"));
}

// Walks the chunks from offset 12 to the real end of the file, not just to the end the header
// declares, so whole chunks beyond that end are listed too. Each step either appends a chunk and
// moves past it, ends at tolerated trailing bytes, or refuses the file. The audio checks run last,
// because they need the complete list.
std::optional<ChunkFile> readChunkFile(const media::ByteSource &source, QString *error) {
    QByteArray header;
    if (!readBytes(source, 0, 12, &header)) {
        setError(error, QStringLiteral("the file is too short for a RIFF or AIFF header"));
        return std::nullopt;
    }
    ChunkFile file;
    const QByteArray magic = header.left(4);
    file.formType = header.mid(8, 4);
    if (magic == "RIFF" && file.formType == "WAVE") {
        file.format = ChunkFormat::Wave;
    } else if (magic == "FORM" && (file.formType == "AIFF" || file.formType == "AIFC")) {
        file.format = ChunkFormat::Aiff;
    } else if (magic == "RF64" || magic == "BW64") {
        setError(error, QStringLiteral("64-bit WAV files (%1) are not written").arg(idText(magic)));
        return std::nullopt;
    } else {
        setError(error, QStringLiteral("the file starts with %1 %2, not a RIFF/WAVE or "
                                       "FORM/AIFF header")
                            .arg(idText(magic), idText(file.formType)));
        return std::nullopt;
    }
    const std::uint64_t size = source.size();
    // The declared size leaves out the first 8 bytes: a field of 1000 means that the form ends at
    // 1008. The sum is 64-bit, so a field of 0xffffffff cannot wrap, and the result never lies
    // past the file's end.
    const std::uint64_t declaredEnd = std::min<std::uint64_t>(
        size, 8 + std::uint64_t(sizeField(file.format, header.constData() + 4)));
    std::uint64_t at = 12;
    while (at < size) {
        if (file.chunks.size() >= kMaxChunks) {
            setError(error, QStringLiteral("more than %1 chunks").arg(kMaxChunks));
            return std::nullopt;
        }
        QByteArray chunkHeader;
        // Fewer than 8 bytes cannot hold a header; the id is then empty and the size 0, and the
        // first branch below reports them as stray bytes.
        const bool haveHeader = size - at >= 8 && readBytes(source, at, 8, &chunkHeader);
        const QByteArray id = haveHeader ? chunkHeader.left(4) : QByteArray();
        const std::uint64_t chunkSize =
            haveHeader ? sizeField(file.format, chunkHeader.constData() + 4) : 0;
        const std::uint64_t remaining = haveHeader ? size - at - 8 : 0;
        QString fault;
        // The order of the tests matters: the id and size mean something only when a header was
        // read, and an unreadable id is reported before its size is judged.
        if (!haveHeader)
            fault = QStringLiteral("%1 stray bytes at offset %2").arg(size - at).arg(at);
        else if (!printableId(id))
            fault = QStringLiteral("a chunk with the unreadable id %1 at offset %2")
                        .arg(idText(id))
                        .arg(at);
        else if (file.format == ChunkFormat::Wave && id == "data" && chunkSize == 0 &&
                 !chunkFollows(source, at + 8))
            fault = QStringLiteral("the \"data\" chunk at offset %1 declares 0 bytes but %2 "
                                   "bytes follow it")
                        .arg(at)
                        .arg(remaining);
        else if (chunkSize > remaining)
            fault = QStringLiteral("the %1 chunk at offset %2 claims %3 bytes but only %4 remain")
                        .arg(idText(id))
                        .arg(at)
                        .arg(chunkSize)
                        .arg(remaining);
        if (!fault.isEmpty()) {
            // Bytes past the end the header declares that form no chunk are not ours to judge
            // (padding, an ID3v1 tag some taggers append); they are kept as they are. A chunk
            // header there whose size runs past the end is a cut-off file, and refused.
            const bool cutOff =
                haveHeader && printableId(id) && !(id.startsWith("TAG") && size - at == 128);
            // For example, a header that declares an end at 1008 in a file of 1136 bytes leaves
            // 128 bytes. If they start with "TAG" and their supposed size does not fit, they are
            // recorded as trailing from 1008 and the walk ends. The same fault before the declared
            // end, or before any chunk was found, refuses the file.
            if (at >= declaredEnd && !file.chunks.isEmpty() && !cutOff) {
                file.trailingOffset = at;
                file.trailingSize = size - at;
                break;
            }
            setError(error, fault);
            return std::nullopt;
        }
        Chunk chunk;
        chunk.id = id;
        chunk.offset = at;
        chunk.size = chunkSize;
        // These chunks start their payload with a 4-byte type, which the classifying functions
        // below need to tell an INFO list or an XMP block from other content. A payload shorter
        // than that leaves the type empty.
        const bool typed = file.format == ChunkFormat::Wave ? id == "LIST" : id == "APPL";
        if (typed && chunkSize >= 4 && !readBytes(source, at + 8, 4, &chunk.listType))
            return std::nullopt;
        if ((chunkSize & 1) && chunk.end() > size)
            chunk.padMissing = true; // the file ends right after an odd last chunk
        file.chunks.append(chunk);
        // The end is capped at the file's size, which matters when the pad byte of an odd last
        // chunk is missing.
        at = std::min<std::uint64_t>(chunk.end(), size);
    }
    if (file.format == ChunkFormat::Wave ? !checkWave(file, error)
                                         : !checkAiffSamples(source, file, error))
        return std::nullopt;
    return file;
}

// Either spelling counts in either format, so a tag written with the other format's case is still
// recognised.
bool isId3Chunk(const Chunk &chunk) {
    return chunk.id == "id3 " || chunk.id == "ID3 ";
}

// Tells the chunks that carry descriptive text, ID3 tags included. In a WAV file a top-level id of
// "I" and three capitals or digits counts as well, so "ICOP" does; "iXML" starts with a small
// letter and needs its place in the list.
bool isTextChunk(ChunkFormat format, const Chunk &chunk) {
    if (isId3Chunk(chunk))
        return true;
    if (format == ChunkFormat::Aiff) {
        static const QByteArray ids[] = {"NAME", "AUTH", "(c) ", "ANNO", "COMT"};
        return std::find(std::begin(ids), std::end(ids), chunk.id) != std::end(ids);
    }
    // A LIST is decided by its type alone, so lists of other kinds, such as cue labels, are not
    // taken for text.
    if (chunk.id == "LIST")
        return chunk.listType == "INFO";
    static const QByteArray ids[] = {"afsp", "DISP", "bext", "iXML", "_PMX"};
    if (std::find(std::begin(ids), std::end(ids), chunk.id) != std::end(ids))
        return true;
    // INFO fields some writers put at the top level (ICOP, ISFT, IENG, ITRK ...).
    return chunk.id.startsWith('I') &&
           std::all_of(chunk.id.begin() + 1, chunk.id.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// A wider class than isTextChunk: whatever that accepts is metadata too, and this adds chunks that
// describe the recording without being plain text fields.
bool isMetadataChunk(ChunkFormat format, const Chunk &chunk) {
    if (isTextChunk(format, chunk))
        return true;
    if (format == ChunkFormat::Aiff)
        return chunk.id == "APPL" && chunk.listType == "XMP ";
    if (chunk.id == "LIST") {
        // "INF0" ends in the digit zero and is a different type from "INFO", which the text test
        // has already accepted.
        static const QByteArray lists[] = {"INF0", "exif", "Tdat", "ncdt", "hydt", "pntx"};
        return std::find(std::begin(lists), std::end(lists), chunk.listType) != std::end(lists);
    }
    static const QByteArray ids[] = {"aXML", "cart", "olym", "IDIT", "CSET",
                                     "UMID", "JUNQ", "gps0", "gsen"};
    return std::find(std::begin(ids), std::end(ids), chunk.id) != std::end(ids);
}

// Takes the payload of a LIST chunk, with the type "INFO" still at its front, and splits it into
// fields. One field that does not fit makes the whole list fail, so a caller never gets part of
// it. A payload of just "INFO" gives an empty list.
std::optional<QList<InfoField>> readInfoList(const QByteArray &payload, QString *error) {
    QList<InfoField> fields;
    if (payload.size() < 4 || !payload.startsWith("INFO")) {
        setError(error, QStringLiteral("the LIST chunk is no INFO list"));
        return std::nullopt;
    }
    qsizetype at = 4;
    while (at < payload.size()) {
        if (payload.size() - at < 8) {
            // A few pad bytes at the end of a list are harmless; anything else is damage.
            if (std::all_of(payload.begin() + at, payload.end(), [](char c) { return c == 0; }))
                break;
            setError(
                error,
                QStringLiteral("the INFO list ends in %1 stray bytes").arg(payload.size() - at));
            return std::nullopt;
        }
        const QByteArray id = payload.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(payload.constData() + at + 4);
        // At least 8 bytes are left at this point, so the remainder is not negative and can be
        // compared as unsigned.
        if (!printableId(id) || size > quint64(payload.size() - at - 8)) {
            setError(error, QStringLiteral("the INFO field %1 at %2 claims %3 bytes but only %4 "
                                           "remain in the list")
                                .arg(idText(id))
                                .arg(at)
                                .arg(size)
                                .arg(payload.size() - at - 8));
            return std::nullopt;
        }
        QByteArray text = payload.mid(at + 8, size);
        // All NULs at the end go, whether terminator or padding; renderInfoList puts exactly one
        // back.
        while (!text.isEmpty() && text.back() == '\0')
            text.chop(1);
        fields.append({id, text});
        // Fields start on even offsets: a text of 5 bytes takes 8 + 5 + 1 = 14. If the last pad
        // byte is absent, the position passes the end by one and the loop simply stops.
        at += 8 + qsizetype(size) + qsizetype(size & 1);
    }
    return fields;
}

// The reverse of readInfoList. The size field counts the closing NUL but not the pad byte: "Rock"
// becomes 5 bytes with its NUL, declares 5, and takes 14 bytes in all with header and padding. The
// result is a payload; the LIST header comes from writeChunkFile.
QByteArray renderInfoList(const QList<InfoField> &fields) {
    QByteArray out("INFO");
    for (const InfoField &f : fields) {
        QByteArray text = f.text;
        text.append('\0'); // INFO texts end in a NUL
        char size[4];
        qToLittleEndian(quint32(text.size()), size);
        out.append(f.id.left(4));
        out.append(size, 4);
        out.append(text);
        if (text.size() & 1)
            out.append('\0');
    }
    return out;
}

namespace {

// A device may take fewer bytes than offered, so the rest is offered again. A result of 0 counts
// as a failure, since the loop would otherwise never end.
bool writeAll(QIODevice &out, const char *data, qint64 length, QString *error) {
    while (length > 0) {
        const qint64 written = out.write(data, length);
        if (written <= 0) {
            setError(error, QStringLiteral("writing failed: %1").arg(out.errorString()));
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

// Copies by the kernel (copy_file_range) from a file source into a file at its current position:
// the bytes never pass through this process, and the file system may share whole blocks. False
// (and nothing further written than what the kernel copied, the position after it) where the
// kernel cannot copy between the two; `copied` says how far it got.
bool kernelCopy(const media::FileByteSource &source, std::uint64_t offset, std::uint64_t length,
                QFileDevice &out, std::uint64_t *copied) {
    *copied = 0;
    // Qt may still hold earlier writes, such as the chunk header, in its buffer. They must reach
    // the file before the kernel writes behind Qt's back at the position that follows them.
    if (!out.flush())
        return false;
    loff_t from = loff_t(offset);
    loff_t to = loff_t(out.pos());
    const loff_t start = to;
    while (length > 0) {
        // Both offsets are passed by address, so the kernel advances these variables and leaves
        // the descriptors' own positions alone.
        const ssize_t n =
            ::copy_file_range(source.descriptor(), &from, out.handle(), &to, size_t(length), 0);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that the source has no more bytes there, and a negative value that the kernel
        // cannot or will not copy. Both end the loop, and the caller copies the rest.
        if (n <= 0)
            break;
        length -= std::uint64_t(n);
    }
    *copied = std::uint64_t(to - start);
    // Brings Qt's position into line with what the kernel wrote; without it the next write would
    // land on top of the copied bytes.
    out.seek(qint64(to));
    return length == 0;
}

// Appends a range of the source at the output's current position, by the kernel where that pays
// and through a buffer otherwise. The flag turns true only if the kernel copied the whole range,
// so a copy finished by the buffer loop reports false.
bool copyRange(const media::ByteSource &source, std::uint64_t offset, std::uint64_t length,
               QIODevice &out, QString *error, bool *byKernel = nullptr) {
    // Both ends must be real files with descriptors; with any other source or device one of the
    // casts gives null and the buffer loop does the work.
    const auto *file = dynamic_cast<const media::FileByteSource *>(&source);
    auto *target = qobject_cast<QFileDevice *>(&out);
    if (byKernel)
        *byKernel = false;
    // At shifted offsets the kernel's copy runs slower than the buffer loop and its full check
    // together (measured on ext4: 149 against 110 ms for a 101 MB WAV); it copies where the
    // output keeps the source's offsets within a page.
    constexpr std::uint64_t kPage = 4096;
    // Output position 4140 and source offset 44 are both 44 within their page and count as
    // aligned; position 60 against offset 44 does not.
    const bool aligned = target && std::uint64_t(target->pos()) % kPage == offset % kPage;
    if (file && target && aligned && length > 0) {
        std::uint64_t copied = 0;
        const bool whole = kernelCopy(*file, offset, length, *target, &copied);
        if (whole) {
            if (byKernel)
                *byKernel = true;
            return true;
        }
        // The kernel may have stopped part way. The loop below goes on from there, and kernelCopy
        // has already set the output position to match.
        offset += copied;
        length -= copied;
    }
    QByteArray buffer;
    while (length > 0) {
        const std::uint64_t piece = std::min(length, kCopyBlock);
        if (!readBytes(source, offset, piece, &buffer)) {
            setError(error, QStringLiteral("reading the source failed at offset %1").arg(offset));
            return false;
        }
        if (!writeAll(out, buffer.constData(), buffer.size(), error))
            return false;
        offset += piece;
        length -= piece;
    }
    return true;
}

} // namespace

// Writes a new WAV or AIFF file with the chunks in the order of the list. An entry with a
// sourceIndex of 0 or more copies that chunk from the source; a negative one writes the entry's
// own id, which must have at least four bytes, and its payload. All sizes are added up before the
// first byte goes out, so a result that is too large is refused with the output untouched.
bool writeChunkFile(const media::ByteSource &source, const ChunkFile &layout,
                    const QList<OutputChunk> &chunks, QIODevice &out, QString *error,
                    bool *audioByKernel) {
    if (audioByKernel)
        *audioByKernel = false;
    const int audio = layout.audioIndex();
    // Starts at 4 for the form type, which the declared size includes. Payloads of 16 and 5 bytes
    // give 4 + 24 + 14 = 42, where the 14 holds 8 of header, 5 of payload and 1 of padding; the
    // finished form is 50 bytes long.
    std::uint64_t total = 4;
    for (const OutputChunk &c : chunks) {
        const std::uint64_t size = c.sourceIndex >= 0 ? layout.chunks[c.sourceIndex].size
                                                      : std::uint64_t(c.payload.size());
        if (size > 0xffffffffu) {
            setError(error,
                     QStringLiteral("a chunk of %1 bytes does not fit a 32-bit size").arg(size));
            return false;
        }
        total += 8 + size + (size & 1);
    }
    // Needed besides the check on each chunk, because several chunks that fit one by one can
    // exceed the 32-bit field together.
    if (total > 0xffffffffu) {
        setError(error, QStringLiteral("the result would be %1 bytes, more than a %2 file can "
                                       "declare")
                            .arg(total + 8)
                            .arg(layout.format == ChunkFormat::Wave ? u"RIFF" : u"FORM"));
        return false;
    }
    char header[12];
    std::memcpy(header, layout.format == ChunkFormat::Wave ? "RIFF" : "FORM", 4);
    putSize(layout.format, quint32(total), header + 4);
    std::memcpy(header + 8, layout.formType.constData(), 4);
    if (!writeAll(out, header, 12, error))
        return false;
    static const char zero = 0;
    for (const OutputChunk &c : chunks) {
        const bool copied = c.sourceIndex >= 0;
        const Chunk *from = copied ? &layout.chunks[c.sourceIndex] : nullptr;
        const QByteArray id = copied ? from->id : c.id.left(4);
        const std::uint64_t size = copied ? from->size : std::uint64_t(c.payload.size());
        char chunkHeader[8];
        std::memcpy(chunkHeader, id.constData(), 4);
        putSize(layout.format, quint32(size), chunkHeader + 4);
        if (!writeAll(out, chunkHeader, 8, error))
            return false;
        bool byKernel = false;
        // Only the payload is copied from the source. Header and pad byte are written anew, so an
        // odd chunk that lacked its pad byte in the source gets one here.
        if (copied ? !copyRange(source, from->payload(), size, out, error, &byKernel)
                   : !writeAll(out, c.payload.constData(), c.payload.size(), error))
            return false;
        // Only the audio chunk's result is passed on; how other chunks were copied says nothing
        // about the samples.
        if (copied && c.sourceIndex == audio && audioByKernel)
            *audioByKernel = byKernel;
        if ((size & 1) && !writeAll(out, &zero, 1, error))
            return false;
    }
    // Trailing bytes go last and are not part of the total, so they lie past the declared end as
    // they did in the source.
    return copyRange(source, layout.trailingOffset, layout.trailingSize, out, error);
}

// Finds the metadata blocks, the STREAMINFO values and the range of the audio frames. An ID3v2 tag
// in front is skipped and an ID3v1 tag at the end is left out of the audio range. The frames
// themselves are not parsed beyond the first sync code.
std::optional<FlacLayout> readFlacLayout(const media::ByteSource &source, QString *error) {
    FlacLayout layout;
    const std::uint64_t size = source.size();
    QByteArray head;
    if (!readBytes(source, 0, 10, &head)) {
        setError(error, QStringLiteral("the file is too short for FLAC"));
        return std::nullopt;
    }
    if (head.startsWith("ID3")) {
        // ID3v2 sizes use 7 bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257. With the 10-byte tag
        // header the stream starts at 267, or at 277 when flag 0x10 announces a footer.
        const auto b = [&](int i) { return std::uint64_t(quint8(head[i]) & 0x7f); };
        layout.start =
            10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9)) + ((quint8(head[5]) & 0x10) ? 10 : 0);
    }
    QByteArray magic;
    if (!readBytes(source, layout.start, 4, &magic) || magic != "fLaC") {
        setError(error, QStringLiteral("no \"fLaC\" marker at offset %1").arg(layout.start));
        return std::nullopt;
    }
    std::uint64_t at = layout.start + 4;
    for (bool last = false; !last;) {
        QByteArray blockHeader;
        if (layout.blocks.size() >= kMaxChunks || !readBytes(source, at, 4, &blockHeader)) {
            setError(error, QStringLiteral("the metadata block header at %1 is cut off").arg(at));
            return std::nullopt;
        }
        // The top bit marks the last metadata block and the other seven give the type, so the loop
        // runs until a block says it is the last.
        last = quint8(blockHeader[0]) & 0x80;
        FlacBlock block;
        block.type = quint8(blockHeader[0]) & 0x7f;
        block.offset = at;
        block.size = (std::uint64_t(quint8(blockHeader[1])) << 16) |
                     (std::uint64_t(quint8(blockHeader[2])) << 8) | quint8(blockHeader[3]);
        // Type 127 is invalid in FLAC because it could be mistaken for a frame's sync code. The
        // subtraction cannot wrap, as the 4 header bytes were just read.
        if (block.type == 127 || block.size > size - at - 4) {
            setError(error, QStringLiteral("the metadata block at %1 claims %2 bytes but only %3 "
                                           "remain")
                                .arg(at)
                                .arg(block.size)
                                .arg(size - at - 4));
            return std::nullopt;
        }
        layout.blocks.append(block);
        at += 4 + block.size;
    }
    // The loop ran at least once, so a first block exists. STREAMINFO has type 0 and always 34
    // bytes, and the fixed offsets below rely on that.
    if (layout.blocks.first().type != 0 || layout.blocks.first().size != 34) {
        setError(error, QStringLiteral("the first metadata block is no STREAMINFO"));
        return std::nullopt;
    }
    QByteArray info;
    if (!readBytes(source, layout.blocks.first().offset + 4, 34, &info))
        return std::nullopt;
    // Widens each byte to 64 bits, without which the shift by 32 for the sample count would be
    // undefined.
    const auto u = [&](int i) { return std::uint64_t(quint8(info[i])); };
    // The fields are packed across byte borders. Bytes 10 to 13 of 0A C4 42 F0 give the 20-bit
    // rate 0x0AC44, which is 44100; then 3 bits of 1 for 2 channels and 5 bits of 15 for 16 bits
    // per sample, as both are stored less one. The sample count takes the remaining 4 bits and the
    // next four bytes, 36 bits in all.
    layout.sampleRate = unsigned(u(10) << 12 | u(11) << 4 | u(12) >> 4);
    layout.channels = unsigned(((u(12) >> 1) & 7) + 1);
    layout.bitsPerSample = unsigned((((u(12) & 1) << 4) | (u(13) >> 4)) + 1);
    layout.totalSamples = (u(13) & 0xf) << 32 | u(14) << 24 | u(15) << 16 | u(16) << 8 | u(17);
    layout.audioOffset = at;
    layout.audioEnd = size;
    QByteArray tail;
    // An ID3v1 tag is 128 bytes at the very end. Counted as audio, it would change the bit rate
    // worked out from this range and any comparison of the frames.
    if (size >= at + 128 && readBytes(source, size - 128, 3, &tail) && tail == "TAG")
        layout.audioEnd = size - 128;
    QByteArray sync;
    // A frame starts with FF F8 or FF F9; the mask ignores the last bit, which tells fixed from
    // variable block sizes. A file with metadata but no frame is refused.
    if (layout.audioEnd <= layout.audioOffset || !readBytes(source, at, 2, &sync) ||
        quint8(sync[0]) != 0xff || (quint8(sync[1]) & 0xfe) != 0xf8) {
        setError(error, QStringLiteral("no audio frame follows the metadata blocks at %1").arg(at));
        return std::nullopt;
    }
    return layout;
}

// Walks the pages, follows the packets of each logical stream and digests the packets after the
// header packets, which hold the tags. Page headers stay out of the digest, so a single stream
// keeps its digest when new tags shift its packets to other pages. Packets of several streams are
// digested in the order the file interleaves them.
std::optional<OggLayout> readOggLayout(const media::ByteSource &source, QString *error) {
    struct Stream {
        int packet = 0;         // index of the packet in progress
        int headerPackets = -1; // unknown until the first packet is whole
        QByteArray first;       // the start of the first packet
    };
    QMap<quint32, Stream> streams;
    OggLayout layout;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const std::uint64_t size = source.size();
    std::uint64_t at = 0;
    while (at < size) {
        QByteArray header;
        // A page has 27 fixed bytes, starts with "OggS" and has version 0. The next page must
        // begin exactly where the last one ended, so stray bytes between pages are refused.
        if (size - at < 27 || !readBytes(source, at, 27, &header) || !header.startsWith("OggS") ||
            header[4] != 0) {
            setError(error, QStringLiteral("no Ogg page at offset %1").arg(at));
            return std::nullopt;
        }
        const quint32 serial = qFromLittleEndian<quint32>(header.constData() + 14);
        const int segments = quint8(header[26]);
        QByteArray lacing;
        if (!readBytes(source, at + 27, segments, &lacing)) {
            setError(error, QStringLiteral("the Ogg page at %1 is cut off").arg(at));
            return std::nullopt;
        }
        // The segment table gives the body's length: at most 255 entries of at most 255 bytes, so
        // no more than 65,025.
        std::uint64_t body = 0;
        for (char l : lacing)
            body += quint8(l);
        const std::uint64_t bodyAt = at + 27 + segments;
        if (body > size - bodyAt) {
            setError(error, QStringLiteral("the Ogg page at %1 claims %2 bytes but only %3 remain")
                                .arg(at)
                                .arg(body)
                                .arg(size - bodyAt));
            return std::nullopt;
        }
        QByteArray bytes;
        if (!readBytes(source, bodyAt, body, &bytes))
            return std::nullopt;
        // A serial number seen for the first time creates a fresh entry. The state outlives the
        // page because a packet may continue on a later page of its stream.
        Stream &stream = streams[serial];
        qsizetype offset = 0;
        for (char l : lacing) {
            const int length = quint8(l);
            const QByteArray segment = bytes.mid(offset, length);
            offset += length;
            // The first 64 bytes are enough, since the codec tests below look at no more than the
            // first 9.
            if (stream.packet == 0 && stream.first.size() < 64)
                stream.first.append(segment.left(64 - stream.first.size()));
            // Packets count from 0, so with 3 Vorbis header packets the digest begins at packet 3.
            // The first packet is never hashed here, because the number of headers is not known
            // until it ends.
            if (stream.headerPackets >= 0 && stream.packet >= stream.headerPackets) {
                hash.addData(segment);
                layout.audioBytes += std::uint64_t(length);
            }
            // A segment under 255 bytes ends a packet: 600 bytes are laced as 255, 255, 90, and
            // 510 bytes as 255, 255, 0. After a segment of exactly 255 the packet goes on, perhaps
            // on the next page.
            if (length < 255) {
                if (stream.packet == 0) {
                    const QByteArray &f = stream.first;
                    if (f.startsWith("\x01vorbis")) {
                        stream.headerPackets = 3;
                        // The first recognised stream names the codec for the whole file; later
                        // ones still get their own header count.
                        if (layout.codec.isEmpty())
                            layout.codec = "vorbis";
                    } else if (f.startsWith("OpusHead")) {
                        stream.headerPackets = 2;
                        if (layout.codec.isEmpty())
                            layout.codec = "opus";
                    } else if (f.startsWith("Speex   ")) {
                        stream.headerPackets = 2;
                        if (layout.codec.isEmpty())
                            layout.codec = "speex";
                    } else if (f.startsWith("\x7f"
                                            "FLAC") &&
                               f.size() >= 9) {
                        // The 16-bit field at offset 7 counts the header packets after this one,
                        // so a value of 2 makes 3 in all.
                        stream.headerPackets = 1 + qFromBigEndian<quint16>(f.constData() + 7);
                        if (layout.codec.isEmpty())
                            layout.codec = "flac";
                    } else {
                        stream.headerPackets = 0; // a stream whose tags we never write
                        // The segments of this packet passed before the stream was known to have
                        // no headers, so its kept start is added now. These bytes are not counted
                        // in audioBytes.
                        hash.addData(f);
                    }
                }
                ++stream.packet;
            }
        }
        ++layout.pages;
        at = bodyAt + body;
    }
    // Only an empty file gets here, since any other without a valid page has failed in the loop.
    if (layout.pages == 0) {
        setError(error, QStringLiteral("the file holds no Ogg page"));
        return std::nullopt;
    }
    layout.audioDigest = hash.result();
    return layout;
}

namespace {

// 75B22630-668E-11CF-A6D9-00AA0062CE6C and BE7ACFCB-97A9-42E8-9C71-999491E3AFAC, in the
// file's byte order (the first three fields little-endian).
const char kAsfHeader[] = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
const char kAsfXmp[] = "\xCB\xCF\x7A\xBE\xA9\x97\xE8\x42\x9C\x71\x99\x94\x91\xE3\xAF\xAC";
constexpr int kMaxAsfObjects = 10000;

} // namespace

bool AsfObject::isXmp() const {
    return guid == QByteArray(kAsfXmp, 16);
}

// Lists the top-level objects only and does not look inside the header object. Each starts with a
// 16-byte id and an 8-byte size that includes these 24 bytes, and together they must cover the
// file exactly.
std::optional<QList<AsfObject>> readAsfObjects(const media::ByteSource &source, QString *error) {
    QList<AsfObject> objects;
    const std::uint64_t size = source.size();
    std::uint64_t at = 0;
    while (at < size) {
        QByteArray header;
        if (size - at < 24 || !readBytes(source, at, 24, &header)) {
            setError(error, QStringLiteral("a truncated ASF object header at offset %1").arg(at));
            return std::nullopt;
        }
        AsfObject object;
        object.guid = header.left(16);
        object.offset = at;
        object.size = qFromLittleEndian<quint64>(header.constData() + 16);
        if (objects.isEmpty() && object.guid != QByteArray(kAsfHeader, 16)) {
            setError(error, QStringLiteral("the file does not start with an ASF header object"));
            return std::nullopt;
        }
        // A size below 24 could not even cover the object's own header, and a size of 0 would keep
        // the walk at the same offset.
        if (object.size < 24 || object.size > size - at) {
            setError(error, QStringLiteral("the ASF object at offset %1 claims %2 bytes but only "
                                           "%3 remain")
                                .arg(at)
                                .arg(object.size)
                                .arg(size - at));
            return std::nullopt;
        }
        if (objects.size() >= kMaxAsfObjects) {
            setError(error, QStringLiteral("the file has too many ASF objects"));
            return std::nullopt;
        }
        objects.append(object);
        at += object.size;
    }
    if (objects.isEmpty()) {
        setError(error, QStringLiteral("the file is empty"));
        return std::nullopt;
    }
    return objects;
}

bool dropAsfXmp(const QString &path, QString *error) {
    // The inner block ends the source's lifetime, so the file is no longer open for reading when
    // it is opened again for writing.
    std::optional<QList<AsfObject>> objects;
    {
        const auto source = media::FileByteSource::open(path, error);
        if (!source)
            return false;
        objects = readAsfObjects(*source, error);
        if (!objects)
            return false;
    }
    // Without an XMP object the file is neither opened for writing nor touched, and the call
    // succeeds.
    if (std::none_of(objects->begin(), objects->end(),
                     [](const AsfObject &o) { return o.isXmp(); }))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    // Each kept object moves down to the end of the one before; the copy goes forward, so a
    // piece is read before anything is written over it.
    std::uint64_t to = 0;
    QByteArray buffer;
    for (const AsfObject &object : *objects) {
        if (object.isXmp())
            continue;
        // Objects ahead of the first dropped one are already in place and are not rewritten. With
        // objects at 0 to 1000, XMP to 1500 and data to 9000, only the data moves, to 1000, and
        // the file is then cut to 8500 bytes.
        if (to != object.offset) {
            for (std::uint64_t done = 0; done < object.size;) {
                const qint64 piece = qint64(std::min(object.size - done, kCopyBlock));
                // Reading and writing share one file position, so each needs its own seek. A read
                // or write that falls short counts as a failure.
                if (!file.seek(qint64(object.offset + done)) ||
                    (buffer = file.read(piece)).size() != piece || !file.seek(qint64(to + done)) ||
                    file.write(buffer) != piece) {
                    setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
                    return false;
                }
                done += std::uint64_t(piece);
            }
        }
        to += object.size;
    }
    // The cut comes last, once everything kept has moved down; the tail still holds the old copy
    // of the moved bytes until then.
    if (!file.resize(qint64(to)) || !file.flush()) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// A failed read counts as a difference, so true means that every byte was read and matched. Two
// ranges of length 0 are equal.
bool sameBytes(const media::ByteSource &a, std::uint64_t aOffset, const media::ByteSource &b,
               std::uint64_t bOffset, std::uint64_t length) {
    QByteArray left, right;
    while (length > 0) {
        const std::uint64_t piece = std::min(length, kCopyBlock);
        if (!readBytes(a, aOffset, piece, &left) || !readBytes(b, bOffset, piece, &right) ||
            left != right)
            return false;
        aOffset += piece;
        bOffset += piece;
        length -= piece;
    }
    return true;
}

// Gives the SHA-1 of a range, or an empty array when a read fails. Callers have to test for empty
// before comparing, as two failed digests would be equal; a range of length 0 still gives a full
// 20-byte digest.
QByteArray digestOf(const media::ByteSource &source, std::uint64_t offset, std::uint64_t length) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray buffer;
    while (length > 0) {
        const std::uint64_t piece = std::min(length, kCopyBlock);
        if (!readBytes(source, offset, piece, &buffer))
            return {};
        hash.addData(buffer);
        offset += piece;
        length -= piece;
    }
    return hash.result();
}

} // namespace audio::layout
