#pragma once

#include "core/IKImageItem.h"
#include "platform/NativePath.h"

#include <QList>
#include <QString>

// Where the video jobs write, and the rules that go with the names: results take the source's
// name (or its stem with a new extension) in the storage location, the output extension chooses
// the export's file type, and after a folder import Compress and Convert rebuild the imported
// folder tree under the storage location.
namespace processing {

// The folder-import mirror: set when the media list was filled by importing a folder, with the
// path of that folder's parent.
struct FolderImport {
    bool active = false;
    QString importParent;
};

// Compress: storage/fileName, or the mirrored path (FolderMirror) after a folder import.
QString compressOutputPath(const IKImageItem &item, const QString &storage,
                           const FolderImport &mirror);
// Convert: storage/stem.newExtension, in the mirrored folder after a folder import.
QString convertOutputPath(const IKImageItem &item, const QString &storage,
                          const FolderImport &mirror, const QString &newExtension);
// Extract audio: storage/stem.m4a, always in the storage location itself.
QString extractOutputPath(const IKImageItem &item, const QString &storage);

// The file-type rule: the ISO video type the output's extension names in the file-type table
// (platform/media/FileTypes.h), any letter case: "mp4", "3gp" or "MPEG" give AVFileTypeMPEG4,
// "m4v" AVFileTypeAppleM4V, "mov" or "qt" AVFileTypeQuickTimeMovie; any other extension leaves
// the type unset (empty), and the export chooses by the name.
QString outputFileTypeForPath(const QString &path);

// True when writing `outputPath` would remove or overwrite `sourcePath` (same file, also through
// another spelling of the path or a link).
bool isSameFile(const QString &sourcePath, const QString &outputPath);

// Why `output` may not be written for `item`, empty when it may: it would replace the item's
// source or another file of `list`, or a file that ClipHarbor did not write is in its place.
QString whyOutputIsRefused(const IKImageItem &item, const QString &output,
                           const NativePath::PlaceSet &list);

} // namespace processing
