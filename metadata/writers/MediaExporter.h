#pragma once

#include "platform/media/ExportTypes.h"
#include "platform/media/MetadataItem.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace writers {

// What the metadata writers need from the media engine: the source's metadata items and a
// pass-through export with a new metadata list. The standard exporter runs media::ExportSession;
// tests put a recording one in its place.
class MediaExporter {
public:
    // Called once, on any thread, when the export has ended.
    using Completion = std::function<void(media::ExportStatus status, const QString &error)>;

    virtual ~MediaExporter() = default;

    // The source's metadata items in file order; none when it cannot be opened as media.
    virtual std::optional<media::MetadataItemList> metadataOf(const QString &path,
                                                              QString *error) = 0;
    // Starts a pass-through export of `source` to `output` with exactly `metadata` as the output's
    // metadata. An earlier output of ClipHarbor's at `output` is replaced when the new file is
    // complete (never removed before); any other file there makes the export fail.
    virtual void exportPassthrough(const QString &source, const QString &output,
                                   const QString &fileType, const media::MetadataItemList &metadata,
                                   Completion completion) = 0;
    // Starts a pass-through export of `source` to `output` that keeps no metadata at all: no
    // item list of any handler, no user data text, no XMP. The default is an export with an
    // empty item list.
    virtual void exportWithoutMetadata(const QString &source, const QString &output,
                                       const QString &fileType, Completion completion) {
        exportPassthrough(source, output, fileType, {}, std::move(completion));
    }
    // Blocks until every export started through this exporter has completed.
    virtual void waitForAll() = 0;

    // The exporter over media::Asset and media::ExportSession.
    static std::shared_ptr<MediaExporter> standard();
};

} // namespace writers
