/*
 * Edits tags inside an EXIF block in memory, and finds, replaces, inserts or creates the JPEG
 * segment that carries such a block. patchExif reads up to four directories through Block, applies
 * the changes to in-memory entries, then works from the innermost directory outwards so that a
 * moved child can still repoint its parent. Appended data goes into the output at once, while
 * zeroing and writes over source bytes are queued and run at the end, in that order. The JPEG
 * functions walk the marker segments by their length fields. A block for a picture without EXIF
 * comes from newJpegExif and goes in with insertJpegExif; an existing one is taken out with
 * jpegExif and put back with replaceJpegExif.
 */
#include "platform/image/ExifPatch.h"

#include <algorithm>
#include <array>
#include <set>

// The TIFF 6.0 layout: an 8-byte header ("II" or "MM", 42, the offset of IFD0), directories of
// a 2-byte entry count, 12-byte entries (tag, type, count, the value when it fits in 4 bytes
// or its offset) and the 4-byte offset of the next directory. EXIF 2.3 hangs its photo (0x8769)
// and GPS (0x8825) directories from IFD0 and the interoperability directory (0xA005) from the
// photo directory.
namespace image::detail {
namespace {

constexpr std::uint16_t kPhotoPointer = 0x8769;
constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kInteroperabilityPointer = 0xA005;
constexpr std::uint16_t kLongType = 4;

// Bytes per value of a TIFF field type, indexed by the type number. Type 0 and types above 13 give
// 0, which patchExif uses to refuse an entry or change whose size cannot be known.
std::uint64_t typeSize(std::uint16_t type) {
    static constexpr std::array<std::uint8_t, 14> sizes = {0, 1, 1, 2, 4, 8, 1,
                                                           1, 2, 4, 8, 4, 8, 4};
    return type < sizes.size() ? sizes[type] : 0;
}

// A view of a byte array that reads and writes integers in the block's byte order. It holds a
// reference, so the array must outlive it, and append grows the caller's own array. The integer
// accessors and write do no bounds checks: callers establish the range first, with fits or by
// sizing the array themselves.
class Block {
public:
    Block(QByteArray &bytes, bool little) : bytes_(bytes), little_(little) {}

