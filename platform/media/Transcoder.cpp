// Re-encoding and stream copy run in the FFmpeg module (platform/ffmpeg), loaded on the first
// export that needs them.
#include "platform/media/Transcoder.h"

#include "platform/media/FfmpegModule.h"

namespace media {

TranscodeOutcome transcode(const TranscodeJob &job) {
    QString error;
    const ffmpeg::ModuleTable *module = ffmpeg::module(&error);
    if (!module)
        return {false, false, error};
    return module->transcode(job);
}

TranscodeOutcome remux(const TranscodeJob &job) {
    QString error;
    const ffmpeg::ModuleTable *module = ffmpeg::module(&error);
    if (!module)
        return {false, false, error};
    return module->remux(job);
}

} // namespace media
