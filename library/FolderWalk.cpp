#include "library/FolderWalk.h"

#include "platform/NativePath.h"

#include <QFileInfo>
#include <QList>
#include <QSet>

#include <dirent.h>

#include <memory>

namespace library {
namespace {

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

QStringList folderEntryPaths(const QString &folder) {
    QStringList paths;
    const QByteArray folderBytes = NativePath::toNative(folder);
    const std::unique_ptr<DIR, DirCloser> dir(opendir(folderBytes.constData()));
    if (!dir)
        return paths;
    while (const dirent *entry = readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        // Through a stand-in folder a UTF-8 name is reached as it is; any other path whose
        // bytes are not all UTF-8 gets a stand-in of its own.
        if (NativePath::isStandIn(folder) && NativePath::isUtf8(name))
            paths.append(folder + u'/' + QString::fromUtf8(name));
        else
            paths.append(NativePath::fromNative(folderBytes + '/' + name));
    }
    return paths;
}

void walkFilesDepthFirst(const QString &folder, const std::function<bool(const QString &)> &visit) {
    // An explicit stack of pending entries, so that deep trees cannot exhaust the thread's stack.
    struct Pending {
        QStringList paths;
        qsizetype next = 0;
    };
    QSet<QString> entered;
    entered.insert(QFileInfo(folder).canonicalFilePath());
    QList<Pending> stack{{folderEntryPaths(folder), 0}};
    while (!stack.isEmpty()) {
        Pending &top = stack.last();
        if (top.next >= top.paths.size()) {
            stack.removeLast();
            continue;
        }
        const QString path = top.paths[top.next++];
        const QFileInfo info(path);
        if (info.isDir()) {
            const QString canonical = info.canonicalFilePath();
            if (!canonical.isEmpty() && !entered.contains(canonical)) {
                entered.insert(canonical);
                stack.append({folderEntryPaths(path), 0});
            }
            continue;
        }
        if (!visit(path))
            return;
    }
}

} // namespace library
