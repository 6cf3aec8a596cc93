#pragma once

#include "core/IKImageItem.h"
#include "metadata/AudioFileReading.h"

// The WAV reader: the audio file reading (the RIFF INFO list and the ID3 chunk as one info
// dictionary, the artwork of the ID3 chunk).
namespace metadata::wav {

using metadata::Id3TagFailedMessage;
using metadata::InfoDictionaryFailedMessage;
using metadata::OpenFailedMessage;
using metadata::PictureFailedMessage;
using metadata::readInfoDictionary;

IKImageItemPtr readWavFile(const QString &path);

} // namespace metadata::wav
