#pragma once

// The check an export's staged file passes before it is moved to its final name: it is read
// again with our own readers, and must hold what was asked for. An output that fails it is never
// handed out (the export fails and the staged file is removed).

#include "platform/media/MetadataItem.h"

#include <QString>

#include <optional>

namespace media {

struct ExportExpectation {
    QString sourcePath;
    QString fileType; // AVFileTypeMPEG4 ... or another container's type
    // The item list the output was given; none when it keeps the source's metadata boxes.
    std::optional<MetadataItemList> metadata;
    // A removal: the output must hold no item and no XMP.
    bool dropAllMetadata = false;
    // A pass-through of a whole ISO file: every track has the source's samples, copied whole.
    bool samePayload = false;
};

// True when the staged file at `path` is what the expectation says (outputs of other containers
// are not looked at here: the caller opens them as assets): an ISO output parses with
// our box reader, every written item reads back (text with its value), and for a pass-through
// each track has the source's sample count and sample bytes, every chunk lies inside the file,
// and the first and last samples hold the source's bytes. False with `error` saying what is
// wrong.
bool verifyExportedFile(const QString &path, const ExportExpectation &expectation, QString *error);

} // namespace media
