/*
 * Reads the size-and-type boxes of ISO media in two settings: readBoxHeader and readTopLevelBoxes
 * fetch just the headers from a ByteSource, while readChildBoxes and parseBoxTree split a payload
 * already in memory. Both settings hold a box to the room its surroundings leave, so an accepted
 * box never reaches past its parent or the source. BytesReader is the big-endian cursor for
 * in-memory data; its failure is sticky, so several reads can be made before one check.
 */
#include "platform/media/BoxReader.h"

#include <cstring>

namespace media {

// Escapes unprintable bytes as a percent sign and two hex digits, so A9 6E 61 6D becomes "%A9nam".
// The percent sign itself becomes "%25", which keeps the texts of different types distinct.
QString fourccText(std::uint32_t type) {
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = char((type >> shift) & 0xff);
        if (c >= 0x20 && c < 0x7f && c != '%')
            text.append(QLatin1Char(c));
        else
            text.append(QStringLiteral("%%1")
                            .arg(uint(std::uint8_t(c)), 2, 16, QLatin1Char('0'))
                            .toUpper());
    }
    return text;
}

QByteArray fourccBytes(std::uint32_t type) {
    const char bytes[4] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
    return QByteArray(bytes, 4);
}

// Writes `header` only on success, and the box then lies wholly between `offset` and `limit`. A
// limit beyond the source is cut to the source's size.
bool readBoxHeader(const ByteSource &source, std::uint64_t offset, std::uint64_t limit,
                   BoxHeader *header, QString *error) {
    auto fail = [&](const QString &what) {
        if (error)
            *error = what;
        return false;
    };
    if (limit > source.size())
        limit = source.size();
    // Testing offset > limit first keeps the unsigned subtraction from wrapping round to a huge
    // number.
    if (offset > limit || limit - offset < 8)
        return fail(QStringLiteral("truncated box header at offset %1").arg(offset));
    unsigned char bytes[16];
    if (!source.readAt(offset, reinterpret_cast<char *>(bytes), 8))
        return fail(QStringLiteral("cannot read the box header at offset %1").arg(offset));
    BoxHeader h;
    h.offset = offset;
    h.type = (std::uint32_t(bytes[4]) << 24) | (std::uint32_t(bytes[5]) << 16) |
             (std::uint32_t(bytes[6]) << 8) | bytes[7];
    const std::uint64_t size32 = (std::uint64_t(bytes[0]) << 24) | (std::uint64_t(bytes[1]) << 16) |
                                 (std::uint64_t(bytes[2]) << 8) | bytes[3];
    const std::uint64_t room = limit - offset;
    // A 32-bit size of 1 means the real size follows the type as 64 bits. Sizes count the header,
    // hence the minimum of 16 here and 8 for the short form.
    if (size32 == 1) {
        if (room < 16 || !source.readAt(offset + 8, reinterpret_cast<char *>(bytes + 8), 8))
            return fail(QStringLiteral("truncated 64-bit size of box '%1' at offset %2")
                            .arg(fourccText(h.type), QString::number(offset)));
        std::uint64_t size64 = 0;
        for (int i = 8; i < 16; ++i)
            size64 = (size64 << 8) | bytes[i];
        h.headerSize = 16;
        h.size = size64;
        if (size64 < 16)
            return fail(
                QStringLiteral("box '%1' at offset %2 has an impossible size %3")
                    .arg(fourccText(h.type), QString::number(offset), QString::number(size64)));
    } else if (size32 == 0) {
        h.size = room;
        h.extendsToEnd = true;
    } else {
        h.size = size32;
        if (size32 < 8)
            return fail(
                QStringLiteral("box '%1' at offset %2 has an impossible size %3")
                    .arg(fourccText(h.type), QString::number(offset), QString::number(size32)));
    }
    // Compares with the room left instead of adding size to offset, because a 64-bit size from the
    // file could overflow that sum.
    if (h.size > room)
        return fail(QStringLiteral("box '%1' at offset %2 claims %3 bytes but only %4 remain")
                        .arg(fourccText(h.type), QString::number(offset), QString::number(h.size),
                             QString::number(room)));
    *header = h;
    return true;
}

// On failure the boxes read before the bad one stay in `boxes`. Fewer than eight stray bytes at
// the end of the source also count as a failure.
bool readTopLevelBoxes(const ByteSource &source, std::vector<BoxHeader> *boxes, QString *error) {
    boxes->clear();
    std::uint64_t offset = 0;
    const std::uint64_t end = source.size();
    while (offset < end) {
        BoxHeader header;
        if (!readBoxHeader(source, offset, end, &header, error))
            return false;
        boxes->push_back(header);
        offset = header.end(); // size >= 8, so this always moves forward
    }
    return true;
}

// Returns 0 when no byte is left, which looks like a stored 0; the failure flag tells them apart.
std::uint8_t BytesReader::u8() {
    const QByteArrayView b = take(1);
    return b.isEmpty() ? 0 : std::uint8_t(b[0]);
}

std::uint16_t BytesReader::u16() {
    const QByteArrayView b = take(2);
    return b.size() < 2 ? 0 : std::uint16_t((std::uint8_t(b[0]) << 8) | std::uint8_t(b[1]));
}

std::uint32_t BytesReader::u32() {
    const QByteArrayView b = take(4);
    if (b.size() < 4)
        return 0;
    return (std::uint32_t(std::uint8_t(b[0])) << 24) | (std::uint32_t(std::uint8_t(b[1])) << 16) |
           (std::uint32_t(std::uint8_t(b[2])) << 8) | std::uint32_t(std::uint8_t(b[3]));
}

