#include "metadata/wav/WavReading.h"

namespace metadata::wav {

IKImageItemPtr readWavFile(const QString &path) {
    return readAudioFileRecord(path);
}

} // namespace metadata::wav
