// The picture jobs run in the FFmpeg module (platform/ffmpeg), loaded on the first call.
#include "platform/media/ImageGenerator.h"

#include "platform/media/FfmpegModule.h"

namespace media {

ImageGenerationOutcome ImageGenerator::generate(double interval, const Picture &picture) const {
    ImageGenerationOutcome outcome;
    const ffmpeg::ModuleTable *module = ffmpeg::module(&outcome.error);
    if (!module)
        return outcome;
    return module->generateImages(*this, interval, picture);
}

GifOutcome writeAnimatedGif(const GifJob &job) {
    GifOutcome outcome;
    const ffmpeg::ModuleTable *module = ffmpeg::module(&outcome.error);
    if (!module)
        return outcome;
    return module->writeAnimatedGif(job);
}

} // namespace media
