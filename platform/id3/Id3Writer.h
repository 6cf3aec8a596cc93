#pragma once

#include "platform/id3/Id3Tag.h"

#include <optional>

namespace id3 {

// The bytes of one ID3v2.3.0 tag holding `frames` in their order: header, frames with their
// flags, no unsynchronisation, no padding; empty for no frames. The frames must be in their
// version 2.3 form (framesForVersion3). A frame read from a tag is written from its stored
// bytes, its status flags and group kept: unknown kinds byte for byte, opaque ones (encrypted,
// or compressed data that does not inflate) as they were stored, and frames of a known layout
// with their strings moved to an encoding version 2.3 has (UTF-8 and UTF-16BE become UTF-16,
// and every UTF-16 string gets its byte order mark). CHAP and CTOC frames of an ID3v2.4 tag get
// their sub-frames in version 2.3 form too. A frame the program made is built from its fields,
// its text as Latin-1 when the frame asks for it and every character fits, else as UTF-16 with
// a byte order mark. None (`error` set) when a frame is too large for the tag.
std::optional<QByteArray> serializeVersion3(const QList<Frame> &frames, QString *error = nullptr);

// The ID3v1 tag of a file: its last 128 bytes, starting with "TAG".
bool isId3v1Tag(const QByteArray &last128);
// The fields of an ID3v1 (or ID3v1.1) tag as ID3v2.3 frames: TIT2, TPE1, TALB, TYER, COMM,
// TRCK and TCON (the genre as its number, "(17)"), each only when the field is not empty.
QList<Frame> framesOfId3v1(const QByteArray &tag);

} // namespace id3
