#pragma once

#include <QString>

// After a folder import, results rebuild the imported folder's tree under the storage location.
// The metadata writers and the video jobs both place their outputs by this one rule.
namespace FolderMirror {

// The source's path below `importParent` (the parent of the imported folder), appended to
// `storage` one component at a time, each through SafeName: /A/Trips/Day/x.mov with parent /A
// gives storage/Trips/Day/x.mov, with parent "/" storage/A/Trips/Day/x.mov. Empty when there is
// no parent, or the source does not lie below it as a path ("/A" holds "/A/y.mov" but not
// "/AB/y.mov"), as for an item listed by an earlier import: the caller then writes into the
// storage location itself.
QString mirroredPath(const QString &sourcePath, const QString &storage,
                     const QString &importParent);

} // namespace FolderMirror
