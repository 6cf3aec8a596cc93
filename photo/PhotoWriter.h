#pragma once

#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>

// Writes edited properties into a copy of a photo: the copy is staged under a temporary name in
// the output's folder, written (metadata only, the picture data stays the source's), read back
// and checked entry by entry, and only then renamed to `output`. The source is never touched.
namespace photo {

struct PhotoWriteResult {
    bool ok = false;
    QString error;
};

// Writes into the staged copy at `copy` (metadata only); false with `error` set on failure.
using WriteCopy = std::function<bool(const QString &copy, QString *error)>;
// The source's properties against the written copy's; the first fault as the user reads it,
// or "".
using CheckCopy = std::function<QString(const QVariantMap &original, const QVariantMap &written)>;

// The staged write every photo copy goes through: the source's type must be writable, the copy
// is staged beside `output`, written by `write`, read back and checked by `check`, and only then
// takes its name. An output that is the source itself fails with `sameFileError` unless the
// source is an output of ClipHarbor's (a camera download in the storage location), which the
// verified copy then replaces. A failure leaves no file and the source as it was.
PhotoWriteResult writeCheckedCopy(const QString &source, const QString &output,
                                  const QString &sameFileError, const WriteCopy &write,
                                  const CheckCopy &check);

// Where a photo tool's copy goes: `wanted`, or with `keepEarlierResults` ("Replace earlier
// results" off) the first free "IMG_1019 2.JPG" ... beside it when a file or an earlier copy of
// the same run (`taken`) has that name, so that no tool's result replaces another's.
// A photo that is its own target (`source` is `wanted`: a download in the storage location) keeps
// its name: its edit replaces it.
QString photoOutput(const QString &wanted, bool keepEarlierResults, const QSet<QString> &taken = {},
                    const QString &source = {});

// Where a camera-mode edit starts: the copy an earlier command downloaded into the storage
// location (`output`, marked as ClipHarbor's) when there is one, so that a GPS edit and then a
// date edit of the same camera photo give one copy with both; the camera's file (`cameraCopy`,
// downloaded privately for this command) when not.
QString cameraEditSource(const QString &cameraCopy, const QString &output);

// `edit` has the shape of image::writeProperties' edit.
PhotoWriteResult writeEditedPhoto(const QString &source, const QString &output,
                                  const QVariantMap &edit);

} // namespace photo
