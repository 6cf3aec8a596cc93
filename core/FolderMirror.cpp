#include "core/FolderMirror.h"

#include "platform/SafeName.h"

#include <QDir>
#include <QStringList>

namespace FolderMirror {

QString mirroredPath(const QString &sourcePath, const QString &storage,
                     const QString &importParent) {
    if (importParent.isEmpty() || sourcePath.isEmpty() || storage.isEmpty())
        return {};
    const QString parent = QDir::cleanPath(importParent);
    const QString source = QDir::cleanPath(sourcePath);
    if (parent == u".")
        return {};
    // The parent with one trailing separator, so that only whole components match: the root
    // is "/" already, any other folder gets its "/" here.
    const QString prefix = parent.endsWith(u'/') ? parent : parent + u'/';
    if (!source.startsWith(prefix) || source.size() == prefix.size())
        return {};
    const QStringList parts = source.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    QString mirrored = QDir::cleanPath(storage);
    if (mirrored.endsWith(u'/'))
        mirrored.chop(1); // the root as storage: "/" + "/Trips" would read "//Trips"
    for (const QString &part : parts)
        mirrored = SafeName::inFolder(mirrored, part);
    return mirrored;
}

} // namespace FolderMirror
