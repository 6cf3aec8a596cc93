#pragma once

// The export vocabulary: preset names, output file types and status codes, spelled as the
// program has always named them.
namespace media {

inline constexpr const char *AVAssetExportPresetPassthrough = "AVAssetExportPresetPassthrough";
inline constexpr const char *AVAssetExportPresetHighestQuality =
    "AVAssetExportPresetHighestQuality";
inline constexpr const char *AVAssetExportPresetMediumQuality = "AVAssetExportPresetMediumQuality";
inline constexpr const char *AVAssetExportPresetLowQuality = "AVAssetExportPresetLowQuality";
inline constexpr const char *AVAssetExportPresetAppleM4A = "AVAssetExportPresetAppleM4A";

inline constexpr const char *AVFileTypeMPEG4 = "public.mpeg-4";
inline constexpr const char *AVFileTypeQuickTimeMovie = "com.apple.quicktime-movie";
inline constexpr const char *AVFileTypeAppleM4V = "com.apple.m4v-video";
inline constexpr const char *AVFileTypeAppleM4A = "com.apple.m4a-audio";
// Containers other than the MPEG-4 family, chosen by an output's extension when a job sets no
// file type (compressing an MKV keeps it an MKV). Written by the FFmpeg exports only.
inline constexpr const char *FileTypeMatroska = "org.matroska.mkv";
inline constexpr const char *FileTypeMPEG2TransportStream = "public.mpeg-2-transport-stream";
inline constexpr const char *FileTypeAVI = "public.avi";

enum class ExportStatus {
    Unknown = 0,
    Waiting = 1,
    Exporting = 2,
    Completed = 3,
    Failed = 4,
    Cancelled = 5,
};

// A span of the source in seconds; a duration below 0 means "to the end".
struct TimeRange {
    double start = 0;
    double duration = -1;
};

} // namespace media
