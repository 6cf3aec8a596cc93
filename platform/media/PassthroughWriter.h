#pragma once

// The pass-through writer: a new ISO base media file with the source's samples byte for byte and
// a new movie box (brands of the output type, the metadata boxes rebuilt from an item list,
// every chunk offset shifted to where its media data now lie). The media data keep their offset
// modulo 4 KiB (free boxes absorb the difference), and their very offset wherever the new boxes
// fit in front of them, so that the kernel can copy, or share, whole blocks: on ext4 a copy at
// the same offsets runs as fast as cp, one shifted by whole blocks about 1.35 times slower.

#include "platform/media/MetadataItem.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace media {

struct PassthroughJob {
    QString sourcePath;
    QString outputPath; // written from scratch (the caller's temporary file)
    QString fileType;   // AVFileTypeMPEG4 ...
    // The output's whole item list; without one, the source's metadata boxes are kept as they are.
    std::optional<MetadataItemList> metadata;
    // The output keeps no metadata at all: besides the item list, every meta box of any handler
    // (movie and tracks), the user data's text and XMP, and the XMP box at the top of the file.
    bool dropAllMetadata = false;
    // moov before the media data (always so when the source has it there); otherwise a movie
    // that follows its media data stays after them and the media keep their offsets.
    bool optimizeForNetworkUse = false;
    std::function<void(double)> progress;
    const std::atomic<bool> *cancelled = nullptr;
};

struct PassthroughOutcome {
    bool ok = false;
    bool cancelled = false;
    bool notIsoMedia = false; // the source is no ISO base media file: use a stream copy
    QString error;
};

PassthroughOutcome writePassthrough(const PassthroughJob &job);

// How the media data are copied; the benchmark measures each.
// CopyFileRangeUnaligned is the kernel copy without the head that brings the output to a folio
// boundary, kept for the benchmark.
enum class CopyStrategy { Automatic, ReadWrite, CopyFileRange, CopyFileRangeUnaligned };
void setCopyStrategyForTesting(CopyStrategy strategy);

} // namespace media
