#pragma once

#include "places/TrackLog.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The GPS tracks cameras record as timed metadata inside their videos, read from the samples of
// that track: GoPro's GPMF ("gpmd": GPS5 positions, dated by their GPSU time) and the Camera
// Motion Metadata of phones ("camm": type 6 GPS records with their own time, type 5 positions
// dated by the sample's time from the movie's start).
namespace places {

// The positions of one GPMF sample lasting `durationMs` (its GPS5 points spread over it from
// their GPSU time; a sample without a duration lasts a second, as GoPro's do); the points of a
// stream without a fix are left out. None with `error` when the sample does not read.
std::optional<std::vector<TrackPoint>> readGpmfSample(const QByteArray &sample, qint64 durationMs,
                                                      QString *error);

// The position of one camm sample starting `sampleUtcMs` (the movie's start plus the sample's
// time); none for other camm records (motion, exposure), and with `error` when it does not read.
std::optional<TrackPoint> readCammSample(const QByteArray &sample, qint64 sampleUtcMs,
                                         QString *error);

} // namespace places
