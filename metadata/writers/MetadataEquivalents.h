#pragma once

#include "platform/media/MetadataItem.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace writers {

// The identifiers a list of new items replaces in a file's own metadata: each item's own
// identifier and, for a common-key item ("common/copyrights"), the container items that the
// common key stands for ("itsk/cprt", "mdta/com.apple.quicktime.copyright" ...), so that an edited
// field does not leave the old value beside the new one.
QSet<QString> replacedIdentifiers(const media::MetadataItemList &items);

// Every identifier that holds the same field as `identifier` in an MPEG-4 or QuickTime file
// (the item list, the user data, the QuickTime keys under their Apple and their plain names, the
// 3GPP boxes, the common key), `identifier` itself included. Just `identifier` for one that
// shares its field with no other.
QStringList placesOfSameField(const QString &identifier);

// The output's item list for a save: the edited items first, then every item of `source` in
// file order, where an item that holds the same field as an edited one (placesOfSameField) is
// rewritten with the edited value (keeping its own key, language and text type) so that every
// reader sees the edit, or left out when it is the very place the edited item is written to in
// an output of `fileType`, or when the edited value is empty (the field was cleared).
media::MetadataItemList mergeEditedItems(const media::MetadataItemList &edits,
                                         const media::MetadataItemList &source,
                                         const QString &fileType);

} // namespace writers
