#pragma once

#include "platform/media/Asset.h"

#include <optional>

namespace media {

// Reads the files that are not ISO base media: MP3 (ID3v2 frames as "id3/..." items), AIFF and
// CAF (info chunks as "caaf/info-..." items) and every other kind libavformat opens (its tags
// under the nearest key space). None when the file is not media.
std::optional<AssetContents> readOtherAsset(const QString &path, QString *error);

} // namespace media
