#pragma once

#include <QByteArray>

#include <optional>
#include <set>
#include <utility>
#include <vector>

// The metadata segments of a JPEG, before its first scan (ISO/IEC 10918-1 B.1; EXIF 2.3 4.5.4
// for APP1 "Exif", XMP part 3 for APP1 XMP and its extension, Photoshop's APP13 for IPTC).
// A metadata-only write takes the segments of what it changed from the written file and every
// other segment, byte for byte and in its place, from the source.
namespace image::detail {

enum class JpegPart { Exif, Xmp, Photoshop, Comment, Other };

struct JpegSegment {
    JpegPart part = JpegPart::Other;
    qsizetype start = 0; // the 0xFF of the marker
    qsizetype end = 0;   // one past the segment
};

struct JpegLayout {
    std::vector<JpegSegment> segments; // from the one after SOI to the one before the scan
    qsizetype scanStart = 0;           // the first SOS marker: the picture and what follows it
};

// None when the bytes are no JPEG whose segments all fit.
std::optional<JpegLayout> jpegLayout(const QByteArray &jpeg);

// The frame's width and height (its SOF segment); none when there is none.
std::optional<std::pair<int, int>> jpegFrameSize(const QByteArray &jpeg);
// Whether the JPEG embeds an ICC profile (APP2 "ICC_PROFILE").
bool jpegHasIccProfile(const QByteArray &jpeg);

// `source` with the segments of `taken` parts replaced by those of `written`: where the source
// has a part, the written segments take the place of its first segment; parts the source lacks
// go after its last APP segment. The scan and everything after it stay the source's. None when
// either file is no JPEG.
std::optional<QByteArray> mergeJpegParts(const QByteArray &source, const QByteArray &written,
                                         const std::set<JpegPart> &taken);

// `jpeg` with nothing but its picture: SOI, the segments that decoding and showing it need (JFIF,
// the ICC profile, Adobe's colour transform, the tables and frames), its scans and EOI, with an
// EXIF segment holding `tiff` after the JFIF segment when `tiff` is not empty. Every other APP
// segment, every comment and whatever follows EOI (trailers) is left out. None when the JPEG's
// structure cannot be followed to its EOI.
std::optional<QByteArray> bareJpeg(const QByteArray &jpeg, const QByteArray &tiff);

// Photoshop's image resources keep an MD5 digest (resource 0x0425) of the IPTC block (0x0404)
// so that readers can tell whether the IPTC changed behind the XMP's back. After the IPTC of
// `jpeg`'s APP13 segment was written, the digest is made that of the new block again; a file
// without a digest gets none.
void refreshIptcDigest(QByteArray &jpeg);

// An AFCP trailer (IPTC kept after the picture by some archive tools) addresses its data by
// offsets from the start of the file. When a write grows or shrinks the head of `jpeg` by
// `shift` bytes, its offsets follow; a trailer whose offsets were already wrong is left alone.
void shiftAfcpTrailer(QByteArray &jpeg, qsizetype shift);

} // namespace image::detail
