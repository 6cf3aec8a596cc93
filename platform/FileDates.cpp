#include "platform/FileDates.h"

#include "platform/NativePath.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>

namespace FileDates {
namespace {

QDateTime fromTimespec(std::int64_t seconds, std::uint32_t nanoseconds) {
    // QDateTime counts milliseconds, so the finer part is cut off: 1999999 ns gives 1 ms.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + nanoseconds / 1000000);
}

std::optional<QDateTime> creationFromAttribute(const QByteArray &file) {
    char buffer[64] = {};
    // One byte is held back so that the zero-filled buffer stays terminated for sscanf. A longer
    // value makes getxattr fail, which reads as no stored date.
    const ssize_t length =
        ::getxattr(file.constData(), CreationAttribute, buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::nullopt;
    long long seconds = 0;
    unsigned nanoseconds = 0;
    // Seconds without a fraction are accepted: sscanf then returns 1 and the nanoseconds stay 0.
    if (std::sscanf(buffer, "%lld.%u", &seconds, &nanoseconds) < 1 || nanoseconds >= 1000000000u)
        return std::nullopt;
    return fromTimespec(seconds, nanoseconds);
}

} // namespace

std::optional<QDateTime> creationDate(const QString &path) {
    const QByteArray file = NativePath::toNative(path);
    if (auto stored = creationFromAttribute(file))
        return stored;
    struct statx info {};
    if (::statx(AT_FDCWD, file.constData(), 0, STATX_BTIME, &info) != 0)
        return std::nullopt;
    // statx() can succeed without a birth time; only the returned mask tells whether stx_btime was
    // filled.
    if (!(info.stx_mask & STATX_BTIME))
        return std::nullopt;
    return fromTimespec(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
}

std::optional<QDateTime> modificationDate(const QString &path) {
    struct statx info {};
    if (::statx(AT_FDCWD, NativePath::toNative(path).constData(), 0, STATX_MTIME, &info) != 0)
        return std::nullopt;
    return fromTimespec(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
}

bool setCreationDate(const QString &path, const QDateTime &date) {
    if (!date.isValid())
        return false;
    const qint64 ms = date.toMSecsSinceEpoch();
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    // Division truncates towards zero, so dates before 1970 leave a negative remainder: -1500 ms
    // splits into -1 and -500, corrected here to -2 s and 500 ms.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    // The fraction is padded to nine digits to keep its place value: 5 ms is written as
    // "005000000".
    const QByteArray text = QByteArray::number(seconds) + '.' +
                            QByteArray::number(rest * 1000000).rightJustified(9, '0');
    return ::setxattr(NativePath::toNative(path).constData(), CreationAttribute, text.constData(),
                      static_cast<size_t>(text.size()), 0) == 0;
}

bool setModificationDate(const QString &path, const QDateTime &date) {
    if (!date.isValid())
        return false;
    const qint64 ms = date.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // access time stays
    // Rounds down for negative times: -1500 ms gives -2499 / 1000 = -2 s, and the next statement
    // then yields 500000000 ns.
    times[1].tv_sec = static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    times[1].tv_nsec =
        static_cast<long>((ms - static_cast<qint64>(times[1].tv_sec) * 1000) * 1000000);
    return ::utimensat(AT_FDCWD, NativePath::toNative(path).constData(), times, 0) == 0;
}

// A date that the source lacks is skipped and does not count as a failure. Each setter is called
// before `ok` is tested, so a failed creation date does not keep the modification date from being
// copied.
bool copyDates(const QString &source, const QString &target) {
    bool ok = true;
    if (const auto created = creationDate(source))
        ok = setCreationDate(target, *created) && ok;
    if (const auto modified = modificationDate(source))
        ok = setModificationDate(target, *modified) && ok;
    return ok;
}

} // namespace FileDates
