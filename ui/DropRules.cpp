#include "ui/DropRules.h"

#include "library/MediaKinds.h"
#include "metadata/Containers.h"

#include <QFileInfo>
#include <QMimeData>

namespace DropRules {

QStringList localPaths(const QMimeData *data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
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

bool isVideoFile(const QString &path) {
    return !path.isEmpty() && containers::isVideo(path);
}

bool isPictureFile(const QString &path) {
    return !path.isEmpty() && MediaKinds::pictureExtensionIndex(extensionOf(path)) >= 0;
}

bool isMediaFileOrFolder(const QString &path) {
    if (path.isEmpty())
        return false;
    return containers::isMedia(path) || QFileInfo(path).isDir();
}

bool isPictureOrVideo(const QString &path) {
    return isPictureFile(path) || isVideoFile(path);
}

} // namespace DropRules
