/*
 * Translates between the metadata boxes of a movie and a flat list of items, each with a key
 * space, key and value. Reading starts at readMovieMetadata, which hands udta and meta payloads to
 * a reader chosen by box type and, for meta, by the handler inside. Writing goes the other way in
 * buildMetadataBoxes: it resolves common keys, groups items by key, encodes each group and returns
 * finished boxes without placing them in a file. Both directions must agree on box layouts and key
 * forms. The ISO 6709 functions at the end convert locations to and from text.
 */
#include "platform/media/MetadataBoxes.h"

#include "platform/media/BoxWriter.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/FileTypes.h"
#include "platform/media/Identifiers.h"
#include "platform/media/MetadataValues.h"

#include <QRegularExpression>

#include <cmath>
#include <map>

namespace media {
namespace {

constexpr std::uint32_t kUdta = fourcc("udta");
constexpr std::uint32_t kMeta = fourcc("meta");
constexpr std::uint32_t kHdlr = fourcc("hdlr");
constexpr std::uint32_t kKeys = fourcc("keys");
constexpr std::uint32_t kIlst = fourcc("ilst");
constexpr std::uint32_t kData = fourcc("data");
constexpr std::uint32_t kMean = fourcc("mean");
constexpr std::uint32_t kName = fourcc("name");
constexpr std::uint32_t kFreeform = fourcc("----");
constexpr std::uint32_t kMdir = fourcc("mdir");
constexpr std::uint32_t kMdta = fourcc("mdta");
constexpr std::uint32_t kFree = fourcc("free");
constexpr std::uint32_t kSkip = fourcc("skip");
constexpr std::uint32_t kLoci = fourcc("loci");
constexpr std::uint32_t kKywd = fourcc("kywd");
constexpr std::uint32_t kYrrc = fourcc("yrrc");
constexpr std::uint32_t kAlbm = fourcc("albm");
constexpr std::uint32_t kDate = fourcc("date");

// The ISO/3GPP user data boxes shown in the "uiso" key space.
constexpr std::uint32_t kIsoUserData[] = {
    fourcc("titl"), fourcc("dscp"), fourcc("cprt"), fourcc("perf"), fourcc("auth"), fourcc("gnre"),
    kKywd,          kAlbm,          kYrrc,          kDate,          kLoci,
};

bool isIsoUserData(std::uint32_t type) {
    for (const std::uint32_t t : kIsoUserData) {
        if (t == type)
            return true;
    }
    return false;
}

// Packs a four-byte key in the big-endian order fourcc uses: "covr" gives 0x636F7672. Any other
// length gives 0, which the checks on keys rely on. The casts to uint8 keep the 0xA9 byte from
// being sign-extended over its neighbours.
std::uint32_t keyCode(const QByteArray &key) {
    if (key.size() != 4)
        return 0;
    return (std::uint32_t(std::uint8_t(key[0])) << 24) |
           (std::uint32_t(std::uint8_t(key[1])) << 16) |
           (std::uint32_t(std::uint8_t(key[2])) << 8) | std::uint32_t(std::uint8_t(key[3]));
}

// The meta box is a full box in MPEG-4 files and a plain atom in QuickTime movies: look for the
// handler where each form would put it.
QByteArrayView metaChildren(QByteArrayView payload) {
    // In a full box, 4 bytes of version and flags come first, then the child's 4-byte size, so the
    // handler's type sits at 8; in a plain atom it sits at 4.
    if (payload.size() >= 12 && payload.sliced(8, 4) == QByteArrayView("hdlr"))
        return payload.sliced(4);
    if (payload.size() >= 8 && payload.sliced(4, 4) == QByteArrayView("hdlr"))
        return payload;
    // The handler is not the first child here. Four zero bytes are then taken as version and
    // flags, and anything else as the first child's size.
    if (payload.size() >= 4 && payload.first(4) == QByteArrayView("\0\0\0\0", 4))
        return payload.sliced(4);
    return payload;
}

// Takes the whole meta payload, version bytes included. Gives 0 when the children cannot be read,
// no hdlr is there or it is too short; callers treat 0 like a handler they do not know.
std::uint32_t metaHandler(QByteArrayView payload) {
    std::vector<ChildBox> children;
    if (!readChildBoxes(metaChildren(payload), &children, nullptr))
        return 0;
    for (const ChildBox &c : children) {
        if (c.type == kHdlr) {
            BytesReader r(c.payload);
            r.skip(8); // version and flags, predefined
            const std::uint32_t handler = r.u32();
            return r.ok() ? handler : 0;
        }
    }
    return 0;
}

// --- reading -----------------------------------------------------------------------------------

void appendDataItems(const QString &keySpace, const QByteArray &key, std::uint32_t code,
                     const std::vector<ChildBox> &values, MetadataItemList *items) {
    // Each data box becomes an item of its own, so an entry with three covers gives three items
    // with one key. buildMetadataBoxes groups them into one entry again. Other children, such as
    // the mean and name of a long-form item, are passed over.
    for (const ChildBox &value : values) {
        if (value.type != kData)
            continue;
        BytesReader r(value.payload);
        const std::uint32_t typeField = r.u32();
        const std::uint16_t country = r.u16();
        const std::uint16_t language = r.u16();
        const QByteArrayView bytes = r.rest();
        MetadataItem item;
        item.keySpace = keySpace;
        item.key = key;
        // Less than the 8 bytes of type, country and language: the payload is kept whole as raw
        // data instead of being dropped.
        if (!r.ok()) {
            item.value = value.payload.toByteArray();
            item.dataType = QLatin1String(kCMMetadataBaseDataType_RawData);
        } else {
            // The high byte is the type set, which must be 0 for the well-known types.
            const std::uint32_t wellKnown = (typeField >> 24) == 0 ? typeField : 0;
            // A type field of 0x0000000D goes in as 13, while 0x01000001 belongs to another type
            // set and goes in as 0. The code is 0 for items that have no four-byte code of their
            // own.
            decodeDataValue(code, wellKnown, bytes, &item.value, &item.dataType);
            item.extendedLanguageTag = localeTag(country, language);
        }
        items->append(item);
    }
}

bool readItunesList(QByteArrayView ilst, MetadataItemList *items, QString *error) {
    std::vector<ChildBox> entries;
    if (!readChildBoxes(ilst, &entries, error))
        return false;
    for (const ChildBox &entry : entries) {
        std::vector<ChildBox> values;
        if (!readChildBoxes(entry.payload, &values, error)) {
            // The reader's own message is in *error already, so it is wrapped with the item's code
            // instead of being replaced.
            if (error)
                *error = QStringLiteral("iTunes item '%1': %2").arg(fourccText(entry.type), *error);
            return false;
        }
        // Long-form items all share the type "----"; their name lies in the mean and name
        // children, each with 4 bytes of version and flags before the text. "com.apple.iTunes" and
        // "iTunSMPB" make the key "com.apple.iTunes.iTunSMPB".
        if (entry.type == kFreeform) {
            QByteArray mean, name;
            for (const ChildBox &v : values) {
                if (v.type == kMean && v.payload.size() >= 4)
                    mean = v.payload.sliced(4).toByteArray();
                else if (v.type == kName && v.payload.size() >= 4)
                    name = v.payload.sliced(4).toByteArray();
            }
            appendDataItems(QLatin1String(KeySpaceiTunesLongForm), mean + '.' + name, 0, values,
                            items);
        } else {
            appendDataItems(QLatin1String(KeySpace::iTunes), fourccBytes(entry.type), entry.type,
                            values, items);
        }
    }
    return true;
}

// A four-byte item code of letters, digits, spaces or the 0xA9 sign, as the iTunes items have.
bool isItemCode(std::uint32_t type) {
    // Tests the four bytes from the highest down; any printable ASCII character passes. A plain
    // index such as 300 (0x0000012C) fails at its first zero byte, so small indexes are not
    // mistaken for codes.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const std::uint32_t c = (type >> shift) & 0xff;
        if (c != 0xA9 && (c < 0x20 || c > 0x7e))
            return false;
    }
    return true;
}

bool readQuickTimeMetadata(const std::vector<ChildBox> &children, MetadataItemList *items,
                           QString *error) {
    std::vector<QByteArray> keys; // index 0 unused: indexes start at 1
    keys.emplace_back();
    // All keys are collected before any item list is read, so the order of the keys and ilst boxes
    // in the file does not matter.
    for (const ChildBox &c : children) {
        if (c.type != kKeys)
            continue;
        BytesReader r(c.payload);
        r.skip(4); // version and flags
        const std::uint32_t count = r.u32();
        // Each entry takes at least 8 bytes, so a count the box cannot hold is refused before
        // anything is reserved.
        if (!r.ok() || count > std::uint32_t(r.remaining() / 8)) {
            if (error)
                *error = QStringLiteral("metadata keys box holds fewer entries than its count %1")
                             .arg(count);
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t size = r.u32();
            r.skip(4); // key namespace, "mdta"
            // An entry's size includes its own 8 bytes of size and namespace: the 25-byte key
            // "com.apple.quicktime.title" is stored with size 33. Testing for 8 first keeps the
            // length from going negative.
            const QByteArrayView value = size >= 8 ? r.take(qsizetype(size) - 8) : QByteArrayView();
            if (!r.ok() || size < 8) {
                if (error)
                    *error = QStringLiteral("metadata key %1 does not fit its box").arg(i + 1);
                return false;
            }
            keys.push_back(value.toByteArray());
        }
    }
    for (const ChildBox &c : children) {
        if (c.type != kIlst)
            continue;
        std::vector<ChildBox> entries;
        if (!readChildBoxes(c.payload, &entries, error))
            return false;
        // In this form the type field of an entry is not a code but a number that points into the
        // keys table.
        for (const ChildBox &entry : entries) {
            std::vector<ChildBox> values;
            if (!readChildBoxes(entry.payload, &values, error))
                return false;
            // 0 hits the placeholder and a number past the table has no key. With no keys box the
            // table holds just the placeholder, so every entry takes this branch.
            if (entry.type == 0 || entry.type >= keys.size()) {
                // Some writers (exiftool) put iTunes items such as "covr" into this list under
                // their four-byte code instead of a key index: they are read as such.
                if (isItemCode(entry.type))
                    appendDataItems(QLatin1String(KeySpace::iTunes), fourccBytes(entry.type),
                                    entry.type, values, items);
                continue; // an item without a key names nothing
            }
            appendDataItems(QLatin1String(KeySpace::QuickTimeMetadata), keys[entry.type], 0, values,
                            items);
        }
    }
    return true;
}

// Picks the reader by handler: mdta has numbered keys, mdir is the iTunes list. A meta box with
// any other handler is not an error; it adds no items and the read goes on.
bool readMeta(QByteArrayView payload, MetadataItemList *items, QString *error) {
    std::vector<ChildBox> children;
    if (!readChildBoxes(metaChildren(payload), &children, error)) {
        if (error)
            *error = QStringLiteral("in 'meta': %1").arg(*error);
        return false;
    }
    // Gets the payload as it came, since metaHandler does its own stripping through metaChildren.
    const std::uint32_t handler = metaHandler(payload);
    if (handler == kMdta)
        return readQuickTimeMetadata(children, items, error);
    if (handler == kMdir) {
        for (const ChildBox &c : children) {
            if (c.type == kIlst && !readItunesList(c.payload, items, error))
                return false;
        }
    }
    return true;
}

// Reads the children in file order. One that fails ends the whole read, and items appended before
// it stay in the list.
bool readUserData(QByteArrayView payload, MetadataItemList *items, QString *error) {
    std::vector<ChildBox> children;
    if (!readChildBoxes(payload, &children, error)) {
        if (error)
            *error = QStringLiteral("in 'udta': %1").arg(*error);
        return false;
    }
    for (const ChildBox &c : children) {
        if (c.type == kFree || c.type == kSkip)
            continue;
        // The order of the tests matters: decodeUserDataItem at the end takes whatever is left, so
        // padding, meta and the ISO boxes have to be sorted out before it.
        if (c.type == kMeta) {
            if (!readMeta(c.payload, items, error))
                return false;
            continue;
        }
        if (isIsoUserData(c.type)) {
            // An ISO box yields exactly one item, so it is appended here; decodeUserDataItem gets
            // the list and appends for itself.
            MetadataItem item;
            item.keySpace = QLatin1String(KeySpace::ISOUserData);
            item.key = fourccBytes(c.type);
            decodeIsoUserData(c.type, c.payload, &item);
            items->append(item);
            continue;
        }
        decodeUserDataItem(c.type, c.payload, items);
    }
    return true;
}

// --- writing -----------------------------------------------------------------------------------

struct CommonKeyRow {
    // The key in the Common key space that the row is found by, compared byte for byte.
    const char *common;
    const char *itunes;    // four-byte code in MPEG-4 files, or null: QuickTime metadata instead
    const char *quickTime; // QuickTime metadata key
};
// Some literals are split after "\xA9" because a hex escape takes in every hex digit that follows:
// in "\xA9" "ART" the A would be read as part of the number. The mapping does not reverse
// uniquely, as the artist and creator rows share one iTunes code.
constexpr CommonKeyRow kCommonKeys[] = {
    {AVMetadataCommonKeyTitle, "\xA9nam", "com.apple.quicktime.title"},
    {AVMetadataCommonKeyArtist,
     "\xA9"
     "ART",
     "com.apple.quicktime.artist"},
    {AVMetadataCommonKeyCreator,
     "\xA9"
     "ART",
     "com.apple.quicktime.author"},
    {"author",
     "\xA9"
     "aut",
     "com.apple.quicktime.author"},
    {AVMetadataCommonKeyAlbumName,
     "\xA9"
     "alb",
     "com.apple.quicktime.album"},
    // "desc" is the description iTunes, ffmpeg and ffprobe know; "\xA9des" only some readers.
    {AVMetadataCommonKeyDescription, "desc", "com.apple.quicktime.description"},
    {AVMetadataCommonKeyPublisher, "\xA9pub", "com.apple.quicktime.publisher"},
    {AVMetadataCommonKeyCopyrights, "cprt", "com.apple.quicktime.copyright"},
    {AVMetadataCommonKeyCreationDate,
     "\xA9"
     "day",
     "com.apple.quicktime.creationdate"},
    {AVMetadataCommonKeyArtwork, "covr", "com.apple.quicktime.artwork"},
    {AVMetadataCommonKeySoftware, "\xA9too", "com.apple.quicktime.software"},
    {AVMetadataCommonKeyMake, nullptr, "com.apple.quicktime.make"},
    {AVMetadataCommonKeyModel, nullptr, "com.apple.quicktime.model"},
    {AVMetadataCommonKeyLocation, nullptr, "com.apple.quicktime.location.ISO6709"},
    {"subject", nullptr, "com.apple.quicktime.keywords"},
    {"contributor", nullptr, "com.apple.quicktime.performer"},
    {"type", "\xA9gen", "com.apple.quicktime.genre"},
    {"language", nullptr, "com.apple.quicktime.language"},
    {"lastModifiedDate", nullptr, "com.apple.quicktime.lastmodifieddate"},
};

bool usesItunesList(const QString &fileType) {
    const FileType *type = fileTypeWithId(fileType);
    // False for MOV and for an identifier without a table row; common keys then go to QuickTime
    // metadata.
    return type && type->itunesItems;
}

// Decides which items buildMetadataBoxes leaves out without an error.
bool isEmptyValue(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QByteArray:
        return value.toByteArray().isEmpty();
    // A map carries its bytes under "data", so a map with other entries but no data still counts
    // as empty.
    case QMetaType::QVariantMap:
        return value.toMap().value(QStringLiteral("data")).toByteArray().isEmpty();
    // Numbers and other types are never empty: a value of 0 is written.
    default:
        return false;
    }
}

