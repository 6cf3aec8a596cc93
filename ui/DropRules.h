#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QMimeData;

// What each drop target of the window accepts, decided by the first dropped file as it always
// has been: a drag of a video and ten text files is judged by the video.
namespace DropRules {

// The local file paths of a drag's file URLs, in order.
QStringList localPaths(const QMimeData *data);
// The first file URL's local path, or the empty text.
QString firstFile(const QMimeData *data);

bool isVideoFile(const QString &path);
bool isPictureFile(const QString &path);
// The media table: an audio file, a video file or a folder.
bool isMediaFileOrFolder(const QString &path);
// The photo browser: a picture or a video.
bool isPictureOrVideo(const QString &path);

} // namespace DropRules
