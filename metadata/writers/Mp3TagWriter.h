#pragma once

#include "library/IKImageItem.h"
#include "metadata/panes/PaneEditState.h"
#include "metadata/writers/WriterContext.h"

namespace writers {

// The MP3 writer: a copy of the item's file in the storage location whose tag is the file's own
// frames with the audio pane's changed fields set (or removed when emptied), written as one
// ID3v2.3.0 tag at the front, without padding, unsynchronisation or any appended tag.
void SaveChangedMp3MetadateItem(const IKImageItem &item, const panes::PaneEditState &pane,
                                const WriterContext &context);

// The MP3 clearer: a copy with every tag stripped.
void RemoveMp3metadataItem(const IKImageItem &item, const panes::PaneEditState &pane,
                           const WriterContext &context);

} // namespace writers