// The handler type lands 8 bytes into the payload, after version, flags and the predefined field,
// where metaHandler looks for it. The payload is 25 bytes in all.
void writeHandler(BoxWriter &w, std::uint32_t handler, std::uint32_t manufacturer) {
    w.begin(kHdlr);
    w.fullBoxHeader(0, 0);
    w.u32(0); // predefined
    w.fourcc(handler);
    w.u32(manufacturer); // reserved: iTunes writes its manufacturer here
    w.u32(0);
    w.u32(0);
    w.u8(0); // empty name
    w.end();
}

// Mirrors what appendDataItems reads: 4 bytes of type, 2 of country, 2 of language, then the value
// up to the end of the box.
void writeDataBox(BoxWriter &w, const EncodedValue &value) {
    w.begin(kData);
    w.u32(value.wellKnownType); // type set 0, then the type
    w.u16(value.country);
    w.u16(value.language);
    w.bytes(value.bytes);
    w.end();
}

// Every box a writer holds, as leaves.
void appendLeaves(BoxWriter &w, std::vector<BoxNode> *nodes) {
    const QByteArray bytes = w.take();
    std::vector<ChildBox> children;
    // An encoder may put several boxes into one writer, so the bytes are parsed again to get one
    // node for each.
    readChildBoxes(bytes, &children, nullptr);
    for (const ChildBox &c : children) {
        BoxNode node;
        node.type = c.type;
        // The child's payload is a view into the local bytes, so it has to be copied before they
        // go away.
        node.payload = c.payload.toByteArray();
        nodes->push_back(std::move(node));
    }
}

