#pragma once

#include "core/IKImageItem.h"
#include "metadata/lists/MetadataList.h"

#include <QList>
#include <QString>

class Workspace;

// The artwork export: each item's artwork as a JPEG file named after the item's whole file name
// ("clip.mp4" gives "clip.mp4.jpg") in the storage location.
namespace metadatalist {

struct ArtworkOutput {
    QString source;
    QString output;
};
struct ArtworkExport {
    QList<ArtworkOutput> written;
    QList<Refusal> failures;
    QStringList withoutArtwork; // items skipped: they have no artwork
};

// The JPEG bytes of a picture (transparency flattened onto white); empty when it cannot be
// encoded.
QByteArray jpegOf(const QImage &image);

// Writes the picture of every item with artwork, each whole or not at all, and reveals it in
// `workspace` (when given) rooted at the storage location. A name this run or the user already
// holds, or any taken name with `keepEarlierResults`, gives the first free "clip.mp4 2.jpg".
ArtworkExport exportArtwork(const QList<IKImageItemPtr> &items, const QString &storage,
                            bool keepEarlierResults, Workspace *workspace);

} // namespace metadatalist
