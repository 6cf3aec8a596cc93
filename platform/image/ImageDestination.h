#pragma once

#include <QString>
#include <QVariantMap>

// Writing edited properties into a photo: metadata only, the picture data is never decoded or
// re-encoded. An edit has the shape of ImageSource::properties(): entries of a group given in
// the edit replace or add to the file's; a group given as a null value is dropped whole; top
// level "Orientation" is the TIFF orientation. GPS positions are given as decimal degrees (the
// sign is ignored: the reference letters say the hemisphere), "TimeStamp" as "HH:MM:SS".
namespace image {

// Whether edited properties can be written into files of `type` (a type identifier of
// ImageSource); the reason when not.
bool canWriteProperties(const QString &type, QString *reason = nullptr);

// Writes `edit` into the file at `path` in place. Callers give a staged copy, never a source.
// False with `error` set when the type cannot be written, an entry is unknown or has a value
// that does not fit, or the write fails; the file may then be half-written and must be dropped.
// When the edit touches "{GPS}" and the file holds XMP copies of its GPS tags
// (Xmp.exif.GPS*), those copies are rewritten from the written EXIF GPS tags.
bool writeProperties(const QString &path, const QVariantMap &edit, QString *error);

// The metadata removeProperties drops.
enum class Removal {
    // Exif.Photo, the maker notes, the interoperability directory, the EXIF thumbnail and the
    // XMP copies of those tags (Xmp.exif.* but its GPS tags, Xmp.exifEX.*); the TIFF tags stay.
    Exif,
    // Exif.GPSInfo and its XMP copies (Xmp.exif.GPS*).
    Gps,
    ExifAndGps,
    // Every IPTC dataset (the Photoshop IPTC block).
    Iptc,
    // All EXIF, IPTC and XMP data and the comment; the orientation and the ICC profile stay, so
    // the picture shows as before.
    Everything,
};

// Drops `removal` from the file at `path` in place, metadata only, as writeProperties.
// Camera raw files keep what developing them needs in every removal: the maker notes, the
// directories of their raw and preview images and the thumbnail; Everything drops their EXIF
// photo tags, GPS, IPTC, XMP and the descriptive TIFF tags (artist, copyright ...) and keeps the
// camera's make and model.
bool removeProperties(const QString &path, Removal removal, QString *error);

} // namespace image
