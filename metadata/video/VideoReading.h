#pragma once

#include "core/IKImageItem.h"
#include "metadata/ReadingTable.h"

#include <QVariantMap>

#include <functional>
#include <optional>
#include <span>

// The video record: file facts, index facts and the fields the reading table takes from a
// video's metadata items (MP4, MOV, M4V and every other kind of the video list).
namespace metadata::video {

// A file chosen on its own keeps the asset's item list in the record and takes the asset's
// duration when the index has none; a file found by the folder scan does neither, and its
// table leaves out "uiso/dscp" and "mdta/com.apple.proapps.manufacturer".
enum class ImportKind { SingleFile, FolderScan };

// The reading table.
std::span<const ReadingRow> readingRows();

// Fills the record's fields from the items, in their order (last occurrence wins).
void readVideoMetadataItems(const media::MetadataItemList &items, IKImageItem &record,
                            ImportKind kind = ImportKind::SingleFile);

// The index's record of a file (MetadataIndex::attributes; tests pass their own).
using IndexLookup = std::function<std::optional<QVariantMap>(const QString &path)>;

// Makes the record of the video at `path`.
IKImageItemPtr makeVideoRecord(const QString &path, ImportKind kind);
IKImageItemPtr makeVideoRecord(const QString &path, ImportKind kind, const IndexLookup &index);

} // namespace metadata::video
