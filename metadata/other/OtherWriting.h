#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

namespace writers {

// The writer and clearer of the other audio kinds (Ogg, Opus, AU ...): their own tag
// format through TagLib, by TagLib's names.
void saveOtherAudioTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                        const WriterContext &context);
void removeOtherAudioTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                          const WriterContext &context);

} // namespace writers
