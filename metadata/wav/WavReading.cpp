#include "metadata/wav/WavReading.h"

namespace metadata::wav {

IKImageItemPtr readWavFile(const QString &path) {
    IKImageItemPtr record = readAudioFileRecord(path);
    // The band is the ID3 chunk's TPE2, the album artist's frame (ID3 has one frame for both).
    record->setFileBand(record->fileAlbumArist());
    return record;
}

} // namespace metadata::wav
