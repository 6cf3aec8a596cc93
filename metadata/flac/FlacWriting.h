#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"

namespace writers {

// The FLAC writer: a copy whose Vorbis comment gains or changes the entries of the edit's fields
// (title, subtitle, album, artist, composer, recorded date, year, copyright, comments, lyricist,
// the album artist ALBUMARTIST and the track number TRACKNUMBER) and whose front cover is the
// edit's artwork; every other entry stays. The copy is read back (its blocks, the edited entries,
// the audio frames byte for byte) before it is committed.
void saveFlacTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                  const WriterContext &context);

// The FLAC clearer: a copy with no Vorbis comment, picture or ID3 tag.
void removeFlacTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                    const WriterContext &context);

} // namespace writers
