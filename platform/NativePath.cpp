/*
 * Lets the program keep paths as QString even when a file's name is not UTF-8, and does the file
 * work that depends on it. For such a name fromNative makes a symbolic link with a readable name
 * in a private temporary folder and records which real bytes it stands for; toNative looks those
 * bytes up again before a system call, and shown turns them into text for messages. The table is
 * shared by the whole process under one mutex and its links are removed at exit. The remaining
 * functions open, compare, name and create files, converting their paths through toNative first.
 */
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NativePath {
namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Length of the valid UTF-8 sequence at `p` (at most `left` bytes), 0 when there is none.
int utf8SequenceAt(const unsigned char *p, qsizetype left) {
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int length = 0;
    char32_t value = 0;
    // The lead byte gives the length and the first value bits. For C3 A9 the lead leaves 3, and
    // the loop below makes (3 << 6) | 0x29 = 0xE9, the letter é.
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        value = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes is not valid, and the loop must not read past
    // them.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // The smallest value that needs each length. C0 AF would decode to 0x2F, which fits in one
    // byte, so it is refused as overlong; surrogates and values above 0x10FFFF are refused too.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

bool isValidUtf8(const QByteArray &bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = utf8SequenceAt(p + i, bytes.size() - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// UTF-8 where the bytes are UTF-8, Latin-1 for each byte that is not.
QString readMixed(const QByteArray &bytes) {
    QString text;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = utf8SequenceAt(p + i, bytes.size() - i);
        if (n == 0) {
            // The byte E9 becomes U+00E9, so "lat\xe9" reads as "laté". Different bytes can give
            // the same text, which is why this result cannot be turned back into a file name.
            text += QChar(char16_t(p[i]));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.constData() + i, n);
            i += n;
        }
    }
    return text;
}

// The stand-ins of this process: stand-in path to real bytes, and the outputs named after them.
struct Registry {
    // Guards all the fields below. It is not recursive, so code that holds it calls toNativeLocked
    // and not toNative.
    QMutex mutex;
    QByteArray folder; // private, made on first use, removed at exit
    int count = 0;
    QHash<QString, QByteArray> real;
    QList<QByteArray> made; // links and folders to remove at exit, in creation order
};

Registry &registry() {
    static Registry r;
    return r;
}

// The real bytes of a stand-in or a mapped output, or of a path inside a stand-in folder (a
// storage location whose name is not UTF-8); otherwise the path's UTF-8. `r.mutex` is held.
QByteArray toNativeLocked(const Registry &r, const QString &path) {
    if (r.real.isEmpty())
        return QFile::encodeName(path);
    if (const auto it = r.real.constFind(path); it != r.real.cend())
        return *it;
    // Tries the enclosing folders from the deepest up. If ".../1/laté" stands for "/m/lat\xe9",
    // then ".../1/laté/a/b.mp4" gives "/m/lat\xe9/a/b.mp4": the found folder is replaced and the
    // rest, with its leading slash, is appended.
    for (qsizetype slash = path.lastIndexOf(u'/'); slash > 0;
         slash = path.lastIndexOf(u'/', slash - 1)) {
        const auto it = r.real.constFind(path.left(slash));
        if (it != r.real.cend())
            return *it + QFile::encodeName(path.mid(slash));
    }
    return QFile::encodeName(path);
}

// Goes backwards because each link is recorded after the folder that holds it, and a folder can be
// removed only when empty. Removing a link leaves the file it points to alone.
void removeStandIns() {
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    for (auto it = r.made.crbegin(); it != r.made.crend(); ++it)
        ::remove(it->constData());
    if (!r.folder.isEmpty())
        ::rmdir(r.folder.constData());
}

QByteArray absoluteBytes(const QByteArray &bytes) {
    if (bytes.startsWith('/'))
        return bytes;
    char *cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return bytes;
    QByteArray absolute = QByteArray(cwd) + '/' + bytes;
    std::free(cwd);
    return absolute;
}

// Trailing slashes are dropped first, so "/a/b/" gives "b"; the root gives an empty name.
QByteArray lastComponent(const QByteArray &bytes) {
    QByteArray trimmed = bytes;
    while (trimmed.size() > 1 && trimmed.endsWith('/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf('/');
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

// The stand-in folders of runs that were killed before they could remove theirs: links only, but
// they would gather for good.
void removeStaleStandInFolders(const QByteArray &temporaryFolder) {
    DIR *dir = ::opendir(temporaryFolder.constData());
    if (!dir)
        return;
    static const QByteArray prefix = ".clipharbor-names-";
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        // The process number stands between the prefix and the next dash:
        // ".clipharbor-names-4711-Ab3dEf" gives 4711.
        const qsizetype dash = name.indexOf('-', prefix.size());
        bool ok = false;
        const long pid = name.mid(prefix.size(), dash - prefix.size()).toLong(&ok);
        // Signal 0 sends nothing and only asks whether the process exists. EPERM means that it
        // does but belongs to another user, so its folder is still in use and stays.
        if (!ok || pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM)
            continue;
        const QByteArray folder = temporaryFolder + '/' + name;
        // Each stand-in is folder/N/name: a link in a numbered folder.
        if (DIR *holders = ::opendir(folder.constData())) {
            // Unlinking removes the links and not their targets, and a folder that still holds
            // something else survives, since rmdir takes only empty ones.
            while (const dirent *holder = ::readdir(holders)) {
                const QByteArray h(holder->d_name);
                if (h == "." || h == "..")
                    continue;
                const QByteArray holderPath = folder + '/' + h;
                if (DIR *links = ::opendir(holderPath.constData())) {
                    while (const dirent *link = ::readdir(links)) {
                        const QByteArray l(link->d_name);
                        if (l != "." && l != "..")
                            ::unlink((holderPath + '/' + l).constData());
                    }
                    ::closedir(links);
                }
                ::rmdir(holderPath.constData());
            }
            ::closedir(holders);
        }
        ::rmdir(folder.constData());
    }
    ::closedir(dir);
}

} // namespace

bool isUtf8(const QByteArray &bytes) {
    return isValidUtf8(bytes);
}

// The path is taken fully percent-encoded, hence plain ASCII, so the step through Latin-1 loses
// nothing before the real bytes are decoded. A URL that is not a local file gives an empty string.
QString fromUrl(const QUrl &url) {
    if (!url.isLocalFile())
        return {};
    // QUrl keeps percent-encoded bytes that are not UTF-8 as they are; toLocalFile would turn
    // them into U+FFFD.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!isValidUtf8(bytes))
        return fromNative(bytes);
    return url.toLocalFile();
}

QString fromNative(const QByteArray &bytes) {
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.folder.isEmpty()) {
        // Stale folders are looked for before this process makes its own, and not again once it
        // has one.
        removeStaleStandInFolders(QFile::encodeName(QDir::tempPath()));
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/.clipharbor-names-" +
                             QByteArray::number(::getpid()) + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return readMixed(bytes);
        r.folder = pattern;
        // The registry was constructed before this registration, and exit work runs in reverse
        // order, so the table still exists when removeStandIns uses it.
        std::atexit(removeStandIns);
    }
    const QByteArray real = absoluteBytes(bytes);
    // One folder per stand-in, so that two real files of one shown name do not meet.
    const QByteArray holder = r.folder + '/' + QByteArray::number(++r.count);
    if (::mkdir(holder.constData(), 0700) != 0)
        return readMixed(bytes);
    // Recorded before the link is tried, so the folder is removed at exit even if the link fails.
    r.made.append(holder);
    // The link carries the readable form of the real name, so code that takes a stem or an
    // extension from the path finds the right one.
    const QString name = readMixed(lastComponent(real));
    const QByteArray link = holder + '/' + name.toUtf8();
    if (::symlink(real.constData(), link.constData()) != 0)
        return readMixed(bytes);
    r.made.append(link);
    const QString path = QString::fromUtf8(link);
    r.real.insert(path, real);
    return path;
}

QByteArray toNative(const QString &path) {
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return toNativeLocked(r, path);
}

QString folderOf(const QString &path) {
    const QByteArray real = toNative(QFileInfo(path).absoluteFilePath());
    const qsizetype slash = real.lastIndexOf('/');
    return fromNative(slash <= 0 ? QByteArray("/") : real.left(slash));
}

bool makeFolders(const QString &path) {
    const QByteArray real = toNative(path);
    // Makes each level in turn: "/a/b/c" tries "/a", "/a/b" and "/a/b/c". The search starts at
    // index 1 to skip the root slash, and a level that already exists is no failure.
    for (qsizetype slash = real.indexOf('/', 1);; slash = real.indexOf('/', slash + 1)) {
        const QByteArray prefix = slash < 0 ? real : real.left(slash);
        if (::mkdir(prefix.constData(), 0777) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    // EEXIST is also what an ordinary file of that name gives, so the end result is checked to be
    // a folder.
    struct stat info {};
    return ::stat(real.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Also true for an output mapped by inFolderNamedLike, since both are keys of one table.
bool isStandIn(const QString &path) {
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.real.contains(path);
}

// For messages only: the text may no longer name the file on disk.
QString shown(const QString &path) {
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.real.isEmpty())
        return path;
    return readMixed(toNativeLocked(r, path));
}

QString inFolderNamedLike(const QString &folder, const QString &name, const QString &source) {
    const QString output = QDir(folder).filePath(name);
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Only a source that is itself in the table has bytes worth keeping; for others the plain path
    // is enough.
    const auto it = r.real.constFind(source);
    if (it == r.real.cend())
        return output;
    // The part of an output's name that comes from the source's name keeps the source's bytes,
    // the rest is UTF-8: the name itself ("lat\xe9.mp3"), its stem with another extension
    // ("caf\xe9.mov" from "caf\xe9.mp4"), or a name built around it ("caf\xe9 1.mp4"). The
    // source's name is first made one safe component the way SafeName makes the shown name one,
    // so that "v\xe9\nx.mp4" gives "v\xe9_x.mp4".
    QByteArray sourceName = lastComponent(*it);
    for (char &c : sourceName)
        if (c == '/' || c == '\\' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7f)
            c = '_';
    // A dot at the very start is no extension, so a name such as ".caf\xe9" is kept whole.
    const qsizetype dot = sourceName.lastIndexOf('.');
    QByteArray outputName;
    // The whole name is tried before the stem, so that the longest match wins. With the source
    // "caf\xe9.mp4" and the name "clip-café.mov", "café.mp4" is not found but "café" is at 5,
    // giving "clip-" + "caf\xe9" + ".mov".
    for (const QByteArray &part : {sourceName, dot > 0 ? sourceName.left(dot) : sourceName}) {
        const QString shownPart = readMixed(part);
        const qsizetype at = name.indexOf(shownPart);
        if (shownPart.isEmpty() || at < 0)
            continue;
        outputName = name.left(at).toUtf8() + part + name.mid(at + shownPart.size()).toUtf8();
        break;
    }
    if (outputName.isEmpty())
        return output;
    // The output keeps the source's own name bytes.
    r.real.insert(output, toNativeLocked(r, QDir(folder).absolutePath()) + '/' + outputName);
    // The caller gets the readable path, and toNative finds the source's bytes only under this
    // exact spelling, so it must be passed on unchanged.
    return output;
}

// Follows links. The result is empty for an ordinary file, a folder and a path that cannot be
// examined alike, so empty does not mean that the file can be read.
QString specialFileKind(const QString &path) {
    struct stat info {};
    if (::stat(toNative(path).constData(), &info) != 0)
        return {};
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("a device");
    return {};
}

bool isRegularFile(const QString &path) {
    struct stat info {};
    return ::stat(toNative(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Returns a descriptor that the caller must close, in blocking mode again, or -1 with the error
// set. The type is checked before opening because opening a FIFO can wait for a writer and opening
// a device can have effects of its own.
int openRegularForReading(const QString &path, QString *error) {
    const QByteArray bytes = toNative(path);
    struct stat info {};
    if (::stat(bytes.constData(), &info) != 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(shown(path), systemError(errno));
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        // An empty kind leaves a folder as the likely case, since ordinary files were ruled out
        // above.
        const QString kind = specialFileKind(path);
        *error = QStringLiteral("%1 is %2, not an ordinary file")
                     .arg(shown(path), kind.isEmpty() ? QStringLiteral("a folder") : kind);
        return -1;
    }
    // O_NONBLOCK: should the file have been swapped for a FIFO since the check, the open returns
    // at once instead of waiting for a writer.
    const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(shown(path), systemError(errno));
        return -1;
    }
    // Asks the descriptor and not the path, so the answer is about the file that was really
    // opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("%1 is not an ordinary file").arg(shown(path));
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *error) {
    const int fd = openRegularForReading(path, error);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    // Refuses a file that is already too large before any memory is reserved for it.
    if (::fstat(fd, &info) == 0 && info.st_size > maxBytes) {
        ::close(fd);
        *error = QStringLiteral("%1 is larger than %2 MiB").arg(shown(path)).arg(maxBytes >> 20);
        return std::nullopt;
    }
    QByteArray bytes;
    // Read one byte past the limit, so that a file that grows while it is read is caught too.
    bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxBytes) + 1));
    qint64 got = 0;
    for (;;) {
        // The reported size is only a first guess. A file that reports 0 starts with a buffer of 1
        // byte, which grows to 1 * 2 + 4096 = 4098 once full, and never beyond one byte over the
        // limit.
        if (got == bytes.size()) {
            if (got > maxBytes)
                break;
            bytes.resize(qsizetype(std::min<qint64>(got * 2 + 4096, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = QStringLiteral("cannot read %1: %2").arg(shown(path), systemError(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes) {
        *error = QStringLiteral("%1 is larger than %2 MiB").arg(shown(path)).arg(maxBytes >> 20);
        return std::nullopt;
    }
    // Cuts off the spare byte, and more if the file shrank while it was read.
    bytes.resize(qsizetype(got));
    return bytes;
}

bool samePlace(const QString &source, const QString &output) {
    const QByteArray sourceBytes = toNative(source);
    const QByteArray outputBytes = toNative(output);
    struct stat s {
    }, o{};
    if (::stat(sourceBytes.constData(), &s) != 0)
        return false;
    // Device and inode together identify a file, so an output that is a hard link or a symbolic
    // link to the source is recognised under another name.
    if (::stat(outputBytes.constData(), &o) == 0)
        return s.st_dev == o.st_dev && s.st_ino == o.st_ino;
    // The output does not exist yet: the same folder and the same name as the source's real
    // path (the source may be reached through links).
    char *real = ::realpath(sourceBytes.constData(), nullptr);
    if (!real)
        return false;
    const QByteArray realSource(real);
    std::free(real);
    const QByteArray outputAbsolute = absoluteBytes(outputBytes);
    const qsizetype slash = outputAbsolute.lastIndexOf('/');
    const QByteArray outputFolder = slash <= 0 ? QByteArray("/") : outputAbsolute.left(slash);
    const QByteArray outputName = outputAbsolute.mid(slash + 1);
    struct stat folder {
    }, sourceFolder{};
    const qsizetype sourceSlash = realSource.lastIndexOf('/');
    const QByteArray realSourceFolder =
        sourceSlash <= 0 ? QByteArray("/") : realSource.left(sourceSlash);
    // Folders are compared by identity too, so two routes to one folder count as the same.
    if (::stat(outputFolder.constData(), &folder) != 0 ||
        ::stat(realSourceFolder.constData(), &sourceFolder) != 0)
        return false;
    return folder.st_dev == sourceFolder.st_dev && folder.st_ino == sourceFolder.st_ino &&
           outputName == realSource.mid(sourceSlash + 1);
}

} // namespace NativePath

namespace NativePath {

// Files the path under two keys: the file's own identity with an empty name, and its folder's
// identity with its real name. A file that does not exist is not added.
void PlaceSet::add(const QString &path) {
    const QByteArray bytes = toNative(path);
    struct stat info {};
    if (::stat(bytes.constData(), &info) != 0)
        return;
    files_.insert({quint64(info.st_dev), quint64(info.st_ino), {}}, path);
    // The folder and the name the file has there (links resolved), for outputs not yet written.
    char *real = ::realpath(bytes.constData(), nullptr);
    if (!real)
        return;
    const QByteArray realPath(real);
    std::free(real);
    const qsizetype slash = realPath.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray("/") : realPath.left(slash);
    struct stat folderInfo {};
    if (::stat(folder.constData(), &folderInfo) == 0)
        files_.insert(
            {quint64(folderInfo.st_dev), quint64(folderInfo.st_ino), realPath.mid(slash + 1)},
            path);
}

// An output that exists is looked up by its identity alone, so links to a known file are found.
// One that does not is looked up by folder and name, which still matches a known file that has
// since been removed. Empty means no match.
QString PlaceSet::find(const QString &output) const {
    if (files_.isEmpty())
        return {};
    const QByteArray bytes = toNative(output);
    struct stat info {};
    if (::stat(bytes.constData(), &info) == 0)
        return files_.value({quint64(info.st_dev), quint64(info.st_ino), {}});
    const QByteArray absolute = absoluteBytes(bytes);
    const qsizetype slash = absolute.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray("/") : absolute.left(slash);
    struct stat folderInfo {};
    if (::stat(folder.constData(), &folderInfo) != 0)
        return {};
    return files_.value(
        {quint64(folderInfo.st_dev), quint64(folderInfo.st_ino), absolute.mid(slash + 1)});
}

// Looks at the link itself, so a dangling link counts as occupied; following it would report a
// free name.
bool occupied(const QString &path) {
    struct stat info {};
    return ::lstat(toNative(path).constData(), &info) == 0;
}

// A name is used when it is on disk or when the optional callback claims it, for instance for an
// output not yet written. The name is only checked, not reserved.
QString freeName(const QString &path, const std::function<bool(const QString &)> &taken) {
    const auto used = [&taken](const QString &candidate) {
        return occupied(candidate) || (taken && taken(candidate));
    };
    if (!used(path))
        return path;
    const QFileInfo info(path);
    const QString folder = info.path();
    const QString stem = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // Numbering starts at 2: "a.b.mp4" becomes "a.b 2.mp4", then "a.b 3.mp4". When every number up
    // to 99999 is used, the given path comes back as it is.
    for (int n = 2; n < 100000; ++n) {
        const QString candidate = QStringLiteral("%1/%2 %3%4").arg(folder, stem).arg(n).arg(suffix);
        if (!used(candidate))
            return candidate;
    }
    return path;
}

// Links are allowed on the way to the root but not below it. From the root down, each folder is
// opened relative to the one before, so replacing a parent by a link midway cannot lead the work
// elsewhere. The error pointer may be null.
bool makeFolderBelow(const QString &root, const QString &folder, QString *error) {
    const QString top = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The closing slash keeps "/store2" from passing as inside "/store". Both paths were cleaned
    // first, so "/store/../etc" is compared as "/etc" and refused.
    const QString prefix = top.endsWith(u'/') ? top : top + u'/';
    if (target != top && !target.startsWith(prefix)) {
        if (error)
            *error = QStringLiteral("%1 is not inside the storage location %2")
                         .arg(shown(target), shown(top));
        return false;
    }
    if (!QDir().mkpath(top)) {
        if (error)
            *error = QStringLiteral("cannot make the storage location %1").arg(shown(top));
        return false;
    }
    int at = ::open(toNative(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
        if (error)
            *error = QStringLiteral("cannot open the storage location %1: %2")
                         .arg(shown(top), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    QString reached = top;
    // With the root "/store" and the target "/store/2024/05" the parts are "2024" and "05"; the
    // root itself gives none.
    const QStringList parts =
        target == top ? QStringList() : target.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        reached = QDir(reached).filePath(part);
        const QByteArray name = toNative(part);
        int next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            // Another process may make the folder between the open and this call, so EEXIST goes
            // on to the second open, which again accepts only a real folder.
            if (::mkdirat(at, name.constData(), 0777) != 0 && errno != EEXIST) {
                if (error)
                    *error = QStringLiteral("cannot make the folder %1: %2")
                                 .arg(shown(reached), QString::fromLocal8Bit(std::strerror(errno)));
                ::close(at);
                return false;
            }
            next = ::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            // Saved at once, because the call below can overwrite errno.
            const int code = errno;
            struct stat info {};
            // On Linux a link opened with both O_DIRECTORY and O_NOFOLLOW can fail with ENOTDIR,
            // the same code as for an ordinary file, so the entry is examined to choose the right
            // message.
            const bool link = ::fstatat(at, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISLNK(info.st_mode);
            if (error)
                *error =
                    link || code == ELOOP
                        ? QStringLiteral("%1 is a link; ClipHarbor writes only into folders "
                                         "of the storage location, never through a link")
                              .arg(shown(reached))
                    : code == ENOTDIR
                        ? QStringLiteral("%1 is in the way: it is not a folder").arg(shown(reached))
                        : QStringLiteral("cannot open the folder %1: %2")
                              .arg(shown(reached), QString::fromLocal8Bit(std::strerror(code)));
            ::close(at);
            return false;
        }
        ::close(at);
        // The child takes over as the current folder after its parent is closed, so the depth of
        // the path does not add open descriptors.
        at = next;
    }
    ::close(at);
    return true;
}

} // namespace NativePath
