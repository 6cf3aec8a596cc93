/*
 * Turns photo dates into display texts and property edits, and makes copies whose file dates are
 * set. Two routes lead to an output: property edits pass through writeEditWithDates(), which has
 * the photo writer make the file and dates it afterwards, while pure file-date changes pass
 * through copyWithFileDates(), which dates a staged byte copy and commits it last. copyPhoto()
 * picks a route by kind, and writeEachPhoto() runs a caller's write over a list, remembering the
 * outputs already used.
 */
#include "photo/PhotoDates.h"

#include "core/DateText.h"
#include "metadata/writers/OutputFile.h"
#include "platform/FileDates.h"
#include "platform/image/ImageSource.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace photo {
namespace {

const QString kExif = QStringLiteral("{Exif}");
const QString kTiff = QStringLiteral("{TIFF}");

// A camera date as the window shows it: "2019:05:06 07:08:09 +0900" loses its third part.
QString shownText(const QString &text) {
    // Skipping empty parts lets doubled blanks count as one. A text with any other number of parts
    // comes back untouched, so "2019:05:06 07:08:09" stays as it is.
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    return parts.size() == 3 ? parts[0] + u' ' + parts[1] : text;
}

// XMP dates are ISO 8601 texts; the camera dates carry no zone, nor do their copies.
QString xmpDate(const QDateTime &date) {
    // The change to local time must come first because the text carries no offset: 22:08:09 UTC on
    // 5 May 2019 becomes "2019-05-06T07:08:09" on a machine at +09:00.
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Comparing whole epoch seconds ignores both the time zone of the two values and fractions within
// a second: 10.1 s and 10.9 s match. A missing `a` matches nothing.
bool sameSecond(const std::optional<QDateTime> &a, const QDateTime &b) {
    return a && a->toSecsSinceEpoch() == b.toSecsSinceEpoch();
}

PhotoWriteResult failure(const QString &error) {
    return {false, error};
}

} // namespace

// One EXIF date is enough to stay with EXIF, and it then fills in for the other. File dates are
// used only when both are empty or the file does not open as an image, so the two kinds are never
// mixed in one result.
ShownDates datesToShow(const QString &path) {
    ShownDates shown;
    if (const auto source = image::ImageSource::fromFile(path)) {
        const QVariantMap exif = source->properties().value(kExif).toMap();
        const QString original = exif.value(QStringLiteral("DateTimeOriginal")).toString();
        const QString digitized = exif.value(QStringLiteral("DateTimeDigitized")).toString();
        if (!original.isEmpty() || !digitized.isEmpty()) {
            shown.original = shownText(original.isEmpty() ? digitized : original);
            shown.digitized = shownText(digitized.isEmpty() ? original : digitized);
            return shown;
        }
    }
    // Local time, not the UTC standard text: the texts read back as the same instants.
    if (const auto created = FileDates::creationDate(path))
        shown.original = DateText::writeDashForm(*created);
    if (const auto modified = FileDates::modificationDate(path))
        shown.digitized = DateText::writeDashForm(*modified);
    // Without a creation date the modification date is shown twice; with neither, both texts stay
    // empty.
    if (shown.original.isEmpty())
        shown.original = shown.digitized;
    return shown;
}

// The original is tested first, so it is the one reported when both are bad. Test the returned
// optional, not its text, to learn whether something was rejected.
std::optional<QString> invalidDateText(const QString &original, const QString &digitized) {
    for (const QString &text : {original, digitized})
        if (!isDateText(text))
            return text;
    return std::nullopt;
}

QVariantMap cameraDateEdit(const QVariantMap &properties, const QDateTime &original,
                           const QDateTime &digitized) {
    QVariantMap edit;
    edit.insert(kExif,
                QVariantMap{{QStringLiteral("DateTimeOriginal"), DateText::write(original)},
                            {QStringLiteral("DateTimeDigitized"), DateText::write(digitized)}});
    // The TIFF date follows `original`, as does its XMP counterpart ModifyDate in the table below.
    // editFor() takes both out again, so a change here concerns that function too.
    edit.insert(kTiff, QVariantMap{{QStringLiteral("DateTime"), DateText::write(original)}});
    // The XMP copies follow where the photo has them, so no reader sees two different dates.
    struct XmpCopy {
        const char *group;
        const char *key;
        bool original;
    };
    constexpr XmpCopy copies[] = {
        {"{XMPExif}", "DateTimeOriginal", true}, {"{XMPExif}", "DateTimeDigitized", false},
        {"{XMPBasic}", "CreateDate", false},     {"{XMPBasic}", "ModifyDate", true},
        {"{XMPPhotoshop}", "DateCreated", true},
    };
    for (const XmpCopy &copy : copies) {
        const QString group = QString::fromLatin1(copy.group);
        const QString key = QString::fromLatin1(copy.key);
        // The test is per key, not per group: a photo whose {XMPExif} holds only DateTimeOriginal
        // gets no DateTimeDigitized added.
        if (!properties.value(group).toMap().contains(key))
            continue;
        // Entries already put in the group are fetched and reinserted, since two rows share
        // {XMPExif} and two share {XMPBasic}; a fresh map would drop the first of each pair.
        QVariantMap entries = edit.value(group).toMap();
        entries.insert(key, xmpDate(copy.original ? original : digitized));
        edit.insert(group, entries);
    }
    return edit;
}

PhotoWriteResult writeEditWithDates(const QString &source, const QString &output,
                                    const QVariantMap &edit,
                                    const std::optional<QDateTime> &dates) {
    // Taken before the write, so the fallback below holds the dates the source had at the start.
    const writers::SourceDates sourceDates = writers::readSourceDates(source);
    PhotoWriteResult result = writeEditedPhoto(source, output, edit);
    if (!result.ok)
        return result;
    // A given date fills both the created and the modified slot. The dates go on after the write,
    // because writing the file gives it new times.
    const writers::ChosenDates chosen =
        dates ? writers::ChosenDates{*dates, *dates}
              : writers::ChosenDates{sourceDates.created, sourceDates.modified};
    if (!writers::applyDates(output, chosen))
        return failure(QStringLiteral("the file dates of %1 could not be set").arg(output));
    return result;
}

PhotoWriteResult writeCameraDates(const QString &source, const QString &output,
                                  const QDateTime &original, const QDateTime &digitized) {
    QString error;
    // The photo is opened for its properties, which tell cameraDateEdit() which XMP copies exist.
    // A source that does not open ends here, before anything is written.
    const auto photo = image::ImageSource::fromFile(source, &error);
    if (!photo)
        return failure(error);
    return writeEditWithDates(source, output,
                              cameraDateEdit(photo->properties(), original, digitized), original);
}

PhotoWriteResult copyWithFileDates(const QString &source, const QString &output,
                                   const std::optional<QDateTime> &created,
                                   const std::optional<QDateTime> &modified) {
    // Making both paths absolute lets a relative spelling and a full one of the same file match.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(output).absoluteFilePath())
        return failure(QStringLiteral("the output would replace the source"));
    if (!QFileInfo(source).isFile())
        return failure(QStringLiteral("%1 is no file").arg(source));
    const writers::SourceDates sourceDates = writers::readSourceDates(source);
    // The two dates fall back independently, so a caller may give just one. A date that the source
    // lacks as well stays empty and is left out of the read-back check below.
    const std::optional<QDateTime> wantCreated = created ? created : sourceDates.created;
    const std::optional<QDateTime> wantModified = modified ? modified : sourceDates.modified;
    writers::StagedCopy staged(source, output);
    QString error;
    if (!staged.create(&error))
        return failure(error);
    // The dates go onto the staged copy; the rename keeps them.
    if (!writers::applyDates(staged.path(), {wantCreated, wantModified}))
        return failure(QStringLiteral("the file dates of %1 could not be set").arg(output));
    // Success of the setting call alone is not relied on: the dates are read from the staged file
    // again. This comes before commit(), so a mismatch returns without the output having been put
    // in place.
    if ((wantCreated && !sameSecond(FileDates::creationDate(staged.path()), *wantCreated)) ||
        (wantModified && !sameSecond(FileDates::modificationDate(staged.path()), *wantModified)))
        return failure(QStringLiteral("the file dates of %1 do not read back").arg(output));
    if (!staged.commit(&error))
        return failure(error);
    return {true, {}};
}

PhotoWriteResult copyPhoto(PhotoCopy kind, const QString &source, const QString &output) {
    const writers::SourceDates dates = writers::readSourceDates(source);
    switch (kind) {
    case PhotoCopy::CameraDateToFileDates: {
        QString error;
        const auto photo = image::ImageSource::fromFile(source, &error);
        if (!photo)
            return failure(error);
        const QVariantMap exif = photo->properties().value(kExif).toMap();
        QString text = exif.value(QStringLiteral("DateTimeOriginal")).toString();
        if (text.isEmpty())
            text = exif.value(QStringLiteral("DateTimeDigitized")).toString();
        // The third part, if present, is cut off before reading, just as the date window shows the
        // text.
        std::optional<QDateTime> date = DateText::read(shownText(text.trimmed()));
        // The creation date stands in only for an absent camera date. A camera date that is
        // present but unreadable is an error, so a damaged entry is not silently replaced by
        // another date.
        if (text.isEmpty())
            date = dates.created;
        if (!date)
            return failure(text.isEmpty()
                               ? QStringLiteral("the photo has no camera date and no creation date")
                               : QStringLiteral("the camera date %1 does not read").arg(text));
        return copyWithFileDates(source, output, date, date);
    }
    case PhotoCopy::FileNameToComment:
        // completeBaseName() cuts only the last extension: "trip.day1.jpg" gives "trip.day1". No
        // dates are passed, so the copy keeps the source's file dates.
        return writeEditWithDates(source, output,
                                  {{kExif, QVariantMap{{QStringLiteral("UserComment"),
                                                        QFileInfo(source).completeBaseName()}}}});
    case PhotoCopy::CreatedDateToCameraDate: {
        if (!dates.created)
            return failure(QStringLiteral("the photo has no creation date"));
        QString error;
        const auto photo = image::ImageSource::fromFile(source, &error);
        if (!photo)
            return failure(error);
        // Only the properties change here; with no dates passed, the modification date stays the
        // source's and is not set to the creation date.
        return writeEditWithDates(
            source, output, cameraDateEdit(photo->properties(), *dates.created, *dates.created));
    }
    case PhotoCopy::CreatedToModified:
        // The check is needed because copyWithFileDates() takes an empty date to mean the source's
        // own: without it the copy would succeed with its modification date unchanged.
        if (!dates.created)
            return failure(QStringLiteral("the photo has no creation date"));
        return copyWithFileDates(source, output, dates.created, dates.created);
    case PhotoCopy::ModifiedToCreated:
        if (!dates.modified)
            return failure(QStringLiteral("the photo has no modification date"));
        return copyWithFileDates(source, output, dates.modified, dates.modified);
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    return failure(QStringLiteral("unknown copy"));
}

std::optional<QDateTime> shiftedDate(const QDateTime &base, const DateShift &s) {
    // The result is the date read back from its text, so it holds no more than the text form can
    // carry.
    return DateText::read(DateText::write(tools::shiftDate(base, s)));
}

QList<PhotoOutcome> writeEachPhoto(const QStringList &sources, const QString &storage,
                                   const PhotoWrite &write, bool keepEarlierResults) {
    QList<PhotoOutcome> outcomes;
    QSet<QString> taken;
    // Made once for the whole run. A failure does not end the loop but is reported on every photo,
    // so the list always has one outcome per source, in source order.
    const bool folderReady = QDir().mkpath(storage);
    for (const QString &source : sources) {
        PhotoOutcome outcome;
        outcome.source = source;
        outcome.output = photoOutput(QDir(storage).filePath(QFileInfo(source).fileName()),
                                     keepEarlierResults, taken, source);
        if (!folderReady)
            outcome.error = QStringLiteral("the storage folder %1 cannot be made").arg(storage);
        else if (taken.contains(outcome.output))
            outcome.error = QStringLiteral("another photo of this command already went to %1")
                                .arg(outcome.output);
        else {
            const PhotoWriteResult result = write(source, outcome.output);
            outcome.ok = result.ok;
            outcome.error = result.error;
            // A name counts as used only after a successful write. If a/IMG.jpg was written,
            // b/IMG.jpg aimed at the same output is refused; if the first one failed, the second
            // may still have the name.
            if (result.ok)
                taken.insert(outcome.output);
        }
        // Cleared last, since the error texts above still need the path. A failed outcome
        // therefore never names an output.
        if (!outcome.ok)
            outcome.output.clear();
        outcomes << outcome;
    }
    return outcomes;
}

} // namespace photo
