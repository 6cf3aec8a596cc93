#pragma once

#include <QString>

namespace media::ffmpeg {

// What one export preset asks of the encoders. The quality presets write H.264 (libx264) and AAC;
// the Apple M4A preset writes AAC only.
struct EncodingPreset {
    const char *name;        // the preset's name, as in ExportTypes.h
    bool video;              // false: the output has no video track
    int longSide;            // the picture fits longSide x shortSide (either orientation);
    int shortSide;           //   0 keeps the source size; pictures are never enlarged
    int crf;                 // libx264 constant rate factor: lower is better and larger
    const char *x264Preset;  // libx264 speed preset
    const char *x264Profile; // H.264 profile
    int audioBitRate;        // AAC bits per second
    int maxAudioChannels;    // more source channels are mixed down to this many
};

// The preset of that name, or null when it is not a re-encoding preset.
const EncodingPreset *encodingPreset(const QString &name);

// The muxer of each output file type is in the file-type table (platform/media/FileTypes.h).

} // namespace media::ffmpeg
