#pragma once

#include "platform/id3/Id3Tag.h"

#include <QList>
#include <QStringList>

namespace id3 {

// Whether an ID3v2.3.0 tag (as id3lib writes it) has a place for the frame.
bool isVersion3Frame(const QByteArray &id);

// The frames of a tag as an ID3v2.3.0 tag can hold them, so that an ID3v2.4 tag keeps its data
// when it is rewritten as version 2.3: TDRC becomes TYER, TDAT and TIME, TDOR becomes TORY, and
// any other text frame that version 2.3 lacks (TSOP, TMOO, TIPL ...) becomes a TXXX frame named
// after it. Frames with no version 2.3 form at all (RVA2, EQU2, SEEK ...) are left out and their
// identifiers added to `dropped`.
QList<Frame> framesForVersion3(const QList<Frame> &frames, QStringList *dropped = nullptr);

} // namespace id3
