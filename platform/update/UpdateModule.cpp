/*
 * Runs the update check through a shared library opened on first use. checkThroughModule() calls
 * load() once, which gets the file from modulePath() and looks up the entry function; the outcome,
 * good or bad, is kept in a static for later calls.
 */
#include "platform/update/UpdateModule.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

namespace update {
namespace {

// Either `entry` is set or, after a failed load, `error` holds the reason.
struct LoadedModule {
    ClipHarborUpdateModuleEntry entry = nullptr;
    QString error;
};

QString modulePath() {
    const QByteArray fromEnvironment = qgetenv("CLIPHARBOR_UPDATE_MODULE");
    if (!fromEnvironment.isEmpty())
        return QFile::decodeName(fromEnvironment);
    // /proc/self/exe names the running program without needing a QCoreApplication.
    const QFileInfo program(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    if (!program.filePath().isEmpty()) {
        // For a program in /usr/bin this gives /usr/lib/clipharbor/libclipharbor_update.so.
        const QString installed = QDir::cleanPath(
            program.absolutePath() + QStringLiteral("/../lib/clipharbor/libclipharbor_update.so"));
        if (QFileInfo::exists(installed))
            return installed;
    }
    return QStringLiteral(CLIPHARBOR_UPDATE_MODULE_BUILD_PATH);
}

LoadedModule load() {
    LoadedModule loaded;
    const QString path = modulePath();
    // The module stays loaded for the life of the process.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() describes the latest failure and clears it, so it is read once, right away.
        const char *reason = dlerror();
        loaded.error = reason ? QString::fromLocal8Bit(reason) : path;
        return loaded;
    }
    loaded.entry =
        reinterpret_cast<ClipHarborUpdateModuleEntry>(dlsym(handle, kClipHarborUpdateModuleEntry));
    if (!loaded.entry)
        loaded.error = QStringLiteral("%1 has no entry point %2")
                           .arg(path, QLatin1String(kClipHarborUpdateModuleEntry));
    return loaded;
}

} // namespace

CheckResult checkThroughModule(const QUrl &address, const QString &currentVersion) {
    static std::once_flag once;
    static LoadedModule loaded;
    // A failed load is not retried: later calls report the same stored error.
    std::call_once(once, [] { loaded = load(); });
    CheckResult result;
    result.currentVersion = currentVersion;
    if (!loaded.entry) {
        result.error = QStringLiteral("the update module cannot be loaded: %1").arg(loaded.error);
        return result;
    }
    // The pointers passed here are never null, so false can only mean that the ABI numbers differ.
    if (!loaded.entry(kUpdateModuleAbiVersion, &address, &currentVersion, &result))
        result.error = QStringLiteral("the update module is from another version of the program");
    return result;
}

} // namespace update
