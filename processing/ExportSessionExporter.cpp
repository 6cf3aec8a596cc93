/*
 * Turns an export request into a running media::ExportSession: it opens the source, creates a
 * session for the preset, sets it up and starts it. The result arrives through the completion,
 * while the caller gets back a reader to poll for progress. start is the same path without a way
 * to stop the export.
 */
#include "processing/VideoExporter.h"

#include "platform/media/Asset.h"
#include "platform/media/ExportSession.h"

namespace processing {

namespace {

class ExportSessionExporter : public VideoExporter {
public:
    ProgressReader start(const ExportRequest &request, Completion completion) override {
        return startCancellable(request, std::move(completion), {});
    }

    ProgressReader startCancellable(const ExportRequest &request, Completion completion,
                                    const std::function<void(Stop)> &cancellable) override {
        QString error;
        const std::shared_ptr<const media::Asset> asset =
            media::Asset::open(request.sourcePath, &error);
        if (!asset) {
            // On the early failures the completion runs on the calling thread before this method
            // returns, so a caller must be ready for the end before it holds the reader.
            completion({media::ExportStatus::Failed,
                        error.isEmpty() ? QStringLiteral("cannot open %1").arg(request.sourcePath)
                                        : error});
            return [] { return 0.0; };
        }
        const std::shared_ptr<media::ExportSession> session =
            media::ExportSession::create(asset, request.preset);
        if (!session) {
            completion({media::ExportStatus::Failed,
                        QStringLiteral("no export with %1").arg(request.preset)});
            return [] { return 0.0; };
        }
        session->setOutputPath(request.outputPath);
        if (!request.fileType.isEmpty())
            session->setOutputFileType(request.fileType);
        session->setShouldOptimizeForNetworkUse(request.optimizeForNetworkUse);
        if (request.edit)
            session->setEdit(*request.edit);
        session->setReplacesOwnOutput(true);
        session->exportAsynchronously(
            [completion = std::move(completion)](media::ExportSession &ended) {
                completion({ended.status(), ended.error()});
            });
        // The stop function holds the session weakly: kept in a list of stoppers it does not
        // prolong the session's life, and it does nothing once the session is gone.
        if (cancellable)
            cancellable([weak = std::weak_ptr<media::ExportSession>(session)] {
                if (const auto held = weak.lock())
                    held->cancelExport();
            });
        // The reader shares ownership, so the session lives at least as long as the reader is
        // kept.
        return [session] { return session->progress(); };
    }
};

} // namespace

std::shared_ptr<VideoExporter> makeExportSessionExporter() {
    return std::make_shared<ExportSessionExporter>();
}

} // namespace processing
