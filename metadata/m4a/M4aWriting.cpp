#include "metadata/m4a/M4aWriting.h"

#include "metadata/MetadataEdit.h"
#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/FieldRows.h"
#include "metadata/writers/MetadataEquivalents.h"
#include "metadata/writers/OutputFile.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace writers {
namespace {

constexpr const char *kMpeg4AudioExtensions[] = {"m4a", "m4b", "m4r"};

void exportM4a(const IKImageItem &item, const metadata::MetadataEdit &edit,
               const WriterContext &context, const std::optional<media::MetadataItemList> &plan,
               bool clear) {
    const QString output = outputPathFor(context, item);
    if (!reserveOutput(context, item, output))
        return;
    const SourceDates sourceDates = readSourceDates(item.filePath());
    media::MetadataItemList metadata;
    if (!clear) {
        QString error;
        const auto source = context.exporter->metadataOf(item.filePath(), &error);
        if (!source) {
            context.report->failed(item.filePath(), output,
                                   QStringLiteral("cannot open as media: %1").arg(error));
            return;
        }
        metadata = plan ? *plan : planM4aSave(item, edit, *source);
    }
    const ChosenDates dates = fileDateRule(sourceDates, edit.createdDate);
    const IKImageItem copy = item;
    auto completion = [context, copy, output, dates](media::ExportStatus status,
                                                     const QString &error) {
        if (status == media::ExportStatus::Completed) {
            finishOutput(context, copy, output, dates);
            return;
        }
        logExportStatus(status);
        // A failed export leaves nothing behind; it is still counted and reported.
        context.report->failed(copy.filePath(), output,
                               error.isEmpty() ? QStringLiteral("export failed")
                                               : QStringLiteral("export failed: %1").arg(error));
    };
    const QString fileType = QString::fromLatin1(media::AVFileTypeAppleM4A);
    // Clearing keeps no metadata at all: no item list of any handler, no user data, no XMP.
    if (clear)
        context.exporter->exportWithoutMetadata(item.filePath(), output, fileType,
                                                std::move(completion));
    else
        context.exporter->exportPassthrough(item.filePath(), output, fileType, metadata,
                                            std::move(completion));
}

} // namespace

bool isTrackNumberText(const QString &text) {
    static const QRegularExpression form(QStringLiteral("^\\s*\\d+\\s*(?:(?:/|of)\\s*\\d+)?\\s*$"));
    return form.match(text).hasMatch();
}

bool isMpeg4AudioExtension(const QString &extension) {
    for (const char *e : kMpeg4AudioExtensions)
        if (extension.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

media::MetadataItemList planM4aSave(const IKImageItem &item, const metadata::MetadataEdit &edit,
                                    const media::MetadataItemList &source) {
    // The items of the edited fields, by the field table's MPEG-4 places, in its order. MPEG-4
    // has no band item: the band is not written (the save reports it).
    media::MetadataItemList items;
    for (const auto &write : editedRows(fieldRowsOf(metadata::Container::Mpeg4Audio), edit)) {
        // The track-number item holds two numbers; other text written there would turn the
        // file's track number into garbage for every player, so it is not written (the save
        // reports it).
        if (write.field == metadata::MetadataField::Track && !write.text.isEmpty() &&
            !isTrackNumberText(write.text))
            continue;
        items.append(media::MetadataItem::fromIdentifier(write.place, write.text));
    }
    if (const auto artwork = artworkToWrite(item, edit.artwork)) {
        auto cover =
            media::MetadataItem::fromIdentifier(QStringLiteral("itsk/covr"), artwork->bytes);
        cover.dataType = artwork->dataType();
        items.append(cover);
    }
    // Items that hold an edited field elsewhere in the file (a user-data title beside the item
    // list's) get the new value; the other items that a common key stands for go, as before.
    const QSet<QString> replaced = replacedIdentifiers(items);
    QSet<QString> rewritten;
    for (const auto &edited : items)
        for (const QString &place : placesOfSameField(edited.identifier()))
            rewritten.insert(place);
    media::MetadataItemList kept;
    for (const auto &existing : source)
        if (!replaced.contains(existing.identifier()) || rewritten.contains(existing.identifier()))
            kept.append(existing);
    return mergeEditedItems(items, kept, QString::fromLatin1(media::AVFileTypeAppleM4A));
}

void saveM4aTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                 const WriterContext &context) {
    exportM4a(item, edit, context, std::nullopt, false);
}

void removeM4aTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                   const WriterContext &context) {
    exportM4a(item, edit, context, std::nullopt, true);
}

} // namespace writers
