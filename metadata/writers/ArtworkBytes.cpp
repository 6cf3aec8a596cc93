/*
 * Turns a picture into bytes a tag can hold. File bytes already starting as JPEG or PNG pass
 * through unaltered; others are decoded and re-encoded. An edit's own bytes come first, then the
 * item's picture file, then its decoded image, and an empty result means there is no artwork to
 * write.
 */
#include "metadata/writers/ArtworkBytes.h"

#include "platform/NativePath.h"
#include <QBuffer>

#include <QFile>
#include <QImage>

namespace writers {
namespace {

bool isJpeg(const QByteArray &bytes) {
    // The size test comes first because it guards the three index reads; exactly three bytes, FF
    // D8 FF, are refused.
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF;
}

bool isPng(const QByteArray &bytes) {
    return bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

} // namespace

QString Artwork::dataType() const {
    return mimeType == u"image/png" ? QStringLiteral("com.apple.metadata.datatype.PNG")
                                    : QStringLiteral("com.apple.metadata.datatype.JPEG");
}

std::optional<Artwork> artworkFromImage(const QImage &image) {
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // This goes by the pixel format, so a fully opaque picture stored with an alpha channel still
    // becomes PNG.
    const bool png = image.hasAlphaChannel();
    // Quality -1 is Qt's default for the format; 92 is on its 0 to 100 scale.
    if (!image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 92))
        return std::nullopt;
    return Artwork{bytes, png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg")};
}

std::optional<Artwork> artworkFromFile(const QString &path) {
    // Never blocks on a FIFO or device, and never reads more than the cap.
    QString error;
    const std::optional<QByteArray> read =
        NativePath::readRegularFile(path, kMaxArtworkBytes, &error);
    if (!read)
        return std::nullopt;
    const QByteArray &bytes = *read;
    if (isJpeg(bytes))
        return Artwork{bytes, QStringLiteral("image/jpeg")};
    if (isPng(bytes))
        return Artwork{bytes, QStringLiteral("image/png")};
    // Undecodable bytes give a null image, which comes back as no artwork.
    return artworkFromImage(QImage::fromData(bytes));
}

std::optional<Artwork> artworkToWrite(const IKImageItem &item, bool paneShowsPlaceholder) {
    if (paneShowsPlaceholder || item.fileImagePath().isEmpty())
        return std::nullopt;
    if (auto artwork = artworkFromFile(item.fileImagePath()))
        return artwork;
    // The dropped file went away: its decoded picture is still with the record.
    return artworkFromImage(item.fileImage());
}

std::optional<Artwork> artworkToWrite(const IKImageItem &item,
                                      const std::optional<metadata::ArtworkEdit> &artwork) {
    if (!artwork)
        return std::nullopt;
    // Empty bytes here mean the picture has to come from the item.
    if (!artwork->bytes.isEmpty())
        return Artwork{artwork->bytes, artwork->mimeType};
    return artworkToWrite(item, false);
}

} // namespace writers