// Expects the writer to hold exactly one finished box with a 32-bit size: bytes 0 to 3 are the
// size, 4 to 7 the type, and the rest becomes the payload. With several boxes, the later ones
// would end up inside the first one's payload; appendLeaves handles that case.
BoxNode leafFrom(BoxWriter &w) {
    const QByteArray bytes = w.take();
    BoxNode node;
    BytesReader r(bytes);
    r.skip(4);
    node.type = r.u32();
    node.payload = bytes.sliced(8);
    return node;
}

} // namespace

// Appends to the list without clearing it, in the order of moov's children. An MP4 with an iTunes
// list in udta and QuickTime keys in a meta directly under moov therefore gives the items of both.
bool readMovieMetadata(const BoxNode &moov, MetadataItemList *items, QString *error) {
    for (const BoxNode &c : moov.children) {
        if (c.type == kUdta && !readUserData(c.payload, items, error))
            return false;
        if (c.type == kMeta && !readMeta(c.payload, items, error))
            return false;
    }
    return true;
}

bool isMetadataUserDataChild(std::uint32_t type, QByteArrayView payload) {
    if (type == kFree || type == kSkip)
        return true; // padding is rebuilt
    if (type == kMeta) {
        const std::uint32_t handler = metaHandler(payload);
        // Matches readMeta: a meta box with another handler yields no items when read, so it must
        // not be counted as metadata.
        return handler == kMdir || handler == kMdta;
    }
    return true; // every other child is an item
}

