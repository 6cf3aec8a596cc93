#pragma once

#include "photo/PhotoWriter.h"
#include "platform/image/ImageDestination.h"

#include <QString>

#include <span>

// Copies of photos without some of their metadata: without EXIF, without GPS, without both,
// without IPTC, or without all of it. Each copy is staged, stripped (metadata only), read back
// and checked: what was to go is gone and every other group is the source's; only then does it
// take its name in the storage location. The source is never touched.
namespace photo {

struct StripCommand {
    const char *action; // the command id of the Photos page ("RemoveGPSDataFromPhoto")
    const char *name;   // its name on the command line ("gps")
    image::Removal removal;
    // The copy of a photo downloaded from a camera is named with this before its file name
    // (the local copies keep their names: they land in another folder).
    const char *devicePrefix;
};

std::span<const StripCommand> stripCommands();
// By action or by command-line name; null for neither.
const StripCommand *stripCommandNamed(const QString &name);

// The copy's path in the storage location.
QString stripTarget(const QString &storage, const QString &fileName, const StripCommand &command,
                    bool deviceMode);

// Writes the stripped copy of `source` to `output`; a failure (the type cannot be written, the
// output would be the source itself, the copy does not read back as asked) leaves no file.
PhotoWriteResult writeStrippedPhoto(const QString &source, const QString &output,
                                    image::Removal removal);

} // namespace photo
