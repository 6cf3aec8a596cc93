/*
 * Edits JPEG files at the level of their marker segments, without touching the compressed picture
 * data. jpegLayout is the base: it lists the segments before the first scan, and the other
 * functions that walk segments work from its offsets. mergeJpegParts moves metadata from a
 * rewritten file into the source, bareJpeg strips a picture to what showing it needs, and
 * refreshIptcDigest and shiftAfcpTrailer repair data that depends on other bytes or on file
 * positions. Input whose structure does not hold gives no result or is left unchanged.
 */
#include "platform/image/JpegSegments.h"

#include "platform/image/ExifPatch.h"

#include <QCryptographicHash>

#include <cstdint>

namespace image::detail {
namespace {

JpegPart partOf(std::uint8_t marker, const QByteArray &payload) {
    // The length is given because the signature ends in two NUL bytes, which a plain C string
    // would lose.
    static const QByteArray exif("Exif\0\0", 6);
    if (marker == 0xFE)
        return JpegPart::Comment;
    if (marker == 0xE1 && payload.startsWith(exif))
        return JpegPart::Exif;
    if (marker == 0xE1 && (payload.startsWith("http://ns.adobe.com/xap/1.0/\0") ||
                           payload.startsWith("http://ns.adobe.com/xmp/extension/\0")))
        return JpegPart::Xmp;
    if (marker == 0xED && payload.startsWith("Photoshop 3.0\0"))
        return JpegPart::Photoshop;
    return JpegPart::Other;
}

bool isApp(const QByteArray &jpeg, const JpegSegment &s) {
    const auto marker = std::uint8_t(jpeg[s.start + 1]);
    return marker >= 0xE0 && marker <= 0xEF;
}

} // namespace

// Each segment runs from its 0xFF byte to one past its payload. The walk ends at the first scan
// header, whose position becomes scanStart; a file that ends before one has no layout.
std::optional<JpegLayout> jpegLayout(const QByteArray &jpeg) {
    const auto byte = [&](qsizetype i) { return std::uint8_t(jpeg[i]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    JpegLayout layout;
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size()) {
        if (byte(pos) != 0xFF)
            return std::nullopt;
        const std::uint8_t marker = byte(pos + 1);
        // The segment starts at the last 0xFF of a run, so fill bytes belong to no segment.
        if (marker == 0xFF) {
            ++pos; // a fill byte before the marker
            continue;
        }
        if (marker == 0xDA) {
            layout.scanStart = pos;
            return layout;
        }
        // These markers carry no length field and have no place before the first scan, so reading
        // on would take picture data for a length.
        if (marker == 0xD9 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            return std::nullopt;
        // The length counts its own two bytes but not the marker. FF E1 00 10 at position 2 gives
        // length 16, an end of 20 and a payload of 14 bytes. Anything below 2 would break the
        // payload size.
        const qsizetype length = byte(pos + 2) << 8 | byte(pos + 3);
        if (length < 2 || pos + 2 + length > jpeg.size())
            return std::nullopt;
        const qsizetype end = pos + 2 + length;
        // fromRawData copies nothing; the view lives only for the call to partOf.
        layout.segments.push_back(
            {partOf(marker, QByteArray::fromRawData(jpeg.constData() + pos + 4, length - 2)), pos,
             end});
        pos = end;
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> jpegFrameSize(const QByteArray &jpeg) {
    const auto layout = jpegLayout(jpeg);
    if (!layout)
        return std::nullopt;
    for (const JpegSegment &s : layout->segments) {
        const auto marker = std::uint8_t(jpeg[s.start + 1]);
        // C4, C8 and CC lie in the frame range but are not frame headers.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // length, precision, height, width
        if (frame && s.end - s.start >= 9) {
            // Offsets count from the marker's 0xFF. Bytes 5 to 8 of 0B D0 0F C0 mean height 3024
            // and width 4032; the pair is returned width first.
            const auto byte = [&](qsizetype i) { return int(std::uint8_t(jpeg[s.start + i])); };
            return std::pair{byte(7) << 8 | byte(8), byte(5) << 8 | byte(6)};
        }
    }
    return std::nullopt;
}

bool jpegHasIccProfile(const QByteArray &jpeg) {
    const auto layout = jpegLayout(jpeg);
    if (!layout)
        return false;
    for (const JpegSegment &s : layout->segments)
        if (std::uint8_t(jpeg[s.start + 1]) == 0xE2 &&
            jpeg.mid(s.start + 4, 12) == QByteArray("ICC_PROFILE\0", 12))
            return true;
    return false;
}

// The parts in `taken` come from `written`; all other segments, the scans and whatever follows
// them come from `source` byte for byte. A taken part that `written` lacks is thereby removed.
std::optional<QByteArray> mergeJpegParts(const QByteArray &source, const QByteArray &written,
                                         const std::set<JpegPart> &taken) {
    const auto from = jpegLayout(source);
    const auto into = jpegLayout(written);
    if (!from || !into)
        return std::nullopt;
    // Joins all segments of the part, since XMP for one can span several. The result is empty when
    // there are none.
    const auto writtenPart = [&](JpegPart part) {
        QByteArray bytes;
        for (const JpegSegment &s : into->segments)
            if (s.part == part)
                bytes += written.mid(s.start, s.end - s.start);
        return bytes;
    };
    std::set<JpegPart> placed;
    qsizetype lastApp = -1;
    for (std::size_t i = 0; i < from->segments.size(); ++i)
        if (isApp(source, from->segments[i]))
            lastApp = qsizetype(i);
    QByteArray out = source.left(2);
    // Adds only taken parts that the source has nowhere. Parts it does have wait for the loop,
    // which puts them at their old place, even when that is after the last APP segment.
    const auto placeMissing = [&] {
        for (const JpegPart part : taken)
            if (!placed.count(part)) {
                bool inSource = false;
                for (const JpegSegment &s : from->segments)
                    inSource = inSource || s.part == part;
                if (!inSource) {
                    out += writtenPart(part);
                    placed.insert(part);
                }
            }
    };
    // Without any APP segment the new parts go right behind the SOI marker.
    if (lastApp < 0)
        placeMissing();
    for (std::size_t i = 0; i < from->segments.size(); ++i) {
        const JpegSegment &s = from->segments[i];
        // The first segment of a taken part is replaced by all the written ones, and its later
        // segments vanish. Example: with APP0, Exif and tables in the source and Exif and Xmp
        // taken, the new Exif replaces the old one and the Xmp follows it, ahead of the tables.
        if (taken.count(s.part)) {
            if (placed.insert(s.part).second)
                out += writtenPart(s.part);
        } else {
            out += source.mid(s.start, s.end - s.start);
        }
        if (qsizetype(i) == lastApp)
            placeMissing();
    }
    out += source.mid(from->scanStart);
    return out;
}

namespace {

// Whether a segment is needed to decode or show the picture.
bool picturePart(const QByteArray &jpeg, const JpegSegment &s) {
    // Keeps tables and frame headers, and of the APP segments only the JFIF header, the colour
    // profile and the APP14 one that tells decoders how the colour channels are coded. An APP0
    // with another signature, such as a JFXX thumbnail, is dropped.
    const auto marker = std::uint8_t(jpeg[s.start + 1]);
    const QByteArray payload = jpeg.mid(s.start + 4, 12);
    if (marker == 0xE0)
        return payload.startsWith(QByteArray("JFIF\0", 5));
    if (marker == 0xE2)
        return payload.startsWith(QByteArray("ICC_PROFILE\0", 12));
    if (marker == 0xEE)
        return payload.startsWith("Adobe");
    return marker != 0xFE && !(marker >= 0xE0 && marker <= 0xEF);
}

// One past the EOI that ends the picture whose first scan starts at `scan`: entropy-coded data
// runs to the next marker that is no stuffed byte or restart; progressive pictures have more
// tables and scans before EOI.
std::optional<qsizetype> pictureEnd(const QByteArray &jpeg, qsizetype scan) {
    const auto byte = [&](qsizetype i) { return std::uint8_t(jpeg[i]); };
    qsizetype pos = scan;
    while (pos + 4 <= jpeg.size()) {
        // A marker segment: its length, then entropy-coded data after a scan header.
        const std::uint8_t marker = byte(pos + 1);
        if (marker == 0xD9)
            return pos + 2;
        const qsizetype length = byte(pos + 2) << 8 | byte(pos + 3);
        if (length < 2 || pos + 2 + length > jpeg.size())
            return std::nullopt;
        pos += 2 + length;
        if (marker != 0xDA)
            continue;
        for (;;) {
            if (pos + 1 >= jpeg.size())
                return std::nullopt;
            if (byte(pos) != 0xFF) {
                ++pos;
                continue;
            }
            const std::uint8_t next = byte(pos + 1);
            // FF 00 is a data byte of 255 and restart markers have no length, so both are stepped
            // over whole. After FF FF only one byte is skipped, because the second may begin a
            // real marker, as in FF FF D9.
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                pos += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
        // Checked here because the outer loop needs four bytes and EOI may be the last two of the
        // file. Any other marker goes back to the outer loop as a segment.
        if (byte(pos + 1) == 0xD9)
            return pos + 2;
    }
    return std::nullopt;
}

} // namespace

// `tiff` becomes the only EXIF block of the result; an empty one means no EXIF at all. Bytes after
// the EOI, such as trailers or further pictures, are left out.
std::optional<QByteArray> bareJpeg(const QByteArray &jpeg, const QByteArray &tiff) {
    const auto layout = jpegLayout(jpeg);
    if (!layout)
        return std::nullopt;
    const auto end = pictureEnd(jpeg, layout->scanStart);
    if (!end)
        return std::nullopt;
    QByteArray out = jpeg.left(2);
    bool exifPlaced = tiff.isEmpty();
    for (const JpegSegment &s : layout->segments) {
        const bool jfif = std::uint8_t(jpeg[s.start + 1]) == 0xE0;
        // EXIF goes before the first segment that is not APP0, so a JFIF header keeps its place
        // directly after SOI.
        if (!exifPlaced && !jfif) {
            out += jpegExifSegment(tiff);
            exifPlaced = true;
        }
        if (picturePart(jpeg, s))
            out += jpeg.mid(s.start, s.end - s.start);
    }
    // Reached without EXIF only when there were no segments but APP0 ones.
    if (!exifPlaced)
        out += jpegExifSegment(tiff);
    out += jpeg.mid(layout->scanStart, *end - layout->scanStart);
    return out;
}

namespace {

// Positions count from the start of the whole array passed to resourcesOf, not from the resource
// block, so callers can use them on the file directly. The size leaves out the padding byte.
struct Resource {
    std::uint16_t id = 0;
    qsizetype data = 0; // where its data starts
    qsizetype size = 0;
};

// The resources of an image resource block ("8BIM", id, padded Pascal name, size, padded data).
std::vector<Resource> resourcesOf(const QByteArray &irb, qsizetype from, qsizetype end) {
    const auto byte = [&](qsizetype i) { return std::uint8_t(irb[i]); };
    std::vector<Resource> list;
    qsizetype pos = from;
    while (pos + 12 <= end && irb.mid(pos, 4) == "8BIM") {
        Resource r;
        r.id = std::uint16_t(byte(pos + 4) << 8 | byte(pos + 5));
        const qsizetype nameLength = byte(pos + 6);
        // The length byte and the name together are padded to an even count: an empty name takes 2
        // bytes, one of 3 letters takes 4, one of 4 letters takes 6.
        qsizetype at = pos + 6 + ((1 + nameLength + 1) & ~qsizetype(1));
        if (at + 4 > end)
            break;
        r.size = qsizetype(byte(at)) << 24 | qsizetype(byte(at + 1)) << 16 |
                 qsizetype(byte(at + 2)) << 8 | byte(at + 3);
        r.data = at + 4;
        // A size that runs past the block ends the walk, and the resources found before it are
        // still returned.
        if (r.size < 0 || r.data + r.size > end)
            break;
        list.push_back(r);
        pos = r.data + ((r.size + 1) & ~qsizetype(1));
    }
    return list;
}

} // namespace

// The digest is the MD5 of the IPTC resource's data, so this has to run after the IPTC has its
// final bytes. Both must be in the same segment, and a file without a digest gets none.
void refreshIptcDigest(QByteArray &jpeg) {
    const auto layout = jpegLayout(jpeg);
    if (!layout)
        return;
    for (const JpegSegment &s : layout->segments) {
        if (s.part != JpegPart::Photoshop)
            continue;
        const qsizetype from = s.start + 4 + 14; // "Photoshop 3.0\0"
        const auto resources = resourcesOf(jpeg, from, s.end);
        const Resource *iptc = nullptr, *digest = nullptr;
        for (const Resource &r : resources) {
            if (r.id == 0x0404 && !iptc)
                iptc = &r;
            if (r.id == 0x0425 && r.size == 16)
                digest = &r;
        }
        if (!iptc || !digest)
            continue;
        const QByteArray md5 =
            QCryptographicHash::hash(jpeg.mid(iptc->data, iptc->size), QCryptographicHash::Md5);
        // Sixteen bytes replace sixteen, so the offsets in `layout` stay valid for the segments
        // still to come.
        jpeg.replace(digest->data, 16, md5);
    }
}

// The trailer at the end of the file stores absolute file positions, which go wrong when the data
// before it grows or shrinks. `shift` is that change in bytes, negative when the file became
// shorter.
void shiftAfcpTrailer(QByteArray &jpeg, qsizetype shift) {
    if (shift == 0 || jpeg.size() < 24)
        return;
    const qsizetype end = jpeg.size() - 12;
    if (!jpeg.mid(end).startsWith("AXS!") && !jpeg.mid(end).startsWith("AXS*"))
        return;
    // The last letter of the tag tells the byte order of all numbers in the trailer.
    const bool big = jpeg[end + 3] == '!';
    const auto get32 = [&](qsizetype at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(std::uint8_t(jpeg[at + i])) << (big ? 8 * (3 - i) : 8 * i);
        return v;
    };
    const auto put32 = [&](qsizetype at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            jpeg[at + i] = char((v >> (big ? 8 * (3 - i) : 8 * i)) & 0xFF);
    };
    // The offsets were written for the old file: the start lies `shift` bytes before its place.
    const qsizetype start = qsizetype(get32(end + 4)) + shift;
    // A stored start of 5000 and a shift of 200 must lead to the same tag at 5200. This test and
    // the one on the entry count come before the first write, so a trailer that does not fit is
    // never half changed.
    if (start < 0 || start + 12 > end || jpeg.mid(start, 4) != jpeg.mid(end, 4))
        return;
    const qsizetype entries =
        std::uint8_t(jpeg[start + (big ? 6 : 7)]) << 8 | std::uint8_t(jpeg[start + (big ? 7 : 6)]);
    if (start + 12 + 12 * entries > end)
        return;
    put32(end + 4, std::uint32_t(start));
    for (qsizetype i = 0; i < entries; ++i) {
        // Entries are 12 bytes long after a 12-byte header, and the offset is the last 4 bytes of
        // each: the first lies at start + 20.
        const qsizetype at = start + 12 + 12 * i + 8;
        put32(at, std::uint32_t(qsizetype(get32(at)) + shift));
    }
}

} // namespace image::detail
