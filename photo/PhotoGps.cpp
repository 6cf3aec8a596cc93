/*
 * Checks typed GPS texts, works out which GPS entries differ from those a photo already holds, and
 * writes them into a copy. parseGpsTexts turns texts into optional values, where an unset value
 * means "leave the photo's entry alone". gpsEdit compares these with the photo's own signed texts
 * and gives back only the changes, split into magnitude and reference. writeGpsPhoto joins the
 * steps: it reads the source, builds the edit, has the copy written and last of all dates the
 * copy.
 */
#include "photo/PhotoGps.h"

#include "photo/PhotoFields.h"
#include "platform/image/ImageSource.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace photo {
namespace {

// A whole decimal number, blanks around allowed; none for anything else.
std::optional<double> number(const QString &text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<QDate> dateOf(const QString &text) {
    // The pattern fixes the digit counts; the calendar check after it refuses dates that only look
    // right, such as 2023:02:30.
    static const QRegularExpression form(QStringLiteral(R"(^\d{4}:\d{2}:\d{2}$)"));
    if (!form.match(text.trimmed()).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy:MM:dd"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QTime> timeOf(const QString &text) {
    static const QRegularExpression form(QStringLiteral(R"(^\d{2}:\d{2}:\d{2}$)"));
    if (!form.match(text.trimmed()).hasMatch())
        return std::nullopt;
    // QTime refuses times outside the day, so "24:00:00" matches the pattern but still gives none.
    const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

// Positions are written to a hundredth of a second of arc (about 0.3 m); a value within that of
// the photo's is the photo's.
bool samePosition(double a, double b) {
    // A hundredth of a second of arc is 1/360000 degree, and the limit is half of that, about
    // 0.0000014 degrees. So 12.345678 and 12.345679 are the same position, while 12.345678 and
    // 12.345681 are not.
    return std::fabs(a - b) < 0.5 / 360000.0;
}

} // namespace

// Checks run in the order latitude, longitude, altitude, date, time and stop at the first bad
// text. A blank text is no error; its value stays unset.
std::optional<GpsValues> parseGpsTexts(const GpsTexts &texts, QString *error) {
    GpsValues v;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!texts.latitude.trimmed().isEmpty()) {
        v.latitude = number(texts.latitude);
        if (!v.latitude || std::fabs(*v.latitude) > 90.0)
            return fail(QStringLiteral("the latitude \"%1\" is no number of degrees from -90 to 90")
                            .arg(texts.latitude));
    }
    if (!texts.longitude.trimmed().isEmpty()) {
        v.longitude = number(texts.longitude);
        if (!v.longitude || std::fabs(*v.longitude) > 180.0)
            return fail(
                QStringLiteral("the longitude \"%1\" is no number of degrees from -180 to 180")
                    .arg(texts.longitude));
    }
    if (!texts.altitude.trimmed().isEmpty()) {
        v.altitude = number(texts.altitude);
        // EXIF keeps the magnitude as an unsigned rational (in ten-thousandths of a metre here);
        // 100 km covers every place a camera goes short of orbit.
        if (!v.altitude || std::fabs(*v.altitude) > 100000.0)
            return fail(QStringLiteral("the altitude \"%1\" is no number of metres within 100 km "
                                       "of sea level")
                            .arg(texts.altitude));
    }
    if (!texts.dateStamp.trimmed().isEmpty()) {
        if (!dateOf(texts.dateStamp))
            return fail(
                QStringLiteral("the GPS date \"%1\" is no date YYYY:MM:DD").arg(texts.dateStamp));
        // Stored trimmed, because gpsEdit compares stamps as plain texts and a stray blank would
        // count as a change.
        v.dateStamp = texts.dateStamp.trimmed();
    }
    if (!texts.timeStamp.trimmed().isEmpty()) {
        if (!timeOf(texts.timeStamp))
            return fail(
                QStringLiteral("the GPS time \"%1\" is no time HH:MM:SS").arg(texts.timeStamp));
        v.timeStamp = texts.timeStamp.trimmed();
    }
    return v;
}

GpsTexts gpsTextsOf(const QVariantMap &properties) {
    const PhotoFields f = photoFields(PhotoFacts{}, properties);
    return {f.gpsLatitude, f.gpsLongitude, f.gpsAltitude, f.gpsDate, f.gpsTime};
}

QVariantMap gpsEdit(const QVariantMap &properties, const GpsValues &values) {
    const GpsTexts own = gpsTextsOf(properties);
    const QVariantMap group = properties.value(QStringLiteral("{GPS}")).toMap();
    QVariantMap entries;
    // Both sides are signed here, so -33.5 matches a photo that holds 33.5 with "S". A photo
    // without the value has an empty text, which reads as no number and so differs.
    const auto differs = [](const QString &ownText, double value) {
        const auto o = number(ownText);
        return !o || !samePosition(*o, value);
    };
    if (values.latitude && differs(own.latitude, *values.latitude)) {
        // Magnitude and letter go in together, as either one alone could put the photo in the
        // wrong hemisphere: -33.5 becomes 33.5 with "S". Zero takes "N".
        entries[QStringLiteral("Latitude")] = std::fabs(*values.latitude);
        entries[QStringLiteral("LatitudeRef")] =
            *values.latitude < 0 ? QStringLiteral("S") : QStringLiteral("N");
    }
    if (values.longitude && differs(own.longitude, *values.longitude)) {
        entries[QStringLiteral("Longitude")] = std::fabs(*values.longitude);
        entries[QStringLiteral("LongitudeRef")] =
            *values.longitude < 0 ? QStringLiteral("W") : QStringLiteral("E");
    }
    if (values.altitude) {
        const auto o = number(own.altitude);
        // Half a millimetre of tolerance absorbs rounding from the stored rational. An altitude of
        // -12 is written as 12 with reference 1.
        if (!o || std::fabs(*o - *values.altitude) > 0.0005) {
            entries[QStringLiteral("Altitude")] = std::fabs(*values.altitude);
            entries[QStringLiteral("AltitudeRef")] = *values.altitude < 0 ? 1 : 0;
        }
    }
    if (values.dateStamp && *values.dateStamp != own.dateStamp)
        entries[QStringLiteral("DateStamp")] = *values.dateStamp;
    if (values.timeStamp && *values.timeStamp != own.timeStamp)
        entries[QStringLiteral("TimeStamp")] = *values.timeStamp;
    // This has to come before the version is added; otherwise a photo that already holds the
    // values would get an edit with the version alone and be reported as changed.
    if (entries.isEmpty())
        return {};
    if (!group.contains(QStringLiteral("GPSVersion")))
        entries[QStringLiteral("GPSVersion")] = QStringLiteral("2.2.0.0");
    return {{QStringLiteral("{GPS}"), entries}};
}

std::optional<QDateTime> gpsMoment(const QString &dateStamp, const QString &timeStamp) {
    const auto d = dateOf(dateStamp);
    const auto t = timeOf(timeStamp);
    if (!d || !t)
        return std::nullopt;
    return QDateTime(*d, *t, Qt::UTC);
}

PhotoWriteResult writeGpsPhoto(const QString &source, const QString &output,
                               const GpsValues &values, bool *changed) {
    QString error;
    const auto original = image::ImageSource::fromFile(source, &error);
    if (!original)
        return {false, error};
    const QVariantMap edit = gpsEdit(original->properties(), values);
    // Set before the write, so it tells what the edit holds even when the write then fails. It
    // stays untouched when the source cannot be read.
    if (changed)
        *changed = !edit.isEmpty();
    // An empty edit goes through the writer as well, so an unchanged photo still gets its copy.
    PhotoWriteResult result = writeEditedPhoto(source, output, edit);
    if (!result.ok)
        return result;
    // The copy is dated when the photo's GPS clock says it was taken.
    const GpsTexts own = gpsTextsOf(original->properties());
    // Each stamp is chosen on its own: a given time can join the photo's own date, for example.
    const QString date = values.dateStamp.value_or(own.dateStamp);
    const QString time = values.timeStamp.value_or(own.timeStamp);
    if (const auto moment = gpsMoment(date, time)) {
        QFile copy(output);
        // setFileTime needs an open file, and the dates are set only now because writing the copy
        // would change them again. A copy that cannot be opened keeps its dates, and the result
        // stays that of the write.
        if (copy.open(QIODevice::ReadWrite)) {
            copy.setFileTime(*moment, QFileDevice::FileModificationTime);
            copy.setFileTime(*moment, QFileDevice::FileBirthTime);
        }
    }
    return result;
}

} // namespace photo
