#include "metadata/video/VideoWriting.h"

#include "core/DateForm.h"
#include "core/DateText.h"
#include "metadata/ItemEdit.h"
#include "metadata/Location.h"
#include "metadata/ReadingTable.h"
#include "metadata/writers/ArtworkBytes.h"
#include "metadata/writers/FieldRows.h"
#include "metadata/writers/MetadataEquivalents.h"
#include "metadata/writers/OutputFile.h"
#include "platform/Log.h"
#include "platform/media/Identifiers.h"
#include "platform/media/IsoFile.h"
#include "platform/media/MetadataBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace writers {
namespace {

using F = metadata::MetadataField;

// The writer's rows, in the order the items are built.
constexpr FieldRow kVideoRows[] = {
    {F::Title, "itsk/%A9nam"},
    {F::Album, "itsk/%A9alb"},
    {F::Artist, "itsk/%A9ART"},
    {F::Director, "mdta/com.apple.quicktime.director"},
    {F::Actor, "mdta/com.apple.quicktime.performer"},
    {F::Producer, "mdta/com.apple.quicktime.producer"},
    {F::Publisher, "common/publisher"},
    {F::Copyright, "common/copyrights"},
    {F::Keywords, "mdta/com.apple.quicktime.keywords"},
    {F::Description, "common/description"},
    {F::Genre, "itsk/%A9gen"},
};

// The date items a shoot-date edit replaces where the file has them.
constexpr const char *kShootDateIdentifiers[] = {
    "uiso/date",
    "udta/date",
    "mdta/com.apple.quicktime.creationdate",
};
constexpr const char *kQuickTimeCreationDate = "mdta/com.apple.quicktime.creationdate";

// The places besides the 3GPP location box that hold a position: the QuickTime keys (under the
// Apple name, and the plain name ffmpeg writes) and the QuickTime user data.
constexpr const char *kOtherLocationIdentifiers[] = {
    "mdta/com.apple.quicktime.location.ISO6709",
    "mdta/location",
    "udta/%A9xyz",
};
constexpr const char *kIsoLocation = "uiso/loci";
constexpr const char *kLocationName = "mdta/com.apple.quicktime.location.name";

media::MetadataItem textItem(const char *identifier, const QString &text) {
    return media::MetadataItem::fromIdentifier(QString::fromLatin1(identifier), text);
}

// The shoot date, one moment, in the form of the date item it replaces: the same separators and
// the same kind of zone, the moment kept ("2022-01-02T03:04:05+0200" set to 2022-01-03 03:04:05
// in Tokyo becomes "2022-01-03T03:04:05+0900", an item in UTC gets the UTC time, a zoneless one
// the local wall-clock time). The typed text is local time unless it carries a zone. A typed text
// that reads as no date is written as it is; an item that holds no date takes the colon form.
QString dateTextLike(const QString &typed, const QString &existing) {
    const std::optional<QDateTime> moment = DateText::readMoment(typed.trimmed());
    if (!moment)
        return typed;
    if (const auto old = DateForm::read(existing))
        return DateForm::write(*moment, old->form);
    return DateText::write(*moment);
}

// A position as ISO 6709 text ("+40.7128-074.0060+010.000/", the altitude only when typed), the
// form the QuickTime keys and user data hold; empty when the texts are no position. The degrees
// keep the decimals typed, four to six (six are a decimetre: a track log's positions need more
// than four, which are eleven metres).
QString iso6709FromTexts(const QString &latitude, const QString &longitude,
                         const QString &altitude) {
    bool latOk = false, lonOk = false, altOk = true;
    const double lat = latitude.trimmed().toDouble(&latOk);
    const double lon = longitude.trimmed().toDouble(&lonOk);
    const double alt = altitude.trimmed().isEmpty() ? 0 : altitude.trimmed().toDouble(&altOk);
    if (!latOk || !lonOk || !altOk)
        return {};
    const auto decimalsOf = [](const QString &text) {
        const qsizetype dot = text.trimmed().indexOf(u'.');
        return dot < 0 ? 0 : int(text.trimmed().size() - dot - 1);
    };
    const int decimals = std::clamp(std::max(decimalsOf(latitude), decimalsOf(longitude)), 4, 6);
    QString text = QString::asprintf("%+0*.*f%+0*.*f", decimals + 4, decimals, lat, decimals + 5,
                                     decimals, lon);
    if (!altitude.trimmed().isEmpty())
        text += QString::asprintf("%+08.3f", alt);
    return text + u'/';
}

// Puts a plain copy of the source at the output after a failed export, so that the user still
// finds the file, and reports the item as failed: its metadata was not written. The copy is
// checked like every output before it is handed out: the source must be the file the save read
// (same size and times, not replaced), and the copy must hold its bytes (its size and content
// digest against what was read). Otherwise no copy is left, and the report says why.
void fallBackToCopy(const WriterContext &context, const IKImageItem &item, const QString &output,
                    const ChosenDates &dates, const StagedFiles::SourceState &asRead,
                    const QString &why) {
    const auto refuse = [&](const QString &reason) {
        context.report->failed(item.filePath(), output,
                               why + QStringLiteral("; no copy was left: ") + reason);
    };
    const QString changed =
        QStringLiteral("the source changed while it was saved (%1 bytes then, %2 now)");
    StagedFiles::SourceState now = StagedFiles::sourceState(item.filePath());
    if (!asRead.known || now != asRead) {
        refuse(changed.arg(asRead.size).arg(now.size));
        return;
    }
    StagedCopy copy(item.filePath(), output);
    QString error;
    QByteArray digest;
    if (!copy.create(&error, true, &digest)) {
        context.report->failed(item.filePath(), output, why + QStringLiteral("; ") + error);
        return;
    }
    now = StagedFiles::sourceState(item.filePath());
    if (now != asRead) {
        refuse(changed.arg(asRead.size).arg(now.size));
        return;
    }
    const StagedFiles::SourceState written = StagedFiles::sourceState(copy.path());
    if (written.size != asRead.size || StagedFiles::contentDigest(copy.path()) != digest) {
        refuse(QStringLiteral("the copy does not hold the source's bytes"));
        return;
    }
    if (!copy.commit(&error)) {
        context.report->failed(item.filePath(), output, why + QStringLiteral("; ") + error);
        return;
    }
    applyDates(output, dates);
    if (context.workspace)
        context.workspace->selectFile(output, context.storageLocation);
    context.report->failed(item.filePath(), output,
                           why + QStringLiteral("; the source was copied unchanged"));
}

// True (and reported as failed) when the source's bytes say it is another container (Matroska,
// AVI, an MPEG stream ...): the pass-through export writes MPEG-4 and QuickTime files only, and
// would put MPEG-4 bytes under a .mkv or .avi name. Such files are left alone, with no copy, rather
// than rewritten into something their name belies. (The standard exporter refuses every source
// that is no ISO file as well.)
bool refuseOtherContainer(const WriterContext &context, const IKImageItem &item,
                          const QString &output) {
    switch (media::containerFamilyOf(item.filePath())) {
    case media::ContainerFamily::Matroska:
        context.report->failed(item.filePath(), output,
                               QStringLiteral("%1 is a Matroska file: only MPEG-4 and QuickTime "
                                              "files get their metadata written, so it was left "
                                              "alone")
                                   .arg(item.fileName()));
        return true;
    case media::ContainerFamily::OtherMedia:
        context.report->failed(item.filePath(), output,
                               QStringLiteral("%1 is not an MPEG-4 or QuickTime file: only those "
                                              "get their metadata written, so it was left alone")
                                   .arg(item.fileName()));
        return true;
    default:
        return false;
    }
}

enum class ExportKind { Save, Removal };

// Starts the export and handles its completion as the video commands do. A failed save leaves a
// plain copy of the source at the output; a failed removal leaves nothing there, since a copy
// with all its metadata would look like the clean file the user asked for.
void startExport(const WriterContext &context, const IKImageItem &item, const QString &output,
                 const QString &fileType, const media::MetadataItemList &metadata,
                 const ChosenDates &doneDates, ExportKind kind) {
    const IKImageItem copy = item;
    // The source as the export reads it: a fallback copy must be of these bytes.
    const StagedFiles::SourceState asRead = StagedFiles::sourceState(item.filePath());
    auto completion = [context, copy, output, doneDates, kind, asRead](media::ExportStatus status,
                                                                       const QString &error) {
        switch (status) {
        case media::ExportStatus::Completed:
            finishOutput(context, copy, output, doneDates);
            break;
        case media::ExportStatus::Failed:
            Log::line(QStringLiteral("Export failed: %1").arg(error));
            if (kind == ExportKind::Save)
                fallBackToCopy(context, copy, output, doneDates, asRead,
                               QStringLiteral("export failed: %1").arg(error));
            else
                context.report->failed(
                    copy.filePath(), output,
                    QStringLiteral("export failed: %1; nothing was written").arg(error));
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
    };
    if (kind == ExportKind::Removal)
        context.exporter->exportWithoutMetadata(item.filePath(), output, fileType,
                                                std::move(completion));
    else
        context.exporter->exportPassthrough(item.filePath(), output, fileType, metadata,
                                            std::move(completion));
}

} // namespace

VideoExportPlan planVideoSave(const IKImageItem &item, const metadata::MetadataEdit &edit,
                              const media::MetadataItemList &source) {
    VideoExportPlan plan;
    media::MetadataItemList &items = plan.metadata;

    for (const auto &write : editedRows(kVideoRows, edit)) {
        if (write.field == F::Keywords) {
            // Keywords travel as raw UTF-8 bytes with an undetermined language.
            auto keywords = media::MetadataItem::fromIdentifier(write.place, write.text.toUtf8());
            keywords.dataType = QStringLiteral("com.apple.metadata.datatype.raw-data");
            keywords.extendedLanguageTag = QStringLiteral("und");
            items.append(keywords);
        } else {
            items.append(media::MetadataItem::fromIdentifier(write.place, write.text));
        }
    }

    bool replacedQuickTimeDate = false;
    if (const auto typed = edit.fields.constFind(F::RecordingDate); typed != edit.fields.cend()) {
        const QString shootDate = *typed;
        bool replaced = false;
        QSet<QString> done;
        for (const auto &existing : source) {
            const QString id = existing.identifier();
            for (const char *dateId : kShootDateIdentifiers) {
                if (id != QLatin1String(dateId) || done.contains(id))
                    continue;
                auto date = existing;
                date.value = dateTextLike(shootDate, metadata::itemText(existing));
                date.dataType = QLatin1String(media::kCMMetadataBaseDataType_UTF8);
                items.append(date);
                done.insert(id);
                replaced = true;
                replacedQuickTimeDate =
                    replacedQuickTimeDate || id == QLatin1String(kQuickTimeCreationDate);
            }
        }
        if (!replaced)
            items.append(textItem("uiso/date", dateTextLike(shootDate, QString())));
    }

    // A location is written only where the user typed one: each selected file otherwise keeps
    // its own (or none), whatever the shown file's position is.
    if (metadata::holdsLocation(edit)) {
        const auto text = [&](F field) {
            return edit.fields.value(field, metadata::ownText(item, field));
        };
        const QString latitude = text(F::Latitude);
        const QString longitude = text(F::Longitude);
        const QString altitude = text(F::Altitude);
        const bool located = !latitude.trimmed().isEmpty() && !longitude.trimmed().isEmpty();
        const QString iso6709 =
            located ? iso6709FromTexts(latitude, longitude, altitude) : QString();
        // An empty item stands for a cleared field: it is left out of the output and takes the
        // file's own items of that identifier with it.
        items.append(textItem(kIsoLocation,
                              located ? Location::text(latitude, longitude, altitude) : QString()));
        QSet<QString> done;
        for (const auto &existing : source) {
            const QString id = existing.identifier();
            for (const char *placeId : kOtherLocationIdentifiers) {
                if (id != QLatin1String(placeId) || done.contains(id))
                    continue;
                done.insert(id);
                auto place = existing;
                place.value = iso6709;
                place.dataType = QLatin1String(media::kCMMetadataBaseDataType_UTF8);
                items.append(place);
            }
        }
        // The QuickTime key is what players, photo libraries and ffprobe read: a position is
        // written there also when the file had none.
        if (located && !done.contains(QLatin1String(kOtherLocationIdentifiers[0])))
            items.append(textItem(kOtherLocationIdentifiers[0], iso6709));
    }

    if (edit.locationName)
        items.append(textItem(kLocationName, *edit.locationName));

    if (const auto artwork = artworkToWrite(item, edit.artwork)) {
        auto picture =
            media::MetadataItem::fromIdentifier(QStringLiteral("common/artwork"), artwork->bytes);
        picture.dataType = artwork->dataType();
        items.append(picture);
    }

    plan.fileType = QString::fromLatin1(replacedQuickTimeDate ? media::AVFileTypeQuickTimeMovie
                                                              : media::AVFileTypeAppleM4V);
    // Every item of the file is carried over after the new ones; those that hold an edited field
    // elsewhere in the file (the user data's title beside the item list's, the keys' description
    // ...) carry the new value, so that every reader shows the edit.
    plan.metadata = mergeEditedItems(items, source, plan.fileType);
    return plan;
}

void saveVideoMetadata(const IKImageItem &item, const metadata::MetadataEdit &edit,
                       const WriterContext &context) {
    const QString output = outputPathFor(context, item);
    if (!reserveOutput(context, item, output) || refuseOtherContainer(context, item, output))
        return;
    const SourceDates sourceDates = readSourceDates(item.filePath());
    QString error;
    const auto source = context.exporter->metadataOf(item.filePath(), &error);
    if (!source) {
        context.report->failed(item.filePath(), output,
                               QStringLiteral("cannot open as media: %1").arg(error));
        return;
    }
    const VideoExportPlan plan = planVideoSave(item, edit, *source);
    const ChosenDates dates = fileDateRule(sourceDates, edit.createdDate);
    startExport(context, item, output, plan.fileType, plan.metadata, dates, ExportKind::Save);
}

QString removalOutputPath(const IKImageItem &item, const WriterContext &context) {
    if (const auto mirrored = mirroredOutputPath(context, item))
        return keptFree(context, *mirrored);
    return outputPathFor(context, item);
}

void removeVideoMetadata(const IKImageItem &item, const metadata::MetadataEdit &edit,
                         const WriterContext &context) {
    const QString output = removalOutputPath(item, context);
    if (!reserveOutput(context, item, output) || refuseOtherContainer(context, item, output))
        return;
    QDir().mkpath(QFileInfo(output).absolutePath());
    const SourceDates sourceDates = readSourceDates(item.filePath());
    const ChosenDates dates = fileDateRule(sourceDates, edit.createdDate);
    // Nothing of the source's metadata is carried over: no item list of any handler, no user
    // data text, no XMP.
    startExport(context, item, output, QString::fromLatin1(media::AVFileTypeAppleM4V), {}, dates,
                ExportKind::Removal);
}

} // namespace writers
