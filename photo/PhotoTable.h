#pragma once

#include "photo/PhotoPlist.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Photo metadata as a spreadsheet table beside the property lists: one row per photo, the first
// column "SourceFile" (the photo's path, as exiftool writes it), then one column per property of
// the exported groups under its group-qualified name ("EXIF:DateTimeOriginal", "GPS:Latitude",
// "IPTC:Keywords"; a property outside the groups by its own name, "PixelWidth").
namespace photo {

// "ExportTiffInfo.csv" ...: the list's name with ".csv".
QString tableFileName(ListGroup group);

// The cells of one photo's entry of `group` (listEntry), by column: lists joined by ", ",
// numbers in their shortest exact form, data as "base64:..." (as exiftool writes it).
QList<QPair<QString, QString>> tableCells(ListGroup group, const QVariantMap &properties);

// Writes the table of `group` for `sources` (in order) into `storage`: the photos are read once
// to learn the columns and once more for the rows, so memory holds the columns, not the photos.
// Photos that do not read as pictures are skipped and listed.
ListExport exportTable(ListGroup group, const QStringList &sources, const QString &storage);

} // namespace photo
