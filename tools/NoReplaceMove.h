#pragma once

#include <QString>

// Moving a file to a new name without ever replacing a file that is already there.
//
// Within one file system the move is renameat2(RENAME_NOREPLACE), else a hard link to the new
// name and the removal of the old one; both fail when the name is taken, so there is no moment
// between a test and the move in which another file could be overwritten. Across file systems
// the file is copied to a temporary in the target folder (data, permissions, extended
// attributes, creation and modification dates), linked to its name when complete, and the
// source is removed last.
namespace tools {

enum class MoveStatus {
    Moved,
    TargetExists, // nothing was changed
    Failed,       // nothing was changed; `error` says why
};

struct MoveResult {
    MoveStatus status = MoveStatus::Failed;
    QString error;
    bool copied = false; // the file was copied to another file system
};

MoveResult moveWithoutReplacing(const QString &from, const QString &to);

// The longest file name, in bytes, that the file system of `folder` takes (255 when it cannot
// tell).
qsizetype longestNameIn(const QString &folder);

} // namespace tools
