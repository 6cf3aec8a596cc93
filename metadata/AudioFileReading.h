#pragma once

#include "core/IKImageItem.h"
#include "platform/audio/AudioFile.h"

// The reading shared by the containers whose tags TagLib's audio file reads as an info
// dictionary (WAV, FLAC, AU): file facts and index facts as every audio reader, then the info
// dictionary and the album artwork.
namespace metadata {

// The three failures the reader logs, each exactly when its read fails.
inline constexpr const char *OpenFailedMessage = "AudioFileOpenURL failed";
inline constexpr const char *Id3TagFailedMessage = "AudioFileGetPropertyInfo failed for ID3 tag";
inline constexpr const char *InfoDictionaryFailedMessage =
    "AudioFileGetProperty failed for property info dictionary";
inline constexpr const char *PictureFailedMessage = "Get picture failed";

IKImageItemPtr readAudioFileRecord(const QString &path);

// The same steps on a file already opened (null: it could not be), without the failure lines
// when `logFailures` is false (the Ogg kinds, which have no ID3 tag to miss).
void readAudioFile(const audio::AudioFile *file, IKImageItem &record, bool logFailures);

// Fills the record's fields from an info dictionary, in the dictionary table's order.
void readInfoDictionary(const audio::InfoDictionary &info, IKImageItem &record);

} // namespace metadata