bool isMetadataMovieChild(std::uint32_t type, QByteArrayView payload) {
    // The udta box counts whatever it holds; isMetadataUserDataChild tells its children apart.
    if (type == kUdta)
        return true;
    if (type == kMeta) {
        const std::uint32_t handler = metaHandler(payload);
        return handler == kMdir || handler == kMdta;
    }
    return false;
}

bool nativeItemForCommonKey(const QByteArray &commonKey, const QString &fileType, QString *keySpace,
                            QByteArray *key) {
    for (const CommonKeyRow &row : kCommonKeys) {
        if (commonKey != row.common)
            continue;
        // Falls back to the QuickTime key when the file type has no iTunes list or the row has no
        // code. "type" becomes "\xA9gen" in an M4V and "com.apple.quicktime.genre" in a MOV, while
        // "subject" is a QuickTime key in both.
        if (usesItunesList(fileType) && row.itunes) {
            *keySpace = QLatin1String(KeySpace::iTunes);
            *key = QByteArray(row.itunes);
        } else {
            *keySpace = QLatin1String(KeySpace::QuickTimeMetadata);
            *key = QByteArray(row.quickTime);
        }
        return true;
    }
    // An unknown common key leaves the two outputs untouched.
    return false;
}

bool buildMetadataBoxes(const MetadataItemList &input, const QString &fileType,
                        MetadataBoxes *boxes, QString *error) {
    *boxes = {};
    // Items keep their list order within each key space; items of one key share one box.
    std::vector<std::pair<QByteArray, std::vector<MetadataItem>>> itunes, quickTime, userData;
    std::vector<MetadataItem> isoItems;
    // Finds the group by a linear search and keeps groups in order of first appearance: items with
    // keys A, B, A give A with the first and third item, then B with the second.
    auto group = [](auto &groups, const MetadataItem &item) {
        for (auto &g : groups) {
            if (g.first == item.key) {
                g.second.push_back(item);
                return;
            }
        }
        groups.push_back({item.key, {item}});
    };
    // Each item is a copy because its key space and key may be rewritten below; the caller's list
    // stays as it is.
    for (MetadataItem item : input) {
        if (isEmptyValue(item.value))
            continue; // an empty value means "no such item"
        // Resolved before the native key spaces are tested, so that a common item takes the same
        // checks and grouping as one given in its native form.
        if (item.keySpace == QLatin1String(KeySpace::Common)) {
            QString space;
            QByteArray key;
            if (!nativeItemForCommonKey(item.key, fileType, &space, &key)) {
                if (error)
                    *error = QStringLiteral("%1: no place for this common key in the output")
                                 .arg(item.identifier());
                return false;
            }
            item.keySpace = space;
            item.key = key;
        }
        if (item.keySpace == QLatin1String(KeySpace::iTunes) ||
            item.keySpace == QLatin1String(KeySpaceiTunesLongForm)) {
            // Long-form keys are free text of any length, so only plain iTunes keys, which become
            // the box type, must have four bytes.
            if (item.keySpace == QLatin1String(KeySpace::iTunes) && item.key.size() != 4) {
                if (error)
                    *error =
                        QStringLiteral("%1: iTunes keys are four bytes").arg(item.identifier());
                return false;
            }
            // Long-form items are kept apart by their full key.
            if (item.keySpace == QLatin1String(KeySpaceiTunesLongForm))
                item.key.prepend("----");
            group(itunes, item);
        } else if (item.keySpace == QLatin1String(KeySpace::QuickTimeMetadata)) {
            group(quickTime, item);
        } else if (item.keySpace == QLatin1String(KeySpace::QuickTimeUserData)) {
            if (item.key.size() != 4) {
                if (error)
                    *error =
                        QStringLiteral("%1: user data keys are four bytes").arg(item.identifier());
                return false;
            }
            group(userData, item);
        } else if (item.keySpace == QLatin1String(KeySpace::ISOUserData)) {
            // Catches keys of the wrong length as well, because keyCode turns them into 0 and 0 is
            // not in the list.
            if (!isIsoUserData(keyCode(item.key))) {
                if (error)
                    *error = QStringLiteral("%1: not an ISO user data box this program writes")
                                 .arg(item.identifier());
                return false;
            }
            // Kept as a flat list: each item gets its own box, even when two share a key.
            isoItems.push_back(item);
        }
        // ID3, audio-file and stream items have no place in an ISO file.
    }

    for (const auto &[key, items] : userData) {
        BoxWriter w;
        // The encoder gets the whole group at once, and may answer with more than one box, hence
        // appendLeaves rather than leafFrom.
        if (!encodeUserDataItem(keyCode(key), items, &w, error))
            return false;
        appendLeaves(w, &boxes->userData);
    }
    for (const MetadataItem &item : isoItems) {
        BoxWriter w;
        if (!encodeIsoUserData(keyCode(item.key), item, &w, error))
            return false;
        boxes->userData.push_back(leafFrom(w));
    }

    // Nothing is written for an empty group list, so a file without iTunes items gets no empty
    // meta box.
    if (!itunes.empty()) {
        BoxWriter w;
        w.begin(kMeta);
        // The MPEG-4 form of meta has version and flags, unlike the QuickTime one further down;
        // metaChildren accepts both.
        w.fullBoxHeader(0, 0);
        writeHandler(w, kMdir, fourcc("appl"));
        w.begin(kIlst);
        for (const auto &[key, items] : itunes) {
            const bool longForm = key.startsWith("----");
            if (longForm) {
                const QByteArray full = key.mid(4);
                // Splits at the last dot, undoing the join in readItunesList:
                // "com.apple.iTunes.iTunSMPB" gives the mean "com.apple.iTunes" and the name
                // "iTunSMPB". A key with no dot, or with its only dot in front, is all name and
                // gets the default mean.
                const qsizetype dot = full.lastIndexOf('.');
                w.begin(kFreeform);
                w.begin(kMean);
                w.u32(0);
                w.bytes(dot > 0 ? full.first(dot) : QByteArray("com.apple.iTunes"));
                w.end();
                w.begin(kName);
                w.u32(0);
                w.bytes(dot > 0 ? full.mid(dot + 1) : full);
                w.end();
            } else {
                w.begin(keyCode(key));
            }
            // Every item of the group adds a data box to the same entry, in list order.
            for (const MetadataItem &item : items) {
                EncodedValue value;
                if (!encodeDataValue(longForm ? 0 : keyCode(key), item, &value, error))
                    return false;
                writeDataBox(w, value);
            }
            w.end();
        }
        // Closes ilst, and the next call closes meta. Each begin needs its end before the bytes
        // are taken, since a box's size is known only then.
        w.end();
        w.end();
        // Tested before leafFrom, which cuts the bytes apart without checking them.
        if (!w.ok()) {
            if (error)
                *error = QStringLiteral("the iTunes item list is too large");
            return false;
        }
        // The iTunes list leads the user data, where iTunes and most writers put it.
        boxes->userData.insert(boxes->userData.begin(), leafFrom(w));
    }

    if (!quickTime.empty()) {
        // QuickTime's own form: a plain meta atom in moov with handler, keys and item list.
        BoxWriter w;
        w.begin(kMeta);
        writeHandler(w, kMdta, 0);
        w.begin(kKeys);
        w.fullBoxHeader(0, 0);
        w.u32(std::uint32_t(quickTime.size()));
        // Writes the keys table; the size field counts its own 4 bytes and the 4 of the namespace,
        // which is what readQuickTimeMetadata subtracts again.
        for (const auto &entry : quickTime) {
            w.u32(std::uint32_t(8 + entry.first.size()));
            w.fourcc(kMdta);
            w.bytes(entry.first);
        }
        w.end();
        w.begin(kIlst);
        // Keys are numbered from 1, and this loop walks the same groups in the same order as the
        // keys loop. Any reordering or skipping between the two would attach values to the wrong
        // keys.
        std::uint32_t index = 1;
        for (const auto &entry : quickTime) {
            // The box type is the number itself, so the first entry's type is the bytes 00 00 00
            // 01.
            w.begin(index++);
            // Artwork follows the cover rules (JPEG, PNG or BMP) under its QuickTime key too.
            const std::uint32_t code =
                entry.first == "com.apple.quicktime.artwork" ? fourcc("covr") : 0;
            for (const MetadataItem &item : entry.second) {
                EncodedValue value;
                if (!encodeDataValue(code, item, &value, error))
                    return false;
                writeDataBox(w, value);
            }
            w.end();
        }
        w.end();
        w.end();
        if (!w.ok()) {
            if (error)
                *error = QStringLiteral("the QuickTime metadata are too large");
            return false;
        }
        // Set only when there are QuickTime items; otherwise it keeps the state from the reset at
        // the top. It belongs directly in moov, not in udta.
        boxes->movieMeta = leafFrom(w);
    }
    return true;
}

