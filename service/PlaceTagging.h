#pragma once

#include "places/GpxWriter.h"
#include "places/PlaceIndex.h"
#include "places/TrackLog.h"
#include "places/TrackMatch.h"
#include "service/MediaService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// Places for photos and videos alike, as the window and the command line run them: each file's
// time and position read, files placed on a track log (previewed, then written into copies in
// the storage location through the photo GPS writer and the video writer), the files' positions
// exported as GPX, and place names looked up offline and written.
namespace service {

enum class PlaceFileKind { Photo, Video, Other };

// A file as placing sees it: its kind, the time it was taken and where that time came from, and
// the position it already holds.
struct PlacedFile {
    QString path;
    PlaceFileKind kind = PlaceFileKind::Other;
    std::optional<places::FileTime> time;
    QString timeSource; // "original date", "record date", "file created"
    std::optional<places::TrackPoint> position;
    QString error; // why the file cannot be placed (unreadable, no kind placing knows)
};

// Reads a photo's EXIF original date (with its offset time) and GPS, a video's record date and
// location; else the file's creation date.
PlacedFile readPlacedFile(const QString &path);

struct GeotagRow {
    PlacedFile file;
    places::Placement placement;
    // The file's time as used: its UTC moment after the zone and the clock offset.
    QString timeUsed() const;
};

// The preview: each file's time on the log. A file that cannot be read or lies beyond the gap
// has placement.placed false and its reason.
QList<GeotagRow> planGeotag(const QStringList &paths, const places::TrackLog &log,
                            const places::MatchOptions &options);

// The clock offset that makes `path`'s own time the `trueTime` given (a photo of the logger's
// screen); none with `error` when the file has no time.
std::optional<qint64> offsetFromTrueTime(const QString &path, const QDateTime &trueTime,
                                         const places::MatchOptions &options, QString *error);

// One line per file of a write: the output, or the failure.
using PlaceOutcome = writers::OutputLine;

// Writes each placed row's position (and, for photos, the GPS date and time of the moment) into
// a copy in the storage location; rows not placed are reported as failed with their reason and
// nothing is written for them. Once `stop` is set no further file is started (those left are
// reported as not written); the copies under way finish.
QList<PlaceOutcome> writeGeotag(const MediaService &service, const QList<GeotagRow> &rows,
                                const std::atomic_bool *stop = nullptr);

// The GPS track a video records as timed metadata (GoPro GPMF, camm), named by the file; none
// when it has none (`error` empty) or when it does not read (`error` set).
std::optional<places::NamedTrack> recordedTrackOf(const QString &path, QString *error);

// The track logs at `paths` merged by time (places::readMergedLogs), a video among them giving
// the GPS track it records (an action camera worn while the photos were taken).
std::optional<places::TrackLog> readTrackLogs(const QStringList &paths, QString *error);

// A GPX document with a waypoint per file that holds a position (named by the file, timed by its
// time) and a track per video that records one; the files that hold neither as `skipped`, the
// recorded tracks that do not read ("clip.mp4: ...") in `trackErrors`.
QByteArray exportGpx(const QStringList &paths, QStringList *skipped,
                     QStringList *trackErrors = nullptr);

// The place name of a file's position and what writing it gives.
struct PlaceNameRow {
    PlacedFile file;
    std::optional<places::PlaceName> place;
    QString reason; // no position, no place within the radius
};
QList<PlaceNameRow> planPlaceNames(const QStringList &paths, const places::PlaceIndex &index,
                                   double radiusKm);
// Writes the names into copies: photos get IPTC City, Province-State, Country name and code and
// their XMP photoshop and Iptc4xmpCore copies, videos the QuickTime location name. A file's own
// names are kept unless `overwrite`; a file with nothing new is reported and left alone.
QList<PlaceOutcome> writePlaceNames(const MediaService &service, const QList<PlaceNameRow> &rows,
                                    bool overwrite, const std::atomic_bool *stop = nullptr);

// "Lisbon, Portugal"; with the region where there is one: "Albuquerque, NM, United States".
QString placeText(const places::PlaceName &place);

} // namespace service
