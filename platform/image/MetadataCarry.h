#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Carrying a photo's metadata into a new encoding of its picture (a re-encoded or redrawn copy):
// the EXIF (with GPS and the maker note), IPTC and XMP of the original go into the new file,
// which describes the picture it now holds: upright (Orientation 1), its own pixel size, and no
// embedded thumbnail of the old picture.
namespace image {

// Writes the metadata of `originalBytes` (any picture the layer reads, HEIC included) into the
// freshly encoded picture file at `targetPath` (JPEG, PNG or TIFF), in place. `pixelSize` is the
// size of the new picture. Callers give a staged file, never a source. False with `error` set
// when the original's metadata cannot be read or the target cannot take it.
bool carryMetadata(const QByteArray &originalBytes, const QString &targetPath, QSize pixelSize,
                   QString *error);

// Whether an IFD0 tag (its name in "{TIFF}": "StripOffsets", "WhitePoint" ...) describes the old
// file's picture layout or colours, and so is not carried into a new encoding.
bool describesPictureLayout(const QString &tag);

} // namespace image
