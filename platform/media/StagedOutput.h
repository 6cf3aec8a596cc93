#pragma once

#include <QString>

// Outputs are written under a temporary name in their folder and renamed into place only when
// they are complete, so a failure never leaves a partial file under the final name.
namespace media {

// A new empty file ".name.XXXXXX.part" in `folder` that no other writer uses; empty and `error`
// set on failure.
QString makeTemporaryFile(const QString &folder, const QString &name, QString *error);

// Renames the finished file to `to` unless something exists there (never replaces a file);
// false and `error` set otherwise ("a file exists at the output path ...").
bool moveIntoPlace(const QString &from, const QString &to, QString *error);

} // namespace media
