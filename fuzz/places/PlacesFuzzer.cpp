// Reads fuzzed bytes as a track log and as the samples of a video's GPS track; a log that reads
// must write as GPX and read back with the same number of points.
#include "places/GpxWriter.h"
#include "places/TrackLog.h"
#include "places/VideoTracks.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    places::readGpmfSample(bytes, 1000, &error);
    places::readCammSample(bytes, 0, &error);
    const auto log = places::readTrackLog(bytes, &error);
    if (!log)
        return 0;
    const QByteArray gpx = places::writeGpx({}, {{QStringLiteral("fuzz"), log->points}});
    const auto again = places::readTrackLog(gpx, &error);
    if (!again || again->points.size() != log->points.size())
        std::abort();
    return 0;
}
