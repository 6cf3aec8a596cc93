#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"
#include "platform/audio/AudioTagWriter.h"

// The writing shared by the containers whose tags TagLib writes in the file's own format (FLAC,
// WAV, AIFF, Ogg and the other audio kinds): a staged copy whose tags gain or change the edit's
// entries, read back and checked before it is committed.
namespace writers {

// The edit as entries of TagLib's property map, by the field table's places for `names` (the
// Vorbis comment's for FLAC, TagLib's own names for the kinds written in their own format), and
// the edit's front cover.
audio::TagUpdate ownFormatUpdate(metadata::Container names, const IKImageItem &item,
                                 const metadata::MetadataEdit &edit);

// Copies the source under a temporary name, applies `update` there (WAV and AIFF are written
// whole from the source) and renames the checked copy into place, dated by the edit's created
// date; `flacLog` adds the FLAC writer's three log lines.
void writeOwnFormat(const IKImageItem &item, const metadata::MetadataEdit &edit,
                    const WriterContext &context, const audio::TagUpdate &update, bool flacLog);

// The same fields written into the file's own tag format (the kinds with no writer of their own:
// for WAV the RIFF INFO list and the ID3 chunk each on its own, for AIFF its text chunks and ID3
// chunk, for Ogg the Vorbis comment). A damaged source is refused; remove takes every text chunk
// and tag.
void saveNativeAudioTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                         const WriterContext &context);
void removeNativeAudioTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                           const WriterContext &context);

} // namespace writers
