#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

namespace writers {

// The MP3 writer: a copy of the item's file in the storage location with one ID3v2.3.0 tag at
// the front (no padding, no unsynchronisation) holding every frame of the file's own tags, in
// their version 2.3 form, with the edit's fields set (or removed when emptied);
// fields the file held only in ID3v1 or Lyrics3 are carried into it, and an APE tag at the end
// stays, its items of edited fields edited. The copy is checked by reading it back before it takes
// the output's name; a damaged source tag is refused.
void saveMp3Tags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                 const WriterContext &context);

// The MP3 clearer (the edit's created date dates the copy): a copy holding the audio alone, every
// ID3v2, ID3v1, APE and Lyrics3 tag stripped. A file whose tags leave its audio unknown (an ID3v2
// tag running past the end) is refused.
void removeMp3Tags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                   const WriterContext &context);

} // namespace writers
