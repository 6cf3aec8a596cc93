#pragma once

#include "core/IKImageItem.h"

#include <QStringList>

#include <functional>

// Import: files and folders into media item records. A worker thread walks the paths in order
// and has the files read on a bounded pool of reader threads; the records are handed over in
// batches, in the order of the walk. The worker never touches the media list; it hands every
// record and every change of the folder-import mirror to the list's owner through an
// ImportTarget.
namespace library {

struct ImportTarget {
    // New records, in import order; a batch holds what was read since the last one (a few
    // hundred records at most, or what a tenth of a second gave).
    std::function<void(QList<IKImageItemPtr>)> append;
    // The folder-import mirror: true and the folder's parent after a folder, false after a file.
    std::function<void(bool folder, const QString &parentPath)> setFolderImport;
    // After each batch: the table should show the list as it now is.
    std::function<void()> loadImported;
    // A picture found by a folder scan, for the photo browser (may be empty), in walk order.
    std::function<void(const QString &path)> foundPhoto;
    // A file left out: not media, or no ordinary file (may be empty).
    std::function<void(const QString &path)> skipped;
    // True when the import should stop: no file after the current one is read (may be empty).
    std::function<bool()> cancelled;
};

// Imports the paths in order: a folder through the folder scan, a file by its kind; other files
// are skipped. Stops between two files once the target's `cancelled` says so.
void importMediaPaths(const QStringList &paths, const ImportTarget &target);

// Imports the contents of `folder` depth first, to any depth, in the order the file system
// lists them (hidden entries included).
void importFolderContents(const QString &folder, const ImportTarget &target);

// The audio and video files of `folder` and its subfolders, depth first in the order the file
// system lists them, as a folder import finds them (pictures and other files left out).
QStringList mediaFilesIn(const QString &folder);

// The paths with each folder among them replaced by its audio and video files (mediaFilesIn); a
// folder that holds none stays, for its command to refuse.
QStringList withFoldersExpanded(const QStringList &paths);

// The record of one file by its container's reader (the container registry's row for its
// extension), or none when it is neither audio nor video.
enum class ImportSource { ChosenFile, FolderScan };
IKImageItemPtr importMediaFile(const QString &path, ImportSource source);

} // namespace library
