#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace writers {

// Artwork as a tag stores it: the picture file's own JPEG or PNG bytes with their MIME type.
// Players and tag readers show JPEG and PNG; any other picture is re-encoded, as JPEG when it is
// opaque (a photo) and as PNG when it has transparency.
struct Artwork {
    QByteArray bytes;
    QString mimeType;         // "image/jpeg" or "image/png"
    QString dataType() const; // "com.apple.metadata.datatype.JPEG" / "...PNG"
};

// The artwork to write for `item` when its pane shows artwork: the picture dropped on the pane
// (fileImagePath). None when the pane shows the placeholder, or when the picture came from the
// file itself, which then keeps its own artwork untouched.
std::optional<Artwork> artworkToWrite(const IKImageItem &item, bool paneShowsPlaceholder);
// The artwork an edit writes into `item`: none when the edit brings none (each file keeps its
// own); the edit's bytes, or when it holds none, the picture dropped on the item (fileImagePath).
std::optional<Artwork> artworkToWrite(const IKImageItem &item,
                                      const std::optional<metadata::ArtworkEdit> &artwork);

// Artwork and item files read from a path are at most this large.
inline constexpr qint64 kMaxArtworkBytes = 64ll << 20;

// The bytes of a picture file, re-encoded where it is neither JPEG nor PNG; none for a file that
// is not an ordinary file (a FIFO is never opened) or is larger than kMaxArtworkBytes.
std::optional<Artwork> artworkFromFile(const QString &path);
std::optional<Artwork> artworkFromImage(const QImage &image);

} // namespace writers
