/*
 * Finds and swaps single metadata chunks of a PNG held in memory. The readers and editors have
 * chunksOf walk the bytes into a list of ranges, then pick a chunk by type or keyword. An edit
 * joins the bytes before that chunk, its replacement and the bytes after it into a new array,
 * leaving the input as it was. A walk that does not reach IEND gives no list, so a truncated file
 * is refused rather than partly edited.
 */
#include "platform/image/PngChunks.h"

#include <array>
#include <cstdint>
#include <vector>

// A PNG is its 8-byte signature and chunks of a 4-byte big-endian length, a 4-byte type, the
// data and a CRC-32 of type and data.
namespace image::detail {
namespace {

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);
// The explicit length, 17 letters and the NUL, makes the terminator part of the match, so a longer
// keyword with the same beginning does not count.
const QByteArray kXmpKeyword("XML:com.adobe.xmp\0", 18);

std::uint32_t crc32(const QByteArray &bytes) {
    // Built on the first call and then reused: entry n is the remainder of the single byte n.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes)
        c = table[(c ^ std::uint8_t(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray be32(std::uint32_t v) {
    QByteArray b(4, '\0');
    // The lowest byte goes last: 258 becomes 00 00 01 02.
    for (int i = 0; i < 4; ++i)
        b[3 - i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

struct Chunk {
    qsizetype start = 0; // its length field
    qsizetype end = 0;   // one past its CRC
    QByteArray type;
    qsizetype data = 0;
    qsizetype size = 0;
};

std::optional<std::vector<Chunk>> chunksOf(const QByteArray &png) {
    if (!isPng(png))
        return std::nullopt;
    std::vector<Chunk> chunks;
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        // The cast through an unsigned byte keeps values from 0x80 up from being sign-extended
        // into the higher bytes.
        const auto byte = [&](qsizetype i) { return std::uint32_t(std::uint8_t(png[i])); };
        const std::uint32_t length =
            byte(pos) << 24 | byte(pos + 1) << 16 | byte(pos + 2) << 8 | byte(pos + 3);
        // 12 bytes are length, type and CRC; with 20 bytes left, the data may take at most 8.
        if (length > std::uint32_t(png.size() - pos - 12))
            return std::nullopt;
        // A chunk at 8 with length 13 has its data at 16 and ends at 33.
        Chunk c{pos, pos + 12 + qsizetype(length), png.mid(pos + 4, 4), pos + 8, qsizetype(length)};
        chunks.push_back(c);
        pos = c.end;
        if (c.type == "IEND")
            return chunks;
    }
    return std::nullopt;
}

QByteArray chunk(const QByteArray &type, const QByteArray &data) {
    return be32(std::uint32_t(data.size())) + type + data + be32(crc32(type + data));
}

bool isXmpChunk(const QByteArray &png, const Chunk &c) {
    return c.type == "iTXt" && png.mid(c.data, kXmpKeyword.size()) == kXmpKeyword;
}

} // namespace

bool isPng(const QByteArray &bytes) {
    return bytes.startsWith(kSignature);
}

std::optional<QByteArray> pngExif(const QByteArray &png) {
    const auto chunks = chunksOf(png);
    if (!chunks)
        return std::nullopt;
    for (const Chunk &c : *chunks)
        if (c.type == "eXIf")
            return png.mid(c.data, c.size);
    return std::nullopt;
}

std::optional<QByteArray> replacePngExif(const QByteArray &png, const QByteArray &tiff) {
    const auto chunks = chunksOf(png);
    if (!chunks)
        return std::nullopt;
    // Only the first eXIf chunk is replaced; bytes after IEND stay too, as part of the tail.
    for (const Chunk &c : *chunks)
        if (c.type == "eXIf")
            return png.left(c.start) + chunk("eXIf", tiff) + png.mid(c.end);
    return std::nullopt;
}

bool pngHasXmp(const QByteArray &png) {
    const auto chunks = chunksOf(png);
    if (!chunks)
        return false;
    for (const Chunk &c : *chunks)
        if (isXmpChunk(png, c))
            return true;
    return false;
}

std::optional<QByteArray> replacePngXmp(const QByteArray &png, const QByteArray &packet) {
    const auto chunks = chunksOf(png);
    if (!chunks)
        return std::nullopt;
    for (const Chunk &c : *chunks) {
        if (!isXmpChunk(png, c))
            continue;
        // keyword, compression flag and method (none), empty language and translated keyword
        const QByteArray data = kXmpKeyword + QByteArray("\0\0\0\0", 4) + packet;
        return png.left(c.start) + (packet.isEmpty() ? QByteArray() : chunk("iTXt", data)) +
               png.mid(c.end);
    }
    // With no XMP chunk there is nothing to remove, so this counts as success.
    if (packet.isEmpty())
        return png;
    return std::nullopt;
}

std::optional<QByteArray> takePngTextChunks(const QByteArray &png, const QByteArray &written,
                                            const QByteArray &keyword) {
    const auto from = chunksOf(png), into = chunksOf(written);
    if (!from || !into)
        return std::nullopt;
    const QByteArray key = keyword + '\0';
    const auto isText = [&key](const QByteArray &bytes, const Chunk &c) {
        return (c.type == "tEXt" || c.type == "zTXt" || c.type == "iTXt") &&
               bytes.mid(c.data, key.size()) == key;
    };
    QByteArray taken;
    // Copied whole, with their own length and CRC, in file order. When there are none, the
    // keyword's chunks just vanish from the result.
    for (const Chunk &c : *into)
        if (isText(written, c))
            taken += written.mid(c.start, c.end - c.start);
    QByteArray out = png.left(8);
    bool placed = false;
    for (const Chunk &c : *from) {
        const bool text = isText(png, c);
        // Whichever comes first decides the place: IHDR, IDAT, matching tEXt, IEND becomes IHDR,
        // the taken chunks, IDAT, IEND.
        if (!placed && (text || c.type == "IDAT")) {
            out += taken;
            placed = true;
        }
        if (!text)
            out += png.mid(c.start, c.end - c.start);
    }
    // A returned list ends with IEND, so back() exists and this adds whatever follows it.
    return out + png.mid(from->back().end);
}

} // namespace image::detail
