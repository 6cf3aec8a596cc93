#pragma once

#include "platform/camera/CameraSession.h"

#include <QString>

// Downloads from a camera into a local folder. The file is written under a temporary name in the
// folder and takes its own name only when it is complete; a name already taken there (an earlier
// download, a same-named photo from another camera folder, a file of the user's) is never
// replaced: the download gets the first free "IMG_0001 2.JPG" beside it.
namespace camera {

struct DownloadResult {
    bool ok = false;
    QString path; // the downloaded file, when ok
    QString error;
};

// Downloads `item` into `folder`, named after the item (kept to one path component).
DownloadResult downloadToFolder(CameraSession &session, const ItemInfo &item,
                                const QString &folder);

} // namespace camera
