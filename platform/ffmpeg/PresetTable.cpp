#include "platform/ffmpeg/PresetTable.h"

#include "platform/media/ExportTypes.h"

#include <iterator>

namespace media::ffmpeg {

namespace {

// The export presets, in one place (docs/processing.md shows the same table).
//
//   preset          picture fits   CRF  x264 speed  profile  AAC       channels
//   HighestQuality  source size     18  medium      high     192 kb/s  2
//   MediumQuality   1280 x 720      23  fast        high     128 kb/s  2
//   LowQuality      640 x 360       28  veryfast    main      64 kb/s  2
//   AppleM4A        (no video)                               192 kb/s  2
//
// Each step down roughly halves to quarters the file: the CRF rises by 5 (about half the bit
// rate at the same size) and the picture shrinks to about half its area or less. The faster x264
// presets at the lower levels trade compression efficiency for speed where the quality is
// already being given up. Pictures keep their aspect ratio and are never enlarged; more than two
// audio channels are mixed down to stereo, which every player of these files handles.
constexpr EncodingPreset kPresets[] = {
    {AVAssetExportPresetHighestQuality, true, 0, 0, 18, "medium", "high", 192000, 2},
    {AVAssetExportPresetMediumQuality, true, 1280, 720, 23, "fast", "high", 128000, 2},
    {AVAssetExportPresetLowQuality, true, 640, 360, 28, "veryfast", "main", 64000, 2},
    {AVAssetExportPresetAppleM4A, false, 0, 0, 0, "", "", 192000, 2},
};

} // namespace

const EncodingPreset *encodingPreset(const QString &name) {
    for (const EncodingPreset &preset : kPresets)
        if (name == QLatin1String(preset.name))
            return &preset;
    return nullptr;
}

} // namespace media::ffmpeg
