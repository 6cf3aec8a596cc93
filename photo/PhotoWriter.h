#pragma once

#include <QString>
#include <QVariantMap>

// Writes edited properties into a copy of a photo: the copy is staged under a temporary name in
// the output's folder, written (metadata only, the picture data stays the source's), read back
// and checked entry by entry, and only then renamed to `output`. The source is never touched.
namespace photo {

struct PhotoWriteResult {
    bool ok = false;
    QString error;
};

// `edit` has the shape of image::writeProperties' edit.
PhotoWriteResult writeEditedPhoto(const QString &source, const QString &output,
                                  const QVariantMap &edit);

} // namespace photo
