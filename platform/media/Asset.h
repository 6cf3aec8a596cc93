#pragma once

#include "platform/media/MetadataItem.h"

#include <QDateTime>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

#include <memory>

namespace media {

enum class MediaType { Video, Audio, Text, ClosedCaption, Subtitle, Metadata, Other };

// One track of an asset in file order.
struct AssetTrack {
    int trackID = 0;
    MediaType mediaType = MediaType::Other;
    // Codec four-character code or FFmpeg codec name ("avc1", "mp4a", "h264" ...).
    QString codec;
    double duration = 0; // seconds
    QSizeF naturalSize;  // video tracks: the coded picture size before the transform
    // The track header matrix (rotation of phone videos); identity when absent.
    QTransform preferredTransform;

    QSizeF naturalSizeValue() const { return naturalSize; }
};

// What a reader found in a file.
struct AssetContents {
    MetadataItemList metadata;
    double duration = 0;
    // The movie header's creation time (UTC, as cameras set it); none when unset (zero).
    std::optional<QDateTime> creationTime;
    QList<AssetTrack> tracks;
};

// A media file opened for reading: its metadata items in file order, duration and tracks.
// ISO base media files (MP4, MOV, M4V, M4A, M4B, 3GP) are read by our own box reader; MP3, AIFF,
// CAF and the other kinds by their readers (see FallbackReaders.h).
class Asset {
public:
    // None when the file cannot be opened as a media asset; `error` then says why.
    static std::shared_ptr<const Asset> open(const QString &path, QString *error = nullptr);

    Asset(QString path, AssetContents contents);

    const QString &path() const { return path_; }
    const MetadataItemList &metadata() const { return contents_.metadata; }
    double duration() const { return contents_.duration; }
    const std::optional<QDateTime> &creationTime() const { return contents_.creationTime; }
    const QList<AssetTrack> &tracks() const { return contents_.tracks; }
    QList<AssetTrack> tracksWithMediaType(MediaType type) const;

private:
    QString path_;
    AssetContents contents_;
};

} // namespace media
