#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "tests/support/MediaFiles.h"

// What ffprobe reports about a file, and the small clips the processing tests are made of.
namespace probe {

struct StreamFacts {
    QString type;     // "video", "audio" ...
    QString codec;    // "h264", "aac" ...
    QString codecTag; // "avc1", "hvc1" ...
    int width = 0;
    int height = 0;
    int channels = 0;
    double duration = 0;
    double rotation = 0;  // from the display matrix; 0 when there is none
    double frameRate = 0; // average frames per second
    QList<int> packetSizes;
};

struct FileFacts {
    bool ok = false;
    QString formatName; // "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm" ...
    QString majorBrand;
    QString compatibleBrands;
    double duration = 0;
    qint64 bitRate = 0;
    QJsonObject tags;
    QList<StreamFacts> streams;

    const StreamFacts *first(const QString &type) const;
    int count(const QString &type) const;
};

// The settings libx264 recorded in the stream ("... crf=23.0 ..."), empty when there are none.
QString x264Settings(const QString &path);

// Runs ffprobe on the file; with `packets` also lists every packet's size per stream.
FileFacts inspect(const QString &path, bool packets = false);

// The top-level box types of an ISO file in order ("ftyp", "moov", "mdat" ...).
QStringList topLevelBoxes(const QString &path);

// The processing tests' clips (testsupport::makeClip): `seconds` of a detailed test picture of
// `size` at 25 fps with a tone at 48 kHz; `codecs` replaces H.264 and AAC.
testsupport::ClipShape clip(double seconds, const QString &size, const QStringList &codecs = {});
// Sets the video track's display rotation of an ISO file (exiftool).
bool setRotation(const QString &path, int degrees);

} // namespace probe
