#pragma once

#include "core/IKImageItem.h"

// The M4A reader (M4A, M4B, M4R): the asset reading by the general audio table (the iTunes
// items).
namespace metadata::m4a {

IKImageItemPtr readM4aFile(const QString &path);

} // namespace metadata::m4a
