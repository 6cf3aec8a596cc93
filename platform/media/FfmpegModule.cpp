/*
 * Finds the FFmpeg module, opens it and checks its function table before handing it out. module()
 * runs load() once, load() asks modulePath() where to look, and the table or the error text stays
 * in a static for later calls.
 */
#include "platform/media/FfmpegModule.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

namespace media::ffmpeg {
namespace {

struct LoadedModule {
    const ModuleTable *table = nullptr;
    QString error;
};

// A path from the environment is returned without testing that it exists, so a wrong one ends in
// load()'s error and not in the next place.
QString modulePath() {
    const QByteArray fromEnvironment = qgetenv("CLIPHARBOR_FFMPEG_MODULE");
    if (!fromEnvironment.isEmpty())
        return QFile::decodeName(fromEnvironment);
    // /proc/self/exe names the running program without needing a QCoreApplication.
    const QFileInfo program(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    if (!program.filePath().isEmpty()) {
        const QString installed = QDir::cleanPath(
            program.absolutePath() + QStringLiteral("/../lib/clipharbor/libclipharbor_ffmpeg.so"));
        if (QFileInfo::exists(installed))
            return installed;
    }
    return QStringLiteral(CLIPHARBOR_FFMPEG_MODULE_BUILD_PATH);
}

LoadedModule load() {
    LoadedModule loaded;
    const auto fail = [&loaded](const QString &reason) {
        loaded.error = QStringLiteral("the FFmpeg module cannot be loaded: %1").arg(reason);
        return loaded;
    };
    const QString path = modulePath();
    // The module stays loaded for the life of the process: its table is handed out freely.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() clears its message when read, hence the single call kept in a variable.
        const char *reason = dlerror();
        return fail(reason ? QString::fromLocal8Bit(reason) : path);
    }
    const auto entry =
        reinterpret_cast<ClipHarborFfmpegModuleEntry>(dlsym(handle, kClipHarborFfmpegModuleEntry));
    if (!entry)
        return fail(QStringLiteral("%1 has no entry point %2")
                        .arg(path, QLatin1String(kClipHarborFfmpegModuleEntry)));
    const ModuleTable *table = entry();
    // The version is compared before the function pointers are read, because their places in the
    // table hold only for the same layout. frameThumbnail is not tested, so an accepted table may
    // have it null.
    if (!table || table->abiVersion != ModuleTable::kAbiVersion || !table->transcode ||
        !table->remux || !table->probeAsset || !table->probeIndexAttributes ||
        !table->generateImages || !table->writeAnimatedGif)
        return fail(QStringLiteral("%1 is from another version of the program").arg(path));
    loaded.table = table;
    return loaded;
}

} // namespace

const ModuleTable *module(QString *error) {
    static std::once_flag once;
    static LoadedModule loaded;
    std::call_once(once, [] { loaded = load(); });
    // On success the caller's string is left untouched.
    if (!loaded.table && error)
        *error = loaded.error;
    return loaded.table;
}

} // namespace media::ffmpeg
