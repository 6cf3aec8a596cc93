#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Changing tags of an EXIF (TIFF) block without moving the bytes nobody asked to change. Maker
// notes address their sub-directories by offsets of their own rules; a writer that lays the
// block out again breaks them. Here a value that fits is written where it was, a longer value
// goes to the end of the block, and a directory that gains entries is written again at the end
// with only the one offset that leads to it repointed. Everything else (the maker-note bytes
// above all) keeps its offset from the TIFF header. Values that are replaced or removed are
// zeroed where they were, so a removed position does not linger in the file.
namespace image::detail {

// The directories a change can address.
enum class ExifDirectory { Tiff, Photo, Gps, Interoperability };

struct ExifTagChange {
    ExifDirectory directory = ExifDirectory::Tiff;
    std::uint16_t tag = 0;
    bool remove = false;
    std::uint16_t type = 0; // the TIFF field type (1 BYTE ... 12 DOUBLE)
    std::uint32_t count = 0;
    QByteArray value; // `count` values of `type`, in the block's byte order
};

// The byte order of the TIFF block `tiff` ("II" little endian); none when it is no TIFF block.
std::optional<bool> exifLittleEndian(const QByteArray &tiff);

// `tiff` with `changes` made; none with `why` set when the block is damaged or a change cannot
// be served this way (a sub-directory whose parent is missing, a block that would pass
// `sizeLimit`). A directory left with no entries is dropped and its pointer removed.
std::optional<QByteArray> patchExif(const QByteArray &tiff,
                                    const std::vector<ExifTagChange> &changes, qsizetype sizeLimit,
                                    QString *why);

// The Orientation (0x0112) of the block's IFD0; none when it has none or the block is damaged.
std::optional<std::uint16_t> exifOrientation(const QByteArray &tiff);

// The TIFF block of a JPEG's first EXIF segment and where it starts; none when it has none.
struct JpegExif {
    qsizetype segmentStart = 0; // the 0xFF of the APP1 marker
    qsizetype segmentEnd = 0;   // one past its last byte
    QByteArray tiff;
};
std::optional<JpegExif> jpegExif(const QByteArray &jpeg);

// `jpeg` with its first EXIF segment's TIFF block replaced by `tiff`; none when it has no EXIF
// segment or `tiff` does not fit into one.
std::optional<QByteArray> replaceJpegExif(const QByteArray &jpeg, const QByteArray &tiff);

// `jpeg` with a new EXIF segment holding `tiff`, after its JFIF (APP0) segments, which come
// first; none when `jpeg` has no JPEG start or `tiff` does not fit into a segment.
std::optional<QByteArray> insertJpegExif(const QByteArray &jpeg, const QByteArray &tiff);

// A TIFF block for a JPEG that has none: little endian, IFD0 with the tags a JPEG's EXIF must
// hold (the resolution, taken from the JFIF segment when it has one, 72 dpi when not, and
// YCbCrPositioning centred), ready for patchExif to add the changes to.
QByteArray newJpegExif(const QByteArray &jpeg);

// The APP1 segment that holds `tiff` ("Exif\0\0" and the block).
QByteArray jpegExifSegment(const QByteArray &tiff);

// The largest TIFF block a JPEG APP1 segment holds (its length field, the "Exif\0\0" header).
constexpr qsizetype kJpegExifLimit = 65535 - 2 - 6;

} // namespace image::detail
