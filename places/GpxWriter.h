#pragma once

#include "places/TrackLog.h"

#include <QByteArray>
#include <QString>

#include <vector>

// GPX 1.1 documents: the positions of files as named waypoints, and the tracks stored inside
// videos as tracks.
namespace places {

struct Waypoint {
    QString name;
    TrackPoint point;
};

struct NamedTrack {
    QString name;
    std::vector<TrackPoint> points;
};

QByteArray writeGpx(const std::vector<Waypoint> &waypoints, const std::vector<NamedTrack> &tracks);

} // namespace places
