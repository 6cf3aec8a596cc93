#pragma once

#include "processing/BatchJobFrame.h"
#include "processing/JobChoices.h"

#include <memory>

namespace processing {

// One video processing command with its choice: what the window's menu items and the command
// line's commands both ask for. Only the choice of the job's kind is read.
struct VideoJob {
    enum class Kind {
        Compress,
        Convert,
        ExtractAudio,
        RemoveSound,
        RemoveCaptions,
        Sepia,
        Rotate,
        SpeedUp,
        SlowDown,
        Merge,
        Gif,
        ExtractFrames,
    };
    Kind kind = Kind::Compress;
    VideoQuality quality = VideoQuality::Medium;
    OutputFileType fileType = OutputFileType::Mp4;
    RotationAngle angle = RotationAngle::Degrees90;
    SpeedFactor speed = SpeedFactor::X1;
    FrameInterval interval = FrameInterval::EverySecond;

    static VideoJob compress(VideoQuality quality);
    static VideoJob convert(OutputFileType type);
    static VideoJob rotate(RotationAngle angle);
    static VideoJob speedUp(SpeedFactor factor);
    static VideoJob slowDown(SpeedFactor factor);
    static VideoJob extractFrames(FrameInterval interval);
    // The jobs without a choice: ExtractAudio, RemoveSound, RemoveCaptions, Sepia, Merge, Gif.
    static VideoJob plain(Kind kind);

    friend bool operator==(const VideoJob &, const VideoJob &) = default;
};

// The batch job that runs `job` on one item.
BatchJob batchJobFor(const VideoJob &job);

// Runs `job` over the selected rows of `input` in the batch frame: null when the no-selection
// alert was shown instead. The picture jobs (GIF, frames) do their work on the worker and use
// no exporter.
std::shared_ptr<BatchRun> runVideoJob(const BatchInput &input, const VideoJob &job,
                                      const WindowHooks &hooks,
                                      std::shared_ptr<media::Exporter> exporter,
                                      WorkerMode mode = WorkerMode::Thread);

} // namespace processing
