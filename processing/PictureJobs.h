#pragma once

#include "processing/BatchJobFrame.h"
#include "processing/JobChoices.h"

#include <QString>

// The picture jobs: a video to an animated GIF, and still frames out of a video at a fixed
// interval. Unlike the export jobs they do their work on the batch worker itself, one item after
// the other, each followed with its progress and counted like an export.
namespace processing {

// The GIF of an item: storage/stem.gif.
QString gifOutputPath(const IKImageItem &item, const QString &storage);
// The k-th picture of an item taken every `interval` seconds: storage/stem_T.jpg with T the
// picture's time k * interval in seconds, written as a whole number when it is one ("trip_5.jpg")
// and with its tenths otherwise ("trip_0.2.jpg").
QString frameOutputPath(const IKImageItem &item, const QString &storage, int k, double interval);

// JPEG quality of the frame pictures.
inline constexpr int kFrameJpegQuality = 90;

// The jobs. Both take videos only (others are skipped as "not a video") and fail an item whose
// video cannot be read or has no length. The GIF replaces an earlier GIF of the same name only
// once the new one is complete; frame pictures never replace a file: an item whose names are
// taken, or would be a listed item's file, is refused before anything is written.
BatchJob gifJob();
BatchJob extractFramesJob(FrameInterval interval);

} // namespace processing
