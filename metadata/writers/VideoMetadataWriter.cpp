/*
 * Builds a video's new metadata list from the pane's changes and the source's own items, and hands
 * it to a passthrough export. The save action plans its list with planVideoSave, while the removal
 * action passes an empty one. Both reserve the output and read the source's dates before they
 * start the export. The item's final report line then comes from the completion handler, which
 * either finishes the output, falls back to a plain copy or reports why nothing was exported.
 */
#include "metadata/writers/VideoMetadataWriter.h"

#include "metadata/Location.h"
#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/MetadataEquivalents.h"
#include "metadata/writers/OutputFile.h"
#include "platform/Log.h"
#include "platform/SafeName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace writers {
namespace {

using panes::VideoField;

// Pairs a pane field with the identifier, written as key space and key, that its text is stored
// under. The %A9 in the itsk keys is the percent-encoded first byte of a four-character key.
struct VideoRow {
    VideoField field;
    const char *identifier;
};

// The gated rows of the writer, in the order the items are built.
constexpr VideoRow kVideoRows[] = {
    {VideoField::Title, "itsk/%A9nam"},
    {VideoField::Album, "itsk/%A9alb"},
    {VideoField::Artist, "itsk/%A9ART"},
    {VideoField::Director, "mdta/com.apple.quicktime.director"},
    {VideoField::Actor, "mdta/com.apple.quicktime.performer"},
    {VideoField::Producer, "mdta/com.apple.quicktime.producer"},
    {VideoField::Publisher, "common/publisher"},
    {VideoField::Copyright, "common/copyrights"},
    {VideoField::Keywords, "mdta/com.apple.quicktime.keywords"},
    {VideoField::Description, "common/description"},
};

// The date items a shoot-date edit replaces where the file has them.
constexpr const char *kShootDateIdentifiers[] = {
    "uiso/date",
    "udta/date",
    "mdta/com.apple.quicktime.creationdate",
};
// Must be spelt exactly like its entry in the list above: planVideoSave compares the two to choose
// the output's file type.
constexpr const char *kQuickTimeCreationDate = "mdta/com.apple.quicktime.creationdate";

media::MetadataItem textItem(const char *identifier, const QString &text) {
    return media::MetadataItem::fromIdentifier(QString::fromLatin1(identifier), text);
}

// Puts a plain copy of the source at the output after a failed export, so that the user still
// finds the file, and reports the item as failed: its metadata was not written.
void fallBackToCopy(const WriterContext &context, const IKImageItem &item, const QString &output,
                    const ChosenDates &dates, const QString &why) {
    StagedCopy copy(item.filePath(), output);
    QString error;
    if (copy.create(&error) && copy.commit(&error)) {
        // finishOutput is not used here because it would report the item as written; the dates and
        // the reveal are done separately, and the report stays a failure.
        applyDates(output, dates);
        if (context.workspace)
            context.workspace->selectFile(output, context.storagelocation);
        context.report->failed(item.filePath(), output,
                               why + QStringLiteral("; the source was copied unchanged"));
    } else {
        // The export's reason comes first and the copy's error after it, so neither failure hides
        // the other.
        context.report->failed(item.filePath(), output, why + QStringLiteral("; ") + error);
    }
}

// Starts the export and handles its completion as the video commands do.
void startExport(const WriterContext &context, const IKImageItem &item, const QString &output,
                 const QString &fileType, const media::MetadataItemList &metadata,
                 const ChosenDates &doneDates, const ChosenDates &fallbackDates) {
    // The handler can run after this call has returned, so it holds its own copies of the item,
    // context, output path and dates; captured references could dangle by then.
    const IKImageItem copy = item;
    context.exporter->exportPassthrough(
        item.filePath(), output, fileType, metadata,
        [context, copy, output, doneDates, fallbackDates](media::ExportStatus status,
                                                          const QString &error) {
            // Each branch must lead to one report line for the item, since callers may count lines
            // to learn when the exports are done. Only a failed export leaves a plain copy of the
            // source at the output.
            switch (status) {
            case media::ExportStatus::Completed:
                finishOutput(context, copy, output, doneDates);
                break;
            case media::ExportStatus::Failed:
                Log::line(QStringLiteral("Export failed: %1").arg(error));
                fallBackToCopy(context, copy, output, fallbackDates,
                               QStringLiteral("export failed: %1").arg(error));
                break;
            case media::ExportStatus::Exporting:
                context.report->failed(copy.filePath(), output,
                                       QStringLiteral("export did not finish"));
                break;
            default:
                logExportStatus(status);
                context.report->failed(copy.filePath(), output,
                                       status == media::ExportStatus::Cancelled
                                           ? QStringLiteral("export cancelled")
                                           : QStringLiteral("export not run"));
                break;
            }
        });
}

} // namespace

