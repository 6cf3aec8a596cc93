/*
 * Builds the batch jobs that edit videos: each describes its change in a media::VideoEdit and
 * hands it to an export through the BatchContext. The single-video edits share perItemJob, which
 * chooses and checks an output path for the item and then starts one export; they differ only in
 * edit, preset, log texts and whether the output is revealed. Merging has its own job, which
 * passes over the selected clips until the last one comes up and then starts one export for all of
 * them. The completion given to the export logs how it ended.
 */
#include "processing/VideoEditJobs.h"

#include "core/MediaKinds.h"
#include "platform/Log.h"
#include "platform/media/ExportTypes.h"
#include "processing/VideoJobs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace processing {

namespace {

// The log lines a job's export ends with; an empty success text logs nothing on success.
struct LogTexts {
    // Plain pointers that the completion copies, so the texts must outlive the export; the string
    // literals passed below do.
    const char *success;
    const char *failure; // with the error for %1
};

// Completed is the one status that counts as success; the loggers write the failure text for any
// other.
bool exportEnded(const media::ExportResult &result) {
    return result.status == media::ExportStatus::Completed;
}

media::Exporter::Completion logger(LogTexts texts) {
    return [texts](const media::ExportResult &result) {
        if (exportEnded(result)) {
            if (*texts.success)
                Log::line(QString::fromUtf8(texts.success));
        } else {
            Log::line(QString::fromUtf8(texts.failure).arg(result.error));
        }
    };
}

enum class Reveal { None, FirstItem };

// One export per video item, the output under the item's name in the storage location.
BatchJob perItemJob(media::VideoEdit edit, const char *preset, LogTexts texts, Reveal reveal) {
    return [edit = std::move(edit), preset, texts, reveal](const IKImageItem &item,
                                                           BatchContext &context) {
        if (!isVideoItem(item))
            return skipNonVideo(item, context);
        // The default FolderImport is inactive, so an edit writes straight into the storage
        // location even after a folder import. The output keeps the source's full name, extension
        // included.
        const QString output =
            context.freeOutput(compressOutputPath(item, context.storageLocation(), FolderImport{}));
        // Checked before prepareOutput, so an output that would replace the item's own source is
        // turned down before its place is prepared.
        if (refuseOverSource(item, output, context))
            return false;
        if (!prepareOutput(item, output, context))
            return false;
        // The captured edit is copied into each request, so one job object serves every item of
        // the batch.
        media::ExportRequest request{item.filePath(),
                                     output,
                                     QString::fromLatin1(preset),
                                     outputFileTypeForPath(output),
                                     true,
                                     edit};
        context.startExport(request, logger(texts));
        if (reveal == Reveal::FirstItem && context.processedCount() == 0)
            revealOutput(output, context);
        // True says that the export was started, not that it succeeded.
        return true;
    };
}

// Cuts at the last dot only: "trip.final.mp4" gives "trip.final". A name without a dot, or with
// its only dot in front such as ".mp4", stays whole, so the stem is empty only for an empty name.
QString stemOf(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString nameOf(const IKImageItem &item) {
    return item.fileName().isEmpty() ? QFileInfo(item.filePath()).fileName() : item.fileName();
}

} // namespace

std::array<double, 9> sepiaMatrix(double intensity) {
    // The usual sepia tone: each output channel a weighted sum of red, green and blue.
    constexpr std::array<double, 9> kSepia = {0.393, 0.769, 0.189, 0.349, 0.686,
                                              0.168, 0.272, 0.534, 0.131};
    constexpr std::array<double, 9> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<double, 9> blend{};
    // At intensity 0.8 the first entry is 0.2 * 1 + 0.8 * 0.393 = 0.5144 and the second 0.8 *
    // 0.769 = 0.6152. The first row then sums to 0.2 + 0.8 * 1.351 = 1.2808, so bright pixels can
    // exceed full scale; nothing is clamped here.
    for (std::size_t i = 0; i < blend.size(); ++i)
        blend[i] = (1 - intensity) * kIdentity[i] + intensity * kSepia[i];
    return blend;
}

// Audio and video are set explicitly; subtitles keep the VideoEdit default. With the picture
// copied, the job can use the passthrough preset.
media::VideoEdit removeSoundEdit() {
    media::VideoEdit edit;
    edit.video = media::StreamAction::Copy;
    edit.audio = media::StreamAction::Drop;
    return edit;
}

media::VideoEdit removeCaptionsEdit() {
    media::VideoEdit edit;
    edit.video = media::StreamAction::Copy;
    edit.subtitles = media::StreamAction::Drop;
    return edit;
}

media::VideoEdit sepiaEdit() {
    media::VideoEdit edit;
    edit.colorMatrix = sepiaMatrix(kSepiaIntensity);
    return edit;
}

media::VideoEdit rotateEdit(int quarterTurns) {
    media::VideoEdit edit;
    edit.bakeOrientation = true;
    edit.quarterTurns = quarterTurns;
    return edit;
}

// Retimed sound consists of new samples, so the audio has to be encoded and cannot be copied.
media::VideoEdit speedEdit(double speed) {
    media::VideoEdit edit;
    edit.speed = speed;
    edit.audio = media::StreamAction::Encode;
    return edit;
}

media::VideoEdit mergeEdit(const QStringList &clips) {
    media::VideoEdit edit;
    edit.audio = media::StreamAction::Encode;
    edit.subtitles = media::StreamAction::Drop;
    edit.bakeOrientation = true;
    // Holds every clip in play order, including the first, which the request also names as its
    // source.
    edit.segments = clips;
    return edit;
}

QString mergeOutputPath(const QList<const IKImageItem *> &clips, const QString &storage) {
    if (clips.isEmpty())
        return {};
    // Searches from the end, judging by file name alone without opening the files. For a.mp4,
    // b.mov, song.mp3 it stops at b.mov, so the result is MergeVideo.mov, or b_MergeVideo.mov when
    // that name is taken.
    const auto lastVideo = std::find_if(clips.rbegin(), clips.rend(), [](const IKImageItem *item) {
        return MediaKinds::classify(item->filePath(), MediaKinds::Look::NameOnly).isVideo();
    });
    const IKImageItem &named = lastVideo != clips.rend() ? **lastVideo : *clips.last();
    QString extension = QFileInfo(nameOf(named)).suffix();
    if (lastVideo == clips.rend())
        extension = QStringLiteral("m4a"); // sound only: no video container under a sound name
    const QDir folder(storage);
    const QString plain = folder.filePath(QStringLiteral("MergeVideo.%1").arg(extension));
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is
    // needed to treat such a name as taken too.
    if (!QFileInfo::exists(plain) && !QFileInfo(plain).isSymLink())
        return plain;
    const QString stemmed =
        folder.filePath(QStringLiteral("%1_MergeVideo.%2").arg(stemOf(nameOf(named)), extension));
    if (!QFileInfo::exists(stemmed) && !QFileInfo(stemmed).isSymLink())
        return stemmed;
    // An empty path means no free name; the caller must refuse the merge rather than export to it.
    return {};
}

BatchJob removeSoundJob() {
    return perItemJob(
        removeSoundEdit(), media::AVAssetExportPresetPassthrough,
        {"Background sound removed successfully.", "Error removing background sound: %1"},
        Reveal::FirstItem);
}

BatchJob removeCaptionsJob() {
    return perItemJob(removeCaptionsEdit(), media::AVAssetExportPresetPassthrough,
                      {"Captions removed successfully", "Failed to remove captions: %1"},
                      Reveal::None);
}

// Changing colours needs new pictures, so this uses an encoding preset instead of passthrough.
BatchJob sepiaJob() {
    return perItemJob(sepiaEdit(), media::AVAssetExportPresetHighestQuality,
                      {"Black and white effect applied successfully!", "Export failed: %1"},
                      Reveal::None);
}

BatchJob rotateJob(RotationAngle angle) {
    return perItemJob(rotateEdit(quarterTurnsFor(angle)), media::AVAssetExportPresetHighestQuality,
                      {"", "Export failed: %1"}, Reveal::FirstItem);
}

BatchJob speedUpJob(SpeedFactor factor) {
    return perItemJob(speedEdit(speedOf(factor)), media::AVAssetExportPresetHighestQuality,
                      {"Change Video Speed Success", "Export failed: %1"}, Reveal::FirstItem);
}

// Same edit as speedUpJob; the direction lies entirely in the value speedOf gives for the factor.
BatchJob slowDownJob(SpeedFactor factor) {
    return perItemJob(speedEdit(speedOf(factor)), media::AVAssetExportPresetHighestQuality,
                      {"Change Video Speed Success", "Export failed: %1"}, Reveal::FirstItem);
}

BatchJob mergeJob() {
    return [](const IKImageItem &item, BatchContext &context) {
        // The clips are the selected items in list order; the export starts at the last one.
        const BatchInput &input = context.input();
        // Walking the list and testing each row against this set puts the clips in list order,
        // whatever order the rows were selected in. Null entries are left out.
        const QSet<int> selected(input.selectedRows.begin(), input.selectedRows.end());
        QList<const IKImageItem *> clips;
        for (int i = 0; i < input.items.size(); ++i)
            if (selected.contains(i) && input.items.at(i))
                clips.append(input.items.at(i).get());
        // The last clip is recognised by address, so `item` must be the very object the list
        // holds; a copy would never match and no export would start.
        if (clips.isEmpty() || clips.last() != &item)
            return true; // a clip of the merge; it goes into the export below
        const QString output = mergeOutputPath(clips, context.storageLocation());
        if (output.isEmpty()) {
            const QString reason = QStringLiteral("both MergeVideo names are taken in %1")
                                       .arg(context.storageLocation());
            Log::line(QStringLiteral("Merging failed: %1").arg(reason));
            // No output name exists to report, so the path stays empty and the refusal is filed
            // under the first clip.
            context.refuse(clips.first()->filePath(), QString(), reason);
            return false;
        }
        // The paths are gathered while each clip is compared with the output, so one match ends
        // the merge before any export starts.
        QStringList paths;
        for (const IKImageItem *clip : clips) {
            if (isSameFile(clip->filePath(), output)) {
                const QString reason =
                    QStringLiteral("the output would replace its source %1").arg(clip->filePath());
                Log::line(QStringLiteral("Merging failed: %1").arg(reason));
                context.refuse(clip->filePath(), output, reason);
                return false;
            }
            paths << clip->filePath();
        }
        QDir().mkpath(QFileInfo(output).absolutePath());
        media::ExportRequest request{paths.first(),
                                     output,
                                     QString::fromLatin1(media::AVAssetExportPresetHighestQuality),
                                     outputFileTypeForPath(output),
                                     true,
                                     mergeEdit(paths)};
        // The completion captures nothing, so it does not depend on the clip list or the context
        // still existing when it runs.
        context.startExport(request, [](const media::ExportResult &result) {
            if (exportEnded(result))
                Log::line(QStringLiteral("Merging completed!"));
            else
                Log::line(QStringLiteral("Merging failed: %1").arg(result.error));
        });
        // No first-item test as in perItemJob: this point is reached only at the last clip, when
        // earlier ones may already have been counted.
        revealOutput(output, context);
        return true;
    };
}

} // namespace processing
