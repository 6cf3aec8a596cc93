#pragma once

#include "core/IKImageItem.h"
#include "metadata/panes/PaneEditState.h"
#include "metadata/writers/WriterContext.h"

#include <QString>

namespace writers {

// The FLAC writer: a copy whose Vorbis comment gains or changes the entries of the pane's changed
// fields (title, subtitle, album, artist, composer, recorded date, year, copyright, comments,
// lyricist, the album artist ALBUMARTIST and the track number TRACKNUMBER)
// and whose front cover is the dropped artwork; every other entry stays. The copy is read back
// (its blocks, the edited entries, the audio frames byte for byte) before it is committed.
void saveFlacTags(const IKImageItem &item, const panes::PaneEditState &pane,
                  const WriterContext &context);

// The audio writer for every kind but MP3 and FLAC: the MPEG-4 audio kinds (m4a, m4b, m4r) by a
// pass-through export as Apple M4A; the others (WAV, AIFF, OGG ...) in their own tag format.
void saveAudioTags(const IKImageItem &item, const panes::PaneEditState &pane,
                   const WriterContext &context);

// The audio clearer for every kind but MP3: a copy with no metadata.
void removeAudioTags(const IKImageItem &item, const panes::PaneEditState &pane,
                     const WriterContext &context);

// The same fields written into the file's own tag format (the non-MPEG-4 kinds): for WAV the RIFF
// INFO list and the ID3 chunk each on its own, for AIFF its text chunks and ID3 chunk, for Ogg the
// Vorbis comment. A damaged source is refused; remove takes every text chunk and tag.
void saveNativeAudioTags(const IKImageItem &item, const panes::PaneEditState &pane,
                         const WriterContext &context);
void removeNativeAudioTags(const IKImageItem &item, const panes::PaneEditState &pane,
                           const WriterContext &context);

} // namespace writers
