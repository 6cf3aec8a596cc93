#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

namespace writers {

// The WAV writer and clearer: the RIFF INFO list and the ID3 chunk, each on its own, written
// in the file's own format by TagLib's names; the clearer takes every chunk of text and tag.
void saveWavTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                 const WriterContext &context);
void removeWavTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                   const WriterContext &context);

} // namespace writers
