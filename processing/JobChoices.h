#pragma once

#include <QString>

// The choices the video processing jobs take, as values rather than the texts that offer them
// (menu items in the window, options on the command line), and what each one means to a job.
namespace processing {

// Compress: the export preset's quality.
enum class VideoQuality { High, Medium, Low };
// Convert: the container (and file type) of the copy.
enum class OutputFileType { Mp4, Mov, M4v };
// Rotate: clockwise, from how the video is shown.
enum class RotationAngle { Degrees90, Degrees180, Degrees270 };
// Speed up and slow down: the playback rate of the result.
enum class SpeedFactor { X0_2, X0_5, X1, X2, X4, X8 };
// Extract frames: the time between two pictures.
enum class FrameInterval {
    FivePerSecond,
    EverySecond,
    Every5Seconds,
    Every10Seconds,
    Every30Seconds
};

// AVAssetExportPresetHighestQuality, ...MediumQuality, ...LowQuality.
QString presetFor(VideoQuality quality);
// "mp4", "mov", "m4v".
QString extensionFor(OutputFileType type);
// 1, 2 or 3 clockwise quarter turns.
int quarterTurnsFor(RotationAngle angle);
// 0.2, 0.5, 1, 2, 4, 8.
double speedOf(SpeedFactor factor);
// 0.2, 1, 5, 10 or 30 seconds.
double secondsOf(FrameInterval interval);

} // namespace processing
