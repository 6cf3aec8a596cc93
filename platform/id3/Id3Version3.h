#pragma once

#include "platform/id3/Id3Tag.h"

#include <QList>

#include <optional>

namespace id3 {

// The ID3v2.3 identifier of an ID3v2.2 frame ("TT2" gives "TIT2", "TCP" the iTunes "TCMP");
// empty when the frame has none.
QByteArray version3IdOf22(const QByteArray &id);

// The frames of a tag as an ID3v2.3.0 tag holds them. One table converts the frames that have
// a version 2.3 form: ID3v2.2 frames (read under their version 2.3 names already), TDRC into
// TYER, TDAT and TIME, TDOR into TORY, TIPL into IPLS, each only where the tag lacks the
// version 2.3 frame. Every other frame stays as it is, ID3v2.4-only ones (RVA2, TSOP, TMOO ...)
// included: version 2.3 readers skip what they do not know. None when a frame cannot be carried
// at all (an ID3v2.2 frame of a kind that has no four-letter name), `error` then says which.
std::optional<QList<Frame>> framesForVersion3(const QList<Frame> &frames, QString *error = nullptr);

} // namespace id3