QString iso6709Text(double latitude, double longitude, double altitude) {
    // The widths include the sign and pad with zeros to two, three and three integer digits.
    // 48.8584, 2.2945 and 35 give "+48.8584+002.2945+035.000/".
    return QString::asprintf("%+08.4f%+09.4f%+08.3f/", latitude, longitude, altitude);
}

bool parseIso6709(const QString &text, double *latitude, double *longitude, double *altitude) {
    // Signed numbers one after the other: latitude, longitude, then an optional altitude; a
    // closing "/" or a coordinate reference system after it is ignored.
    static const QRegularExpression number(QStringLiteral("([+-])(\\d*\\.?\\d*)"));
    // Everything from the first slash on is cut off, so "+48.8584+002.2945+035.000/" leaves three
    // signed numbers to walk through.
    const QString body = text.section(u'/', 0, 0).trimmed();
    double values[3] = {0, 0, 0};
    int count = 0;
    qsizetype position = 0;
    // Each match is anchored where the last one ended. Stray text or a space between two numbers
    // is refused rather than skipped, and so is a number without a sign.
    while (position < body.size() && count < 3) {
        const QRegularExpressionMatch m =
            number.match(body, position, QRegularExpression::NormalMatch,
                         QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedLength() == 0)
            return false;
        const QString digits = m.captured(2);
        bool ok = true;
        double v = digits.isEmpty() ? 0 : digits.toDouble(&ok);
        if (!ok || (digits.isEmpty() && count < 2))
            return false;
        values[count++] = m.captured(1) == u"-" ? -v : v;
        position = m.capturedEnd();
    }
    // Needs at least two numbers and nothing left over: "+10+20+30+40" stops after three with text
    // remaining and is refused.
    if (count < 2 || position < body.size())
        return false;
    // The limits themselves are valid. The test also turns away degrees written together with
    // minutes, as "+4851.5" reads as 4851.5. The altitude has no limit, and the outputs are
    // written only after every check has passed.
    if (std::abs(values[0]) > 90 || std::abs(values[1]) > 180)
        return false;
    *latitude = values[0];
    *longitude = values[1];
    *altitude = values[2];
    return true;
}

} // namespace media
