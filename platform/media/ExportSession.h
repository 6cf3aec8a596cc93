#pragma once

#include "platform/media/Asset.h"
#include "platform/media/ExportTypes.h"
#include "platform/media/MetadataItem.h"
#include "platform/media/Transcoder.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace media {

// Writes a new file from an asset with one preset. The pass-through preset rewrites only the
// metadata boxes and copies the media data unchanged; the other presets re-encode on a queue no
// wider than the machine's cores. The export runs on a pool thread, writes to a temporary file in
// the output folder and renames it into place when complete, and calls its completion once, off
// the main thread. An existing file at the output path makes it fail (see setReplacesOwnOutput).
// The output gets the source's permission bits masked by the umask.
class ExportSession : public std::enable_shared_from_this<ExportSession> {
public:
    using Completion = std::function<void(ExportSession &)>;

    static std::shared_ptr<ExportSession> create(std::shared_ptr<const Asset> asset,
                                                 const QString &presetName);
    ~ExportSession();

    void setOutputPath(const QString &path);
    void setOutputFileType(const QString &fileType);
    // Replaces the output's metadata whole (an empty list clears every key space). Without a
    // list the output keeps the source's metadata.
    void setMetadata(const MetadataItemList &items);
    // The output keeps no metadata at all (a removal): besides the item list, every meta box of
    // any handler, the user data's text and XMP are left out.
    void setDropsAllMetadata(bool drop);
    void setTimeRange(const TimeRange &range);
    void setShouldOptimizeForNetworkUse(bool optimize);
    // Runs a video edit (see media::VideoEdit) in place of the preset's plain export; the preset
    // still gives the encoder settings of what is re-encoded.
    void setEdit(const VideoEdit &edit);
    // Lets the export replace an earlier output of ClipHarbor's at the output path, by the rename
    // that puts the finished file in place (never before). A file ClipHarbor did not write stays,
    // and the export fails.
    void setReplacesOwnOutput(bool replace);

    const QString &outputPath() const;
    const QString &outputFileType() const;
    const QString &presetName() const;
    const std::shared_ptr<const Asset> &asset() const;

    void exportAsynchronously(Completion completion);
    void cancelExport();

    ExportStatus status() const;
    QString error() const;
    // How the output was made when it is not what the preset says ("sound copied, not
    // re-encoded"); empty otherwise.
    QString note() const;
    double progress() const; // 0 to 1

    // Blocks until this export's completion has run (command line and tests).
    void waitUntilFinished();

    // Exports started and not yet completed, across all sessions.
    static int outstandingExports();
    // Blocks until no export is outstanding.
    static void waitForAllExports();
    // Asks every outstanding export (running or still queued) to stop, as cancelExport() does:
    // a running encode ends at its next packet, its temporary files are removed and its
    // completion reports it cancelled. Used when the program quits.
    static void cancelAllExports();

private:
    ExportSession(std::shared_ptr<const Asset> asset, const QString &presetName);
    // The export itself, on a pool thread: our box writer for a whole ISO file's pass-through,
    // FFmpeg's stream copy or re-encoding otherwise.
    void run(bool ownWriter, bool passthrough, bool wholeAsset);
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace media
