// The module's one exported symbol: the table of what it does.
#include "platform/ffmpeg/ModuleFunctions.h"

namespace {

// Filled once while the library loads, before the function below can be called, and constant
// afterwards.
const media::ffmpeg::ModuleTable kTable = [] {
    media::ffmpeg::ModuleTable table;
    table.transcode = &media::ffmpeg::transcodeFile;
    table.remux = &media::ffmpeg::remuxFile;
    table.probeAsset = &media::ffmpeg::probeAsset;
    table.probeIndexAttributes = &media::ffmpeg::probeIndexAttributes;
    table.frameThumbnail = &media::ffmpeg::frameThumbnail;
    table.generateImages = &media::ffmpeg::generateImages;
    table.writeAnimatedGif = &media::ffmpeg::writeAnimatedGif;
    return table;
}();

} // namespace

// C linkage keeps the name unmangled for lookup by string. The caller gets static storage that it
// must not free.
extern "C" __attribute__((visibility("default"))) const media::ffmpeg::ModuleTable *
clipharbor_ffmpeg_module() {
    return &kTable;
}
