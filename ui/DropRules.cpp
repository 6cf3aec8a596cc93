#include "ui/DropRules.h"

#include "core/MediaKinds.h"

#include <QFileInfo>
#include <QMimeData>

namespace DropRules {

QStringList localPaths(const QMimeData *data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    // Links that are not local files are skipped: a web link followed by clip.mov yields clip.mov
    // as the first file.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

QString firstFile(const QMimeData *data) {
    const QStringList paths = localPaths(data);
    return paths.isEmpty() ? QString() : paths.first();
}

static QString extensionOf(const QString &path) {
    return QFileInfo(path).suffix();
}

// The drop targets judge by name, as the container registry's media column does (both by
// MediaKinds::classify): a file the table takes is one the registry has a row for.
bool isVideoFile(const QString &path) {
    return !path.isEmpty() && MediaKinds::classify(path, MediaKinds::Look::NameOnly).isVideo();
}

bool isPictureFile(const QString &path) {
    return !path.isEmpty() && MediaKinds::pictureExtensionIndex(extensionOf(path)) >= 0;
}

bool isMediaFileOrFolder(const QString &path) {
    if (path.isEmpty())
        return false;
    return MediaKinds::classify(path, MediaKinds::Look::NameOnly).isAudioOrVideo() ||
           QFileInfo(path).isDir();
}

bool isPictureOrVideo(const QString &path) {
    return isPictureFile(path) || isVideoFile(path);
}

} // namespace DropRules
