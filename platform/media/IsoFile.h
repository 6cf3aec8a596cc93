#pragma once

// The layout of an ISO base media file (MP4, MOV, M4V, M4A, M4B, 3GP/3G2) as our box reader sees
// it: the top-level boxes, the movie box as a tree, and what the asset shows of it.

#include "platform/media/Asset.h"
#include "platform/media/BoxReader.h"

#include <optional>

namespace media {

struct IsoLayout {
    std::vector<BoxHeader> topLevel;
    int movieIndex = -1;     // index of moov in topLevel
    bool fragmented = false; // moof boxes follow the movie
    BoxNode movie;           // moov, with moov/trak/mdia/minf/stbl expanded
};

// True when the source starts like an ISO base media file (its first box is one these files
// begin with). A file that does not is left to the other readers.
bool looksLikeIsoMedia(const ByteSource &source);

// What a file's first bytes say it is, for the writers that write ISO base media files only (a
// Matroska file saved through them would come out as MPEG-4 bytes under its .mkv name).
enum class ContainerFamily {
    IsoMedia,   // MP4, MOV, M4V, M4A, 3GP
    Matroska,   // MKV and WebM
    OtherMedia, // AVI, MPEG program and transport streams, FLV, ASF/WMV, MXF, Ogg
    Unknown,    // none of the signatures above
    Unreadable,
};
ContainerFamily containerFamilyOf(const QString &path);

// Reads the top-level boxes and the movie box. False with `error` when a box does not fit, there
// is no movie box or there are two.
bool readIsoLayout(const ByteSource &source, IsoLayout *layout, QString *error);

// The asset's contents from the movie box: metadata items in file order, duration, tracks.
bool readIsoContents(const IsoLayout &layout, AssetContents *contents, QString *error);

// Both steps at once (the fuzz target and Asset::open).
std::optional<AssetContents> readIsoAsset(const ByteSource &source, QString *error);

// The boxes of the movie that the tree expands (the path to the sample tables).
bool isMovieContainer(std::uint32_t type);

} // namespace media
