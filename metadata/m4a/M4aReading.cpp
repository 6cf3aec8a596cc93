/*
 * Reads M4A files by passing the path to the general audio reader.
 */
#include "metadata/m4a/M4aReading.h"

#include "metadata/AssetReading.h"

namespace metadata::m4a {

IKImageItemPtr readM4aFile(const QString &path) {
    return readGeneralAudioFile(path);
}

} // namespace metadata::m4a
