#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

namespace writers {

// The writer and clearer of WMA files: the ASF tag through TagLib, by the field table's WMA
// places (TagLib's names for the ASF attributes: DATE is WM/Year, LABEL WM/Publisher ...).
void saveWmaTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                 const WriterContext &context);
void removeWmaTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                   const WriterContext &context);

} // namespace writers
