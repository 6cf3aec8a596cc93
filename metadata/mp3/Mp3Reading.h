#pragma once

#include "core/IKImageItem.h"
#include "metadata/ReadingTable.h"

#include <QVariantMap>

#include <optional>
#include <span>

// The general audio reader: MP3, M4A, CAF, AAC, Ogg and every other audio kind that is not
// WAV, FLAC, AU or AIFF. File facts, index facts, then the asset's metadata items by its table.
namespace metadata::mp3 {

std::span<const ReadingRow> readingRows();

// Makes and fills the record of the audio file at `path`.
IKImageItemPtr readMp3File(const QString &path);

// The asset step that the general and the AIFF reader share: the file's metadata items by
// `rows`; when the file cannot be opened as an asset, the index's fallback facts instead.
void readAssetMetadata(IKImageItem &record, const QString &path, std::span<const ReadingRow> rows,
                       const std::optional<QVariantMap> &index);

} // namespace metadata::mp3
