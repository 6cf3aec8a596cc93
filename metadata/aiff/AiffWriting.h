#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

namespace writers {

// The AIFF writer and clearer: the text chunks and the ID3 chunk, written in the file's own
// format by TagLib's names; the clearer takes every text chunk and tag.
void saveAiffTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                  const WriterContext &context);
void removeAiffTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                    const WriterContext &context);

} // namespace writers
