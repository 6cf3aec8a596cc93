#pragma once

#include "platform/image/Exiv2Headers.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>

// The one table between Exiv2's keys ("Exif.Photo.ExposureTime") and the property groups of
// the image layer ("{Exif}" "ExposureTime"), with the value conversions of both directions.
namespace image::detail {

struct PropertyPlace {
    QString group; // "{Exif}"
    QString key;   // "ExposureTime"
};

// Where an Exiv2 key's value goes; none for keys the groups leave out (thumbnails, pointers to
// other directories, embedded blocks that are read as groups of their own).
std::optional<PropertyPlace> placeOf(const std::string &exiv2Key);
// The Exiv2 key of a group's property; none for an unknown one. Maker groups are read only.
std::optional<std::string> exiv2KeyOf(const QString &group, const QString &key);
// The Exiv2 key prefix ("Exif.GPSInfo.") of a writable group; none otherwise.
std::optional<std::string> familyOf(const QString &group);

// Adds the entries of each Exiv2 collection to their groups in `properties`.
void addExif(const Exiv2::ExifData &exif, QVariantMap &properties);
void addIptc(const Exiv2::IptcData &iptc, QVariantMap &properties);
void addXmp(const Exiv2::XmpData &xmp, QVariantMap &properties);

// An Exiv2 value for `value` under `exiv2Key` (an Exif, IPTC or XMP key); none with `error`
// set when the value does not fit the tag.
std::unique_ptr<Exiv2::Value> exiv2Value(const std::string &exiv2Key, const QVariant &value,
                                         QString *error);

} // namespace image::detail
