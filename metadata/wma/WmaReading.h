#pragma once

#include "core/IKImageItem.h"

// The WMA reader: the ASF tag through TagLib's audio file reading (the content description's
// title, author, copyright and description, and the WM/ attributes), as the save writes it.
namespace metadata::wma {

IKImageItemPtr readWmaFile(const QString &path);

} // namespace metadata::wma
