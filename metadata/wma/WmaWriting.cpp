/*
 * Saving builds its update from the ASF container's field places and gives it to the own-format
 * writer directly, while clearing goes through the shared native audio clear.
 */
#include "metadata/wma/WmaWriting.h"

#include "metadata/writers/OwnFormatWriting.h"

namespace writers {

void saveWmaTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                 const WriterContext &context) {
    writeOwnFormat(item, edit, context, ownFormatUpdate(metadata::Container::Asf, item, edit),
                   false);
}

void removeWmaTags(const IKImageItem &item, const metadata::MetadataEdit &edit,
                   const WriterContext &context) {
    removeNativeAudioTags(item, edit, context);
}

} // namespace writers
