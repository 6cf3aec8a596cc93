#pragma once

#include "platform/media/Transcoder.h"

#include <optional>

namespace media::ffmpeg {

// Merging without an encode: when every clip has one picture and one sound stream with the same
// codec settings as the first clip's (codec, size, pixel format, frame rate, orientation, sample
// rate, channels and the codec's own configuration bytes) and the output container takes them,
// the clips' packets are written one clip after the other, each starting where the one before
// ended; the output is then what a decoder of the sources shows, at no generation of loss.
// None when the clips do not allow it (the caller encodes); the outcome of the copy otherwise.
std::optional<TranscodeOutcome> mergeByCopy(const TranscodeJob &job);

} // namespace media::ffmpeg
