/*
 * Resolves settings that have a built-in default and checks the folder that results go to. A
 * stored value that is empty counts as not stored, so each lookup reads the store and falls back
 * to its constant or, for the storage folder, to defaultStoragePath. The functions that create and
 * check a folder work on the path they are given and do not consult the store.
 */
#include "library/Preferences.h"

#include "platform/DefaultsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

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
    // mkpath's own result is ignored: the check after it decides, so a plain file already at that
    // path gives false.
    QDir().mkpath(folder);
    return QFileInfo(folder).isDir();
}

QString storageFolderProblem(const QString &folder) {
    if (folder.isEmpty())
        return QStringLiteral("no folder is set");
    // A folder that does not exist yet is made when results are first written: what counts is
    // the nearest folder that exists.
    QFileInfo info(folder);
    QString existing = info.absoluteFilePath();
    // Climbs to the nearest existing ancestor: with only /data present, /data/a/b becomes /data/a,
    // then /data. The root is its own parent, which ends the loop.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    info = QFileInfo(existing);
    if (!info.isDir())
        return existing == QFileInfo(folder).absoluteFilePath()
                   ? QStringLiteral("it is a file, not a folder")
                   : QStringLiteral("%1 is a file, not a folder").arg(existing);
    // Permission bits do not tell about read-only mounts and access lists: try a file.
    QTemporaryFile probe(QDir(existing).filePath(QStringLiteral(".clipharbor-probe-XXXXXX")));
    // The XXXXXX is replaced to make the name unique, and the file is removed when probe goes out
    // of scope.
    if (!probe.open())
        return QStringLiteral("it is not writable: %1").arg(probe.errorString());
    return {};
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
