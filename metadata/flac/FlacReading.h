#pragma once

#include "core/IKImageItem.h"

// The FLAC reader: the audio file reading (the Vorbis comment as an info dictionary, its front
// cover, and the stream facts of STREAMINFO).
namespace metadata::flac {

IKImageItemPtr readFlacFile(const QString &path);

} // namespace metadata::flac
