#pragma once

// Writing ISO base media boxes the movenc way: open a box with a placeholder size, write its
// fields, close it and patch the size in. A box past 4 GiB gets the 64-bit size form.

#include "platform/media/BoxReader.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace media {

class BoxWriter {
public:
    void u8(std::uint8_t v) { out_.append(char(v)); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    void fourcc(std::uint32_t type) { u32(type); }
    void bytes(QByteArrayView b) { out_.append(b.data(), b.size()); }
    void fullBoxHeader(std::uint8_t version, std::uint32_t flags) {
        u32((std::uint32_t(version) << 24) | (flags & 0xffffff));
    }

    // Starts a box; every begin has its end.
    void begin(std::uint32_t type);
    void end();

    // A whole box from a type and its payload.
    void box(std::uint32_t type, QByteArrayView payload);
    // A box tree (containers rebuilt from their children).
    void node(const BoxNode &node);

    // False when a box grew past what a 32-bit size holds.
    bool ok() const { return !overflow_; }
    const QByteArray &data() const { return out_; }
    QByteArray take() { return std::move(out_); }

private:
    QByteArray out_;
    std::vector<qsizetype> open_;
    bool overflow_ = false;
};

// The bytes of a whole box tree.
QByteArray serializeBox(const BoxNode &node);
// The size a box tree takes when written.
std::uint64_t serializedSize(const BoxNode &node);

} // namespace media
