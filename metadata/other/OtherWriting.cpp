/*
 * Forwards tag saving and tag removal, arguments unchanged, to the native audio functions; no
 * check, conversion or error handling is added on the way.
 */
#include "metadata/other/OtherWriting.h"

#include "metadata/writers/OwnFormatWriting.h"

namespace writers {

void saveOtherAudioTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                        const WriterContext &context) {
    saveNativeAudioTags(item, edit, context);
}

void removeOtherAudioTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                          const WriterContext &context) {
    removeNativeAudioTags(item, edit, context);
}

} // namespace writers
