#pragma once

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <span>

// The detail fields of a selected photo, as the photo page shows them and `photo-info` prints
// them: the file's facts and the TIFF, EXIF, GPS and IPTC values of its properties. A missing
// group counts as an empty group; a missing value shows as an empty text.
namespace photo {

struct PhotoFacts {
    QString fileName;
    std::optional<QDateTime> created;
    qint64 size = 0;
};
// The facts of the file at `path` (creation date as the file dates keep it).
PhotoFacts photoFacts(const QString &path);

struct PhotoFields {
    QString name;
    QString createdDate; // the creation date as the media table shows dates
    QString fileSize;    // "1.20 MB (1200000 bytes)"
    QString imageSize;   // "4000 x 3000"
    QString title;       // IPTC object name
    QString artist;      // TIFF
    QString imageDescription;
    QString copyright;
    QString cameraMake;  // TIFF make, else the EXIF lens make
    QString cameraModel; // TIFF model, or the EXIF lens model when the make was the lens's
    QString cameraDate;  // EXIF date-time digitized
    QString comments;    // EXIF user comment
    QString gpsDate;
    QString gpsTime;
    QString gpsAltitude;  // negative below sea level
    QString gpsLatitude;  // negative south of the equator
    QString gpsLongitude; // negative west of Greenwich
    QString keywords;     // IPTC keywords, joined by ", "
    // The signed position (x latitude, y longitude), when the GPS group holds both.
    std::optional<QPointF> position;
};

PhotoFields photoFields(const PhotoFacts &facts, const QVariantMap &properties);

// The fields by the outlets that show them ("photoNamelab" ...) and by the plain names the
// command line uses ("name" ...), in the order the page fills them.
struct PhotoFieldRow {
    const char *outlet;
    const char *name;
    const char *label;
    QString PhotoFields::*member;
};
std::span<const PhotoFieldRow> photoFieldRows();
// Whether the photo editors write the row's field (the file's name, dates of the file system,
// size and dimensions are facts, not fields).
bool isEditablePhotoField(const PhotoFieldRow &row);

} // namespace photo