// Puts the new items first and then the source's items whose identifiers they do not replace. If
// only the title was changed to "Trip", the list starts with itsk/%A9nam "Trip", followed by a
// location or artwork item if there is one to write, then the remaining source items in their old
// order.
VideoExportPlan planVideoSave(const IKImageItem &item, const panes::PaneEditState &pane,
                              const media::MetadataItemList &source) {
    VideoExportPlan plan;
    media::MetadataItemList &items = plan.metadata;

    for (const auto &row : kVideoRows) {
        // An unchanged field makes no item here, so its source item is carried over at the end. A
        // field changed to empty text still makes an item, with an empty value.
        if (!pane.videoFieldChanged(row.field))
            continue;
        if (row.field == VideoField::Keywords) {
            // Keywords travel as raw UTF-8 bytes with an undetermined language.
            auto keywords = media::MetadataItem::fromIdentifier(QString::fromLatin1(row.identifier),
                                                                pane.videoText(row.field).toUtf8());
            keywords.dataType = QStringLiteral("com.apple.metadata.datatype.raw-data");
            keywords.extendedLanguageTag = QStringLiteral("und");
            items.append(keywords);
        } else {
            items.append(textItem(row.identifier, pane.videoText(row.field)));
        }
    }

    bool replacedQuickTimeDate = false;
    if (pane.videoFieldChanged(VideoField::ShootDate)) {
        const QString shootDate = pane.videoText(VideoField::ShootDate);
        bool replaced = false;
        // Keeps a repeated identifier from being written twice: a source with one uiso/date and
        // two udta/date items gets two new items, one for each identifier.
        QSet<QString> done;
        for (const auto &existing : source) {
            const QString id = existing.identifier();
            for (const char *dateId : kShootDateIdentifiers) {
                if (id != QLatin1String(dateId) || done.contains(id))
                    continue;
                items.append(textItem(dateId, shootDate));
                done.insert(id);
                replaced = true;
                replacedQuickTimeDate =
                    replacedQuickTimeDate || id == QLatin1String(kQuickTimeCreationDate);
            }
        }
        // A source with none of the listed date items still gets the edited date, as a single
        // uiso/date item.
        if (!replaced)
            items.append(textItem("uiso/date", shootDate));
    }

    const QString latitude = pane.videoText(VideoField::Latitude);
    const QString longitude = pane.videoText(VideoField::Longitude);
    // Location is not gated by a change check: whenever both coordinates have text, the item is
    // built again from the pane. With either one empty no item is made, and the altitude alone
    // never causes one.
    if (!latitude.isEmpty() && !longitude.isEmpty())
        items.append(textItem("uiso/loci", Location::text(latitude, longitude,
                                                          pane.videoText(VideoField::Altitude))));

    if (const auto artwork = artworkToWrite(item, pane.video.showsPlaceholderArtwork)) {
        auto picture =
            media::MetadataItem::fromIdentifier(QStringLiteral("common/artwork"), artwork->bytes);
        picture.dataType = artwork->dataType();
        items.append(picture);
    }

    // Every item of the file that no new item replaces is carried over after the new ones.
    const QSet<QString> replaced = replacedIdentifiers(items);
    // The replaced set is complete before this loop starts, so two source items that share an
    // identifier are both kept. If it were taken from the growing list, the first one carried over
    // could push out the second.
    for (const auto &existing : source)
        if (!replaced.contains(existing.identifier()))
            items.append(existing);

    // The QuickTime type is chosen only when the shoot date was edited and the source had a
    // QuickTime creation date to replace. The same edit on a source with just uiso/date gives the
    // M4V type.
    plan.fileType = QString::fromLatin1(replacedQuickTimeDate ? media::AVFileTypeQuickTimeMovie
                                                              : media::AVFileTypeAppleM4V);
    return plan;
}

