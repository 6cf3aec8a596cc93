/*
 * Records export requests in place of a real exporter and decides how each one ends. start works
 * out the result, notes the request, and either completes at once or keeps the completion until
 * release. The mutex guards the records, but completions run outside it: QMutex is not recursive,
 * so one that called exports or start would otherwise deadlock.
 */
#include "tests/support/RecordingExporter.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace testsupport {

std::optional<media::MetadataItemList> RecordingExporter::metadataOf(const QString &path,
                                                                     QString *) {
    QMutexLocker lock(&mutex_);
    // A path without an entry gives an empty list, not nullopt.
    return sourceMetadata.value(path);
}

media::Exporter::ProgressReader RecordingExporter::start(const media::ExportRequest &request,
                                                         Completion completion,
                                                         const Cancellable &) {
    // Taken at the start, so changing status later does not affect a held export.
    media::ExportResult result{status, error};
    {
        QMutexLocker lock(&mutex_);
        const QString name = QFileInfo(request.sourcePath).fileName();
        if (failures_.contains(name))
            result = {media::ExportStatus::Failed, failures_.value(name)};
        // The output is looked for before finish can copy anything there.
        exports_.append({request, QFile::exists(request.outputPath), request.sourcePath,
                         request.outputPath, request.fileType,
                         request.metadata.value_or(media::MetadataItemList{})});
    }
    const bool writes = behaviour_.writesOutputs;
    auto finish = [request, result, writes, completion = std::move(completion)] {
        // QFile::copy never overwrites, so an existing output turns the export into a failure.
        if (writes && result.status == media::ExportStatus::Completed &&
            !QFile::copy(request.sourcePath, request.outputPath)) {
            completion({media::ExportStatus::Failed, QStringLiteral("copy failed")});
            return;
        }
        completion(result);
    };
    if (behaviour_.holdCompletions) {
        QMutexLocker lock(&mutex_);
        held_.push_back(std::move(finish));
        return [] { return 0.5; };
    }
    finish();
    return [] { return 1.0; };
}

void RecordingExporter::failFor(const QString &sourceName, const QString &failure) {
    QMutexLocker lock(&mutex_);
    failures_.insert(sourceName, failure);
}

void RecordingExporter::release() {
    std::vector<std::function<void()>> held;
    {
        QMutexLocker lock(&mutex_);
        // Emptying the list first lets a completion start another held export, which then waits
        // for the next release.
        held.swap(held_);
    }
    for (auto &complete : held)
        complete();
}

QList<RecordingExporter::Export> RecordingExporter::exports() const {
    QMutexLocker lock(&mutex_);
    return exports_;
}

} // namespace testsupport
