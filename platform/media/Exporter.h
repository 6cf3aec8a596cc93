#pragma once

#include "platform/media/ExportTypes.h"
#include "platform/media/MetadataItem.h"
#include "platform/media/Transcoder.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace media {

// One export as the metadata writers and the video jobs ask for it.
struct ExportRequest {
    QString sourcePath;
    QString outputPath;
    QString preset;   // AVAssetExportPresetMediumQuality ...
    QString fileType; // AVFileTypeMPEG4 ...; empty leaves it unset
    bool optimizeForNetworkUse = false;
    // A video edit instead of the preset's plain export (the preset gives the encoder settings).
    std::optional<VideoEdit> edit;
    // Exactly these items as the output's metadata; none copies the source's as they are.
    std::optional<MetadataItemList> metadata;
    // No item list of any handler, no user data text, no XMP in the output.
    bool dropAllMetadata = false;
    // A metadata write keeps the source's container: a source that is no ISO file is refused
    // instead of being converted to MPEG-4 under its own name.
    bool keepsSourceContainer = false;
    // An earlier output of ClipHarbor's at the output path is replaced when the new file is
    // complete (never removed before); any other file there makes the export fail.
    bool replacesOwnOutput = true;
};

// How an export ended, as its completion reads it.
struct ExportResult {
    ExportStatus status = ExportStatus::Unknown;
    QString error;
    QString note; // how the output was made, when not as the preset says
};

// What the metadata writers, the video jobs and the command line need from the media engine:
// the source's metadata items and exports that report progress and can be stopped. The standard
// exporter runs media::ExportSession; tests put a recording one in its place.
class Exporter {
public:
    // Runs exactly once, on any thread, also when the export cannot start.
    using Completion = std::function<void(const ExportResult &)>;
    // The metadata writers' form of a completion.
    using StatusCompletion = std::function<void(ExportStatus status, const QString &error)>;
    // The progress of a started export, 0 to 1.
    using ProgressReader = std::function<double()>;
    // Stops a started export (its completion then reports it cancelled).
    using Stop = std::function<void()>;
    // Handed the export's Stop once the export is under way.
    using Cancellable = std::function<void(Stop)>;

    virtual ~Exporter() = default;

    // The source's metadata items in file order; none when it cannot be opened as media.
    virtual std::optional<MetadataItemList> metadataOf(const QString &path, QString *error) = 0;
    // Starts the export and returns at once with its progress reader. `cancellable`, when set,
    // is handed a call that stops the export; exporters that cannot stop one never call it.
    virtual ProgressReader start(const ExportRequest &request, Completion completion,
                                 const Cancellable &cancellable = {}) = 0;
    // Blocks until every export started through this exporter has completed.
    virtual void waitForAll() = 0;

    // A pass-through export of `source` to `output` with exactly `metadata` as the output's
    // metadata, in the source's own ISO container.
    void exportPassthrough(const QString &source, const QString &output, const QString &fileType,
                           const MetadataItemList &metadata, StatusCompletion completion);
    // The same keeping no metadata at all.
    void exportWithoutMetadata(const QString &source, const QString &output,
                               const QString &fileType, StatusCompletion completion);

    // The exporter over media::Asset and media::ExportSession, shared by every user.
    static std::shared_ptr<Exporter> standard();
};

} // namespace media
