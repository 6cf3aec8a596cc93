#include "tools/NoReplaceMove.h"

#include "platform/FileDates.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace tools {
namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the close's own failure (a late write error shows here).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

MoveResult moved(bool copied = false) {
    return {MoveStatus::Moved, QString(), copied};
}
MoveResult taken() {
    return {MoveStatus::TargetExists, QString(), false};
}
MoveResult failed(const QString &error) {
    return {MoveStatus::Failed, error, false};
}

bool noHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Last resort where the file system has neither a no-replace rename nor hard links (some FAT
// and network mounts): an empty file claims the name exclusively, and the rename then replaces
// only that claim.
MoveResult claimThenRename(const QByteArray &from, const QByteArray &to) {
    Fd claim(::open(to.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
    if (!claim.valid())
        return errno == EEXIST ? taken() : failed(errorText(errno));
    claim.close();
    if (::rename(from.constData(), to.constData()) == 0)
        return moved();
    const int error = errno;
    ::unlink(to.constData());
    return failed(errorText(error));
}

// Data from `in` to `out`: copy_file_range where the kernel can, else a buffer loop.
bool copyData(int in, int out, QString *error) {
    bool useRange = true;
    std::vector<char> buffer;
    for (;;) {
        if (useRange) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
                *error = errorText(errno);
                return false;
            }
            // Nothing was copied by the failed call: the offsets are where they were.
            useRange = false;
            buffer.resize(1 << 20);
        }
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errorText(errno);
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                *error = errorText(errno);
                return false;
            }
            done += w;
        }
    }
}

// Every extended attribute the target's file system takes; a namespace it refuses (user
// attributes on some mounts, trusted ones without privilege) is left behind, as a plain copy
// would.
bool copyAttributes(int in, int out, QString *error) {
    ssize_t size = ::flistxattr(in, nullptr, 0);
    if (size <= 0)
        return true;
    std::vector<char> names(size_t(size) + 1);
    size = ::flistxattr(in, names.data(), names.size());
    if (size < 0)
        return true;
    std::vector<char> value;
    for (ssize_t at = 0; at < size;) {
        const char *name = names.data() + at;
        at += ssize_t(std::strlen(name)) + 1;
        const ssize_t length = ::fgetxattr(in, name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(size_t(length) + 1);
        const ssize_t got = ::fgetxattr(in, name, value.data(), value.size());
        if (got < 0)
            continue;
        if (::fsetxattr(out, name, value.data(), size_t(got), 0) != 0) {
            if (errno == EOPNOTSUPP || errno == EPERM || errno == EACCES)
                continue;
            *error = QStringLiteral("extended attribute %1: %2")
                         .arg(QString::fromLatin1(name), errorText(errno));
            return false;
        }
    }
    return true;
}

bool hasCreationAttribute(int fd) {
    return ::fgetxattr(fd, FileDates::CreationAttribute, nullptr, 0) >= 0;
}

MoveResult copyAcross(const QString &fromPath, const QString &toPath) {
    const QByteArray from = NativePath::toNative(fromPath);
    const QByteArray to = NativePath::toNative(toPath);
    Fd in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.valid())
        return failed(errorText(errno));
    struct stat info {};
    if (::fstat(in.get(), &info) != 0)
        return failed(errorText(errno));
    if (!S_ISREG(info.st_mode))
        return failed(QStringLiteral("not a regular file"));
    // The name may already be taken: then nothing is copied.
    if (::access(to.constData(), F_OK) == 0)
        return taken();

    QByteArray temporary =
        to.left(std::max<qsizetype>(to.lastIndexOf('/'), 0)) + "/.clipharbor-rename-XXXXXX";
    Fd out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out.valid())
        return failed(errorText(errno));
    struct TemporaryGuard {
        const QByteArray &path;
        bool keep = false;
        ~TemporaryGuard() {
            if (!keep)
                ::unlink(path.constData());
        }
    } guard{temporary};

    QString error;
    if (!copyData(in.get(), out.get(), &error) || !copyAttributes(in.get(), out.get(), &error))
        return failed(error);
    ::fchmod(out.get(), info.st_mode & 07777);
    // The owner follows where the process may give it (root); otherwise the copy is the user's.
    [[maybe_unused]] const int owned = ::fchown(out.get(), info.st_uid, info.st_gid);
    // A creation date read from the birth time is kept in the attribute the program reads first
    // (a new file's birth time is now). Without user attributes on the target only the
    // modification date can be kept.
    if (!hasCreationAttribute(in.get()))
        if (const auto created = FileDates::creationDate(fromPath))
            FileDates::setCreationDate(NativePath::fromNative(temporary), *created);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(out.get(), times) != 0)
        return failed(errorText(errno));
    // The copy is on disk before the original goes.
    if (::fsync(out.get()) != 0 || !out.close())
        return failed(errorText(errno));

    if (::link(temporary.constData(), to.constData()) != 0) {
        const int linkError = errno;
        if (linkError == EEXIST)
            return taken();
        if (!noHardLinks(linkError))
            return failed(errorText(linkError));
        const MoveResult claimed = claimThenRename(temporary, to);
        if (claimed.status != MoveStatus::Moved)
            return claimed;
        guard.keep = true; // renamed into place
    }
    if (::unlink(from.constData()) != 0) {
        const int error2 = errno;
        // Two copies would be worse than none moved: the new one goes again.
        ::unlink(to.constData());
        return failed(
            QStringLiteral("the original could not be removed: %1").arg(errorText(error2)));
    }
    return moved(true);
}

MoveResult linkThenUnlink(const QString &fromPath, const QString &toPath) {
    const QByteArray from = NativePath::toNative(fromPath);
    const QByteArray to = NativePath::toNative(toPath);
    if (::link(from.constData(), to.constData()) == 0) {
        if (::unlink(from.constData()) == 0)
            return moved();
        const int error = errno;
        ::unlink(to.constData());
        return failed(errorText(error));
    }
    const int error = errno;
    if (error == EEXIST)
        return taken();
    if (error == EXDEV)
        return copyAcross(fromPath, toPath);
    if (noHardLinks(error))
        return claimThenRename(from, to);
    return failed(errorText(error));
}

} // namespace

MoveResult moveWithoutReplacing(const QString &fromPath, const QString &toPath) {
    const QByteArray from = NativePath::toNative(fromPath);
    const QByteArray to = NativePath::toNative(toPath);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return moved();
    const int error = errno;
    if (error == EEXIST)
        return taken();
    if (error == EXDEV)
        return copyAcross(fromPath, toPath);
    // File systems without the no-replace flag answer EINVAL.
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)
        return linkThenUnlink(fromPath, toPath);
    return failed(errorText(error));
}

qsizetype longestNameIn(const QString &folder) {
    const long longest = ::pathconf(NativePath::toNative(folder).constData(), _PC_NAME_MAX);
    return longest > 0 ? qsizetype(longest) : 255;
}

} // namespace tools
