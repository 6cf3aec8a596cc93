#pragma once

#include "core/IKImageItem.h"
#include "metadata/ReadingTable.h"

#include <span>

// The AIFF reader: the general audio reader's steps with a table of its own, which also reads
// the AIFF text chunks ("caaf/info-title" ...) and leaves out some iTunes and ID3 rows (the
// year comes only from "caaf/info-year", the track number only from "caaf/info-track%20number").
namespace metadata::aiff {

std::span<const ReadingRow> readingRows();

IKImageItemPtr readAiffFile(const QString &path);

} // namespace metadata::aiff
