#pragma once

#include "core/DateShift.h"
#include "core/IKImageItem.h"
#include "metadata/writers/SaveDispatcher.h"
#include "metadata/writers/WriterContext.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The media list's date commands and the copies between titles, file names and dates. Every item
// is written as a copy into the storage location through its container's own writer, from a
// pane that shows that item's own values with only the one field changed, so nothing else of the
// file is rewritten. Items are handled in list order; each selected item adds exactly one line
// to the context's report (its output, or why it was skipped or failed), the exporting ones when
// their export ends.
namespace tools {

// The items a command runs over: the media list, the selected rows, where the outputs go.
struct MediaBatch {
    QList<IKImageItemPtr> items;
    QList<int> selectedRows; // indexes into items, in any order
    writers::WriterContext context;
    const writers::ContainerWriters *writers = &writers::ContainerWriters::standard();
};

// The several-files date window: one date set on every item (the k-th item handled gets
// setDate + k * stepSeconds), or each item's own date shifted.
struct DateChange {
    std::optional<QDateTime> setDate; // none: shift each item's own date
    qint64 stepSeconds = 0;
    DateShift shift;
};

// The date an item's own date is shifted from: its camera date text when it reads as a date text
// or holds one the date detector finds, else its file's creation date. None: the item is skipped.
std::optional<QDateTime> baseDateOf(const IKImageItem &item);

// Each command returns how many items it went over (the report's line count when all are done).

// Sets the camera date (the recorded date of audio files) and both file dates of every item.
int changeMediaDates(const MediaBatch &batch, const DateChange &change);
// A copy named after the item's title, dated as the source; an empty title is skipped.
int copyTitleToFileName(const MediaBatch &batch);
// A copy whose title is the file name without its extension.
int copyFileNameToTitle(const MediaBatch &batch);
// A byte copy whose file dates are the item's camera date.
int copyCameraDateToFileDates(const MediaBatch &batch);
// A copy whose camera date is the file's creation date; file dates as the source's.
int copyCreatedDateToCameraDate(const MediaBatch &batch);
// A copy whose camera date and file dates are the date the file name spells; a name without a
// date is reported ("no date in file name") and nothing is written.
int setDatesFromFileNames(const MediaBatch &batch);

} // namespace tools
