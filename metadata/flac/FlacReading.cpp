/*
 * Forwards the path to the shared audio file reader unchanged.
 */
#include "metadata/flac/FlacReading.h"

#include "metadata/AudioFileReading.h"

namespace metadata::flac {

IKImageItemPtr readFlacFile(const QString &path) {
    return readAudioFileRecord(path);
}

} // namespace metadata::flac
