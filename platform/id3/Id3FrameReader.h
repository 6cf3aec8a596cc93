#pragma once

#include "platform/id3/Id3Tag.h"

namespace id3 {

// Reads an ID3v2 tag of version 2.2, 2.3 or 2.4 (header included) frame by frame: tag-wide and
// per-frame unsynchronisation, extended headers, compressed frames (inflated within a bound),
// the data length indicator and the four text encodings. Version 2.2 frames are given their
// version 2.3 identifiers (TT2 becomes TIT2, PIC becomes APIC). Encrypted frames are left out.
// Every size is checked against the bytes left; a frame that runs past the tag ends the walk,
// and the frames read until then stand.
std::optional<Tag> parseTagFrames(const QByteArray &bytes, QString *error);

} // namespace id3
