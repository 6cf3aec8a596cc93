/*
 * Opens a media file by its content: bytes that look like ISO media go to the box reader, other
 * files to readOtherAsset, and the contents found are moved into a shared, const Asset. The two
 * paths are not chained: a file that looks like ISO media but does not parse is an error and is
 * not tried with the other readers.
 */
#include "platform/media/Asset.h"

#include "platform/media/FallbackReaders.h"
#include "platform/media/IsoFile.h"

namespace media {

Asset::Asset(QString path, AssetContents contents)
    : path_(std::move(path)), contents_(std::move(contents)) {}

std::shared_ptr<const Asset> Asset::open(const QString &path, QString *error) {
    QString message;
    std::unique_ptr<FileByteSource> source = FileByteSource::open(path, &message);
    if (!source) {
        if (error)
            *error = message;
        return nullptr;
    }
    if (source->size() == 0) {
        if (error)
            *error = QStringLiteral("%1: the file is empty").arg(path);
        return nullptr;
    }
    if (looksLikeIsoMedia(*source)) {
        std::optional<AssetContents> contents = readIsoAsset(*source, &message);
        if (!contents) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(path, message);
            return nullptr;
        }
        return std::make_shared<const Asset>(path, std::move(*contents));
    }
    // The other readers take the path, not this source, so it is released before they run.
    source.reset();
    std::optional<AssetContents> contents = readOtherAsset(path, error);
    if (!contents)
        return nullptr;
    return std::make_shared<const Asset>(path, std::move(*contents));
}

QList<AssetTrack> Asset::tracksWithMediaType(MediaType type) const {
    QList<AssetTrack> tracks;
    for (const AssetTrack &t : contents_.tracks) {
        if (t.mediaType == type)
            tracks.append(t);
    }
    return tracks;
}

} // namespace media