    // The offset is tested first so that the subtraction cannot wrap. Adding offset and length
    // instead could overflow for large values and let a bad range pass.
    bool fits(std::uint64_t offset, std::uint64_t length) const {
        return offset <= std::uint64_t(bytes_.size()) &&
               length <= std::uint64_t(bytes_.size()) - offset;
    }
    std::uint16_t u16(qsizetype at) const {
        const auto b = [&](int i) { return std::uint16_t(std::uint8_t(bytes_[at + i])); };
        return little_ ? std::uint16_t(b(0) | b(1) << 8) : std::uint16_t(b(0) << 8 | b(1));
    }
    std::uint32_t u32(qsizetype at) const {
        const auto b = [&](int i) { return std::uint32_t(std::uint8_t(bytes_[at + i])); };
        return little_ ? b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24
                       : b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    }
    void put16(qsizetype at, std::uint16_t v) {
        bytes_[at + (little_ ? 0 : 1)] = char(v & 0xFF);
        bytes_[at + (little_ ? 1 : 0)] = char(v >> 8);
    }
    void put32(qsizetype at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_[at + (little_ ? i : 3 - i)] = char((v >> (8 * i)) & 0xFF);
    }
    // Encodes a number as the 4 raw bytes of an entry's value field, so that it can be stored in
    // Entry::field beside fields copied unchanged from the source.
    QByteArray field32(std::uint32_t v) const {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[little_ ? i : 3 - i] = char((v >> (8 * i)) & 0xFF);
        return b;
    }
    std::uint32_t fieldValue(const QByteArray &field) const {
        // Block needs an array it may modify, so the const field is copied before it is viewed.
        QByteArray copy = field;
        Block view(copy, little_);
        return view.u32(0);
    }
    // A range that does not lie wholly inside the block is skipped, not clipped, so an entry with
    // a wild offset causes no write.
    void zero(std::uint64_t offset, std::uint64_t length) {
        if (fits(offset, length))
            std::fill_n(bytes_.data() + offset, length, '\0');
    }
    void write(qsizetype at, const QByteArray &data) {
        std::copy(data.cbegin(), data.cend(), bytes_.data() + at);
    }
    // Appends `data` on a word boundary, as TIFF wants its values; its offset.
    std::uint32_t append(const QByteArray &data) {
        // The padding byte goes in before the offset is taken: a block of 101 bytes is padded to
        // 102 and the data starts at 102.
        if (bytes_.size() % 2)
            bytes_.append('\0');
        const auto at = std::uint32_t(bytes_.size());
        bytes_.append(data);
        return at;
    }
    qsizetype size() const { return bytes_.size(); }

private:
    QByteArray &bytes_;
    bool little_;
};

// One directory entry while it is being edited. For an unchanged entry `field` is written back
// byte for byte, which keeps its value or offset as it was. For a changed one `field` is worked
// out from `value` once its place is known.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    QByteArray field; // the 4 bytes of value or offset, as stored
    bool changed = false;
    QByteArray value; // the new value of a changed entry
    // The out-of-line value the entry had in the source, to be zeroed or reused.
    std::uint64_t oldOffset = 0;
    // Kept apart from type and count because a change overwrites those two, after which the size
    // of the source's value could no longer be computed. It is 0 when the value was stored inside
    // the entry.
    std::uint64_t oldSize = 0;
};

// One directory as read and then edited. `storedCount` stays at the number of entries in the
// source while `entries` grows or shrinks, so it tells how much room the old place offers. Only
// directories marked `touched` are written again.
struct Directory {
    std::uint32_t offset = 0; // 0 when the block has none
    std::uint32_t next = 0;
    std::size_t storedCount = 0;
    std::vector<Entry> entries;
    bool touched = false;
};

// Values of up to 4 bytes sit in the entry itself and give 0 here. Two SHORTs take 4 bytes and
// stay inside; three take 6 and are stored elsewhere. The product is 64 bits wide, so a huge count
// cannot wrap.
std::uint64_t outOfLineSize(const Entry &e) {
    const std::uint64_t size = typeSize(e.type) * e.count;
    return size > 4 ? size : 0;
}

bool readDirectory(const Block &block, std::uint32_t offset, Directory &d) {
    // An offset below 8 would point into the TIFF header.
    if (offset < 8 || !block.fits(offset, 2))
        return false;
    const std::uint16_t count = block.u16(offset);
    // The whole table, including the 4-byte link after it, must lie in the block before an entry
    // is read. This check is what allows the unchecked reads below.
    if (!block.fits(offset + 2, std::uint64_t(count) * 12 + 4))
        return false;
    d.offset = offset;
    d.storedCount = count;
    for (std::uint16_t i = 0; i < count; ++i) {
        const qsizetype at = offset + 2 + 12 * i;
        Entry e;
        e.tag = block.u16(at);
        e.type = block.u16(at + 2);
        e.count = block.u32(at + 4);
        d.entries.push_back(e);
    }
    d.next = block.u32(offset + 2 + 12 * count);
    return true;
}

std::uint64_t directorySize(std::size_t entries) {
    return 2 + 12 * std::uint64_t(entries) + 4;
}

Entry *findEntry(Directory &d, std::uint16_t tag) {
    for (Entry &e : d.entries)
        if (e.tag == tag)
            return &e;
    return nullptr;
}

// Sets or adds the entry, keeping the directory sorted by tag.
Entry &entryFor(Directory &d, std::uint16_t tag) {
    if (Entry *e = findEntry(d, tag))
        return *e;
    // The new entry goes before the first higher tag, or at the end when there is none. Inserting
    // can move the vector's contents, so the returned reference holds only until the next
    // insertion or removal in this directory.
    const auto at = std::find_if(d.entries.begin(), d.entries.end(),
                                 [tag](const Entry &e) { return e.tag > tag; });
    Entry e;
    e.tag = tag;
    return *d.entries.insert(at, e);
}

} // namespace

