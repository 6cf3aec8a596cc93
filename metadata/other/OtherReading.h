#pragma once

#include "core/IKImageItem.h"

// The readers of the audio kinds without a container module of their own: AU through the audio
// file reading; Ogg Vorbis and Opus by their Vorbis comment through the same reading; CAF, AAC
// and the rest as a media asset by the general audio table.
namespace metadata::other {

IKImageItemPtr readAuFile(const QString &path);
IKImageItemPtr readOggFile(const QString &path);
IKImageItemPtr readOtherAudioFile(const QString &path);

} // namespace metadata::other
