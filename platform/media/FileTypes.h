#pragma once

#include <QString>

#include <cstdint>
#include <span>

// The output file types ClipHarbor writes, each once: its identifier (ExportTypes.h), the names
// its files carry, how the FFmpeg exports mux it, the brands the box writer gives it and whether
// it is ISO base media. The exports, the box writer, the export check, the FFmpeg module, the
// output paths of the video jobs and the command line all read this one table.
namespace media {

// The ftyp box of an ISO file type: major brand, minor version, compatible brands.
struct FileTypeBrands {
    const char *major;
    std::uint32_t minor;
    const char *compatible[4]; // unused slots are null
};

struct FileType {
    const char *id;   // AVFileTypeMPEG4 ...
    const char *name; // "mp4": the short name the command line's --type takes
    // ISO base media (MP4, MOV, M4V, M4A): the box writer can copy its streams and the export
    // check reads the result back; the others are written by the FFmpeg module only.
    bool iso;
    bool video;            // false for an audio-only type (M4A)
    bool itunesItems;      // its metadata goes in an iTunes item list (MOV keeps QuickTime keys)
    const char *muxer;     // the libavformat muxer of the FFmpeg exports
    FileTypeBrands brands; // ISO types only
    // The extensions its files carry, lower case, the type's own first; unused slots are null.
    const char *extensions[4];
    // An extension another kind owns under which this type is still written when an output is
    // named so (".mpeg" names MPEG program streams, yet an output named .mpeg is an MPEG-4
    // file), or null. A source of that name is not taken to be of this type.
    const char *alsoWrittenAs;
};

std::span<const FileType> fileTypes();
// The row of an identifier ("public.mpeg-4"), or null when ClipHarbor does not write that type.
const FileType *fileTypeWithId(const QString &id);
// The row of a short name ("mp4", exact lower case), or null.
const FileType *fileTypeNamed(const QString &name);
// The type an output named `path` is written as, by its extension (any letter case, the
// alsoWrittenAs names included); null for an extension no type is written under.
const FileType *fileTypeForOutput(const QString &path);
// The type whose files carry `path`'s extension (any letter case) as their own, so that a source
// of that name can be written again in its container; null for any other extension.
const FileType *fileTypeCarrying(const QString &path);
// True for the identifier of an ISO base media type.
bool isIsoFileType(const QString &id);

} // namespace media
