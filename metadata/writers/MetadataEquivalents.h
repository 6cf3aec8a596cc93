#pragma once

#include "platform/media/MetadataItem.h"

#include <QSet>
#include <QString>

namespace writers {

// The identifiers a list of new items replaces in a file's own metadata: each item's own
// identifier and, for a common-key item ("common/copyrights"), the container items that the
// common key stands for ("itsk/cprt", "mdta/com.apple.quicktime.copyright" ...), so that an edited
// field does not leave the old value beside the new one.
QSet<QString> replacedIdentifiers(const media::MetadataItemList &items);

} // namespace writers
