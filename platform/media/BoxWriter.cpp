/*
 * Builds big-endian boxes in one growing buffer. begin() notes where a box starts and writes a
 * zero size, the fields or nested boxes follow, and end() closes the innermost open box and
 * patches its size, so an inner box has to be closed before its parent.
 */
#include "platform/media/BoxWriter.h"

namespace media {

void BoxWriter::u16(std::uint16_t v) {
    u8(std::uint8_t(v >> 8));
    u8(std::uint8_t(v));
}

void BoxWriter::u32(std::uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out_.append(b, 4);
}

void BoxWriter::u64(std::uint64_t v) {
    u32(std::uint32_t(v >> 32));
    u32(std::uint32_t(v));
}

void BoxWriter::begin(std::uint32_t type) {
    // A position is kept, not a pointer, because later appends may move the buffer.
    open_.push_back(out_.size());
    u32(0); // size, patched by end()
    fourcc(type);
}

void BoxWriter::end() {
    const qsizetype start = open_.back();
    open_.pop_back();
    const std::uint64_t size = std::uint64_t(out_.size() - start);
    if (size > 0xffffffffull) {
        // Boxes built in memory never need the 64-bit form; refuse rather than write a size
        // that wraps.
        overflow_ = true;
        return;
    }
    // A box at 20 in a buffer of 300 bytes has size 280 and gets 00 00 01 18.
    char *p = out_.data() + start;
    p[0] = char(size >> 24);
    p[1] = char(size >> 16);
    p[2] = char(size >> 8);
    p[3] = char(size);
}

void BoxWriter::box(std::uint32_t type, QByteArrayView payload) {
    begin(type);
    bytes(payload);
    end();
}

void BoxWriter::node(const BoxNode &n) {
    if (!n.container) {
        box(n.type, n.payload);
        return;
    }
    begin(n.type);
    for (const BoxNode &c : n.children)
        node(c);
    end();
}

QByteArray serializeBox(const BoxNode &node) {
    BoxWriter w;
    w.node(node);
    return w.take();
}

// Adds 8 header bytes per box without serializing: a container with one 10-byte leaf gives 8 + 18
// = 26.
std::uint64_t serializedSize(const BoxNode &node) {
    if (!node.container)
        return 8 + std::uint64_t(node.payload.size());
    std::uint64_t size = 8;
    for (const BoxNode &c : node.children)
        size += serializedSize(c);
    return size;
}

} // namespace media
