#pragma once

// Test clips for the media engine, made at test time with the ffmpeg tool and tagged with
// exiftool or ffmpeg, and the independent readers the tests ask.

#include "platform/media/Asset.h"

#include "platform/media/MetadataItem.h"
#include "tests/support/MediaFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
namespace media {
inline void PrintTo(const MetadataItem &item, std::ostream *out) {
    *out << item.identifier().toStdString() << "=" << item.value.toString().toStdString() << " ["
         << item.dataType.toStdString() << "," << item.extendedLanguageTag.toStdString() << "]";
}
} // namespace media

namespace mediatest {

// True when ffmpeg, ffprobe and exiftool are all there (the tests that need them skip otherwise).
bool haveTools();

// The media engine's clips (testsupport::makeClipIn): one second of 160x120 H.264 with AAC at
// 44.1 kHz.
inline const testsupport::ClipShape kClip{.size = QStringLiteral("160x120"), .sampleRate = 44100};
// Runs exiftool with -overwrite_original on a file; true on success.
bool exiftoolWrite(const QString &file, const QStringList &assignments);
// `exiftool -s3 -TAG FILE`: the tag's printed value.
QString exiftoolRead(const QString &file, const QString &tag);
// Per-stream packet hashes (`ffmpeg -i F -map 0 -c copy -f streamhash -`), one line per stream.
QStringList streamHashes(const QString &file);

// The file's item with `identifier`, or an empty item.
media::MetadataItem itemNamed(const media::MetadataItemList &items, const QString &identifier);
QStringList identifiers(const media::MetadataItemList &items);

QByteArray readAll(const QString &path);
bool writeAll(const QString &path, const QByteArray &bytes);

} // namespace mediatest
