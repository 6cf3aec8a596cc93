/*
 * Puts together ffmpeg command lines for small generated clips and pictures and runs them. The
 * suffix of the path decides whether a clip gets a picture and which codecs are used. Arguments
 * are added in the order ffmpeg needs: inputs, codecs, the caller's extras, then the output path.
 * The variants that take a folder build the path first and turn a failed run into an empty string.
 */
#include "tests/support/MediaFiles.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

namespace {

// Expects a lower-case suffix, since the comparison minds case. A container missing from the list
// gets sound only.
bool isVideoContainer(const QString &suffix) {
    static const QStringList kVideo = {u"mp4"_qs, u"mov"_qs,  u"m4v"_qs, u"3gp"_qs,  u"3g2"_qs,
                                       u"mkv"_qs, u"webm"_qs, u"avi"_qs, u"ts"_qs,   u"m2ts"_qs,
                                       u"mts"_qs, u"mxf"_qs,  u"mpg"_qs, u"mpeg"_qs, u"flv"_qs,
                                       u"wmv"_qs, u"qt"_qs};
    return kVideo.contains(suffix);
}

} // namespace

bool makeClip(const QString &path, const QStringList &extra) {
    return makeClip(ClipShape(), path, extra);
}

bool makeClip(const ClipShape &shape, const QString &path, const QStringList &extra) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool video = isVideoContainer(suffix);
    // One text serves both inputs, so picture and sound have the same length.
    const QString duration = QString::number(shape.seconds);
    QStringList arguments;
    if (video)
        arguments << u"-f"_qs << u"lavfi"_qs << u"-i"_qs
                  << QStringLiteral("%1=size=%2:rate=%3:duration=%4")
                         .arg(shape.detailed ? u"testsrc2"_qs : u"testsrc"_qs, shape.size)
                         .arg(shape.frameRate)
                         .arg(duration);
    arguments << u"-f"_qs << u"lavfi"_qs << u"-i"_qs
              << QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                     .arg(shape.sampleRate)
                     .arg(duration);
    // The caller's codecs replace the defaults entirely, including the 48000 Hz that MXF otherwise
    // gets in place of the shape's rate.
    if (!shape.codecs.isEmpty())
        arguments += shape.codecs;
    else if (suffix == u"mxf")
        arguments << u"-c:v"_qs << u"mpeg2video"_qs << u"-c:a"_qs << u"pcm_s16le"_qs << u"-ar"_qs
                  << u"48000"_qs;
    else if (video)
        arguments << u"-c:v"_qs << u"libx264"_qs << u"-c:a"_qs << u"aac"_qs;
    // The extras follow the codecs, so a repeated option overrides the earlier one.
    arguments += extra;
    arguments << path;
    return ffmpeg(arguments);
}

QString makeClipIn(const ClipShape &shape, const QString &folder, const QString &name,
                   const QStringList &extra) {
    const QString path = QDir(folder).filePath(name);
    return makeClip(shape, path, extra) ? path : QString();
}

bool makePicture(const QString &path, const QString &size) {
    // The source lasts one second, and -frames:v 1 keeps a single frame of it.
    return ffmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                   QStringLiteral("color=c=red:s=%1:d=1").arg(size), u"-frames:v"_qs, u"1"_qs,
                   path});
}

QString makePictureIn(const QString &folder, const QString &name, const QString &size) {
    const QString path = QDir(folder).filePath(name);
    return makePicture(path, size) ? path : QString();
}

} // namespace testsupport
