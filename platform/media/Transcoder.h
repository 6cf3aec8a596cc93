#pragma once

#include "platform/media/ExportTypes.h"
#include "platform/media/MetadataItem.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

namespace media {

// What happens to a kind of stream of the source: re-encoded (the only way a picture or sound
// edit can apply), copied packet for packet, or left out of the output.
enum class StreamAction { Encode, Copy, Drop };

// A picture laid over every frame, its top-left corner at (x, y) of the output picture.
struct OverlayImage {
    QString path; // any picture QImage reads
    int x = 0;
    int y = 0;
};

// The edits a video job asks of the engine, as values only: the engine builds its filters from
// these numbers, never from text a user typed.
struct VideoEdit {
    StreamAction video = StreamAction::Encode;   // the first video stream
    StreamAction audio = StreamAction::Copy;     // the first audio stream
    StreamAction subtitles = StreamAction::Copy; // every subtitle and caption stream
    // Turns the pictures upright as the source's display matrix says (mirroring included), then
    // by `quarterTurns` more clockwise; the output then carries no display matrix. Without it the
    // pictures stay as stored and the matrix goes across.
    bool bakeOrientation = false;
    int quarterTurns = 0;
    // Playback speed: 2 plays twice as fast (half the length), 0.5 half as fast. The sound keeps
    // its pitch; a speed-up keeps at most the source's frame rate, a slow-down every frame.
    double speed = 1.0;
    // Each output channel from the input channels: {rr, rg, rb, gr, gg, gb, br, bg, bb}.
    std::optional<std::array<double, 9>> colorMatrix;
    std::optional<OverlayImage> overlay;
    // Merging: the clips in order (the job's sourcePath is ignored). Each is turned upright,
    // fitted into the first video clip's displayed size with black bars, brought to its frame
    // rate and to the first sound's rate and channels; a clip without picture or sound gets black
    // or silence for its length. The clips are opened one at a time.
    QStringList segments;

    // Whether the edit needs the pictures decoded and encoded again.
    bool changesPictures() const {
        return bakeOrientation || speed != 1.0 || colorMatrix || overlay || !segments.isEmpty();
    }
};

// One re-encoding or stream-copy job on the FFmpeg libraries. The export session owns the
// output's temporary name, the queue and the completion; these functions only write the file.
struct TranscodeJob {
    QString sourcePath;
    QString outputPath; // the temporary file to write (never the final name)
    QString preset;     // one of the presets of ExportTypes.h
    QString fileType;   // AVFileTypeMPEG4 ...
    std::optional<TimeRange> timeRange;
    bool optimizeForNetworkUse = false;   // moov before the media data
    std::function<void(double)> progress; // 0 to 1, may be empty
    const std::atomic<bool> *cancelled = nullptr;
    // With an edit, transcode and remux both run it: its stream actions decide what is encoded
    // (with the preset's encoder settings), copied or dropped. The time range is not applied.
    std::optional<VideoEdit> edit;
    // The encoding exports of the process, queued or running (this one included): a decoder
    // takes fewer threads when others encode at the same time. May be null.
    const std::atomic<int> *encodesOutstanding = nullptr;
};

struct TranscodeOutcome {
    bool ok = false;
    bool cancelled = false;
    QString error;
    // How the output was made when it is not what the preset says ("sound copied, not
    // re-encoded"): shown with the result.
    QString note;
};

// Re-encodes with one of the quality presets or the Apple M4A preset (blocking).
TranscodeOutcome transcode(const TranscodeJob &job);
// Copies the streams into the output container without re-encoding (blocking); fails with a
// clear error when a stream's codec cannot go into that container.
TranscodeOutcome remux(const TranscodeJob &job);

} // namespace media
