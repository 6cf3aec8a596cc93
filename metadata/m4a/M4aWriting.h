#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"
#include "platform/media/MetadataItem.h"

#include <QString>

namespace writers {

// m4a, m4b and m4r: the audio kinds a pass-through export to Apple M4A carries.
bool isMpeg4AudioExtension(const QString &extension);
// "7", "7/12", "7 of 12": the track numbers an MPEG-4 track-number item can hold.
bool isTrackNumberText(const QString &text);

// The metadata an M4A save exports: the edited fields' items, then every item of the source
// none of them replaces.
media::MetadataItemList planM4aSave(const IKImageItem &item, const metadata::MetadataEdit &edit,
                                    const media::MetadataItemList &source);

// The M4A writer and clearer: pass-through exports as Apple M4A, asynchronous (the clearer takes
// only the edit's created date).
void saveM4aTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                 const WriterContext &context);
void removeM4aTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                   const WriterContext &context);

} // namespace writers
