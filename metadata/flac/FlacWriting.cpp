/*
 * Saving builds an update for the Vorbis container and passes it to the shared own-format writer;
 * clearing uses the same native audio clearer as AIFF.
 */
#include "metadata/flac/FlacWriting.h"

#include "metadata/writers/OwnFormatWriting.h"

namespace writers {

void saveFlacTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                  const WriterContext &context) {
    writeOwnFormat(item, edit, context, ownFormatUpdate(metadata::Container::Vorbis, item, edit),
                   true);
}

void removeFlacTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                    const WriterContext &context) {
    removeNativeAudioTags(item, edit, context);
}

} // namespace writers
