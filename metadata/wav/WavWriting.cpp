/*
 * Passes the WAV save and clear straight to the shared native audio functions, with the item, edit
 * and context handed on unchanged.
 */
#include "metadata/wav/WavWriting.h"

#include "metadata/writers/OwnFormatWriting.h"

namespace writers {

void saveWavTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                 const WriterContext &context) {
    saveNativeAudioTags(item, edit, context);
}

void removeWavTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                   const WriterContext &context) {
    removeNativeAudioTags(item, edit, context);
}

} // namespace writers
