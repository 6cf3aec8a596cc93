#pragma once

#include "platform/media/Asset.h"
#include "platform/media/ImageGenerator.h"
#include "platform/media/Transcoder.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

// The FFmpeg libraries live in a module of their own (libclipharbor_ffmpeg.so), loaded on the
// first call that needs them, so that a program which only reads or writes ISO boxes, ID3 tags
// or audio chunks starts without loading FFmpeg's ~170 shared libraries.
//
// The module exports one C entry point, clipharbor_ffmpeg_module(), returning the table below.
// The table's functions take and return our own types, so the module and the programs must come
// from the same build; kAbiVersion guards against a stale module found in the install layout.
namespace media::ffmpeg {

// What libavformat makes of a file that is not ISO base media.
struct AssetProbe {
    bool isMedia = false; // it has a video or an audio track
    bool isMp3 = false;
    AssetContents contents; // tracks and duration (no metadata items)
    MetadataItemList tags;  // the container's tags under their nearest key space
};

struct ModuleTable {
    static constexpr int kAbiVersion = 4;
    int abiVersion = kAbiVersion;
    TranscodeOutcome (*transcode)(const TranscodeJob &job) = nullptr;
    TranscodeOutcome (*remux)(const TranscodeJob &job) = nullptr;
    // The probe readOtherAsset uses for the tracks, the duration and the tags.
    AssetProbe (*probeAsset)(const QString &path) = nullptr;
    // The file-metadata index's probe: adds the duration, audio, picture, album, year and
    // creation attributes libavformat finds in the container's headers.
    void (*probeIndexAttributes)(QVariantMap &attributes, const QString &path,
                                 qint64 fileSize) = nullptr;
    // One decoded frame of the video at `path` (a little into it), turned as the video is shown,
    // fitting `maxSide` x `maxSide`; null when none can be decoded.
    QImage (*frameThumbnail)(const QString &path, int maxSide) = nullptr;
    // The image generator's decoding (see ImageGenerator.h) and the animated GIF writer.
    ImageGenerationOutcome (*generateImages)(const ImageGenerator &generator, double interval,
                                             const ImageGenerator::Picture &picture) = nullptr;
    GifOutcome (*writeAnimatedGif)(const GifJob &job) = nullptr;
};

// The module's table, loading the module on the first call (thread-safe; a failed load is not
// retried). Null when the module cannot be loaded; `error` then says why:
// "the FFmpeg module cannot be loaded: <reason>".
//
// The module is looked for at $CLIPHARBOR_FFMPEG_MODULE when that is set, else at
// <directory of the program>/../lib/clipharbor/libclipharbor_ffmpeg.so (the installed layout),
// else where the build tree made it.
const ModuleTable *module(QString *error = nullptr);

} // namespace media::ffmpeg

extern "C" {
// The module's entry point.
using ClipHarborFfmpegModuleEntry = const media::ffmpeg::ModuleTable *(*)();
inline constexpr const char *kClipHarborFfmpegModuleEntry = "clipharbor_ffmpeg_module";
}