std::optional<bool> exifLittleEndian(const QByteArray &tiff) {
    // Callers rely on this minimum: once a byte order is returned, the directory offset at bytes 4
    // to 7 can be read without a further check.
    if (tiff.size() < 8)
        return std::nullopt;
    if (tiff.startsWith("II*\0"))
        return true;
    if (tiff.startsWith(QByteArray("MM\0*", 4)))
        return false;
    return std::nullopt;
}

std::optional<QByteArray> patchExif(const QByteArray &tiff,
                                    const std::vector<ExifTagChange> &changes, qsizetype sizeLimit,
                                    QString *why) {
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const auto little = exifLittleEndian(tiff);
    if (!little)
        return fail(QStringLiteral("the EXIF block has no TIFF header"));
    // All edits go to this copy, so a failure part of the way through leaves the caller's block as
    // it was.
    QByteArray out = tiff;
    Block block(out, *little);

    // The four directories, indexed by ExifDirectory.
    std::array<Directory, 4> dirs;
    // Adds to readDirectory what patching needs: the raw value field of each entry, at byte 8 of
    // its 12, and the place of its out-of-line value. The offset is only recorded here; whether it
    // lies in the block is checked before it is used.
    const auto readEntries = [&](Directory &d, std::uint32_t offset) {
        if (!readDirectory(block, offset, d))
            return false;
        for (std::size_t i = 0; i < d.entries.size(); ++i) {
            Entry &e = d.entries[i];
            const qsizetype at = offset + 2 + 12 * qsizetype(i) + 8;
            e.field = out.mid(at, 4);
            e.oldSize = outOfLineSize(e);
            e.oldOffset = e.oldSize ? block.u32(at) : 0;
        }
        return true;
    };
    if (!readEntries(dirs[0], block.u32(4)))
        return fail(QStringLiteral("the EXIF block's first directory is damaged"));
    // A parent or pointer that is absent is no error: the child keeps offset 0 and stays empty,
    // and a change can still create it. A pointer that leads to an unreadable directory does fail.
    const auto child = [&](ExifDirectory parent, std::uint16_t pointer, ExifDirectory into) {
        Directory &p = dirs[std::size_t(parent)];
        const Entry *e = p.offset ? findEntry(p, pointer) : nullptr;
        return !e || readEntries(dirs[std::size_t(into)], block.fieldValue(e->field));
    };
    // Photo has to be read before Interoperability, whose pointer is looked up among the photo
    // directory's entries.
    if (!child(ExifDirectory::Tiff, kPhotoPointer, ExifDirectory::Photo) ||
        !child(ExifDirectory::Tiff, kGpsPointer, ExifDirectory::Gps) ||
        !child(ExifDirectory::Photo, kInteroperabilityPointer, ExifDirectory::Interoperability))
        return fail(QStringLiteral("a directory of the EXIF block is damaged"));

    // Every range the source's directories and values take. A range is written in place only
    // when it overlaps no other: in a damaged block two structures may share bytes.
    struct Range {
        std::uint64_t offset, size;
    };
    std::vector<Range> taken;
    for (const Directory &d : dirs) {
        if (d.offset)
            taken.push_back({d.offset, directorySize(d.storedCount)});
        for (const Entry &e : d.entries)
            if (e.oldSize)
                taken.push_back({e.oldOffset, e.oldSize});
    }
    // The range asked about is itself in `taken` and counts as one overlap, so a second one means
    // shared bytes. With values at 100 to 119 and 110 to 129, neither is alone, and writing one in
    // place would damage the other.
    const auto alone = [&taken](std::uint64_t offset, std::uint64_t size) {
        int overlaps = 0;
        for (const Range &r : taken)
            overlaps += offset < r.offset + r.size && r.offset < offset + size;
        return overlaps <= 1;
    };

    std::vector<std::pair<std::uint64_t, std::uint64_t>> toZero;
    // Writes into the source's bytes wait until what is abandoned has been zeroed: in a damaged
    // block an abandoned range may overlap a directory written in place.
    std::vector<std::pair<qsizetype, QByteArray>> inPlace;
    // Changes are applied in order, so a later change to the same tag wins. Removing a tag that is
    // not there does nothing and does not mark the directory as touched.
    for (const ExifTagChange &c : changes) {
        Directory &d = dirs[std::size_t(c.directory)];
        if (c.remove) {
            const auto it = std::find_if(d.entries.begin(), d.entries.end(),
                                         [&](const Entry &e) { return e.tag == c.tag; });
            if (it != d.entries.end()) {
                if (it->oldSize)
                    toZero.emplace_back(it->oldOffset, it->oldSize);
                d.entries.erase(it);
                d.touched = true;
            }
            continue;
        }
        // The byte count must match exactly: three RATIONALs need 3 * 8 = 24 bytes. A mismatch
        // would make a reader take too few bytes or run on into its neighbours.
        if (typeSize(c.type) == 0 || std::uint64_t(c.value.size()) != typeSize(c.type) * c.count)
            return fail(QStringLiteral("a changed EXIF value has no size of its type"));
        Entry &e = entryFor(d, c.tag);
        e.type = c.type;
        e.count = c.count;
        e.value = c.value;
        e.changed = true;
        d.touched = true;
    }

    // A directory with entries of no TIFF type or a tag twice is damaged: which entry a reader
    // takes is anyone's guess, so it is not patched.
    for (const Directory &d : dirs) {
        // Untouched directories are not rewritten for a change, so oddities in them do not stop
        // the patch here.
        if (!d.touched)
            continue;
        std::set<std::uint16_t> tags;
        for (const Entry &e : d.entries)
            if (typeSize(e.type) == 0 || !tags.insert(e.tag).second)
                return fail(QStringLiteral("a directory of the EXIF block is damaged"));
    }

    const auto parentOf = [](ExifDirectory d) {
        return d == ExifDirectory::Interoperability ? ExifDirectory::Photo : ExifDirectory::Tiff;
    };
    const auto pointerOf = [](ExifDirectory d) {
        return d == ExifDirectory::Photo ? kPhotoPointer
               : d == ExifDirectory::Gps ? kGpsPointer
                                         : kInteroperabilityPointer;
    };
    // Children first: a child that moves or goes repoints an entry of its parent.
    for (const ExifDirectory which : {ExifDirectory::Interoperability, ExifDirectory::Gps,
                                      ExifDirectory::Photo, ExifDirectory::Tiff}) {
        Directory &d = dirs[std::size_t(which)];
        if (!d.touched)
            continue;
        // Finds a place for each changed value. With 20 bytes stored out of line before, a new
        // value of 3 bytes moves into the entry, one of 12 is written at the old offset, and one
        // of 30 is appended to the block.
        for (Entry &e : d.entries) {
            if (!e.changed)
                continue;
            const auto size = std::uint64_t(e.value.size());
            if (size <= 4) {
                // TIFF aligns short values to the start of the field in both byte orders, so the
                // padding always follows the value.
                e.field = e.value.leftJustified(4, '\0');
                if (e.oldSize)
                    toZero.emplace_back(e.oldOffset, e.oldSize);
            } else if (e.oldSize >= size && block.fits(e.oldOffset, e.oldSize) &&
                       alone(e.oldOffset, e.oldSize)) {
                // The full old range is cleared before the new value is written, so a shorter
                // value leaves no tail of the old one: 12 bytes written over 20 are followed by 8
                // zeros.
                toZero.emplace_back(e.oldOffset, e.oldSize);
                inPlace.emplace_back(qsizetype(e.oldOffset), e.value);
                e.field = block.field32(std::uint32_t(e.oldOffset));
            } else {
                if (e.oldSize)
                    toZero.emplace_back(e.oldOffset, e.oldSize);
                e.field = block.field32(block.append(e.value));
            }
        }
        const bool isRoot = which == ExifDirectory::Tiff;
        if (d.entries.empty() && !isRoot) {
            if (d.offset)
                toZero.emplace_back(d.offset, directorySize(d.storedCount));
            Directory &parent = dirs[std::size_t(parentOf(which))];
            const auto pointer = pointerOf(which);
            // The parent comes later in this loop, so marking it touched is enough to have it
            // written without the pointer. If this was its last entry, a photo directory is
            // dropped in its turn.
            std::erase_if(parent.entries, [pointer](const Entry &e) { return e.tag == pointer; });
            parent.touched = true;
            continue;
        }
        // The root cannot be dropped like a child, because the header has to lead to a directory.
        if (d.entries.empty())
            return fail(QStringLiteral("the EXIF block's first directory would be empty"));
        QByteArray bytes;
        // The size matches what is written below exactly: the count, 12 bytes for each entry and
        // the link. Each `field` must therefore hold 4 bytes.
        bytes.resize(qsizetype(directorySize(d.entries.size())));
        {
            Block dir(bytes, *little);
            dir.put16(0, std::uint16_t(d.entries.size()));
            for (std::size_t i = 0; i < d.entries.size(); ++i) {
                const Entry &e = d.entries[i];
                const qsizetype at = 2 + 12 * qsizetype(i);
                dir.put16(at, e.tag);
                dir.put16(at + 2, e.type);
                dir.put32(at + 4, e.count);
                dir.write(at + 8, e.field);
            }
            // The link to the next directory is carried over, so directories chained after this
            // one stay reachable even when this one moves. A newly created directory has a link of
            // 0.
            dir.put32(bytes.size() - 4, d.next);
        }
        // Writing at the old offset needs no change in the parent. A directory going from 10
        // entries to 8 shrinks from 126 bytes to 102, and the 24 left over are queued for zeroing.
        if (d.offset && d.entries.size() <= d.storedCount &&
            alone(d.offset, directorySize(d.storedCount))) {
            // A directory that lost entries leaves their bytes after its new end.
            toZero.emplace_back(d.offset + std::uint64_t(bytes.size()),
                                directorySize(d.storedCount) - std::uint64_t(bytes.size()));
            inPlace.emplace_back(qsizetype(d.offset), bytes);
            continue;
        }
        if (d.offset)
            toZero.emplace_back(d.offset, directorySize(d.storedCount));
        const std::uint32_t at = block.append(bytes);
        // From here on `offset` names the new place, so the old one no longer counts as live below
        // and can be zeroed.
        d.offset = at;
        if (isRoot) {
            block.put32(4, at);
            continue;
        }
        Directory &parent = dirs[std::size_t(parentOf(which))];
        // Adds the pointer when the directory is new. Type 13 (IFD) is as valid as LONG for a
        // pointer and is left as the source had it.
        Entry &pointer = entryFor(parent, pointerOf(which));
        if (pointer.type != kLongType && pointer.type != 13)
            pointer.type = kLongType;
        pointer.count = 1;
        pointer.field = block.field32(at);
        pointer.oldSize = 0;
        parent.touched = true;
    }
    // What was replaced or removed is zeroed: nothing points there any more. Nothing that stays is
    // zeroed: the directories and the values of the entries that keep their place (the maker note's
    // bytes among them) are left alone even where a damaged block lets an abandoned range overlap
    // them.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> live;
    // Built only after the loop, when offsets and entry counts are final. Changed entries are left
    // out, since their old ranges are meant to be cleared or overwritten.
    for (const Directory &d : dirs) {
        if (d.offset)
            live.emplace_back(d.offset, directorySize(d.entries.size()));
        for (const Entry &e : d.entries)
            if (!e.changed && e.oldSize)
                live.emplace_back(e.oldOffset, e.oldSize);
    }
    const auto overlapsLive = [&](std::uint64_t offset, std::uint64_t size) {
        return std::any_of(live.cbegin(), live.cend(), [&](const auto &r) {
            return offset < r.first + r.second && r.first < offset + size;
        });
    };
    // A range that touches anything live is left whole, not zeroed in part. The limit of 8
    // protects the header, whose directory offset may already have been updated.
    for (const auto &[offset, size] : toZero)
        if (offset >= 8 && !overlapsLive(offset, size))
            block.zero(offset, size);
    for (const auto &[at, bytes] : inPlace)
        block.write(at, bytes);
    // The size is known only after all appends. A block of exactly the limit is accepted.
    if (block.size() > sizeLimit)
        return fail(QStringLiteral("the changed EXIF block would not fit into its segment"));
    return out;
}

