#pragma once

#include "core/IKImageItem.h"
#include "metadata/MetadataEdit.h"

#include <QString>
#include <QStringList>

// An edit as it applies to one file: a save compares each field with the file's own value, so
// that a file of a selection is written only where the edit changes it.
namespace metadata {

// The text `item` holds for `field` as its detail pane shows it; a coordinate as the signed
// "%lf" text of its value, empty when it is 0.
QString ownText(const IKImageItem &item, MetadataField field);

// What a save of `edit` writes into `item` in `container`: the fields the container holds whose
// text differs from the item's own; a position whole (the three texts, the item's own for any the
// edit lacks) when one of them differs; an MPEG-4 track number only when it is a number. The
// artwork and the created date as the edit has them. The fields the container cannot hold are
// added to `notHeld` by label (fieldsNotHeld), then "separate band" for a field the container
// keeps in the place of an earlier field the edit gives another text (ID3's TPE2 holds the album
// artist and the band), "non-numeric track" for such a track number and "artwork" for an MXF
// file's artwork; `notHeld` may be null.
MetadataEdit editForItem(const IKImageItem &item, const MetadataEdit &edit, Container container,
                         QStringList *notHeld);

// True when `edit` holds a position (any of latitude, longitude, altitude).
bool holdsLocation(const MetadataEdit &edit);

} // namespace metadata
