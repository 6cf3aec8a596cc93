#pragma once

#include "core/IKImageItem.h"
#include "metadata/ReadingTable.h"

#include <QVariantMap>

#include <optional>
#include <span>

// The reading shared by the containers read as a media asset (MP3, M4A, CAF, AAC, Ogg, AIFF and
// every other audio kind the audio file reading does not take): file facts, index facts, then
// the asset's metadata items by a reading table.
namespace metadata {

// The general audio table: MP3's, M4A's and the other audio kinds'.
std::span<const ReadingRow> generalAudioRows();

// Makes and fills the record of the audio file at `path` by the general table.
IKImageItemPtr readGeneralAudioFile(const QString &path);

// The asset step: the file's metadata items by `rows`; when the file cannot be opened as an
// asset, the index's fallback facts instead.
void readAssetMetadata(IKImageItem &record, const QString &path, std::span<const ReadingRow> rows,
                       const std::optional<QVariantMap> &index);

} // namespace metadata
