#pragma once

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

// File names as the file system has them: bytes. Qt turns names that are not valid UTF-8 (old
// Latin-1 collections) into U+FFFD, after which no call finds the file again. Such a path gets a
// stand-in here: a link in the process's private folder, named by reading the bytes that are not
// UTF-8 as Latin-1 ("café.mp3"), that leads to the real file. Every reader opens the stand-in like
// any other path; the outputs named after it are mapped back to the source's own bytes when they
// are renamed into place.
namespace NativePath {

// The path for `bytes`: the bytes decoded when they are valid UTF-8, else a stand-in.
QString fromNative(const QByteArray &bytes);
// The bytes for the file system: a stand-in's or a mapped output's real bytes (also for a path
// inside a stand-in folder), otherwise the path's UTF-8.
QByteArray toNative(const QString &path);
// The path to show a user: a stand-in's real path (or that of a path inside a stand-in folder)
// with the bytes that are not UTF-8 read as Latin-1; any other path as it is.
QString shown(const QString &path);
// The path of a local file's URL (a drop, a file manager's list) by its percent-encoded bytes, so
// that a name that is not UTF-8 gets a stand-in as fromNative gives it; empty for a URL that is
// not a local file.
QString fromUrl(const QUrl &url);
// True when `bytes` are valid UTF-8.
bool isUtf8(const QByteArray &bytes);
// The folder a file is in on the file system: a stand-in's real folder (itself a stand-in when
// its name is not UTF-8), otherwise the path's own folder.
QString folderOf(const QString &path);
// Makes the folder `path` (a stand-in's real one) and those above it; true when it is there.
bool makeFolders(const QString &path);
// True when `path` is a stand-in for a name that is not UTF-8.
bool isStandIn(const QString &path);

// `folder`/`name`, where `name` may be built from `source`'s file name: when `source` is a
// stand-in, the part of `name` that is its shown name or stem (made one safe component) is
// mapped back to the source's own bytes in `folder`; the rest of the name is UTF-8. One rule for
// every output named after a file whose name is not UTF-8: copies, conversions, renames.
QString inFolderNamedLike(const QString &folder, const QString &name, const QString &source);

// True when anything is at `path` (a file, a folder, a dangling link).
bool occupied(const QString &path);
// `path` when nothing is there and `taken` does not claim it, else the first free "stem 2.ext",
// "stem 3.ext" ... beside it, so that an earlier result is never destroyed.
QString freeName(const QString &path, const std::function<bool(const QString &)> &taken = {});

// Makes `folder`, which lies at or below `root` (the storage location), one component at a time
// below `root`, never following a link there: a component that is a link (to a folder inside or
// outside the storage location) or no folder is refused, so that no write lands outside the
// storage location through a link. `root` itself is made when missing and may be a link. False
// with `error` saying which component is in the way.
bool makeFolderBelow(const QString &root, const QString &folder, QString *error);

// Opens an ordinary file for reading without ever blocking: FIFOs, sockets and devices are
// refused before anything is opened, and the open itself does not wait (a file that turns into
// a FIFO between the check and the open is refused too). The descriptor, or -1 with `error`.
int openRegularForReading(const QString &path, QString *error);
// The whole of an ordinary file of at most `maxBytes` bytes; none with `error` otherwise.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, QString *error);
// True for an ordinary file (links followed); never opens it.
bool isRegularFile(const QString &path);
// What kind of special file `path` is ("a FIFO", "a socket", "a device"); empty for an ordinary
// file, a folder or a path that does not exist.
QString specialFileKind(const QString &path);

// True when writing `output` would replace or remove the file at `source`: the same name in the
// same folder (links and other spellings resolved), or the same file through a hard link.
bool samePlace(const QString &source, const QString &output);

// The files of a list, for asking quickly whether an output would replace one of them (the same
// test as samePlace, one look-up per output however long the list).
class PlaceSet {
public:
    void add(const QString &path);
    // The listed file `output` would replace, empty when none.
    QString find(const QString &output) const;
    bool isEmpty() const { return files_.isEmpty(); }

private:
    struct Key {
        quint64 device = 0, inode = 0;
        QByteArray name; // empty for a file itself; the name within a folder otherwise
        bool operator==(const Key &o) const {
            return device == o.device && inode == o.inode && name == o.name;
        }
    };
    friend size_t qHash(const Key &key, size_t seed) {
        return qHashMulti(seed, key.device, key.inode, key.name);
    }
    QHash<Key, QString> files_;
};

} // namespace NativePath
