#pragma once

#include "photo/PhotoDates.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// Photo metadata as property lists in the storage location: the exports write the chosen groups
// of photos keyed by file name, the imports write copies of photos with the entries of such a
// list, and the template carries the detail fields of one photo onto others.
namespace photo {

enum class ListGroup { Tiff, Exif, ExifTiff, ExifGps, All };

// "tiff", "exif", "exif-tiff", "exif-gps", "all".
std::optional<ListGroup> listGroupNamed(const QString &name);
// "ExportTiffInfo.plist" ...
QString listFileName(ListGroup group);
inline const QString kTemplateFileName = QStringLiteral("templatefile.plist");

// The value a photo with `properties` gets in the export of `group`.
QVariantMap listEntry(ListGroup group, const QVariantMap &properties);

struct ListExport {
    bool ok = false;
    QString path;                           // the list written
    QString error;                          // why it was not
    QList<QPair<QString, QString>> skipped; // photo, reason (not readable as a picture)
};
// Writes the list of `group` for `sources` (in order) into `storage`, which is made when
// missing. A second photo of the same file name gets the key "name (2)" and so on.
ListExport exportList(ListGroup group, const QStringList &sources, const QString &storage);
// The properties of one photo, not keyed, as "stem.plist" in `storage`.
ListExport exportPhotoProperties(const QString &source, const QString &storage);

// The entry of a read list that applies to the photo named `fileName`: the entry under that
// name, or the only entry of a one-entry list; none otherwise.
std::optional<QVariantMap> entryFor(const QVariantMap &list, const QString &fileName);

// The property edit that brings a photo with `properties` to the list entry `entry` of `group`:
// only the TIFF, EXIF, GPS and IPTC entries that differ from the photo's; Orientation, the
// pixel sizes and the TIFF tags of the picture's encoding (strips, colours, resolution) are
// never taken. GPS is taken only when the entry gives both coordinates, a
// position as its magnitude with reference letter, the altitude as magnitude with reference.
QVariantMap importEdit(ListGroup group, const QVariantMap &entry, const QVariantMap &properties);

struct ListImport {
    QString error;                // the list could not be read: nothing was written
    QList<PhotoOutcome> outcomes; // the photos with an entry
    QStringList unmatched;        // the photos the list has no entry for
};
// Writes, for every source with an entry in the list at `listPath`, a copy with that entry into
// `storage` under the photo's name. A photo already in `storage` is refused.
ListImport importList(ListGroup group, const QString &listPath, const QStringList &sources,
                      const QString &storage);

struct PhotoFields;

// The template: the photo detail fields a user edits, by the names photo-info prints them
// under ("artist", "objectName", "latitude" ...), every value a text.
QStringList templateKeys();
QVariantMap templateFields(const PhotoFields &fields);
// Writes `fields` (the keys above; a key not given is written empty) as "templatefile.plist".
ListExport exportTemplate(const QVariantMap &fields, const QString &storage);
// Applies the template at `templatePath`: an empty text leaves the photo's value; the GPS
// entries only when both coordinates are given. `error` is set when the template is unreadable
// or a text does not read (a bad date or coordinate): then nothing is written.
ListImport importTemplate(const QString &templatePath, const QStringList &sources,
                          const QString &storage);

} // namespace photo
