#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Track logs as GPS loggers, phones and mapping programs write them: GPX 1.0 and 1.1 (tracks,
// routes and waypoints), KML (gx:Track and timed placemarks) and NMEA 0183 sentences (RMC and
// GGA). Each is read into one list of points; several logs merge into one, ordered by time.
namespace places {

// One position of a log. `time` is milliseconds since the epoch (UTC); a point without a time
// (a route point, an untimed waypoint) has none and cannot place a file.
struct TrackPoint {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;
    std::optional<qint64> time;
};

struct TrackLog {
    std::vector<TrackPoint> points; // in the log's order
    QStringList sources;            // the files read
    bool hasTimes() const;
};

// The bounds a log is read within: a file past them is refused, not cut.
inline constexpr qint64 kMaxTrackFileBytes = 512LL * 1024 * 1024;
inline constexpr qsizetype kMaxTrackPoints = 10'000'000;
inline constexpr int kMaxElementDepth = 64;

enum class TrackFormat { Gpx, Kml, Nmea };

// The format by the log's first bytes (an XML root of gpx or kml; "$GP..." sentences); none for
// anything else.
std::optional<TrackFormat> formatOf(const QByteArray &bytes);

// Reads a log from bytes; none with `error` naming the line (and the element) that is wrong.
std::optional<TrackLog> readTrackLog(const QByteArray &bytes, QString *error);
// Reads the file at `path` (size-checked before it is read); errors start with its name.
std::optional<TrackLog> readTrackFile(const QString &path, QString *error);

// The logs at `paths`, merged: every timed point, ordered by time (two points of the same
// moment keep the first read). None with `error` for the first file that does not read, or when
// no file holds a timed point ("... has no times: it cannot place files by their time").
std::optional<TrackLog> readMergedLogs(const QStringList &paths, QString *error);
// The same for logs already read (each named by its first source).
std::optional<TrackLog> mergeLogs(const std::vector<TrackLog> &logs, QString *error);

} // namespace places
