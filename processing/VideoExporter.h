#pragma once

#include "platform/media/ExportTypes.h"
#include "platform/media/Transcoder.h"

#include <QString>

#include <functional>
#include <memory>

namespace processing {

// One export a video job asks for: the source, the output, the preset and the file type.
struct ExportRequest {
    QString sourcePath;
    QString outputPath;
    QString preset;   // AVAssetExportPresetMediumQuality ...
    QString fileType; // AVFileTypeMPEG4 ...; empty leaves it unset
    bool optimizeForNetworkUse = false;
    // A video edit instead of the preset's plain export (the preset gives the encoder settings).
    std::optional<media::VideoEdit> edit;
};

// How an export ended, as its completion reads it.
struct ExportResult {
    media::ExportStatus status = media::ExportStatus::Unknown;
    QString error;
};

// Starts exports for the video jobs. The application and the command line use the media
// engine's export sessions; tests put a recording exporter in their place.
class VideoExporter {
public:
    using Completion = std::function<void(const ExportResult &)>;
    using ProgressReader = std::function<double()>;

    virtual ~VideoExporter() = default;
    // Starts the export and returns at once. `completion` runs exactly once, on any thread,
    // also when the export cannot start. The returned reader gives the progress (0 to 1).
    virtual ProgressReader start(const ExportRequest &request, Completion completion) = 0;
    // The same, and hands `cancellable`, once the export is under way, a call that stops it (the
    // batch's cancel runs it). Exporters that cannot be stopped start the export plainly.
    using Stop = std::function<void()>;
    virtual ProgressReader startCancellable(const ExportRequest &request, Completion completion,
                                            const std::function<void(Stop)> &cancellable) {
        (void)cancellable;
        return start(request, std::move(completion));
    }
};

// Exports through media::Asset and media::ExportSession.
std::shared_ptr<VideoExporter> makeExportSessionExporter();

} // namespace processing
