#include "metadata/wma/WmaReading.h"

#include "metadata/AssetReading.h"
#include "metadata/AudioFileReading.h"
#include "metadata/FileFacts.h"

namespace metadata::wma {

IKImageItemPtr readWmaFile(const QString &path) {
    // A file TagLib's ASF reader does not take is read as a media asset.
    const std::unique_ptr<audio::AudioFile> file = audio::AudioFile::open(path);
    if (!file)
        return readGeneralAudioFile(path);
    IKImageItemPtr record = newAudioRecord(path, nullptr);
    readAudioFile(file.get(), *record, false);
    return record;
}

} // namespace metadata::wma
