/*
 * Translates changed photo fields into one property edit, nested as group, key and value, and
 * writes it into a copy. photoEditOf() fills the fields from media fields, editFor() builds the
 * edit, and applyPhotoEdit() joins it to the photo's properties and passes it to
 * writeEditWithDates(). Throughout, an optional without a value means "leave alone" and one
 * holding blank text means "remove", so the two must be kept apart.
 */
#include "photo/PhotoEdit.h"

#include "core/DateText.h"
#include "photo/PhotoDates.h"
#include "platform/image/ImageSource.h"

#include <algorithm>

namespace photo {
namespace {

// An emptied field removes its entry.
QVariant entryValue(const QString &text) {
    // An invalid QVariant is the mark for removal. Trimming serves only the test: blanks alone
    // count as emptied, while " Anna " is passed on with its blanks.
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
}

void put(QVariantMap &edit, const QString &group, const QString &key, const QVariant &value) {
    QVariantMap entries = edit.value(group).toMap();
    entries.insert(key, value);
    edit.insert(group, entries);
}

} // namespace

// A field holding an empty text still counts as a change, because it asks for a removal.
bool PhotoEditFields::empty() const {
    return !title && !artist && !description && !copyright && !comments && !keywords && !make &&
           !model && !cameraDate && !gps;
}

PhotoEditFields photoEditOf(const QMap<metadata::MetadataField, QString> &fields,
                            QStringList *notHeld) {
    using Field = metadata::MetadataField;
    struct Place {
        Field field;
        std::optional<QString> PhotoEditFields::*member;
    };
    // Adding a row is all it takes to support another text field here. The date is carried over as
    // plain text and parsed later by editFor().
    constexpr Place kPlaces[] = {
        {Field::Title, &PhotoEditFields::title},
        {Field::Artist, &PhotoEditFields::artist},
        {Field::Description, &PhotoEditFields::description},
        {Field::Copyright, &PhotoEditFields::copyright},
        {Field::Comments, &PhotoEditFields::comments},
        {Field::Keywords, &PhotoEditFields::keywords},
        {Field::RecordingDate, &PhotoEditFields::cameraDate},
    };
    PhotoEditFields edit;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const auto place = std::find_if(std::begin(kPlaces), std::end(kPlaces),
                                        [&](const Place &p) { return p.field == it.key(); });
        // `notHeld` may be null, in which case fields without a place are dropped silently.
        if (place != std::end(kPlaces))
            edit.*(place->member) = it.value();
        else if (notHeld)
            *notHeld << QString::fromUtf8(metadata::factsOf(it.key()).label);
    }
    return edit;
}

// Text with nothing between its commas, such as " , ,", gives an empty list, which editFor() turns
// into removal of the keywords. Repeated keywords are kept.
QStringList splitKeywords(const QString &text) {
    QStringList keywords;
    for (const QString &part : text.split(u','))
        if (const QString keyword = part.trimmed(); !keyword.isEmpty())
            keywords << keyword;
    return keywords;
}

// `error` must not be null, as it is written without a check. An unreadable camera date gives up
// the whole edit, including the other fields.
std::optional<QVariantMap> editFor(const PhotoEditFields &fields, const QVariantMap &properties,
                                   QString *error) {
    QVariantMap edit;
    if (fields.cameraDate) {
        const auto date = DateText::read(fields.cameraDate->trimmed());
        if (!date) {
            *error = QStringLiteral("the camera date %1 is no date (YYYY:MM:DD HH:MM:SS)")
                         .arg(*fields.cameraDate);
            return std::nullopt;
        }
        edit = cameraDateEdit(properties, *date, *date);
        // The camera date of the edit view is the photo's shooting date; the TIFF date-time is
        // the file's last change and stays.
        edit.remove(QStringLiteral("{TIFF}"));
        // ModifyDate is the XMP copy of that TIFF date and goes with it, while CreateDate stays if
        // the photo has one. A group left with no entries is removed altogether.
        QVariantMap basic = edit.value(QStringLiteral("{XMPBasic}")).toMap();
        basic.remove(QStringLiteral("ModifyDate"));
        if (basic.isEmpty())
            edit.remove(QStringLiteral("{XMPBasic}"));
        else
            edit.insert(QStringLiteral("{XMPBasic}"), basic);
    }
    const QString tiff = QStringLiteral("{TIFF}"), exif = QStringLiteral("{Exif}"),
                  iptc = QStringLiteral("{IPTC}");
    if (fields.title)
        put(edit, iptc, QStringLiteral("ObjectName"), entryValue(*fields.title));
    if (fields.artist)
        put(edit, tiff, QStringLiteral("Artist"), entryValue(*fields.artist));
    if (fields.description)
        put(edit, tiff, QStringLiteral("ImageDescription"), entryValue(*fields.description));
    if (fields.copyright)
        put(edit, tiff, QStringLiteral("Copyright"), entryValue(*fields.copyright));
    if (fields.comments)
        put(edit, exif, QStringLiteral("UserComment"), entryValue(*fields.comments));
    if (fields.make)
        put(edit, tiff, QStringLiteral("Make"), entryValue(*fields.make));
    if (fields.model)
        put(edit, tiff, QStringLiteral("Model"), entryValue(*fields.model));
    if (fields.keywords) {
        const QStringList keywords = splitKeywords(*fields.keywords);
        // The string list becomes a list of variants, one per keyword. The outer QVariant keeps
        // that list as a single value and gives both branches the same type.
        put(edit, iptc, QStringLiteral("Keywords"),
            keywords.isEmpty() ? QVariant() : QVariant(QVariant(keywords).toList()));
    }
    if (fields.gps) {
        const QVariantMap gps = gpsEdit(properties, *fields.gps);
        for (auto it = gps.cbegin(); it != gps.cend(); ++it)
            edit.insert(it.key(), it.value());
    }
    return edit;
}

PhotoWriteResult applyPhotoEdit(const QString &source, const QString &output,
                                const PhotoEditFields &fields) {
    QString error;
    const auto photo = image::ImageSource::fromFile(source, &error);
    if (!photo)
        return {false, error};
    const auto edit = editFor(fields, photo->properties(), &error);
    if (!edit)
        return {false, error};
    std::optional<QDateTime> dates;
    // Read a second time because editFor() returns only the edit; the same text has already passed
    // there, so a date results. If the field was not given, `dates` stays empty and the source's
    // file dates are kept.
    if (fields.cameraDate)
        dates = DateText::read(fields.cameraDate->trimmed());
    return writeEditWithDates(source, output, *edit, dates);
}

} // namespace photo
