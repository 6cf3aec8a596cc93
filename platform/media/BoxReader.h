#pragma once

// Reading ISO base media boxes (ISO/IEC 14496-12, QuickTime File Format "atoms"). Every size is
// checked against what remains of its parent and of the file; nesting is bounded; a box that does
// not fit fails the whole read with a message naming the box and its offset.

#include "platform/media/ByteSource.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace media {

constexpr std::uint32_t fourcc(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) |
           (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}
// "moov", or "%A9nam" style for bytes that are not printable.
QString fourccText(std::uint32_t type);
QByteArray fourccBytes(std::uint32_t type);

// Deepest nesting the readers follow (moov/udta/meta/ilst/item/data is six).
inline constexpr int kMaxBoxDepth = 12;
// Largest movie box read into memory (an hour of 4K video needs a few tens of MB).
inline constexpr std::uint64_t kMaxMovieBoxSize = 512ull << 20;

struct BoxHeader {
    std::uint32_t type = 0;
    std::uint64_t offset = 0;     // of the box's first byte
    std::uint32_t headerSize = 8; // 8, or 16 with a 64-bit size
    std::uint64_t size = 0;       // whole box, header included
    bool extendsToEnd = false;    // size field 0: the box runs to the end of its parent
    std::uint64_t payloadOffset() const { return offset + headerSize; }
    std::uint64_t payloadSize() const { return size - headerSize; }
    std::uint64_t end() const { return offset + size; }
};

// Reads the header of the box at `offset` in a region that ends at `limit`.
bool readBoxHeader(const ByteSource &source, std::uint64_t offset, std::uint64_t limit,
                   BoxHeader *header, QString *error);
// The top-level boxes of a source, in file order.
bool readTopLevelBoxes(const ByteSource &source, std::vector<BoxHeader> *boxes, QString *error);

// Checked big-endian reads from a buffer. A read past the end sets `failed` and returns 0; the
// caller tests `ok()` once after a group of reads.
class BytesReader {
public:
    explicit BytesReader(QByteArrayView bytes) : bytes_(bytes) {}
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    QByteArrayView take(qsizetype length);
    QByteArrayView rest();
    // Text up to a NUL (consumed) or the end.
    QByteArrayView cString();
    void skip(qsizetype length) { take(length); }
    qsizetype remaining() const { return bytes_.size() - position_; }
    qsizetype position() const { return position_; }
    bool ok() const { return !failed_; }
    bool atEnd() const { return position_ >= bytes_.size(); }

private:
    QByteArrayView bytes_;
    qsizetype position_ = 0;
    bool failed_ = false;
};

// A box inside a buffer: its type and payload (a view into the buffer).
struct ChildBox {
    std::uint32_t type = 0;
    qsizetype offset = 0; // of the header, in the parent buffer
    qsizetype headerSize = 8;
    QByteArrayView payload;
};
// Splits a buffer into the boxes it holds; false with `error` when one does not fit.
bool readChildBoxes(QByteArrayView buffer, std::vector<ChildBox> *children, QString *error);

// A box tree for rewriting the movie box: containers hold children, every other box keeps its
// payload bytes as they are.
struct BoxNode {
    std::uint32_t type = 0;
    bool container = false;
    QByteArray payload;            // leaves
    std::vector<BoxNode> children; // containers

    BoxNode *child(std::uint32_t childType);
    const BoxNode *child(std::uint32_t childType) const;
};
// Parses `payload` as the children of a container of type `type`; the containers among them are
// those of `isContainer`.
bool parseBoxTree(std::uint32_t type, QByteArrayView payload, bool (*isContainer)(std::uint32_t),
                  int depth, BoxNode *node, QString *error);

} // namespace media
