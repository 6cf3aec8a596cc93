#pragma once

#include <QString>
#include <QStringList>

// Small media files made with the ffmpeg tool for the import tests.
namespace importfixtures {

// A one-second clip at `path` (kind by extension: mp4, mov, mp3, wav, flac, aiff, ogg, m4a, caf);
// `extra` goes before the output (metadata options and the like).
bool makeClip(const QString &path, const QStringList &extra = {});
// A 16x16 PNG picture.
bool makePicture(const QString &path);

} // namespace importfixtures
