#pragma once

#include <QString>

// Names that come from metadata, property lists or templates must never leave their folder.
namespace SafeName {

// Turns `name` into one path component: "/" and "\" and control characters become "_", and an empty
// name, "." and ".." become "_".
QString component(const QString &name);

// `folder` + "/" + component(name).
QString inFolder(const QString &folder, const QString &name);

} // namespace SafeName
