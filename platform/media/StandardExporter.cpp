/*
 * Runs export requests through ExportSession and supplies one shared exporter. The pass-through
 * helpers build a request, adapt the caller's completion and hand both to start, which opens the
 * source, copies the request's settings into a session and launches it. The session is registered
 * in running_ before the launch and marked finished after its completion has returned, so that a
 * later export can drop it.
 */
#include "platform/media/Exporter.h"

#include "platform/media/Asset.h"
#include "platform/media/ExportSession.h"
#include "platform/media/IsoFile.h"

#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace media {

namespace {

// Passes on the status and error alone; the note that start puts into the result does not reach
// these callers. An empty completion is accepted here, whereas start calls the one it gets without
// checking.
Exporter::Completion fromStatus(Exporter::StatusCompletion completion) {
    return [completion = std::move(completion)](const ExportResult &result) {
        if (completion)
            completion(result.status, result.error);
    };
}

ExportRequest passthroughRequest(const QString &source, const QString &output,
                                 const QString &fileType) {
    ExportRequest request;
    request.sourcePath = source;
    request.outputPath = output;
    request.preset = QString::fromLatin1(AVAssetExportPresetPassthrough);
    request.fileType = fileType;
    request.keepsSourceContainer = true;
    return request;
}

class SessionExporter final : public Exporter {
public:
    std::optional<MetadataItemList> metadataOf(const QString &path, QString *error) override {
        const auto asset = Asset::open(path, error);
        if (!asset)
            return std::nullopt;
        return asset->metadata();
    }

    // A failure before the launch calls the completion on the caller's thread, before start
    // returns, and yields a reader stuck at 0.0.
    ProgressReader start(const ExportRequest &request, Completion completion,
                         const Cancellable &cancellable) override {
        const auto fail = [&completion](const QString &error) {
            completion({ExportStatus::Failed, error});
            return [] { return 0.0; };
        };
        // Checked before the asset is opened, and only for requests that must keep their
        // container; others go on to the session whatever the source's family.
        if (request.keepsSourceContainer &&
            containerFamilyOf(request.sourcePath) != ContainerFamily::IsoMedia)
            return fail(QStringLiteral("%1 is not an MPEG-4 or QuickTime file")
                            .arg(QFileInfo(request.sourcePath).fileName()));
        QString error;
        std::shared_ptr<const Asset> asset = Asset::open(request.sourcePath, &error);
        if (!asset)
            return fail(error.isEmpty() ? QStringLiteral("cannot open %1").arg(request.sourcePath)
                                        : error);
        const std::shared_ptr<ExportSession> session =
            ExportSession::create(std::move(asset), request.preset);
        if (!session)
            return fail(QStringLiteral("no export with %1").arg(request.preset));
        session->setOutputPath(request.outputPath);
        if (!request.fileType.isEmpty())
            session->setOutputFileType(request.fileType);
        session->setShouldOptimizeForNetworkUse(request.optimizeForNetworkUse);
        if (request.edit)
            session->setEdit(*request.edit);
        // An unset list is not the same as an empty one: only a list that is set, even with no
        // items, reaches the session.
        if (request.metadata)
            session->setMetadata(*request.metadata);
        session->setDropsAllMetadata(request.dropAllMetadata);
        session->setReplacesOwnOutput(request.replacesOwnOutput);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        keep(session, finished);
        session->exportAsynchronously(
            [completion = std::move(completion), finished](ExportSession &ended) {
                completion({ended.status(), ended.error(), ended.note()});
                // Set only after the completion returns: if the completion starts another export,
                // keep() still sees false and does not release the session that is running it.
                finished->store(true);
            });
        // The cancel function holds the session weakly, so keeping it does not prolong the
        // session's life, and calling it after the session is gone does nothing.
        if (cancellable)
            cancellable([weak = std::weak_ptr<ExportSession>(session)] {
                if (const auto held = weak.lock())
                    held->cancelExport();
            });
        return [session] { return session->progress(); };
    }

    void waitForAll() override {
        // Waits without holding mutex_, since a completion that starts another export needs that
        // lock in keep().
        ExportSession::waitForAllExports();
        QMutexLocker lock(&mutex_);
        running_.clear();
    }

private:
    struct Running {
        std::shared_ptr<ExportSession> session;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    // Sessions stay alive here until their completion has run; finished ones are let go when
    // the next export starts.
    void keep(std::shared_ptr<ExportSession> session, std::shared_ptr<std::atomic<bool>> finished) {
        QMutexLocker lock(&mutex_);
        running_.removeIf([](const Running &r) { return r.finished->load(); });
        running_.append({std::move(session), std::move(finished)});
    }

    QMutex mutex_;
    QList<Running> running_;
};

} // namespace

void Exporter::exportPassthrough(const QString &source, const QString &output,
                                 const QString &fileType, const MetadataItemList &metadata,
                                 StatusCompletion completion) {
    ExportRequest request = passthroughRequest(source, output, fileType);
    request.metadata = metadata;
    start(request, fromStatus(std::move(completion)));
}

void Exporter::exportWithoutMetadata(const QString &source, const QString &output,
                                     const QString &fileType, StatusCompletion completion) {
    ExportRequest request = passthroughRequest(source, output, fileType);
    // Set but empty, so that start passes it on as a replacement list.
    request.metadata = MetadataItemList{};
    request.dropAllMetadata = true;
    start(request, fromStatus(std::move(completion)));
}

std::shared_ptr<Exporter> Exporter::standard() {
    static const auto exporter = std::make_shared<SessionExporter>();
    return exporter;
}

} // namespace media
