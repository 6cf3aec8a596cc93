/*
 * Decodes positions from two kinds of camera metadata samples, keeping no state between calls. A
 * GPMF sample is a big-endian tree of entries, which a recursive walk descends; each level gathers
 * its own scale, start time and raw points, and turns them into track points once its entries are
 * read. A camm sample is one little-endian record with fixed offsets. Both readers report damaged
 * data through the error string, which must not be null, and then return no value.
 */
#include "places/VideoTracks.h"

#include <QDateTime>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>

namespace places {
namespace {

// The sample itself is depth 0, so containers down to depth 8 are read. The limit keeps deeply
// nested data from exhausting the stack.
constexpr int kMaxGpmfDepth = 8;

quint32 bigEndian32(const char *p) {
    return qFromBigEndian<quint32>(p);
}

// A GPMF entry: its key, type, size of one structure, repeat count and data.
struct Entry {
    QByteArray key;
    char type = 0;
    int structSize = 0;
    int repeat = 0;
    QByteArray data;
};

// "240501093000.000": the UTC time of a stream's first GPS5 point.
std::optional<qint64> gpsuTime(const QByteArray &text) {
    // Qt reads "yy" as a year of the 1900s: "24" arrives as 1924, and the 100 years added below
    // make it 2024.
    const QDateTime moment = QDateTime::fromString(QString::fromLatin1(text.left(16)),
                                                   QStringLiteral("yyMMddHHmmss.zzz"));
    if (!moment.isValid())
        return std::nullopt;
    // Two-digit years are of this century.
    QDateTime utc(moment.date().addYears(moment.date().year() < 2000 ? 100 : 0), moment.time(),
                  Qt::UTC);
    return utc.toMSecsSinceEpoch();
}

// Walks the entries of `bytes`; streams (STRM) collect their SCAL, GPSU, GPSF and GPS5 entries.
bool walk(const QByteArray &bytes, int depth, qint64 durationMs, std::vector<TrackPoint> &points,
          QString *error) {
    if (depth > kMaxGpmfDepth) {
        *error = QStringLiteral("GPMF nested deeper than %1").arg(kMaxGpmfDepth);
        return false;
    }
    // These belong to one level. A nested call has its own, so the scale or time of one stream
    // does not reach another, and conversion waits for the end of the loop so that the entries may
    // come in any order.
    std::vector<double> scale;
    std::optional<qint64> start;
    // A stream without a GPSF entry counts as having a fix.
    bool fix = true;
    std::vector<std::array<qint32, 3>> raw;
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        Entry e;
        e.key = bytes.mid(at, 4);
        e.type = bytes[at + 4];
        e.structSize = static_cast<unsigned char>(bytes[at + 5]);
        e.repeat = int(qFromBigEndian<quint16>(bytes.constData() + at + 6));
        const qsizetype length = qsizetype(e.structSize) * e.repeat;
        // Data is padded to a multiple of four, but the length counts only the real bytes: three
        // structures of 2 bytes are 6, padded to 8, so the next entry starts 16 bytes after this
        // one's header.
        const qsizetype padded = (length + 3) / 4 * 4;
        if (at + 8 + padded > bytes.size()) {
            *error = QStringLiteral("the GPMF entry %1 does not fit its sample")
                         .arg(QString::fromLatin1(e.key));
            return false;
        }
        e.data = bytes.mid(at + 8, length);
        at += 8 + padded;
        if (e.key == QByteArray(4, '\0'))
            break; // padding
        // Type 0 marks a container, whose data is again a list of entries.
        if (e.type == 0) {
            if (!walk(e.data, depth + 1, durationMs, points, error))
                return false;
            continue;
        }
        if (e.key == "SCAL" && (e.type == 'l' || e.type == 's') && e.structSize > 0) {
            scale.clear();
            const int width = e.type == 'l' ? 4 : 2;
            for (qsizetype i = 0; i + width <= e.data.size(); i += width)
                scale.push_back(width == 4
                                    ? double(qint32(bigEndian32(e.data.constData() + i)))
                                    : double(qFromBigEndian<qint16>(e.data.constData() + i)));
        } else if (e.key == "GPSU" && e.type == 'U') {
            start = gpsuTime(e.data);
        } else if (e.key == "GPSF" && e.type == 'L' && e.data.size() >= 4) {
            fix = bigEndian32(e.data.constData()) != 0;
        } else if (e.key == "GPS5" && e.type == 'l' && e.structSize == 20) {
            // A structure of 20 bytes is five 32-bit numbers, of which the first three are kept.
            // The data was cut to exactly 20 bytes per repeat, so these reads stay inside it.
            for (int i = 0; i < e.repeat; ++i) {
                const char *p = e.data.constData() + qsizetype(i) * 20;
                raw.push_back({qint32(bigEndian32(p)), qint32(bigEndian32(p + 4)),
                               qint32(bigEndian32(p + 8))});
            }
        }
    }
    // Not an error: a level that only holds containers, or a stream with no fix or no time, adds
    // no points.
    if (raw.empty() || !fix || !start)
        return true;
    if (scale.size() < 3 || scale[0] == 0 || scale[1] == 0 || scale[2] == 0) {
        *error = QStringLiteral("the GPMF GPS5 stream has no scale");
        return false;
    }
    // Spreads the points evenly from the start: with 18 points in 1000 ms, point 1 falls at 55 ms
    // and point 17 at 944 ms, still before the end of the sample.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        TrackPoint point{raw[i][0] / scale[0], raw[i][1] / scale[1], raw[i][2] / scale[2],
                         *start + qint64(i) * durationMs / qint64(raw.size())};
        if (std::fabs(point.latitude) > 90 || std::fabs(point.longitude) > 180) {
            *error = QStringLiteral("a GPMF position is out of range");
            return false;
        }
        points.push_back(point);
    }
    return true;
}

