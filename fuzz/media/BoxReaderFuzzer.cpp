// Feeds arbitrary bytes to the box reader as a whole file, then writes the items it found back
// into metadata boxes and reads those again: neither may crash, hang or allocate without bound.

#include "platform/media/ExportTypes.h"
#include "platform/media/IsoFile.h"
#include "platform/media/MetadataBoxes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const media::MemoryByteSource source(reinterpret_cast<const char *>(data), size);
    if (!media::looksLikeIsoMedia(source))
        return 0;
    QString error;
    const std::optional<media::AssetContents> contents = media::readIsoAsset(source, &error);
    if (!contents)
        return 0;
    for (const media::MetadataItem &item : contents->metadata) {
        (void)item.identifier();
        (void)item.stringValue();
    }
    static const char *const kTypes[] = {media::AVFileTypeMPEG4, media::AVFileTypeQuickTimeMovie};
    for (const char *type : kTypes) {
        media::MetadataBoxes boxes;
        if (!media::buildMetadataBoxes(contents->metadata, QLatin1String(type), &boxes, &error))
            continue;
        media::BoxNode moov;
        moov.type = media::fourcc("moov");
        moov.container = true;
        if (boxes.movieMeta)
            moov.children.push_back(*boxes.movieMeta);
        media::MetadataItemList again;
        (void)media::readMovieMetadata(moov, &again, &error);
    }
    return 0;
}
