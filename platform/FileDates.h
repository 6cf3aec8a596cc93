#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Creation and modification dates of files.
//
// Linux records a birth time on most file systems (ext4, XFS, Btrfs) and statx() reads it, but no
// call can set it. So a creation date that ClipHarbor sets is kept in the user extended attribute
// "user.clipharbor.creationdate" (seconds since the epoch, with nanoseconds), which reading
// prefers; without such an attribute the birth time is read, and where the file system has none
// either, there is no creation date. The modification time is set with utimensat().
namespace FileDates {

inline constexpr const char *CreationAttribute = "user.clipharbor.creationdate";

std::optional<QDateTime> creationDate(const QString &path);
std::optional<QDateTime> modificationDate(const QString &path);

// Each returns false when the date could not be set (no such file, no extended attributes on
// this file system, no permission).
bool setCreationDate(const QString &path, const QDateTime &date);
bool setModificationDate(const QString &path, const QDateTime &date);

// Copies both dates of `source` to `target` (the metadata writers' rule for their copies).
bool copyDates(const QString &source, const QString &target);

} // namespace FileDates
