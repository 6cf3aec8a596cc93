/*
 * Serves byte ranges from an open file or from memory. read() allocates a buffer once the range is
 * known to fit and fills it through the virtual readAt(), which checks the range again for direct
 * callers. A file source owns its descriptor until its destructor and works with the size measured
 * at open.
 */
#include "platform/media/ByteSource.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

// Subtracting from size() instead of adding to the offset keeps the test from wrapping: offset 90
// plus length 2^64 - 1 would come to 89. A zero length gives an empty result with `ok` true, so
// only `ok` tells it from a failure.
QByteArray ByteSource::read(std::uint64_t offset, std::uint64_t length, bool *ok) const {
    *ok = false;
    // Callers have checked `length` against the box that holds it; this check keeps a bad caller
    // from allocating more than the source holds.
    if (offset > size() || length > size() - offset || length > std::uint64_t(INT32_MAX))
        return {};
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    if (!readAt(offset, bytes.data(), length))
        return {};
    *ok = true;
    return bytes;
}

std::unique_ptr<FileByteSource> FileByteSource::open(const QString &path, QString *error) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO under a media name must not block the open before the check below.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (error)
            *error = QStringLiteral("%1: not a regular file").arg(path);
        return nullptr;
    }
    return std::unique_ptr<FileByteSource>(new FileByteSource(fd, std::uint64_t(info.st_size)));
}

FileByteSource::~FileByteSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool FileByteSource::readAt(std::uint64_t offset, char *destination, std::uint64_t length) const {
    if (offset > size_ || length > size_ - offset)
        return false;
    while (length > 0) {
        const ssize_t got = ::pread(fd_, destination, length, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file has become shorter since open() measured it; without this test the
        // loop would not end.
        if (got <= 0)
            return false;
        destination += got;
        offset += std::uint64_t(got);
        length -= std::uint64_t(got);
    }
    return true;
}

std::uint64_t MemoryByteSource::size() const {
    return view_ ? viewSize_ : std::uint64_t(bytes_.size());
}

bool MemoryByteSource::readAt(std::uint64_t offset, char *destination, std::uint64_t length) const {
    const std::uint64_t total = size();
    if (offset > total || length > total - offset)
        return false;
    // memcpy must not be given a null pointer even for zero bytes, which an empty read could do.
    if (length > 0)
        std::memcpy(destination, (view_ ? view_ : bytes_.constData()) + offset, length);
    return true;
}

} // namespace media