// Two statements fix the order, high half first. With four to seven bytes left the result is the
// high half over a zero low half, with the reader marked as failed.
std::uint64_t BytesReader::u64() {
    const std::uint64_t high = u32();
    return (high << 32) | u32();
}

// A request that does not fit consumes everything and marks the reader as failed, so later reads
// fail too, even of length 0. The result is a view into the reader's bytes, not a copy.
QByteArrayView BytesReader::take(qsizetype length) {
    if (failed_ || length < 0 || length > remaining()) {
        failed_ = true;
        position_ = bytes_.size();
        return {};
    }
    const QByteArrayView part = bytes_.sliced(position_, length);
    position_ += length;
    return part;
}

QByteArrayView BytesReader::rest() {
    return take(remaining());
}

QByteArrayView BytesReader::cString() {
    if (failed_)
        return {};
    const QByteArrayView all = bytes_.sliced(position_);
    const qsizetype nul = all.indexOf('\0');
    // A missing terminator is not a failure: the remaining bytes are the string. When there is a
    // NUL it is consumed but not returned.
    if (nul < 0) {
        position_ = bytes_.size();
        return all;
    }
    position_ += nul + 1;
    return all.first(nul);
}

// Offsets are relative to `buffer`, and payloads are views into it, so the buffer must outlive
// `children`.
bool readChildBoxes(QByteArrayView buffer, std::vector<ChildBox> *children, QString *error) {
    children->clear();
    qsizetype offset = 0;
    while (offset < buffer.size()) {
        const qsizetype room = buffer.size() - offset;
        // Some writers end a list with a 32-bit zero (QuickTime user data does); accept it.
        if (room >= 4 && room < 8) {
            // Any other tail of four to seven bytes falls through and fails as a truncated header,
            // as do one to three bytes.
            if (std::memcmp(buffer.data() + offset, "\0\0\0\0", 4) == 0)
                break;
        }
        BytesReader r(buffer.sliced(offset));
        const std::uint64_t size32 = r.u32();
        const std::uint32_t type = r.u32();
        if (!r.ok()) {
            if (error)
                *error =
                    QStringLiteral("truncated box header at offset %1 of its parent").arg(offset);
            return false;
        }
        std::uint64_t size = size32;
        qsizetype headerSize = 8;
        if (size32 == 1) {
            size = r.u64();
            headerSize = 16;
            if (!r.ok() || size < 16) {
                if (error)
                    *error = QStringLiteral("bad 64-bit size of box '%1'").arg(fourccText(type));
                return false;
            }
        } else if (size32 == 0) {
            size = std::uint64_t(room);
        } else if (size32 < 8) {
            if (error)
                *error = QStringLiteral("box '%1' has an impossible size %2")
                             .arg(fourccText(type), QString::number(size32));
            return false;
        }
        // This check must come before the casts to qsizetype: a size no larger than room fits that
        // type. The branches above have ensured that it also covers the header, so the payload
        // length cannot be negative. A box of size 20 at offset 8 has 12 payload bytes from offset
        // 16, and the next box starts at 28.
        if (size > std::uint64_t(room)) {
            if (error)
                *error = QStringLiteral("box '%1' claims %2 bytes but its parent has %3 left")
                             .arg(fourccText(type), QString::number(size), QString::number(room));
            return false;
        }
        ChildBox child;
        child.type = type;
        child.offset = offset;
        child.headerSize = headerSize;
        child.payload = buffer.sliced(offset + headerSize, qsizetype(size) - headerSize);
        children->push_back(child);
        offset += qsizetype(size);
    }
    return true;
}

// Finds the first match among direct children; to see repeated boxes, walk `children`. The pointer
// is into that vector and does not survive its reallocation.
BoxNode *BoxNode::child(std::uint32_t childType) {
    for (BoxNode &c : children) {
        if (c.type == childType)
            return &c;
    }
    return nullptr;
}

const BoxNode *BoxNode::child(std::uint32_t childType) const {
    return const_cast<BoxNode *>(this)->child(childType);
}

// Treats `type` itself as a container without asking isContainer, which decides only for the
// children. The depth limit bounds the recursion, since the nesting comes from the file. After a
// failure `node` may be partly filled.
bool parseBoxTree(std::uint32_t type, QByteArrayView payload, bool (*isContainer)(std::uint32_t),
                  int depth, BoxNode *node, QString *error) {
    if (depth > kMaxBoxDepth) {
        if (error)
            *error = QStringLiteral("boxes nested deeper than %1 levels").arg(kMaxBoxDepth);
        return false;
    }
    node->type = type;
    node->container = true;
    std::vector<ChildBox> children;
    if (!readChildBoxes(payload, &children, error)) {
        // Only the level whose list is malformed adds its name; the outer calls pass the message
        // on unchanged.
        if (error)
            *error = QStringLiteral("in '%1': %2").arg(fourccText(type), *error);
        return false;
    }
    node->children.reserve(children.size());
    for (const ChildBox &c : children) {
        BoxNode childNode;
        if (isContainer(c.type)) {
            if (!parseBoxTree(c.type, c.payload, isContainer, depth + 1, &childNode, error))
                return false;
        } else {
            childNode.type = c.type;
            // Leaves get their own copy, so the finished tree does not depend on the buffer behind
            // `payload`.
            childNode.payload = c.payload.toByteArray();
        }
        node->children.push_back(std::move(childNode));
    }
    return true;
}

} // namespace media
