#pragma once

#include "core/DateShift.h"
#include "photo/PhotoWriter.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The photo date tools: the dates the date window opens with, the camera-date save (EXIF and
// TIFF dates, their XMP copies and the file dates), the file-date save, and the one-click copies
// between a photo's camera date, file name, comment and file dates. Every output is a copy in
// the output folder under the photo's own name; the source is never changed.
namespace photo {

// The two texts the date window shows: the EXIF original and digitized dates as the photo holds
// them, or, for a photo without them, its file creation and modification dates in the dash form
// of local time (so that saving the texts unchanged gives the same instants back).
struct ShownDates {
    QString original;
    QString digitized;
};
ShownDates datesToShow(const QString &path);

// Both texts must read as dates (colon form or dash form); the first that does not, or none.
std::optional<QString> invalidDateText(const QString &original, const QString &digitized);

// The property edit that sets the camera dates of a photo whose properties are `properties`:
// EXIF DateTimeOriginal and DateTimeDigitized, TIFF DateTime (the original), always in the
// colon form; the XMP copies of these dates are set only where the photo already has them.
QVariantMap cameraDateEdit(const QVariantMap &properties, const QDateTime &original,
                           const QDateTime &digitized);

// Writes the camera dates into a copy at `output`; the copy's creation and modification dates
// become the original date.
PhotoWriteResult writeCameraDates(const QString &source, const QString &output,
                                  const QDateTime &original, const QDateTime &digitized);

// A byte copy of `source` at `output` (staged, then renamed) whose creation and modification
// dates are `created` and `modified`; a date not given is the source's.
PhotoWriteResult copyWithFileDates(const QString &source, const QString &output,
                                   const std::optional<QDateTime> &created,
                                   const std::optional<QDateTime> &modified);

// Writes `edit` into a copy at `output` and gives the copy `dates` (both file dates), or the
// source's dates when none is given.
PhotoWriteResult writeEditWithDates(const QString &source, const QString &output,
                                    const QVariantMap &edit,
                                    const std::optional<QDateTime> &dates = std::nullopt);

// The one-click copies of the Photo menu's Dates entries.
enum class PhotoCopy {
    CameraDateToFileDates,   // file dates = EXIF original date, else digitized, else created
    FileNameToComment,       // EXIF user comment = the file name without its extension
    CreatedDateToCameraDate, // EXIF and TIFF dates = the file's creation date
    CreatedToModified,       // modification date = creation date
    ModifiedToCreated,       // creation date = modification date
};
PhotoWriteResult copyPhoto(PhotoCopy kind, const QString &source, const QString &output);

// The dates of the several-photo date window: one date set on every photo (spread in steps of
// `stepSeconds`, the k-th photo getting date + k steps), or each photo's own date shifted by fixed
// amounts (calendar arithmetic, as the media date tools shift).
using DateShift = tools::DateShift;
// None when the shifted date cannot be written as a date text (a year past 9999).
std::optional<QDateTime> shiftedDate(const QDateTime &base, const DateShift &shift);

// One photo of a command run over several: where its output went, or why it failed.
struct PhotoOutcome {
    QString source;
    QString output;
    bool ok = false;
    QString error;
};
// Runs `write` for every source with its output "storage/fileName", in order. The storage folder
// is made first; a second source of the same file name is refused rather than written over the
// first one's output. With `keepEarlierResults` each output takes photoOutput()'s free name.
using PhotoWrite = std::function<PhotoWriteResult(const QString &source, const QString &output)>;
QList<PhotoOutcome> writeEachPhoto(const QStringList &sources, const QString &storage,
                                   const PhotoWrite &write, bool keepEarlierResults = false);

} // namespace photo
