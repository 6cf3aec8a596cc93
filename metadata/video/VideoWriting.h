#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"
#include "metadata/writers/WriterContext.h"
#include "platform/media/MetadataItem.h"

#include <QString>

namespace writers {

// What a video save exports: the metadata list (the edited items first, then every item of the
// source they do not replace) and the output file type.
struct VideoExportPlan {
    media::MetadataItemList metadata;
    QString fileType;
};

// The plan for item `item` with `edit` over the source's items `source`. A position is written
// when the edit holds one (its texts, the item's own for any it lacks).
VideoExportPlan planVideoSave(const IKImageItem &item, const metadata::MetadataEdit &edit,
                              const media::MetadataItemList &source);

// The video writer: a pass-through export of the item's file into the storage location with the
// edit's fields merged into the file's own metadata. Asynchronous; every outcome is
// reported to the context's report. A failed export leaves a plain copy of the source there,
// reported as failed.
void saveVideoMetadata(const IKImageItem &item, const metadata::MetadataEdit &edit,
                       const WriterContext &context);

// The video remover: a pass-through export with no metadata at all (the edit's created date
// dates it).
void removeVideoMetadata(const IKImageItem &item, const metadata::MetadataEdit &edit,
                         const WriterContext &context);

// Where the remover writes: the imported folder's structure mirrored under the storage location
// when the last import was a folder, else storage/fileName.
QString removalOutputPath(const IKImageItem &item, const WriterContext &context);

} // namespace writers
