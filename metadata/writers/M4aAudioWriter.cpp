#include "metadata/writers/M4aAudioWriter.h"

#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/MetadataEquivalents.h"
#include "metadata/writers/OutputFile.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace writers {
namespace {

using panes::AudioField;

struct M4aRow {
    AudioField field;
    const char *identifier;
};

// The items of an M4A save, in the order they are built. MPEG-4 has no band item: the band,
// which ID3 keeps in TPE2, is not written (the save reports it).
constexpr M4aRow kM4aRows[] = {
    {AudioField::Title, "itsk/%A9nam"},          {AudioField::Subtitle, "itsk/%A9st3"},
    {AudioField::Album, "itsk/%A9alb"},          {AudioField::Artist, "itsk/%A9ART"},
    {AudioField::AlbumArtist, "itsk/aART"},      {AudioField::Track, "itsk/trkn"},
    {AudioField::Composer, "itsk/%A9wrt"},       {AudioField::RecordDate, "common/creationDate"},
    {AudioField::ReleaseYear, "itsk/%A9day"},    {AudioField::Copyright, "common/copyrights"},
    {AudioField::Publisher, "common/publisher"}, {AudioField::Comments, "itsk/%A9cmt"},
    {AudioField::Lyrics, "itsk/%A9lyr"},
};

constexpr const char *kMpeg4AudioExtensions[] = {"m4a", "m4b", "m4r"};

void exportM4a(const IKImageItem &item, const panes::PaneEditState &pane,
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
        metadata = plan ? *plan : planM4aSave(item, pane, *source);
    }
    const ChosenDates dates =
        fileDateRule(sourceDates, pane.audio.createdDatelab, pane.oldCreateDateStr);
    const IKImageItem copy = item;
    auto completion =
        [context, copy, output, dates](media::ExportStatus status, const QString &error) {
            if (status == media::ExportStatus::Completed) {
                finishOutput(context, copy, output, dates);
                return;
            }
            logExportStatus(status);
            // A failed export leaves nothing behind; it is still counted and reported.
            context.report->failed(copy.filePath(), output,
                                   error.isEmpty()
                                       ? QStringLiteral("export failed")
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

media::MetadataItemList planM4aSave(const IKImageItem &item, const panes::PaneEditState &pane,
                                    const media::MetadataItemList &source) {
    media::MetadataItemList items;
    for (const auto &row : kM4aRows) {
        if (!pane.shouldWriteAudioField(row.field))
            continue;
        const QString text = pane.audioText(row.field);
        // The track-number item holds two numbers; other text written there would turn the
        // file's track number into garbage for every player, so it is not written (the save
        // reports it).
        if (row.field == AudioField::Track && !text.isEmpty() && !isTrackNumberText(text))
            continue;
        items.append(
            media::MetadataItem::fromIdentifier(QString::fromLatin1(row.identifier), text));
    }
    if (const auto artwork = artworkToWrite(item, pane.audio)) {
        auto cover =
            media::MetadataItem::fromIdentifier(QStringLiteral("itsk/covr"), artwork->bytes);
        cover.dataType = artwork->dataType();
        items.append(cover);
    }
    // Items that hold an edited field elsewhere in the file (a user-data title beside the item
    // list's) get the new value; the other items that a common key stands for go, as before.
    const QSet<QString> replaced = replacedIdentifiers(items);
    QSet<QString> rewritten;
    for (const auto &edit : items)
        for (const QString &place : placesOfSameField(edit.identifier()))
            rewritten.insert(place);
    media::MetadataItemList kept;
    for (const auto &existing : source)
        if (!replaced.contains(existing.identifier()) || rewritten.contains(existing.identifier()))
            kept.append(existing);
    return mergeEditedItems(items, kept, QString::fromLatin1(media::AVFileTypeAppleM4A));
}

void SaveChangedM4aAudioItem(const IKImageItem &item, const panes::PaneEditState &pane,
                             const WriterContext &context) {
    exportM4a(item, pane, context, std::nullopt, false);
}

void RemoveM4aAudioItem(const IKImageItem &item, const panes::PaneEditState &pane,
                        const WriterContext &context) {
    exportM4a(item, pane, context, std::nullopt, true);
}

} // namespace writers
