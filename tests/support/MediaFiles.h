#pragma once

#include <QString>
#include <QStringList>

// The short media files the tests are made of, written at test time with the ffmpeg tool.
namespace testsupport {

// What a test clip holds. The defaults make one second of a 64x48 test picture at 10 fps with
// a 440 Hz tone at 8 kHz.
struct ClipShape {
    double seconds = 1;
    QString size = QStringLiteral("64x48");
    int frameRate = 10;
    // testsrc2 (more detail, as a camera's picture) instead of testsrc.
    bool detailed = false;
    int sampleRate = 8000;
    // The codec options; empty chooses by the extension: H.264 and AAC in a video container
    // (MPEG-2 video and PCM in MXF), ffmpeg's own choice for a sound file.
    QStringList codecs;
};

// A clip at `path`: picture and sound for a video container's extension (mp4, mov, m4v, 3gp,
// mkv, avi, ts, mxf ...), the sound alone for any other (mp3, m4a, wav, aiff, flac, ogg, caf ...).
// `extra` goes before the path (tags, -f, -movflags ...). True on success.
bool makeClip(const QString &path, const QStringList &extra = {});
bool makeClip(const ClipShape &shape, const QString &path, const QStringList &extra = {});
// The same in `folder` under `name`: the clip's path, or empty on failure.
QString makeClipIn(const ClipShape &shape, const QString &folder, const QString &name,
                   const QStringList &extra = {});

// A one-frame red picture of `size` (format by the extension: png, jpg ...). True on success.
bool makePicture(const QString &path, const QString &size = QStringLiteral("16x16"));
// The same in `folder` under `name`: its path, or empty on failure.
QString makePictureIn(const QString &folder, const QString &name,
                      const QString &size = QStringLiteral("64x48"));

} // namespace testsupport
