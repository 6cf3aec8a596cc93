#pragma once

#include "photo/DateStamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// Writing date-stamped copies of photos into the storage location. The picture is turned
// upright, stamped in memory and encoded by its extension (JPEG at quality 92, PNG, TIFF; other
// types as JPEG under ".jpg"); the original's EXIF, GPS, IPTC and XMP go with it, describing the
// new picture. The copy is staged under a hidden name, read back and checked, dated by the
// photo's date and only then put under its name, which never replaces a file or a listed photo.
namespace photo {

struct StampResult {
    bool ok = false;
    bool skipped = false; // the file is no picture: left alone, neither written nor failed
    QString output;
    QString text; // the stamped text
    QString error;
};

// "IMG_date.jpg" for "IMG.jpg": the stem with "_date", the extension kept for JPEG, PNG and
// TIFF, ".jpg" for every other type.
QString stampedFileName(const QString &sourceFileName);

// Stamps the photo at `source` and writes the copy into `storageFolder`. `listedPaths` are the
// photos of the list, which an output never takes the place of.
StampResult stampPhoto(const QString &source, const QString &storageFolder, const StampStyle &style,
                       const QStringList &listedPaths = {});

// The writing half: `picture` (upright, stamped) encoded as the copy of `source`, whose bytes
// are `sourceBytes`, under the first free name from stampedFileName() in `storageFolder`. The
// copy's file dates are `photoDate` (the date stamped on it) when given, the source's when not.
StampResult writeStampedCopy(const QString &source, const QByteArray &sourceBytes,
                             const QImage &picture, const QString &storageFolder,
                             const QStringList &listedPaths,
                             const std::optional<QDateTime> &photoDate = std::nullopt);

} // namespace photo
