#include "processing/VideoJobs.h"

#include "core/MediaKinds.h"
#include "platform/Log.h"
#include "platform/media/ExportTypes.h"

#include <QFileInfo>

namespace processing {

namespace {

// The completion of the three exports: a failed or cancelled export is only logged; the batch
// keeps the failure for its report.
void logFailure(const media::ExportResult &result) {
    if (result.status == media::ExportStatus::Failed ||
        result.status == media::ExportStatus::Cancelled)
        Log::line(QStringLiteral("Export failed: %1").arg(result.error));
}

// `revealWhenDone`: the output is revealed once its export has completed (the staged file takes
// the output's name only then; before, there is nothing to show).
void startExport(const QString &source, const QString &output, const QString &preset,
                 const QString &fileType, BatchContext &context, bool revealWhenDone = false) {
    media::Exporter::Completion onEnd = logFailure;
    if (revealWhenDone)
        onEnd = [output, storage = context.storageLocation(),
                 workspace = context.input().workspace](const media::ExportResult &result) {
            logFailure(result);
            if (result.status == media::ExportStatus::Completed && workspace)
                workspace->selectFile(output, storage);
        };
    context.startExport({source, output, preset, fileType, true, std::nullopt}, std::move(onEnd));
}

// A video by its name whose bytes are another kind ("clip.mp4 is a WAV file named .mp4") is
// refused and reported.
bool refuseMislabelled(const IKImageItem &item, BatchContext &context) {
    const QString reason = MediaKinds::classify(item.filePath()).mislabelled;
    if (reason.isEmpty())
        return false;
    Log::line(QStringLiteral("Export failed: %1").arg(reason));
    context.refuse(item.filePath(), QString(), reason);
    return true;
}

} // namespace

bool isVideoItem(const IKImageItem &item) {
    return MediaKinds::classify(item.filePath(), MediaKinds::Look::NameOnly).isVideo();
}

// Refuses an output that would replace a file of the list (the storage location may hold the
// sources, this item's or another's) or a file the user put there: only an earlier output of
// ClipHarbor's is replaced, and only when the new one is complete.
bool refuseOverSource(const IKImageItem &item, const QString &output, BatchContext &context) {
    QString reason = whyOutputIsRefused(item, output, context.listedFiles());
    if (reason.isEmpty() && !context.claimOutput(output))
        reason =
            QStringLiteral("another file of this name was already written to %1 by this command")
                .arg(output);
    if (reason.isEmpty())
        return false;
    Log::line(QStringLiteral("Export failed: %1").arg(reason));
    context.refuse(item.filePath(), output, reason);
    return true;
}

// Reveal in the file viewer rooted at the storage location; an empty path shows the folder.
void revealOutput(const QString &path, const BatchContext &context) {
    context.reveal(path);
}

bool skipNonVideo(const IKImageItem &item, BatchContext &context) {
    context.skip(item.filePath(), QStringLiteral("not a video"));
    return false;
}

void compressVideo(const QString &sourcePath, const QString &outputPath, const QString &preset,
                   BatchContext &context) {
    startExport(sourcePath, outputPath, preset, outputFileTypeForPath(outputPath), context);
}

void convertVideo(const QString &sourcePath, const QString &outputPath, BatchContext &context,
                  bool revealWhenDone) {
    startExport(sourcePath, outputPath, QString::fromLatin1(media::AVAssetExportPresetPassthrough),
                outputFileTypeForPath(outputPath), context, revealWhenDone);
}

void extractAudioTrack(const QString &sourcePath, const QString &m4aOutputPath,
                       BatchContext &context) {
    startExport(sourcePath, m4aOutputPath, QString::fromLatin1(media::AVAssetExportPresetAppleM4A),
                QString::fromLatin1(media::AVFileTypeAppleM4A), context);
}

BatchJob compressJob(VideoQuality quality) {
    const QString preset = presetFor(quality);
    return [preset](const IKImageItem &item, BatchContext &context) {
        if (!isVideoItem(item))
            return skipNonVideo(item, context);
        if (refuseMislabelled(item, context))
            return false;
        const QString output = context.freeOutput(
            compressOutputPath(item, context.storageLocation(), context.input().folderImport));
        if (refuseOverSource(item, output, context))
            return false;
        if (!prepareOutput(item, output, context))
            return false;
        compressVideo(item.filePath(), output, preset, context);
        if (context.processedCount() == 0)
            revealOutput(QString(), context);
        return true;
    };
}

BatchJob convertJob(OutputFileType type) {
    const QString extension = extensionFor(type);
    return [extension](const IKImageItem &item, BatchContext &context) {
        if (!isVideoItem(item))
            return skipNonVideo(item, context);
        if (refuseMislabelled(item, context))
            return false;
        const QString output = context.freeOutput(convertOutputPath(
            item, context.storageLocation(), context.input().folderImport, extension));
        if (refuseOverSource(item, output, context))
            return false;
        if (!prepareOutput(item, output, context))
            return false;
        // The first output is revealed when its export has completed.
        convertVideo(item.filePath(), output, context, context.processedCount() == 0);
        return true;
    };
}

BatchJob extractJob() {
    return [](const IKImageItem &item, BatchContext &context) {
        if (!isVideoItem(item))
            return skipNonVideo(item, context);
        if (refuseMislabelled(item, context))
            return false;
        const QString output =
            context.freeOutput(extractOutputPath(item, context.storageLocation()));
        if (refuseOverSource(item, output, context))
            return false;
        if (!prepareOutput(item, output, context))
            return false;
        extractAudioTrack(item.filePath(), output, context);
        if (context.processedCount() == 0)
            revealOutput(QString(), context);
        return true;
    };
}

} // namespace processing
