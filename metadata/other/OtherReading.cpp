#include "metadata/other/OtherReading.h"

#include "metadata/AssetReading.h"
#include "metadata/AudioFileReading.h"

namespace metadata::other {

IKImageItemPtr readAuFile(const QString &path) {
    return readAudioFileRecord(path);
}

IKImageItemPtr readOtherAudioFile(const QString &path) {
    return readGeneralAudioFile(path);
}

} // namespace metadata::other
