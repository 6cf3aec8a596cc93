/*
 * Reads MP3 files through the general audio reader and gives out the general audio rows.
 */
#include "metadata/mp3/Mp3Reading.h"

#include "metadata/AssetReading.h"

namespace metadata::mp3 {

std::span<const ReadingRow> readingRows() {
    return generalAudioRows();
}

IKImageItemPtr readMp3File(const QString &path) {
    return readGeneralAudioFile(path);
}

} // namespace metadata::mp3
