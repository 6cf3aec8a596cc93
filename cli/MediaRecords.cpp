#include "cli/MediaRecords.h"

#include "library/MediaImporter.h"
#include "platform/NativePath.h"

#include <QFileInfo>

namespace cli {

QList<IKImageItemPtr> recordsFor(const QStringList &paths) {
    QList<IKImageItemPtr> items;
    for (const QString &path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        IKImageItemPtr item =
            NativePath::isRegularFile(absolute)
                ? library::importMediaFile(absolute, library::ImportSource::ChosenFile)
                : nullptr;
        if (!item) {
            item = std::make_shared<IKImageItem>();
            item->setFilePath(absolute);
            item->setFileName(QFileInfo(absolute).fileName());
        }
        items.append(item);
    }
    return items;
}

} // namespace cli
