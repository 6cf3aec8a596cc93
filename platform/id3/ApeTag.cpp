/*
 * Reads text items out of an APE tag block and rewrites or removes them. Both public functions
 * start with parse(), which accepts a block only if its sizes, item count and bytes agree exactly.
 * A rewrite changes the parsed items, joins their stored bytes and wraps them in a newly built
 * footer, plus a header if there was one. Nothing is kept between calls, and the input block is
 * not modified.
 */
#include "platform/id3/ApeTag.h"

#include <QtEndian>

// APE tags: wiki.hydrogenaud.io "APE_Tags_Header", "APE_Tag_Item", "APE_Item_Value". The footer
// (and the header, in APEv2 when flag bit 31 says so) is 32 bytes: "APETAGEX", version, the size
// of items and footer, the item count, flags, 8 reserved bytes. An item is its value's size, its
// flags, its key (ASCII, NUL-terminated) and its value.
namespace id3 {
namespace {

constexpr int kFooterSize = 32;
constexpr quint32 kHasHeader = 0x80000000u;
constexpr quint32 kIsHeader = 0x20000000u;
constexpr quint32 kBinaryOrLink = 0x6; // item value type: 0 text, 1 binary, 2 link

// `bytes` is what gets written back, so a change to `value` must rebuild `bytes` too or it is
// lost.
struct Item {
    QByteArray bytes; // the whole item as stored
    QString key;
    quint32 flags = 0;
    QByteArray value;
};

struct Block {
    quint32 version = 0;
    quint32 flags = 0;
    bool header = false;
    QList<Item> items;
};

std::optional<Block> parse(const QByteArray &block) {
    if (block.size() < kFooterSize)
        return std::nullopt;
    const char *footer = block.constData() + block.size() - kFooterSize;
    if (QByteArray(footer, 8) != "APETAGEX")
        return std::nullopt;
    Block out;
    out.version = qFromLittleEndian<quint32>(footer + 8);
    const qint64 size = qFromLittleEndian<quint32>(footer + 12);
    const quint32 count = qFromLittleEndian<quint32>(footer + 16);
    out.flags = qFromLittleEndian<quint32>(footer + 20);
    out.header = out.flags & kHasHeader;
    // The size field covers items and footer but not the header. With 40 bytes of items it says
    // 72, and a block with a header is then 104 bytes: 104 - 72 - 32 = 0. Anything else means
    // stray or absent bytes.
    const qint64 start = block.size() - size - (out.header ? kFooterSize : 0);
    if (size < kFooterSize || start != 0)
        return std::nullopt;
    qsizetype pos = out.header ? kFooterSize : 0;
    const qsizetype end = block.size() - kFooterSize;
    for (quint32 i = 0; i < count; ++i) {
        if (end - pos < 9)
            return std::nullopt;
        const qint64 valueSize = qFromLittleEndian<quint32>(block.constData() + pos);
        Item item;
        item.flags = qFromLittleEndian<quint32>(block.constData() + pos + 4);
        const qsizetype nul = block.indexOf('\0', pos + 8);
        if (nul < 0 || nul >= end || valueSize > end - nul - 1)
            return std::nullopt;
        item.key = QString::fromLatin1(block.mid(pos + 8, nul - pos - 8));
        item.value = block.mid(nul + 1, valueSize);
        const qsizetype next = nul + 1 + valueSize;
        item.bytes = block.mid(pos, next - pos);
        out.items.append(item);
        pos = next;
    }
    // The items must fill the space up to the footer exactly; a count that is too low would
    // otherwise drop items on a rewrite.
    if (pos != end)
        return std::nullopt;
    return out;
}

// Header and footer hold the same fields and differ in the one flag bit that marks a header. The
// count comes from the list, so removals are reflected.
QByteArray frame32(const Block &block, qint64 itemsSize, bool header) {
    QByteArray out("APETAGEX");
    char field[4];
    const auto add = [&](quint32 v) {
        qToLittleEndian(v, field);
        out.append(field, 4);
    };
    add(block.version);
    add(static_cast<quint32>(itemsSize + kFooterSize));
    add(static_cast<quint32>(block.items.size()));
    add(header ? (block.flags | kIsHeader) : (block.flags & ~kIsHeader));
    out += QByteArray(8, '\0');
    return out;
}

} // namespace

std::optional<QString> apeItemText(const QByteArray &block, const QString &key) {
    const std::optional<Block> parsed = parse(block);
    if (!parsed)
        return std::nullopt;
    for (const Item &item : parsed->items)
        if (item.key.compare(key, Qt::CaseInsensitive) == 0 && !(item.flags & kBinaryOrLink))
            return QString::fromUtf8(item.value);
    return std::nullopt;
}

std::optional<QByteArray> apeWithItems(const QByteArray &block,
                                       const QList<std::pair<QString, QString>> &items) {
    std::optional<Block> parsed = parse(block);
    if (!parsed)
        return std::nullopt;
    bool changed = false;
    for (const auto &[key, text] : items) {
        // A key may match more than one item, and each match is changed. A removal leaves `i` in
        // place because the next item moves into that slot.
        for (qsizetype i = 0; i < parsed->items.size();) {
            Item &item = parsed->items[i];
            if (item.key.compare(key, Qt::CaseInsensitive) != 0 || (item.flags & kBinaryOrLink)) {
                ++i;
                continue;
            }
            changed = true;
            if (text.isEmpty()) {
                parsed->items.removeAt(i);
                continue;
            }
            // APEv1 text is ASCII by its definition; UTF-8 is what readers take in both.
            item.value = text.toUtf8();
            char field[4];
            qToLittleEndian(static_cast<quint32>(item.value.size()), field);
            // The four flag bytes are carried over from the old item; only the size and the value
            // are new.
            item.bytes = QByteArray(field, 4) + item.bytes.mid(4, 4) + item.key.toLatin1() +
                         QByteArray(1, '\0') + item.value;
            ++i;
        }
    }
    // With no match the caller gets the block back byte for byte, not one with a rebuilt header
    // and footer.
    if (!changed)
        return block;
    QByteArray body;
    for (const Item &item : parsed->items)
        body += item.bytes;
    QByteArray out;
    if (parsed->header)
        out += frame32(*parsed, body.size(), true);
    return out + body + frame32(*parsed, body.size(), false);
}

} // namespace id3
