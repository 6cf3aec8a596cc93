#include "tools/media/MediaDates.h"

#include "core/DateForm.h"
#include "core/DateText.h"
#include "metadata/Containers.h"
#include "metadata/ItemEdit.h"
#include "metadata/MetadataEdit.h"
#include "metadata/ReadingTable.h"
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
        edit.createdDate = DateText::writeMoment(*change.fileDates);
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

// The date items of a video whose date the record shows.
const QStringList kDateIdentifiers = {u"mdta/com.apple.quicktime.creationdate"_qs, u"uiso/date"_qs,
                                      u"udta/date"_qs};

const QString kOutsideYears = QStringLiteral("the new date lies outside the years 0001 to 9999");

// The text of the date item a new recorded date replaces, as the file holds it: the recorded
// date, or for MPEG-4 audio and Ogg files, whose one date item (©day, DATE) is read as the release
// year, that year or date.
// Whether an audio file's only date is its release year (M4A ©day, a Vorbis YEAR): the date
// the commands shift, in that item.
bool datedByReleaseYear(const IKImageItem &item) {
    if (!item.shootDateStr().isEmpty() || item.fileReleasedYear().isEmpty())
        return false;
    const auto container = metadata::containerOf(item.filePath());
    return container && (*container == metadata::Container::Mpeg4Audio ||
                         *container == metadata::Container::OtherAudio);
}

QString ownDateText(const IKImageItem &item) {
    if (!item.shootDateStr().isEmpty())
        return item.shootDateStr();
    return datedByReleaseYear(item) ? item.fileReleasedYear() : QString();
}

// The item's own date, its form and its moment; a text no form reads is searched by the date
// detector and counts as a full date.
std::optional<DateForm::Reading> ownDate(const IKImageItem &item) {
    const QString text = ownDateText(item);
    if (text.isEmpty())
        return std::nullopt;
    // The record shows a video's date without its zone; the moment comes from the date item
    // itself, zone and all ("2020-01-31T08:00:00+0100" is 07:00 UTC wherever it is shifted).
    for (const auto &entry : item.fileMetaArray()) {
        const QString raw = metadata::itemText(entry);
        if (!kDateIdentifiers.contains(entry.identifier()) ||
            DateText::readMetadataDate(raw).text != text)
            continue;
        if (const auto reading = DateForm::read(raw))
            return reading;
    }
    if (auto reading = DateForm::read(text))
        return reading;
    if (const auto date = detectDate(text))
        return DateForm::Reading{{}, *date};
    if (item.shootDate().isValid())
        return DateForm::Reading{{}, item.shootDate()};
    return std::nullopt;
}

// The recorded-date text a new moment is handed to the item's writer as. A video's writer puts
// the moment into each date item of the file in that item's form, so it gets the moment with
// its offset; an audio file's one date item gets the moment in the form it holds now (a shifted
// year stays a year, an ISO date an ISO date), the colon form when it holds none.
QString recordedDateText(const IKImageItem &item, const QDateTime &moment,
                         bool keepPrecision = false) {
    const auto row = containers::forItem(item);
    if (row && row->media == containers::Media::Video)
        return DateText::writeMoment(moment);
    // A set date is written whole: a year or a day form takes the full date and time in its
    // own separators.
    const auto own = ownDate(item);
    DateForm::Form form = own ? own->form : DateForm::Form{};
    if (!keepPrecision)
        form.precision = DateForm::Precision::Time;
    return DateForm::write(moment, form);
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
    if (const auto own = ownDate(item))
        return own->moment;
    if (!ownDateText(item).isEmpty())
        return std::nullopt;
    if (item.fileCreateDate().isValid())
        return item.fileCreateDate();
    return FileDates::creationDate(item.filePath());
}

int changeMediaDates(const MediaBatch &batch, const DateChange &change) {
    return walkSelected(batch, [&](const IKImageItem &item, int handled, const WriterContext &c) {
        if (change.setDate) {
            const QDateTime date = change.setDate->addSecs(change.stepSeconds * handled);
            if (!DateText::read(DateText::write(date)))
                return skip(c, item, kOutsideYears);
            return saveChange(item, {{{kCameraDate, recordedDateText(item, date)}}, date}, c,
                              *batch.writers);
        }
        const QString ownText = ownDateText(item);
        const auto own = ownDate(item);
        if (!ownText.isEmpty() && !own)
            return skip(c, item,
                        QStringLiteral("its date %1 does not read as a date").arg(ownText));
        const auto base = own ? std::optional(own->moment) : baseDateOf(item);
        if (!base)
            return skip(c, item, QStringLiteral("the file has no date to shift"));
        // A date held as a year or a day takes only the amounts it can show.
        const DateShift &s = change.shift;
        const DateForm::Precision precision = own ? own->form.precision : DateForm::Precision::Time;
        if (precision == DateForm::Precision::Year &&
            (s.months || s.days || s.hours || s.minutes || s.seconds))
            return skip(
                c, item,
                QStringLiteral("its date %1 is a year: only whole years shift it").arg(ownText));
        if (precision == DateForm::Precision::Day && (s.hours || s.minutes || s.seconds))
            return skip(c, item,
                        QStringLiteral("its date %1 is a day: only years, months and days "
                                       "shift it")
                            .arg(ownText));
        const QDateTime date = shiftDate(*base, s);
        if (!date.isValid())
            return skip(c, item, kOutsideYears);
        // The file dates follow a full date; under a year or a day they are the file's own
        // creation date shifted by the same amounts.
        std::optional<QDateTime> fileDates = date;
        if (precision != DateForm::Precision::Time) {
            fileDates.reset();
            if (const auto created = FileDates::creationDate(item.filePath())) {
                const QDateTime shifted = shiftDate(*created, s);
                if (shifted.isValid())
                    fileDates = shifted;
            }
        }
        // The shifted date goes back into the item it came from.
        const Field field = datedByReleaseYear(item) ? Field::ReleaseYear : kCameraDate;
        saveChange(item, {{{field, recordedDateText(item, date, true)}}, fileDates}, c,
                   *batch.writers);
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
        saveChange(item, {{{kCameraDate, recordedDateText(item, *created)}}, std::nullopt}, c,
                   *batch.writers);
    });
}

int setDatesFromFileNames(const MediaBatch &batch) {
    return walkSelected(mirrored(batch), [&](const IKImageItem &item, int, const WriterContext &c) {
        const NameDate found = dateFromFileName(nameOf(item));
        if (!found.date || !DateText::read(DateText::write(*found.date)))
            return skip(c, item, QStringLiteral("no date in file name"));
        saveChange(item, {{{kCameraDate, recordedDateText(item, *found.date)}}, *found.date}, c,
                   *batch.writers);
    });
}

} // namespace tools
