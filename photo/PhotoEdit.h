#pragma once

#include "core/MetadataField.h"
#include "photo/PhotoGps.h"
#include "photo/PhotoWriter.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// The fields of the photo edit view that a user changed, written into copies of photos. A field
// left unchanged is not given and its entries stay as the photo holds them; a field emptied
// removes its entries.
namespace photo {

struct PhotoEditFields {
    std::optional<QString> title;       // IPTC object name
    std::optional<QString> artist;      // TIFF artist
    std::optional<QString> description; // TIFF image description
    std::optional<QString> copyright;   // TIFF copyright
    std::optional<QString> comments;    // EXIF user comment
    std::optional<QString> keywords;    // IPTC keywords, split at commas
    std::optional<QString> make;        // TIFF make (the lens tags stay)
    std::optional<QString> model;       // TIFF model
    std::optional<QString> cameraDate;  // EXIF original and digitized dates
    // The GPS entries given (only those that differ from the photo's own are written).
    std::optional<GpsValues> gps;

    bool empty() const;
};

// The photo fields of media fields (a name pattern's, say): title, artist, description,
// copyright, comments, keywords and the recording date as the camera date. The names of the
// fields a photo does not hold go to `notHeld`.
PhotoEditFields photoEditOf(const QMap<metadata::MetadataField, QString> &fields,
                            QStringList *notHeld);

// "a, b,,c " gives "a", "b", "c": one IPTC dataset per keyword.
QStringList splitKeywords(const QString &text);

// The property edit for `fields` over a photo with `properties` (whose XMP date copies follow
// the camera date); none with `error` set when the camera date does not read.
std::optional<QVariantMap> editFor(const PhotoEditFields &fields, const QVariantMap &properties,
                                   QString *error);

// Writes the changed fields into a copy at `output`. The copy's file dates become the camera
// date when it was changed, else the source's dates.
PhotoWriteResult applyPhotoEdit(const QString &source, const QString &output,
                                const PhotoEditFields &fields);

} // namespace photo
