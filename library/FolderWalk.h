#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace library {

// The paths of a folder's entries in the order the file system keeps them ("." and ".." left
// out); names that are not UTF-8 get a stand-in path (platform/NativePath).
QStringList folderEntryPaths(const QString &folder);

// Walks `folder` depth first, to any depth: each entry in the order the file system lists it, a
// subfolder walked whole before the next entry. `visit` gets every entry that is not a folder.
// A folder reached again through a link (a cycle, or two links to one folder) is not entered
// twice, and an explicit stack keeps deep trees off the thread's stack. `visit` returns false to
// end the walk.
void walkFilesDepthFirst(const QString &folder, const std::function<bool(const QString &)> &visit);

} // namespace library
