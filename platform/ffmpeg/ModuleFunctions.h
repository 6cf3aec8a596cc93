#pragma once

#include "platform/media/FfmpegModule.h"

#include <QImage>

// The functions behind the module's table (see platform/media/FfmpegModule.h).
namespace media::ffmpeg {

TranscodeOutcome transcodeFile(const TranscodeJob &job);
TranscodeOutcome remuxFile(const TranscodeJob &job);
// Both of the above with an edit (EditTranscode.cpp).
TranscodeOutcome editFile(const TranscodeJob &job);
AssetProbe probeAsset(const QString &path);
void probeIndexAttributes(QVariantMap &attributes, const QString &path, qint64 fileSize);
QImage frameThumbnail(const QString &path, int maxSide);
// ImageGenerator.cpp and GifWriter.cpp.
ImageGenerationOutcome generateImages(const ImageGenerator &generator, double interval,
                                      const ImageGenerator::Picture &picture);
GifOutcome writeAnimatedGif(const GifJob &job);

} // namespace media::ffmpeg