void SaveChangedVideoExifDateAction(const IKImageItem &item, const panes::PaneEditState &pane,
                                    const WriterContext &context) {
    const QString output = outputPathFor(context, item);
    if (!reserveOutput(context, item, output))
        return;
    const SourceDates sourceDates = readSourceDates(item.filePath());
    QString error;
    const auto source = context.exporter->metadataOf(item.filePath(), &error);
    // No value means the source could not be read, and the item ends here as failed. A readable
    // source with an empty list goes on to the export.
    if (!source) {
        context.report->failed(item.filePath(), output,
                               QStringLiteral("cannot open as media: %1").arg(error));
        return;
    }
    const VideoExportPlan plan = planVideoSave(item, pane, *source);
    const ChosenDates dates =
        fileDateRule(sourceDates, pane.video.mediaCreatedDate, pane.oldMovieCreatedDate);
    // Both outcomes get the same dates, so even the plain copy left by a failed export carries a
    // created date edited in the pane.
    startExport(context, item, output, plan.fileType, plan.metadata, dates, dates);
}

// After a folder import the source's subfolders are repeated under the storage location: with
// import folder /in/Trip and storage /out, /in/Trip/Day/x.mov goes to /out/Day/x.mov. An item
// outside the imported folder, or one without a folder import, gets the ordinary output path.
QString removalOutputPath(const IKImageItem &item, const WriterContext &context) {
    if (context.bImportLocalFolder && !context.bImportLocalPath.isEmpty()) {
        const QString root = QDir::cleanPath(context.bImportLocalPath);
        const QString path = QDir::cleanPath(item.filePath());
        // The added slash makes the match end at a folder boundary; without it /in/Trip2/x.mov
        // would count as lying in /in/Trip. Both paths are cleaned first, so a ".." part cannot
        // make an outside file match.
        if (path.startsWith(root + u'/')) {
            // Each component of the mirrored part stays one component under the storage.
            QString mirrored = context.storagelocation;
            for (const QString &part : path.mid(root.size() + 1).split(u'/', Qt::SkipEmptyParts))
                mirrored = SafeName::inFolder(mirrored, part);
            return mirrored;
        }
    }
    return outputPathFor(context, item);
}

void RemoveVideoExifDateAction(const IKImageItem &item, const panes::PaneEditState &pane,
                               const WriterContext &context) {
    const QString output = removalOutputPath(item, context);
    if (!reserveOutput(context, item, output))
        return;
    // A mirrored path can name subfolders that the storage location does not have yet. They are
    // made after the reservation, so a refused item leaves no new folders behind.
    QDir().mkpath(QFileInfo(output).absolutePath());
    const SourceDates sourceDates = readSourceDates(item.filePath());
    // These dates are for a completed removal. Unlike a save, a fallback copy gets the source's
    // own dates, whatever was typed in the pane.
    const ChosenDates dates =
        fileDateRule(sourceDates, pane.video.mediaCreatedDate, pane.oldMovieCreatedDate);
    // An empty list is the whole metadata of the output: nothing of the source is carried over.
    startExport(context, item, output, QString::fromLatin1(media::AVFileTypeAppleM4V), {}, dates,
                {sourceDates.created, sourceDates.modified});
}

} // namespace writers
