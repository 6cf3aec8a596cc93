#include "platform/camera/CameraDownload.h"

#include "platform/FileDates.h"
#include "platform/NativePath.h"
#include "platform/SafeName.h"
#include "platform/StagedFile.h"

#include <QDir>
#include <QFileInfo>

namespace camera {

DownloadResult downloadToFolder(CameraSession &session, const ItemInfo &item,
                                const QString &folder) {
    DownloadResult result;
    if (!QDir().mkpath(folder)) {
        result.error = QStringLiteral("cannot make the folder %1").arg(folder);
        return result;
    }
    // The camera's name is the device's word: one component, never "../" or a path.
    const QString target = SafeName::inFolder(folder, item.name);
    const QString suffix = QFileInfo(target).suffix();
    StagedFile staged;
    if (!staged.create(folder, suffix.isEmpty() ? QString() : u'.' + suffix, &result.error))
        return result;
    if (!session.download(item, staged.descriptor(), &result.error))
        return result;
    // Another download may take the free name between the look and the rename; the rename never
    // replaces, so look again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString name = NativePath::freeName(target);
        QString error;
        if (staged.commit(name, StagedFile::Existing::Keep, &error)) {
            if (item.modified.isValid())
                FileDates::setModificationDate(name, item.modified);
            result.ok = true;
            result.path = name;
            return result;
        }
        result.error = error;
        if (!NativePath::occupied(name))
            break;
    }
    return result;
}

} // namespace camera
