#include "ui/DropRules.h"

#include "core/MediaKinds.h"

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
    return !path.isEmpty() && MediaKinds::videoExtensionIndex(extensionOf(path)) >= 0;
}

bool isPictureFile(const QString &path) {
    return !path.isEmpty() && MediaKinds::pictureExtensionIndex(extensionOf(path)) >= 0;
}

bool isMediaFileOrFolder(const QString &path) {
    if (path.isEmpty())
        return false;
    const QString extension = extensionOf(path);
    return MediaKinds::audioExtensionIndex(extension) >= 0 ||
           MediaKinds::videoExtensionIndex(extension) >= 0 || QFileInfo(path).isDir();
}

bool isPictureOrVideo(const QString &path) {
    return isPictureFile(path) || isVideoFile(path);
}

} // namespace DropRules
