#pragma once

#include "platform/id3/Id3Tag.h"

namespace id3 {

// Reads an ID3v2 tag of version 2.2, 2.3 or 2.4 (header included) frame by frame: tag-wide and
// per-frame unsynchronisation, extended headers, compressed frames (inflated within a bound),
// the data length indicator and the four text encodings. Version 2.2 frames are given their
// version 2.3 identifiers (TT2 becomes TIT2, PIC becomes APIC) where they have one. Encrypted
// frames and compressed frames that do not inflate are kept opaque when `keepOpaque` is set and
// left out otherwise. Every size is checked against the bytes left; a frame that runs past the
// tag ends the walk (Tag::damage says so), and the frames read until then stand.
std::optional<Tag> parseTagFrames(const QByteArray &bytes, QString *error, bool keepOpaque = false);

// The frames stored in `frames` from `pos` on, in the frame format of tag version `version`
// (also the sub-frames of a CHAP or CTOC frame). Returns what ended the walk early, or nothing.
QString parseFrameList(const QByteArray &frames, qsizetype pos, int version, bool tagUnsynchronised,
                       bool keepOpaque, QList<Frame> *out);

} // namespace id3

namespace id3 {

// A string of a frame in `encoding` (UTF-16 by its byte order mark, big-endian without one),
// without trailing NUL padding.
QString decodeText(const QByteArray &bytes, TextEncoding encoding);

} // namespace id3
