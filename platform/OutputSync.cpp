#include "platform/OutputSync.h"

#include "platform/NativePath.h"

#include <QFile>
#include <QMutex>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace outputsync {

namespace {

std::atomic<bool> deferred{false};

// One open directory per file system an output was written on, until it is synced.
struct Pending {
    QMutex mutex;
    std::map<dev_t, int> directories;
};
Pending &pending() {
    static Pending instance;
    return instance;
}

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Notes the file system of the open file `fd`, keeping a descriptor on it until it is synced.
bool note(int fd, const QString &path, QString *error) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        return false;
    }
    Pending &p = pending();
    const QMutexLocker lock(&p.mutex);
    if (p.directories.count(info.st_dev) != 0)
        return true;
    // The file's own descriptor is duplicated: syncfs needs nothing more than a descriptor on
    // the file system, and a duplicate keeps it however the file is renamed later.
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        *error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        return false;
    }
    p.directories.emplace(info.st_dev, kept);
    return true;
}

} // namespace

void deferSyncs(const QString &storage) {
    deferred = true;
    const int fd =
        ::open(NativePath::toNative(storage).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        QString ignored;
        note(fd, storage, &ignored);
        ::close(fd);
    }
}

bool syncsDeferred() {
    return deferred;
}

bool syncOrDefer(int fd, QString *error) {
    if (deferred)
        return note(fd, QStringLiteral("output"), error);
    if (::fsync(fd) != 0) {
        *error = systemError(errno);
        return false;
    }
    return true;
}

bool syncOrDefer(const QString &path, QString *error) {
    const int fd = ::open(NativePath::toNative(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        return false;
    }
    bool ok = deferred ? note(fd, path, error) : ::fsync(fd) == 0;
    if (!ok && !deferred)
        *error = QStringLiteral("%1: %2").arg(path, systemError(errno));
    if (::close(fd) != 0 && ok) {
        *error = QStringLiteral("%1: %2").arg(path, systemError(errno));
        ok = false;
    }
    return ok;
}

bool syncDeferred(QString *error) {
    std::map<dev_t, int> directories;
    {
        Pending &p = pending();
        const QMutexLocker lock(&p.mutex);
        directories.swap(p.directories);
    }
    bool ok = true;
    for (const auto &[device, fd] : directories) {
        // syncfs reports a write error of any file of the file system since this descriptor
        // was opened (Linux 5.8 and later), which is what a deferred sync must not miss.
        if (ok && ::syncfs(fd) != 0) {
            *error = QStringLiteral("the results could not be written to the disk: %1")
                         .arg(systemError(errno));
            ok = false;
        }
        ::close(fd);
    }
    return ok;
}

} // namespace outputsync
