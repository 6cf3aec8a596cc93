#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The samples of a timed-metadata track of an ISO base media file: the GPS tracks action cameras
// (GoPro's "gpmd") and phones (the Camera Motion Metadata "camm") record beside the picture.
namespace media {

struct TimedSample {
    QByteArray bytes;
    qint64 startMs = 0; // from the track's start
    qint64 durationMs = 0;
};

struct TimedTrack {
    QByteArray format; // the sample entry: "gpmd" or "camm"
    QList<TimedSample> samples;
};

// The first track whose sample entry is one of `formats`; none when the file has none (with
// `error` empty) or when its tables do not read (with `error` set). Reads at most 64 MiB of
// samples, each at most 4 MiB.
std::optional<TimedTrack> readTimedMetadata(const QString &path, const QList<QByteArray> &formats,
                                            QString *error);

} // namespace media
