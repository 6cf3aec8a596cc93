#include "platform/media/FallbackReaders.h"

namespace media {

std::optional<AssetContents> readOtherAsset(const QString &path, QString *error) {
    if (error)
        *error = QStringLiteral("%1: not an ISO base media file").arg(path);
    return std::nullopt;
}

} // namespace media
