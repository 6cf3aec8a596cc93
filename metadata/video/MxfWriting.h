#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

namespace writers {

// The MXF save: a plain copy of the file into the storage location, dated by the edit's created
// date (the file-date rule); MXF holds none of the edit's fields.
void copyMxfWithCreatedDate(const IKImageItem &item, const metadata::MetadataEdit &edit,
                            const WriterContext &context);

} // namespace writers
