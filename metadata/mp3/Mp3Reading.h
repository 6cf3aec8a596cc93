#pragma once

#include "core/IKImageItem.h"
#include "metadata/ReadingTable.h"

#include <span>

// The MP3 reader: the asset reading by the general audio table (ID3 frames, and the iTunes and
// QuickTime items the same table names).
namespace metadata::mp3 {

std::span<const ReadingRow> readingRows();

// Makes and fills the record of the MP3 file at `path`.
IKImageItemPtr readMp3File(const QString &path);

} // namespace metadata::mp3
