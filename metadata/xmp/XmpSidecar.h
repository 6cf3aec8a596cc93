#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace image {
class XmpPacket;
}

// An XMP sidecar's values for a video: title, the date the picture was taken, position,
// description and keywords, each absent when the sidecar does not have it (or has it in a form
// that reads as no value; then `ignored` says why).
namespace xmp {

struct SidecarValues {
    std::optional<QString> title;  // Xmp.dc.title, x-default
    std::optional<QDateTime> date; // Xmp.photoshop.DateCreated, local wall-clock time
    // The zone the date was given in ("+02:00" is 7200 seconds), when it names one.
    std::optional<int> zoneOffsetSeconds;
    std::optional<double> latitude;      // signed decimal degrees, south negative
    std::optional<double> longitude;     // west negative
    std::optional<double> altitude;      // metres, below sea level negative
    std::optional<QString> description;  // Xmp.dc.description, x-default
    std::optional<QStringList> keywords; // Xmp.dc.subject, in packet order
    // Values present in the sidecar that could not be read: "date 2019-05-06 has no time".
    QStringList ignored;

    bool located() const { return latitude && longitude; }
    // True when nothing in the sidecar can be written into a video.
    bool isEmpty() const { return !title && !date && !located() && !description && !keywords; }
};

// The largest sidecar read; XMP sidecars are a few kilobytes.
inline constexpr qint64 kMaxSidecarBytes = 16 * 1024 * 1024;

// Reads the sidecar at `path`; none with `error` when it cannot be read or does not parse.
std::optional<SidecarValues> readSidecar(const QString &path, QString *error);
// The values of a parsed packet.
SidecarValues valuesOf(const image::XmpPacket &packet);

// An XMP GPS coordinate in signed decimal degrees: "33,51.6S" (degrees, decimal minutes and a
// reference letter), "33,51,36S" (degrees, minutes, seconds), or a plain decimal ("-33.86").
// `reference` ("S", "W"), when the text carries no letter of its own, negates it. None when the
// text reads as no coordinate or lies beyond `limit` degrees (90 for a latitude, 180 for a
// longitude).
std::optional<double> coordinateFromXmp(const QString &text, const QString &reference,
                                        double limit);
// An XMP rational ("10/1", "-25/2") or decimal ("10.5"); none for other text or a zero
// denominator.
std::optional<double> rationalFromXmp(const QString &text);
// An XMP date with a time of day ("2019-05-06T10:11:12+02:00", "2019-05-06T10:11",
// "2019-05-06T10:11:12.25Z") as that wall-clock time in the local time zone: the zone designator
// is not applied, as cameras record the time of day where the picture was taken. None for a date
// without a time ("2019-05-06"), text in no date form, or a date that does not exist.
std::optional<QDateTime> dateFromXmp(const QString &text);
// The zone designator of such a date in seconds east of UTC ("Z" is 0, "-05:00" is -18000); none
// when the date names no zone or is no date with a time of day.
std::optional<int> zoneOffsetFromXmp(const QString &text);

} // namespace xmp
