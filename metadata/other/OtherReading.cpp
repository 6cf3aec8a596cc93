#include "metadata/other/OtherReading.h"

#include "metadata/AssetReading.h"
#include "metadata/AudioFileReading.h"
#include "metadata/FileFacts.h"

namespace metadata::other {

IKImageItemPtr readAuFile(const QString &path) {
    return readAudioFileRecord(path);
}

IKImageItemPtr readOggFile(const QString &path) {
    // The Vorbis comment as the save writes it, by TagLib's names (DATE the record date, YEAR
    // the release year, SUBTITLE, LYRICIST, LABEL ...). A stream TagLib's Vorbis and Opus
    // readers do not take (Ogg FLAC, Speex) is read as a media asset.
    const std::unique_ptr<audio::AudioFile> file = audio::AudioFile::open(path);
    if (!file)
        return readGeneralAudioFile(path);
    IKImageItemPtr record = newAudioRecord(path, nullptr);
    readAudioFile(file.get(), *record, false);
    // The band shares ALBUMARTIST with the album artist in these tags, as TPE2 in ID3.
    record->setFileBand(record->fileAlbumArist());
    return record;
}

IKImageItemPtr readOtherAudioFile(const QString &path) {
    return readGeneralAudioFile(path);
}

} // namespace metadata::other
