#include "platform/media/StagedOutput.h"

#include "platform/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {
namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

// A new empty file in `folder` that no other export uses, named as every staged file of ours is
// (".clipharbor-<pid>-<random><suffix>"), so that a later run sweeps it if this one is killed;
// empty on failure.
QString makeTemporaryFile(const QString &folder, const QString &name, QString *error) {
    StagedFiles::sweepStaleFiles(folder);
    const QString suffix = QFileInfo(name).suffix().isEmpty()
                               ? QStringLiteral(".part")
                               : QStringLiteral(".") + QFileInfo(name).suffix();
    // The system generator: the seeded global one first fills its whole state from the
    // processor (RDSEED), a third of a millisecond of a one-file save.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder).filePath(
            QStringLiteral(".clipharbor-%1-%2%3")
                .arg(::getpid())
                .arg(QRandomGenerator::system()->generate64(), 16, 16, QChar(u'0'))
                .arg(suffix));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        // The finished file is an ordinary new file, not a private temporary one.
        ::fchmod(fd, 0666 & ~StagedFiles::processUmask());
        ::close(fd);
        return path;
    }
    *error = QStringLiteral("cannot create a temporary file in %1: %2").arg(folder, systemError());
    return {};
}

// Moves the finished file into place unless something appeared at the output path meanwhile.
bool moveIntoPlace(const QString &from, const QString &to, QString *error) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the no-replace rename: a hard link fails just the same on an
        // existing name.
        if (::link(a.constData(), b.constData()) == 0) {
            ::unlink(a.constData());
            return true;
        }
        // Nor hard links (some network and FAT-family mounts): check, then rename.
        if ((errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) && !QFileInfo::exists(to) &&
            ::rename(a.constData(), b.constData()) == 0)
            return true;
        if (QFileInfo::exists(to))
            errno = EEXIST;
    }
    *error = errno == EEXIST
                 ? QStringLiteral("a file exists at the output path %1").arg(to)
                 : QStringLiteral("cannot move the output to %1: %2").arg(to, systemError());
    return false;
}

} // namespace media
