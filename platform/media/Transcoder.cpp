#include "platform/media/Transcoder.h"

namespace media {

TranscodeOutcome transcode(const TranscodeJob &) {
    return {false, false, QStringLiteral("re-encoding is not available")};
}

TranscodeOutcome remux(const TranscodeJob &) {
    return {false, false, QStringLiteral("stream copy is not available")};
}

} // namespace media
