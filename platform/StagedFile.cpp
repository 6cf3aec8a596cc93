#include "platform/StagedFile.h"

#include "platform/NativePath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr const char *kPrefix = ".clipharbor-";
// A stale file whose process id was taken by another process since is removed once it is this
// old and nobody holds its lock.
constexpr qint64 kReusedIdAgeSeconds = 24 * 3600;

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

bool processLives(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

// ext4, XFS and tmpfs reserve the space of every write() when it is made, so a full disk fails
// the write itself. Other file systems (Btrfs, network and FUSE mounts) may report a failed write
// only when the data goes to the disk: there the file is flushed before it is trusted. (A flush
// everywhere would double the time of a batch of small saves on ext4.)
bool writeErrorsMayWait(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return true;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4 share it
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return false;
    default:
        return true;
    }
}

int openDirectoryOf(const QString &path) {
    return ::open(NativePath::toNative(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!committed_ && !path_.isEmpty())
        ::unlink(NativePath::toNative(path_).constData());
    path_.clear();
}

bool StagedFile::create(const QString &folder, const QString &suffix, QString *error) {
    discard();
    committed_ = false;
    QDir().mkpath(folder);
    StagedFiles::sweepStaleFiles(folder);
    // The system generator: the seeded global one first fills its whole state from the
    // processor (RDSEED), a third of a millisecond of a one-file save.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1%2-%3%4")
                                 .arg(QLatin1String(kPrefix))
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0'))
                                 .arg(suffix);
        const QString path = QDir(folder).filePath(name);
        const int fd = ::open(NativePath::toNative(path).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *error =
                QStringLiteral("cannot create a file in %1: %2").arg(folder, systemError(errno));
            return false;
        }
        // The lock tells a later run that this file's writer still works on it.
        ::flock(fd, LOCK_EX | LOCK_NB);
        fd_ = fd;
        path_ = path;
        return true;
    }
    *error = QStringLiteral("cannot create a file in %1: too many temporary files").arg(folder);
    return false;
}

