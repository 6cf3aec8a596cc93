#pragma once

#include "platform/media/ExportTypes.h"
#include "platform/media/MetadataItem.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace media {

// One re-encoding or stream-copy job on the FFmpeg libraries. The export session owns the
// output's temporary name, the queue and the completion; these functions only write the file.
struct TranscodeJob {
    QString sourcePath;
    QString outputPath;  // the temporary file to write (never the final name)
    QString preset;      // one of the presets of ExportTypes.h
    QString fileType;    // AVFileTypeMPEG4 ...
    std::optional<TimeRange> timeRange;
    bool optimizeForNetworkUse = false; // moov before the media data
    std::function<void(double)> progress; // 0 to 1, may be empty
    const std::atomic<bool> *cancelled = nullptr;
};

struct TranscodeOutcome {
    bool ok = false;
    bool cancelled = false;
    QString error;
};

// Re-encodes with one of the quality presets or the Apple M4A preset (blocking).
TranscodeOutcome transcode(const TranscodeJob &job);
// Copies the streams into the output container without re-encoding (blocking); fails with a
// clear error when a stream's codec cannot go into that container.
TranscodeOutcome remux(const TranscodeJob &job);

} // namespace media
