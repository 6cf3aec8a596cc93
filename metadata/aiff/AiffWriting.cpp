/*
 * Hands both AIFF operations, arguments unchanged, to the shared native audio writer and clearer,
 * so a change to either belongs there.
 */
#include "metadata/aiff/AiffWriting.h"

#include "metadata/writers/OwnFormatWriting.h"

namespace writers {

void saveAiffTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                  const WriterContext &context) {
    saveNativeAudioTags(item, edit, context);
}

void removeAiffTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                    const WriterContext &context) {
    removeNativeAudioTags(item, edit, context);
}

} // namespace writers