bool StagedFile::write(const char *data, qint64 size, QString *error) {
    if (fd_ < 0) {
        *error = QStringLiteral("the temporary file is not open");
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = QStringLiteral("cannot write %1: %2").arg(path_, systemError(errno));
            return false;
        }
        if (n == 0) {
            *error = QStringLiteral("cannot write %1: %2").arg(path_, systemError(ENOSPC));
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

namespace {

constexpr qint64 kCopyBlock = 1 << 20;

bool allZero(const char *data, qint64 size) {
    for (qint64 i = 0; i < size; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

// Feeds the digest of a file's content: every block that holds a byte other than zero, with its
// offset. A hole and a run of written zeros give the same digest, so that a copy that keeps the
// source's holes (or fills them) compares equal to it.
void addBlock(QCryptographicHash *digest, qint64 offset, const char *data, qint64 size) {
    if (!digest || allZero(data, size))
        return;
    const quint64 at = quint64(offset);
    digest->addData(QByteArrayView(reinterpret_cast<const char *>(&at), sizeof at));
    digest->addData(QByteArrayView(data, size));
}

// Calls `block(offset, data, size)` for the bytes of the open file `fd` that are data, in
// kCopyBlock pieces aligned to the file's start, skipping its holes; returns the file's size, or
// -1 with errno set.
template <typename Block> qint64 walkData(int fd, Block &&block) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return -1;
    const qint64 size = info.st_size;
    const std::unique_ptr<char[]> buffer(new char[kCopyBlock]);
    qint64 at = 0;
    while (at < size) {
        off_t data = ::lseek(fd, off_t(at), SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;        // a hole up to the end
            data = off_t(at); // no hole support: read on
        }
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            hole = off_t(size);
        // Whole blocks, so that the digest's pieces do not depend on where the holes are.
        qint64 from = qint64(data) - qint64(data) % kCopyBlock;
        from = std::max(from, at);
        const qint64 stop = std::min<qint64>(qint64(hole), size);
        while (from < stop) {
            const qint64 pieceEnd = std::min<qint64>((from / kCopyBlock + 1) * kCopyBlock, size);
            qint64 got = 0;
            while (got < pieceEnd - from) {
                const ssize_t n = ::pread(fd, buffer.get() + got, size_t(pieceEnd - from - got),
                                          off_t(from + got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return -1;
                if (n == 0)
                    break; // the file shrank: the caller compares sizes
                got += n;
            }
            if (!block(from, buffer.get(), got))
                return -1;
            if (got < pieceEnd - from)
                return from + got;
            from = pieceEnd;
        }
        at = std::max(at, from);
    }
    return size;
}

} // namespace

bool StagedFile::copyFrom(const QString &source, QString *error, QByteArray *digest) {
    QString readError;
    const int in = NativePath::openRegularForReading(source, &readError);
    if (in < 0) {
        *error = readError;
        return false;
    }
    if (fd_ < 0) {
        ::close(in);
        *error = QStringLiteral("the temporary file is not open");
        return false;
    }
    const off_t base = ::lseek(fd_, 0, SEEK_CUR);
    // Without a digest to take, the kernel copies each stretch of the source's data
    // (copy_file_range: no byte through this process, and the file system may share the blocks);
    // the holes between them stay holes. Where it cannot copy between the two files, the loop
    // below copies through this process.
    if (!digest) {
        struct stat info {};
        bool kernel = ::fstat(in, &info) == 0;
        const qint64 size = kernel ? qint64(info.st_size) : 0;
        qint64 at = 0;
        while (kernel && at < size) {
            off_t data = ::lseek(in, off_t(at), SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break; // a hole up to the end
            if (data < 0)
                data = off_t(at);
            off_t hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0 || hole > off_t(size))
                hole = off_t(size);
            off_t from = data, to = base + data;
            while (from < hole) {
                const ssize_t n = ::copy_file_range(in, &from, fd_, &to, size_t(hole - from), 0);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EIO)) {
                    *error = QStringLiteral("cannot write %1: %2").arg(path_, systemError(errno));
                    ::close(in);
                    return false;
                }
                if (n <= 0) {
                    kernel = false; // EXDEV, EINVAL, EOPNOTSUPP, or the file shrank
                    break;
                }
            }
            at = qint64(hole);
        }
        if (kernel) {
            ::close(in);
            if (::ftruncate(fd_, base + off_t(size)) != 0 ||
                ::lseek(fd_, base + off_t(size), SEEK_SET) < 0) {
                *error = QStringLiteral("cannot write %1: %2").arg(path_, systemError(errno));
                return false;
            }
            copiedByKernel_ = true;
            return true;
        }
        // The loop starts over from the beginning: what the kernel wrote is written again.
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool wrote = true;
    // Only the source's data is written, each piece at its own offset: a hole of a sparse source
    // stays a hole in the copy instead of turning into real blocks of zeros.
    const qint64 size = walkData(in, [&](qint64 offset, const char *data, qint64 length) {
        addBlock(digest ? &hash : nullptr, offset, data, length);
        if (allZero(data, length))
            return true; // left unwritten: it reads as zeros
        if (::lseek(fd_, base + off_t(offset), SEEK_SET) < 0 || !write(data, length, error)) {
            wrote = false;
            return false;
        }
        return true;
    });
    const int readErrno = errno;
    ::close(in);
    if (!wrote)
        return false;
    if (size < 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(source, systemError(readErrno));
        return false;
    }
    if (::ftruncate(fd_, base + off_t(size)) != 0 ||
        ::lseek(fd_, base + off_t(size), SEEK_SET) < 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(path_, systemError(errno));
        return false;
    }
    if (digest)
        *digest = hash.result();
    return true;
}

bool StagedFile::commit(const QString &finalPath, Existing existing, QString *error) {
    if (path_.isEmpty()) {
        *error = QStringLiteral("nothing was written for %1").arg(finalPath);
        return false;
    }
    const QByteArray from = NativePath::toNative(path_);
    const QByteArray to = NativePath::toNative(finalPath);
    // A writer may have replaced the file under its name (write a new one, rename over): check
    // what is under the name now, that it is still an ordinary file, and flush it where a write
    // error may show only then.
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("the temporary file %1 went away").arg(path_);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (writeErrorsMayWait(fd) && ::fdatasync(fd) != 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(path_, systemError(errno));
        ::close(fd);
        return false;
    }
    ::fchmod(fd, haveMode_ ? mode_ : (0666 & ~StagedFiles::processUmask()));
    // The mark lets a later run tell its own earlier output from a file the user put there.
    ::fsetxattr(fd, StagedFiles::OutputAttribute, "1", 1, 0);
    ::close(fd);

    if (existing == Existing::ReplaceOwnOutput) {
        if (StagedFiles::blocksOutput(finalPath)) {
            *error =
                QStringLiteral("%1 exists and was not written by ClipHarbor; it is left as it is")
                    .arg(NativePath::shown(finalPath));
            return false;
        }
        if (::rename(from.constData(), to.constData()) != 0) {
            *error = QStringLiteral("cannot rename %1 to %2: %3")
                         .arg(path_, finalPath, systemError(errno));
            return false;
        }
    } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(),
                           RENAME_NOREPLACE) != 0) {
        int code = errno;
        bool moved = false;
        if (code == EINVAL || code == ENOSYS) {
            // File systems without the no-replace rename: a hard link fails just the same on an
            // existing name.
            if (::link(from.constData(), to.constData()) == 0) {
                ::unlink(from.constData());
                moved = true;
            } else {
                code = errno;
                struct stat there {};
                const bool exists = ::lstat(to.constData(), &there) == 0;
                // Nor hard links (some network and FAT-family mounts): check, then rename.
                if (!exists && (code == EPERM || code == EOPNOTSUPP || code == ENOSYS) &&
                    ::rename(from.constData(), to.constData()) == 0)
                    moved = true;
                else if (exists)
                    code = EEXIST;
            }
        }
        if (!moved) {
            *error = code == EEXIST
                         ? QStringLiteral("a file exists at the output path %1").arg(finalPath)
                         : QStringLiteral("cannot move the output to %1: %2")
                               .arg(finalPath, systemError(code));
            return false;
        }
    }
    committed_ = true;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    path_.clear();
    return true;
}

namespace StagedFiles {

bool isStagedName(const QString &fileName) {
    return ownerOf(fileName) > 0;
}

pid_t ownerOf(const QString &fileName) {
    static const QRegularExpression form(QStringLiteral("^\\.clipharbor-(\\d{1,10})-[0-9a-f]{16}"));
    const QRegularExpressionMatch match = form.match(fileName);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qlonglong pid = match.captured(1).toLongLong(&ok);
    return ok && pid > 0 && pid < (1ll << 31) ? pid_t(pid) : 0;
}

int sweepStaleFiles(const QString &folder, bool force) {
    static QMutex mutex;
    static QSet<QString> swept;
    const QString key = QFileInfo(folder).absoluteFilePath();
    {
        QMutexLocker lock(&mutex);
        if (!force && swept.contains(key))
            return 0;
        swept.insert(key);
    }
    const int dirfd = openDirectoryOf(folder);
    if (dirfd < 0)
        return 0;
    DIR *dir = ::fdopendir(dirfd);
    if (!dir) {
        ::close(dirfd);
        return 0;
    }
    int removed = 0;
    const pid_t self = ::getpid();
    const qint64 now = ::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(kPrefix))
            continue;
        const pid_t owner = ownerOf(QString::fromLatin1(name));
        if (owner <= 0 || owner == self)
            continue;
        // Never opens anything but an ordinary file, and never blocks on one.
        const int fd =
            ::openat(dirfd, name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        const bool unlocked = regular && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool stale =
            unlocked && (!processLives(owner) || now - info.st_mtime > kReusedIdAgeSeconds);
        if (stale && ::unlinkat(dirfd, name.constData(), 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

mode_t processUmask() {
    // /proc tells the umask without changing it (changing it would race with other threads).
    static const mode_t mask = [] {
        if (FILE *status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned value = 0;
            bool found = false;
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    found = true;
                    break;
                }
            std::fclose(status);
            if (found)
                return mode_t(value & 0777);
        }
        const mode_t old = ::umask(022);
        ::umask(old);
        return old;
    }();
    return mask;
}

bool blocksOutput(const QString &path) {
    const QByteArray bytes = NativePath::toNative(path);
    struct stat info {};
    if (::lstat(bytes.constData(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode))
        return true; // links, folders, FIFOs: never ours to replace
    char value[8];
    if (::lgetxattr(bytes.constData(), OutputAttribute, value, sizeof value) >= 0)
        return false;
    return errno != ENOTSUP;
}

bool isOwnOutput(const QString &path) {
    const QByteArray bytes = NativePath::toNative(path);
    struct stat info {};
    if (::lstat(bytes.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    char value[8];
    return ::lgetxattr(bytes.constData(), OutputAttribute, value, sizeof value) >= 0;
}

mode_t outputMode(const QString &source) {
    struct stat info {};
    if (::stat(NativePath::toNative(source).constData(), &info) != 0)
        return 0666 & ~processUmask();
    return (info.st_mode & 0777) & ~processUmask();
}

SourceState sourceState(const QString &path) {
    SourceState state;
    struct stat info {};
    if (::stat(NativePath::toNative(path).constData(), &info) != 0)
        return state;
    state.known = true;
    state.device = quint64(info.st_dev);
    state.inode = quint64(info.st_ino);
    state.size = qint64(info.st_size);
    state.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    state.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return state;
}

std::optional<QByteArray> contentDigest(const QString &path) {
    const int fd =
        ::open(NativePath::toNative(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const qint64 size = walkData(fd, [&](qint64 offset, const char *data, qint64 length) {
        addBlock(&hash, offset, data, length);
        return true;
    });
    ::close(fd);
    if (size < 0)
        return std::nullopt;
    return hash.result();
}

} // namespace StagedFiles
