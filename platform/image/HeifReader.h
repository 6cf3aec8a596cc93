#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// HEIF and HEIC pictures through libheif: the primary image's size, its EXIF and XMP blocks, and
// its pixels (libheif applies the file's rotation and mirroring while decoding).
namespace image::detail {

bool looksLikeHeif(const QByteArray &bytes);

struct HeifFacts {
    int width = 0; // as shown: libheif's rotation applied
    int height = 0;
    int storedWidth = 0; // as coded (the 'ispe' box), 0 when the file does not say
    int storedHeight = 0;
    int imageCount = 0;
    bool hasAlpha = false;
    QByteArray exif; // from the TIFF header on
    QByteArray xmp;
};
std::optional<HeifFacts> readHeif(const QByteArray &bytes, QString *error);
QImage decodeHeif(const QByteArray &bytes, QString *error);

} // namespace image::detail
