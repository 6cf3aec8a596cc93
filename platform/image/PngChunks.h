#pragma once

#include <QByteArray>

#include <optional>

// The metadata chunks of a PNG (PNG 1.2 and its 2017 eXIf extension): the EXIF block of its eXIf
// chunk and the XMP packet of its iTXt "XML:com.adobe.xmp" chunk, each replaced in its place
// with every other chunk left byte for byte.
namespace image::detail {

bool isPng(const QByteArray &bytes);

// The TIFF block of the eXIf chunk; none when the PNG has none or its chunks do not fit.
std::optional<QByteArray> pngExif(const QByteArray &png);
// `png` with the eXIf chunk's data replaced by `tiff`; none when it has no eXIf chunk.
std::optional<QByteArray> replacePngExif(const QByteArray &png, const QByteArray &tiff);
// Whether the PNG holds an XMP iTXt chunk.
bool pngHasXmp(const QByteArray &png);
// `png` with its XMP iTXt chunk holding `packet` (uncompressed), in its place; an empty packet
// removes the chunk. None when the PNG has no XMP chunk to replace and `packet` is not empty.
std::optional<QByteArray> replacePngXmp(const QByteArray &png, const QByteArray &packet);

// `png` with its text chunks (tEXt, zTXt, iTXt) of `keyword` ("Raw profile type iptc") replaced
// by those of `written`, in the place of its first one, else before its first IDAT; every other
// chunk stays `png`'s. None when either is no PNG.
std::optional<QByteArray> takePngTextChunks(const QByteArray &png, const QByteArray &written,
                                            const QByteArray &keyword);

} // namespace image::detail
