#include "tools/media/MediaDates.h"

#include "core/DateText.h"
#include "metadata/Containers.h"
#include "metadata/ItemEdit.h"
#include "metadata/video/VideoWriting.h"
#include "metadata/writers/OutputFile.h"
#include "platform/FileDates.h"
#include "platform/Log.h"
#include "platform/NativePath.h"
#include "platform/SafeName.h"
#include "tools/DateDetector.h"
#include "tools/FileNameDate.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace tools {
namespace {

using writers::WriterContext;

// What one command does with one item, given the run's context (claims and listed sources set).
using ItemStep = std::function<void(const IKImageItem &item, int handled, const WriterContext &)>;

// Walks the selected items in list order. Each run claims its outputs afresh, and no output may
// replace any listed file, selected or not.
int walkSelected(const MediaBatch &batch, const ItemStep &step) {
    WriterContext run = batch.context;
    run.claims = std::make_shared<writers::OutputClaims>();
    auto sources = std::make_shared<NativePath::PlaceSet>();
    for (const auto &item : batch.items)
        if (item)
            sources->add(item->filePath());
    run.listedSources = std::move(sources);
    int handled = 0;
    for (int i = 0; i < batch.items.size(); ++i) {
        if (!batch.selectedRows.contains(i) || !batch.items[i])
            continue;
        step(*batch.items[i], handled, run);
        ++handled;
    }
    return handled;
}

void skip(const WriterContext &context, const IKImageItem &item, const QString &why) {
    if (context.report)
        context.report->failed(item.filePath(), QString(), why);
}

QString nameOf(const IKImageItem &item) {
    return item.fileName().isEmpty() ? QFileInfo(item.filePath()).fileName() : item.fileName();
}

QString stemOf(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// The fields a command changes.
using Field = metadata::MetadataField;
constexpr Field kCameraDate = Field::RecordingDate;
constexpr Field kTitle = Field::Title;

// The change of one item: fields and their texts, and the file dates to give the output (none:
// the source's own).
struct ItemChange {
    QList<std::pair<Field, QString>> fields;
    std::optional<QDateTime> fileDates;
};

// Saves `change` into a copy of `item` through its container's writer: only the fields whose text
// differs from the item's own are written, every other field stays as the file has it.
void saveChange(const IKImageItem &item, const ItemChange &change, const WriterContext &context,
                const writers::ContainerWriters &writers) {
    const writers::Routing routing = writers::routingOf(item.filePath());
    if (!routing.refusal.isEmpty())
        return skip(context, item, routing.refusal);
    const writers::ContainerWriters::Writer *writer = writers::saveWriterFor(routing.kind, writers);
    if (!writer)
        return skip(context, item, QStringLiteral("not an audio or video file"));
    metadata::MetadataEdit edit;
    for (const auto &[field, text] : change.fields)
        edit.fields.insert(field, text);
    // The created date gives the output both file dates, also when it equals the source's.
    if (change.fileDates)
        edit.createdDate = DateText::write(*change.fileDates);
    const containers::ContainerRow *row = containers::forItem(item);
    if (!row)
        return skip(context, item, QStringLiteral("not an audio or video file"));
    (*writer)(item, metadata::editForItem(item, edit, row->form, nullptr), context);
}

// A byte copy of the item at `output` with `dates`: staged, renamed into place, then dated.
void copyWithDates(const IKImageItem &item, const QString &output,
                   const writers::ChosenDates &dates, const WriterContext &context) {
    if (!writers::reserveOutput(context, item, output))
        return;
    writers::StagedCopy copy(item.filePath(), output);
    QString error;
    if (!copy.create(&error) || !copy.commit(&error)) {
        context.report->failed(item.filePath(), output, error);
        return;
    }
    if (!writers::applyDates(output, dates)) {
        context.report->failed(item.filePath(), output,
                               QStringLiteral("the copy was written but its file dates could "
                                              "not be set"));
        return;
    }
    writers::finishOutput(context, item, output, dates);
}

// The camera date of an item: its date, or the last date the detector finds in its text with
// every "Z" taken out.
std::optional<QDateTime> cameraDateOf(const IKImageItem &item) {
    if (item.shootDate().isValid())
        return item.shootDate();
    if (item.shootDateStr().isEmpty())
        return std::nullopt;
    QString text = item.shootDateStr();
    text.remove(u'Z');
    const auto date = detectDate(text);
    if (date)
        Log::line(QStringLiteral("detectedDate==%1").arg(DateText::write(*date)));
    return date;
}

// The batch whose writers keep the imported folder's structure, as the copies of the file name
// into the title and of the name's date do.
MediaBatch mirrored(const MediaBatch &batch) {
    MediaBatch copy = batch;
    copy.context.mirrorImportedFolder = true;
    return copy;
}

} // namespace

std::optional<QDateTime> baseDateOf(const IKImageItem &item) {
    if (!item.shootDateStr().isEmpty()) {
        if (const auto date = DateText::read(item.shootDateStr()))
            return date;
        if (const auto date = detectDate(item.shootDateStr()))
            return date;
        if (item.shootDate().isValid())
            return item.shootDate();
        return std::nullopt;
    }
    if (item.fileCreateDate().isValid())
        return item.fileCreateDate();
    return FileDates::creationDate(item.filePath());
}

int changeMediaDates(const MediaBatch &batch, const DateChange &change) {
    return walkSelected(batch, [&](const IKImageItem &item, int handled, const WriterContext &c) {
        QDateTime date;
        if (change.setDate) {
            date = change.setDate->addSecs(change.stepSeconds * handled);
        } else {
            const auto base = baseDateOf(item);
            if (!base)
                return skip(c, item,
                            item.shootDateStr().isEmpty()
                                ? QStringLiteral("the file has no date to shift")
                                : QStringLiteral("its date %1 does not read as a date")
                                      .arg(item.shootDateStr()));
            date = shiftDate(*base, change.shift);
        }
        // Only a date the strict reader takes back is written (a year past 9999 is not).
        const QString text = DateText::write(date);
        if (!DateText::read(text))
            return skip(c, item,
                        QStringLiteral("the new date lies outside the years 0000 to 9999"));
        saveChange(item, {{{kCameraDate, text}}, date}, c, *batch.writers);
    });
}

int copyTitleToFileName(const MediaBatch &batch) {
    return walkSelected(batch, [&](const IKImageItem &item, int, const WriterContext &c) {
        const QString title = item.fileTitle().trimmed();
        if (title.isEmpty())
            return skip(c, item, QStringLiteral("it has no title to name the copy after"));
        const QString suffix = QFileInfo(nameOf(item)).suffix();
        // The folder the copy goes to (the imported folder's structure after a folder import);
        // the title becomes one name in it, never a path.
        const QString folder = QFileInfo(writers::removalOutputPath(item, c)).absolutePath();
        const QString name = suffix.isEmpty() ? title : title + u'.' + suffix;
        const QString output = writers::keptFree(c, SafeName::inFolder(folder, name));
        const writers::SourceDates dates = writers::readSourceDates(item.filePath());
        copyWithDates(item, output, {dates.created, dates.modified}, c);
    });
}

int copyFileNameToTitle(const MediaBatch &batch) {
    return walkSelected(mirrored(batch), [&](const IKImageItem &item, int, const WriterContext &c) {
        saveChange(item, {{{kTitle, stemOf(nameOf(item))}}, std::nullopt}, c, *batch.writers);
    });
}

int copyCameraDateToFileDates(const MediaBatch &batch) {
    return walkSelected(batch, [&](const IKImageItem &item, int, const WriterContext &c) {
        const auto date = cameraDateOf(item);
        if (!date)
            return skip(c, item,
                        item.shootDateStr().isEmpty()
                            ? QStringLiteral("it has no camera date")
                            : QStringLiteral("its camera date %1 does not read as a date")
                                  .arg(item.shootDateStr()));
        copyWithDates(item, writers::removalOutputPath(item, c), {*date, *date}, c);
    });
}

int copyCreatedDateToCameraDate(const MediaBatch &batch) {
    return walkSelected(batch, [&](const IKImageItem &item, int, const WriterContext &c) {
        const auto created = FileDates::creationDate(item.filePath());
        if (!created)
            return skip(c, item, QStringLiteral("it has no creation date"));
        saveChange(item, {{{kCameraDate, DateText::write(*created)}}, std::nullopt}, c,
                   *batch.writers);
    });
}

int setDatesFromFileNames(const MediaBatch &batch) {
    return walkSelected(mirrored(batch), [&](const IKImageItem &item, int, const WriterContext &c) {
        const NameDate found = dateFromFileName(nameOf(item));
        const QString text = found.date ? DateText::write(*found.date) : QString();
        if (!found.date || !DateText::read(text))
            return skip(c, item, QStringLiteral("no date in file name"));
        saveChange(item, {{{kCameraDate, text}}, *found.date}, c, *batch.writers);
    });
}

} // namespace tools