std::optional<std::uint16_t> exifOrientation(const QByteArray &tiff) {
    const auto little = exifLittleEndian(tiff);
    if (!little)
        return std::nullopt;
    // Block takes a modifiable array, hence the copy; nothing is written to it.
    QByteArray bytes = tiff;
    const Block block(bytes, *little);
    Directory ifd0;
    if (!readDirectory(block, block.u32(4), ifd0))
        return std::nullopt;
    for (std::size_t i = 0; i < ifd0.entries.size(); ++i) {
        const Entry &e = ifd0.entries[i];
        // The tag counts only as a SHORT (type 3), whose value fills the first two bytes of the
        // field in either byte order. The number is returned as stored, without a check that it is
        // a defined orientation.
        if (e.tag == 0x0112 && e.type == 3 && e.count >= 1)
            return block.u16(qsizetype(ifd0.offset) + 2 + 12 * qsizetype(i) + 8);
    }
    return std::nullopt;
}

std::optional<JpegExif> jpegExif(const QByteArray &jpeg) {
    const auto byte = [&](qsizetype i) { return std::uint8_t(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    qsizetype pos = 2;
    // Four bytes are needed for a marker and its length field.
    while (pos + 4 <= jpeg.size()) {
        if (byte(pos) != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = byte(pos + 1);
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        // Start of scan or end of image: the header segments are over, and what follows a scan
        // header is compressed data that cannot be walked this way.
        if (marker == 0xDA || marker == 0xD9)
            return std::nullopt;
        // TEM and the restart markers stand alone, with no length field to skip by.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, so the next segment starts at
        // pos + 2 + length.
        const qsizetype length = byte(pos + 2) << 8 | byte(pos + 3);
        if (length < 2 || pos + 2 + length > jpeg.size())
            return std::nullopt;
        static const QByteArray header("Exif\0\0", 6);
        // The shortest accepted segment holds the length field, the 6-byte name and an 8-byte TIFF
        // header. An APP1 with another name, such as an XMP packet, is passed over. For a segment
        // at 20 with length 100, the TIFF block is the 92 bytes from 30 and the segment ends at
        // 122.
        if (marker == 0xE1 && length >= 2 + 6 + 8 && jpeg.mid(pos + 4, 6) == header)
            return JpegExif{pos, pos + 2 + length, jpeg.mid(pos + 10, length - 8)};
        pos += 2 + length;
    }
    return std::nullopt;
}

QByteArray jpegExifSegment(const QByteArray &tiff) {
    // The length must fit into 16 bits, which is not checked here: callers keep `tiff` within
    // kJpegExifLimit, where 65527 + 8 gives exactly 65535.
    const qsizetype length = 2 + 6 + tiff.size();
    QByteArray segment;
    segment.reserve(length + 2);
    segment.append(char(0xFF)).append(char(0xE1));
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append("Exif\0\0", 6).append(tiff);
    return segment;
}

namespace {

// The APP0 segments at the start of a JPEG: where they end, and the JFIF density (units, x, y)
// when one is a JFIF segment.
struct Jfif {
    // Starts just past the 2-byte SOI marker, which stays the insertion point when no APP0 segment
    // follows it.
    qsizetype end = 2;
    int units = 0, x = 0, y = 0;
};

Jfif jfifOf(const QByteArray &jpeg) {
    Jfif j;
    const auto byte = [&](qsizetype i) { return std::uint8_t(jpeg[i]); };
    // Other APP0 segments, such as a JFXX thumbnail, move the end along without giving a density.
    // A segment with a bad length stops the walk and leaves `end` before it.
    while (j.end + 4 <= jpeg.size() && byte(j.end) == 0xFF && byte(j.end + 1) == 0xE0) {
        const qsizetype length = byte(j.end + 2) << 8 | byte(j.end + 3);
        if (length < 2 || j.end + 2 + length > jpeg.size())
            break;
        if (length >= 2 + 12 && jpeg.mid(j.end + 4, 5) == QByteArray("JFIF\0", 5)) {
            // Skips the 5-byte name and the 2-byte version; the unit byte and two big-endian
            // densities follow. Those 12 bytes are what the length test above asks for.
            const qsizetype at = j.end + 4 + 7;
            j.units = byte(at);
            j.x = byte(at + 1) << 8 | byte(at + 2);
            j.y = byte(at + 3) << 8 | byte(at + 4);
        }
        j.end += 2 + length;
    }
    return j;
}

} // namespace

std::optional<QByteArray> replaceJpegExif(const QByteArray &jpeg, const QByteArray &tiff) {
    const auto found = jpegExif(jpeg);
    if (!found || tiff.size() > kJpegExifLimit)
        return std::nullopt;
    return jpeg.left(found->segmentStart) + jpegExifSegment(tiff) + jpeg.mid(found->segmentEnd);
}

std::optional<QByteArray> insertJpegExif(const QByteArray &jpeg, const QByteArray &tiff) {
    if (jpeg.size() < 4 || std::uint8_t(jpeg[0]) != 0xFF || std::uint8_t(jpeg[1]) != 0xD8 ||
        tiff.size() > kJpegExifLimit)
        return std::nullopt;
    // An EXIF segment already in the picture is not looked for, so this is meant for pictures
    // where jpegExif finds none.
    const qsizetype at = jfifOf(jpeg).end;
    return jpeg.left(at) + jpegExifSegment(tiff) + jpeg.mid(at);
}

QByteArray newJpegExif(const QByteArray &jpeg) {
    const Jfif jfif = jfifOf(jpeg);
    // JFIF units: 1 dots per inch, 2 per centimetre; TIFF's ResolutionUnit: 2 inch, 3 cm.
    const bool density = (jfif.units == 1 || jfif.units == 2) && jfif.x > 0 && jfif.y > 0;
    const std::uint32_t x = density ? std::uint32_t(jfif.x) : 72;
    const std::uint32_t y = density ? std::uint32_t(jfif.y) : 72;
    const std::uint16_t unit = density && jfif.units == 2 ? 3 : 2;

    QByteArray tiff("II*\0\x08\0\0\0", 8);
    // IFD0: XResolution, YResolution, ResolutionUnit, YCbCrPositioning.
    const std::uint16_t entries = 4;
    // With four entries this is 8 + 2 + 48 + 4 = 62, the offset of the two 8-byte rationals, which
    // end the block at 78 bytes. The writes below fill each byte that resize adds.
    const std::uint32_t values = 8 + 2 + 12 * entries + 4;
    tiff.resize(values + 16);
    Block b(tiff, true);
    b.put16(8, entries);
    // Writes an entry with a count of 1. Storing a SHORT through put32 works because the block is
    // little endian: its two bytes come first in the field, followed by zeros.
    const auto entry = [&](int i, std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
        const qsizetype at = 10 + 12 * i;
        b.put16(at, tag);
        b.put16(at + 2, type);
        b.put32(at + 4, 1);
        b.put32(at + 8, value);
    };
    entry(0, 0x011A, 5, values);
    entry(1, 0x011B, 5, values + 8);
    entry(2, 0x0128, 3, unit);
    entry(3, 0x0213, 3, 1);
    b.put32(10 + 12 * entries, 0);
    b.put32(values, x);
    b.put32(values + 4, 1);
    b.put32(values + 8, y);
    b.put32(values + 12, 1);
    return tiff;
}

} // namespace image::detail
