#pragma once

#include "photo/PhotoWriter.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// A photo's position and GPS time: the texts of the GPS window (and of photo-gps), checked,
// turned into the GPS entries that differ from the photo's own, and written into a copy.
namespace photo {

// The five texts as typed: decimal degrees (negative south and west), metres (negative below
// sea level), "YYYY:MM:DD" and "HH:MM:SS" (the GPS clock: UTC). An empty text is not given.
struct GpsTexts {
    QString latitude;
    QString longitude;
    QString altitude;
    QString dateStamp;
    QString timeStamp;
};

struct GpsValues {
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitude;
    std::optional<QString> dateStamp;
    std::optional<QString> timeStamp;
};

// The values of the given texts; none with `error` naming the first bad one. Numbers read
// whole ("12abc" is no number), latitudes within ±90, longitudes within ±180; the date and the
// time must be real ones in the forms above (the window's placeholders are not).
std::optional<GpsValues> parseGpsTexts(const GpsTexts &texts, QString *error);

// The photo's own texts (signed, as the window shows them); empty where it has none.
GpsTexts gpsTextsOf(const QVariantMap &properties);

// The edit of `properties`' GPS group: only the entries whose value differs from the photo's
// (a position with its reference letter, the altitude as its magnitude with reference 1 below
// sea level), and the version 2.2.0.0 when the photo had none. Empty when nothing differs.
QVariantMap gpsEdit(const QVariantMap &properties, const GpsValues &values);

// The moment of a GPS date stamp and time stamp (UTC); none when either is not a valid text.
std::optional<QDateTime> gpsMoment(const QString &dateStamp, const QString &timeStamp);

// Writes the copy of `source` with `values` to `output` through the checked writer. The copy
// takes the file date of the GPS moment when both stamps are known. `changed` tells whether any
// entry was written (a photo that already holds these values is copied as it is).
PhotoWriteResult writeGpsPhoto(const QString &source, const QString &output,
                               const GpsValues &values, bool *changed = nullptr);

} // namespace photo
