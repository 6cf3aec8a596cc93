/*
 * Holds the constant table of output types and answers lookups in it by identifier, short name or
 * file extension. Extension lookups go through ownerOf, which knows the extensions a type owns;
 * the lookup for outputs adds the alsoWrittenAs names in a second pass. Returned pointers lead
 * into the static table, so they need no freeing, and null means that no row matched.
 */
#include "platform/media/FileTypes.h"

#include "platform/media/ExportTypes.h"

#include <QFileInfo>

namespace media {
namespace {

// The "ipod" muxer writes the M4V / M4A brands the Apple players look for; "mp4" writes
// isom/mp41, "mov" the QuickTime brand.
constexpr FileType kFileTypes[] = {
    {AVFileTypeMPEG4,
     "mp4",
     true,
     true,
     true,
     "mp4",
     {"mp42", 0, {"mp42", "isom", nullptr, nullptr}},
     {"mp4", "3gp", "3g2", nullptr},
     "mpeg"},
    {AVFileTypeQuickTimeMovie,
     "mov",
     true,
     true,
     false,
     "mov",
     {"qt  ", 0, {"qt  ", nullptr, nullptr, nullptr}},
     {"mov", "qt", nullptr, nullptr},
     nullptr},
    {AVFileTypeAppleM4V,
     "m4v",
     true,
     true,
     true,
     "ipod",
     {"M4V ", 1, {"M4V ", "M4A ", "mp42", "isom"}},
     {"m4v", nullptr, nullptr, nullptr},
     nullptr},
    {AVFileTypeAppleM4A,
     "m4a",
     true,
     false,
     true,
     "ipod",
     {"M4A ", 0, {"M4A ", "mp42", "isom", nullptr}},
     {"m4a", "m4b", nullptr, nullptr},
     nullptr},
    {FileTypeMatroska,
     "mkv",
     false,
     true,
     false,
     "matroska",
     {},
     {"mkv", nullptr, nullptr, nullptr},
     nullptr},
    {FileTypeMPEG2TransportStream,
     "ts",
     false,
     true,
     false,
     "mpegts",
     {},
     {"ts", "m2ts", nullptr, nullptr},
     nullptr},
    {FileTypeAVI,
     "avi",
     false,
     true,
     false,
     "avi",
     {},
     {"avi", nullptr, nullptr, nullptr},
     nullptr},
};

bool isNamed(const char *name, const QString &extension) {
    // The null test keeps unused slots from matching: a null QLatin1String equals an empty string,
    // so a path without an extension would otherwise be taken for MP4.
    return name && extension.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

const FileType *ownerOf(const QString &extension) {
    for (const FileType &type : kFileTypes)
        for (const char *own : type.extensions)
            if (isNamed(own, extension))
                return &type;
    return nullptr;
}

} // namespace

std::span<const FileType> fileTypes() {
    return kFileTypes;
}

const FileType *fileTypeWithId(const QString &id) {
    for (const FileType &type : kFileTypes)
        if (id == QLatin1String(type.id))
            return &type;
    return nullptr;
}

const FileType *fileTypeNamed(const QString &name) {
    for (const FileType &type : kFileTypes)
        if (name == QLatin1String(type.name))
            return &type;
    return nullptr;
}

const FileType *fileTypeForOutput(const QString &path) {
    const QString extension = QFileInfo(path).suffix();
    // Owned extensions win over borrowed ones. "clip.MPEG" has no owner, so the second pass finds
    // it as the MP4 row's alsoWrittenAs.
    if (const FileType *type = ownerOf(extension))
        return type;
    for (const FileType &type : kFileTypes)
        if (isNamed(type.alsoWrittenAs, extension))
            return &type;
    return nullptr;
}

const FileType *fileTypeCarrying(const QString &path) {
    // No alsoWrittenAs pass here, so "clip.mpeg" gives null although fileTypeForOutput accepts it.
    return ownerOf(QFileInfo(path).suffix());
}

bool isIsoFileType(const QString &id) {
    const FileType *type = fileTypeWithId(id);
    // An unknown identifier counts as not ISO.
    return type && type->iso;
}

} // namespace media