double littleDouble(const char *p) {
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

std::optional<std::vector<TrackPoint>> readGpmfSample(const QByteArray &sample, qint64 durationMs,
                                                      QString *error) {
    // A sample whose track gives it no duration lasts a second: the length GoPro's cameras give
    // every GPMF payload.
    if (durationMs <= 0)
        durationMs = 1000;
    std::vector<TrackPoint> points;
    // Points already gathered from earlier streams are dropped when a later one fails.
    if (!walk(sample, 0, durationMs, points, error))
        return std::nullopt;
    return points;
}

std::optional<TrackPoint> readCammSample(const QByteArray &sample, qint64 sampleUtcMs,
                                         QString *error) {
    if (sample.size() < 4) {
        *error = QStringLiteral("a camm sample is too short");
        return std::nullopt;
    }
    const int type = qFromLittleEndian<quint16>(sample.constData() + 2);
    const char *p = sample.constData() + 4;
    TrackPoint point;
    if (type == 5) {
        if (sample.size() < 4 + 24) {
            *error = QStringLiteral("a camm position record is too short");
            return std::nullopt;
        }
        point = {littleDouble(p), littleDouble(p + 8), littleDouble(p + 16), sampleUtcMs};
    } else if (type == 6) {
        // time_gps_epoch (double), gps_fix_type (int32), latitude, longitude (double),
        // altitude (float), then accuracies and speeds.
        if (sample.size() < 4 + 32) {
            *error = QStringLiteral("a camm GPS record is too short");
            return std::nullopt;
        }
        // For example 1,400,000,000 GPS seconds become 1,715,964,782 Unix seconds, which is
        // 2024-05-17 16:53:02 UTC.
        const double gpsSeconds = littleDouble(p);
        const qint32 fixType = qFromLittleEndian<qint32>(p + 8);
        // No fix gives no position but leaves the error untouched, which is how a caller tells it
        // from a damaged record.
        if (fixType == 0)
            return std::nullopt;
        float altitude = 0;
        const quint32 bits = qFromLittleEndian<quint32>(p + 28);
        std::memcpy(&altitude, &bits, sizeof altitude);
        // The GPS epoch is 1980-01-06 UTC; GPS time runs 18 leap seconds ahead of UTC.
        const qint64 utc = qint64(std::llround((gpsSeconds + 315'964'800.0 - 18) * 1000));
        point = {littleDouble(p + 12), littleDouble(p + 20), double(altitude), utc};
    } else {
        return std::nullopt;
    }
    // The finiteness tests are needed because NaN passes both range comparisons.
    if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude) ||
        std::fabs(point.latitude) > 90 || std::fabs(point.longitude) > 180) {
        *error = QStringLiteral("a camm position is out of range");
        return std::nullopt;
    }
    // A bad altitude costs only the altitude; the position is still good.
    if (point.altitude && !std::isfinite(*point.altitude))
        point.altitude.reset();
    return point;
}

} // namespace places
