#include "library/Preferences.h"

#include "platform/DefaultsStore.h"

#include <QDir>
#include <QStandardPaths>

namespace Preferences {

QString defaultStoragePath() {
    QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (movies.isEmpty())
        movies = QDir::homePath() + QStringLiteral("/Videos");
    return QDir(movies).filePath(QLatin1String(StorageFolderName));
}

QString storagePath(const DefaultsStore &store) {
    const QString stored = store.stringForKey(QLatin1String(DefaultsKey::StoragePath));
    return stored.isEmpty() ? defaultStoragePath() : stored;
}

bool createStorageFolder(const QString &folder) {
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

QString productPage(const DefaultsStore &store) {
    const QString value = store.stringForKey(QLatin1String(DefaultsKey::ProductPage));
    return value.isEmpty() ? QLatin1String(DefaultProductPage) : value;
}

QString supportAddress(const DefaultsStore &store) {
    const QString value = store.stringForKey(QLatin1String(DefaultsKey::SupportAddress));
    return value.isEmpty() ? QLatin1String(DefaultSupportAddress) : value;
}

} // namespace Preferences
