/*
 * Reads metadata from media files and rewrites files through pass-through export sessions that run
 * in the background. Both kinds of export take one path: check the container, open the asset, set
 * up a session, keep it in a list, start it. Failures before the start reach the caller through
 * the same completion as the export's own result. One exporter, and so one list, is shared by the
 * standard contexts.
 */
#include "metadata/writers/MediaExporter.h"
#include "metadata/writers/WriterContext.h"

#include "platform/media/Asset.h"
#include "platform/media/ExportSession.h"
#include "platform/media/IsoFile.h"

#include <QFileInfo>

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace writers {
namespace {

class SessionExporter final : public MediaExporter {
public:
    std::optional<media::MetadataItemList> metadataOf(const QString &path,
                                                      QString *error) override {
        const auto asset = media::Asset::open(path, error);
        if (!asset)
            return std::nullopt;
        return asset->metadata();
    }

    void exportPassthrough(const QString &source, const QString &output, const QString &fileType,
                           const media::MetadataItemList &metadata,
                           Completion completion) override {
        start(source, output, fileType, metadata, false, std::move(completion));
    }

    void exportWithoutMetadata(const QString &source, const QString &output,
                               const QString &fileType, Completion completion) override {
        // The flag, not the empty list, asks for the removal: exportPassthrough can be given an
        // empty list as well.
        start(source, output, fileType, {}, true, std::move(completion));
    }

    void waitForAll() override {
        // Waiting comes before the lock, since a completion that starts another export needs the
        // same mutex in keep().
        media::ExportSession::waitForAllExports();
        QMutexLocker lock(&mutex_);
        running_.clear();
    }

private:
    // An early failure calls the completion before start() returns, on the caller's thread; a
    // started export calls it from the session's handler.
    void start(const QString &source, const QString &output, const QString &fileType,
               const media::MetadataItemList &metadata, bool dropAllMetadata,
               Completion completion) {
        // The pass-through export of a metadata write keeps the source's container; for any
        // source that is no ISO file it would be a conversion to MPEG-4 under the source's name.
        if (media::containerFamilyOf(source) != media::ContainerFamily::IsoMedia) {
            completion(media::ExportStatus::Failed,
                       QStringLiteral("%1 is not an MPEG-4 or QuickTime file")
                           .arg(QFileInfo(source).fileName()));
            return;
        }
        QString error;
        auto asset = media::Asset::open(source, &error);
        if (!asset) {
            completion(media::ExportStatus::Failed, error);
            return;
        }
        auto session =
            media::ExportSession::create(std::move(asset), media::AVAssetExportPresetPassthrough);
        session->setOutputPath(output);
        session->setOutputFileType(fileType);
        session->setMetadata(metadata);
        session->setDropsAllMetadata(dropAllMetadata);
        session->setReplacesOwnOutput(true);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        // Kept before it is started: the local pointer ends with this function, while the export
        // goes on.
        keep(session, finished);
        session->exportAsynchronously(
            [completion = std::move(completion), finished](media::ExportSession &done) {
                completion(done.status(), done.error());
                // Set only after the completion has returned, so that keep() on another thread
                // cannot let go of the session while `done` is still being read.
                finished->store(true);
            });
    }

    struct Running {
        std::shared_ptr<media::ExportSession> session;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    // Sessions stay alive here until their completion has run; finished ones are let go when
    // the next export starts.
    void keep(std::shared_ptr<media::ExportSession> session,
              std::shared_ptr<std::atomic<bool>> finished) {
        QMutexLocker lock(&mutex_);
        // With two finished sessions and one running, the list shrinks to one and then grows to
        // two with the new session.
        running_.removeIf([](const Running &r) { return r.finished->load(); });
        running_.append({std::move(session), std::move(finished)});
    }

    QMutex mutex_;
    QList<Running> running_;
};

} // namespace

std::shared_ptr<MediaExporter> MediaExporter::standard() {
    static const auto exporter = std::make_shared<SessionExporter>();
    return exporter;
}

// The exporter and workspace are shared between contexts; the report is new for each. Claims and
// listed sources are set per run by the save and removal commands.
WriterContext WriterContext::standard(const QString &storage) {
    WriterContext context;
    context.storagelocation = storage;
    context.exporter = MediaExporter::standard();
    context.report = std::make_shared<WriteReport>();
    context.workspace = Workspace::shared();
    return context;
}

} // namespace writers
