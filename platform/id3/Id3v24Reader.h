#pragma once

#include "platform/id3/Id3Tag.h"

namespace id3 {

// Reads an ID3v2.4 tag (header included) frame by frame: synchsafe frame sizes, tag-wide and
// per-frame unsynchronisation, the data length indicator, and the four text encodings. Frames
// that are compressed or encrypted are left out. Every size is checked against the bytes left.
std::optional<Tag> parseVersion4Tag(const QByteArray &bytes, QString *error);

} // namespace id3
