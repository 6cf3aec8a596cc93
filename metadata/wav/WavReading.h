#pragma once

#include "core/IKImageItem.h"
#include "platform/audio/AudioFile.h"

// The reader of WAV, FLAC and AU files: file facts and index facts as the general audio reader,
// then the audio file's info dictionary and album artwork.
namespace metadata::wav {

// The three failures the reader logs, each exactly when its read fails.
inline constexpr const char *OpenFailedMessage = "AudioFileOpenURL failed";
inline constexpr const char *Id3TagFailedMessage = "AudioFileGetPropertyInfo failed for ID3 tag";
inline constexpr const char *InfoDictionaryFailedMessage =
    "AudioFileGetProperty failed for property info dictionary";
inline constexpr const char *PictureFailedMessage = "Get picture failed";

IKImageItemPtr readWavFile(const QString &path);

// Fills the record's fields from an info dictionary, in the dictionary table's order.
void readInfoDictionary(const audio::InfoDictionary &info, IKImageItem &record);

} // namespace metadata::wav
