#pragma once

#include "core/IKImageItem.h"
#include "metadata/writers/WriterContext.h"
#include "platform/media/Exporter.h"
#include "tests/support/RecordingExporter.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace writertest {

// A record as the import leaves it for a file: identity and file facts.
IKImageItemPtr itemFor(const QString &path);

// exiftool's reading of a file, tags keyed "Group:Name" (-a -G1 -j); empty when it failed.
QJsonObject exifTags(const QString &path);

// ffprobe's format tags of a file, keys in lower case.
QMap<QString, QString> formatTags(const QString &path);

// `ffmpeg -i F -map 0 -c copy -f streamhash -`: one hash per stream of the packets.
QByteArray streamHashes(const QString &path);

// Makes a small media file with ffmpeg: `kind` "mp4", "mov", "m4a", "mp3", "flac", "wav",
// "aiff", "ogg", with the given metadata (-metadata key=value) and extra output options.
bool makeMedia(const QString &path, const QStringList &metadata = {},
               const QStringList &extraOptions = {});

// The shared recording exporter: copies the source to the output of each completed export.
using testsupport::RecordingExporter;

// A context writing into `storage` with a recording exporter and workspace.
writers::WriterContext contextFor(const QString &storage,
                                  std::shared_ptr<media::Exporter> exporter);

} // namespace writertest
