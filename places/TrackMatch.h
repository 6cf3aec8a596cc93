#pragma once

#include "places/TrackLog.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Placing files on a track log by their time: the file's time (a camera's wall-clock time, with
// its zone when the file keeps one) is turned into UTC with the camera's zone and clock offset,
// and the position is interpolated between the two log points around it.
namespace places {

// When a file was taken as its metadata says it: a wall-clock date and time, and the zone when
// the file keeps one (a video's "2024-05-01T10:00:00+0200", a photo's EXIF OffsetTimeOriginal).
struct FileTime {
    QDateTime wallClock;            // date and time as written, read as UTC for arithmetic
    std::optional<int> zoneSeconds; // east of UTC
    // Already an instant (a file-system date): the zone options do not apply.
    bool absolute = false;
};

// "2024:05:01 10:00:00", "2024-05-01T10:00:00", either with fractions and "Z", "+02:00" or
// "+0200"; none when the text is no date.
std::optional<FileTime> fileTimeFromText(const QString &text);
// A file-system date (an instant).
FileTime fileTimeFromInstant(const QDateTime &instant);

struct MatchOptions {
    // Added to the camera's time to give the true time: a camera 1 h 3 min 12 s behind takes
    // +1:03:12.
    qint64 offsetMs = 0;
    // The camera's zone, for times the file keeps without one; none takes the machine's zone.
    std::optional<int> zoneSeconds;
    // A file whose nearest log point is farther away in time gets no position.
    qint64 maxGapMs = 5 * 60 * 1000;
};

// "+1:03:12", "-0:00:30", "45" (seconds), "-2:30" (minutes and seconds); none otherwise.
std::optional<qint64> parseOffset(const QString &text);
// "+02:00", "-0530", "Z", "+2"; none otherwise (beyond ±14 h is no zone).
std::optional<int> parseZone(const QString &text);
// "+1:03:12" back again.
QString offsetText(qint64 ms);

// The file's time in UTC milliseconds under `options`.
qint64 utcOf(const FileTime &time, const MatchOptions &options);

struct Placement {
    bool placed = false;
    double latitude = 0, longitude = 0;
    std::optional<double> altitude;
    bool interpolated = false;
    qint64 utcMs = 0;
    qint64 gapMs = 0;         // to the nearest log point in time
    double nearestMetres = 0; // from the position to that point
    QString reason;           // why a file was not placed
};

// Places the moment `utcMs` on `log` (timed points, ordered by time, as readMergedLogs gives).
// Between two points both within the gap the position is interpolated linearly (across the date
// line the short way); else the nearest point within the gap is taken; else nothing.
Placement placeOnTrack(const TrackLog &log, qint64 utcMs, qint64 maxGapMs);

// The great-circle distance in metres.
double distanceMetres(double lat1, double lon1, double lat2, double lon2);

} // namespace places
